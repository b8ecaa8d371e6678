// The title through its frame function: entry parameters and entry modes, the pads that decide,
// the idle demonstration, and where the leave dispatch sends each result.
#include "code/scene/title/titlescene.h"

#include <gtest/gtest.h>

#include "code/scene/gamemode/presetselections.h"

#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/talk/talkplayer.h"

#include "code/btlfunc/world/btlframe.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchnotice.h"
#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"

namespace {

// Plays the title one frame at a time on simulated controllers and checks where it leads. Enter
// only writes the scene words; the next Step sets the pads and calls TitleSceneFrame, which
// consumes them and runs the real entry, loader and fade. RunUntilWaiting and RunUntilLeft repeat
// Step until the input state or a scene change. The dispatch table skips the frames and calls
// TitleLeaveDispatch directly on prepared state. The title, scene and online state are globals, so
// they are put back around each test.
class TitleScreen : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        Start();
        GetSceneState() = SceneState{};
        // The dispatch looks at the online state before the title result, so a leftover flag would
        // send a plain main menu result to an online scene.
        GetOnlineMatchState() = OnlineMatchState{};
        GetOnlineReturnFlags() = OnlineReturnFlags{};
        LobbyJoinRequestPendingWord() = false;
    }
    void TearDown() override
    {
        // Comes first because it joins a loader thread that may still be running, before the
        // shared state is reset. On a title already finalized it does no more than the music stop.
        TitleSceneFinalize();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        GetOnlineMatchState() = OnlineMatchState{};
        GetOnlineReturnFlags() = OnlineReturnFlags{};
        LobbyJoinRequestPendingWord() = false;
    }

    // The entry must be non-zero, because the title treats 0 as no entry pending and would carry
    // on with its old state.
    void Enter(int32_t entry, int32_t entryMode = 0)
    {
        GetSceneState().sceneId = kSceneTitle;
        GetSceneState().entryParameter = entry;
        GetSceneState().titleEntryMode = entryMode;
    }
    // One frame with the given buttons held on each pad.
    void Step(std::initializer_list<uint16_t> buttons = {})
    {
        int pad = 0;
        // Releases the pads of the previous step first, so a pad not listed here is up. The list
        // is positional: {0, 0, start} presses start on pad 2 alone. It must not be longer than
        // the controller array.
        for (auto& c : fake->controllers) c = host::ControllerState{};
        for (uint16_t b : buttons) fake->controllers[pad++] = host::ControllerState{.buttons = b};
        Frame();
        TitleSceneFrame();
    }
    // Frames until the title waits for input (its loader has ended).
    void RunUntilWaiting()
    {
        // The state must not already be 3 on the call, or no step runs and the pending entry is
        // never taken. A visit that ended in the leaving fade is fine, since it stays at 4. The
        // short sleep gives the loader thread real time to finish.
        for (int i = 0; i < 2000 && GetTitleScene().state != 3; ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A fatal assertion in a helper returns from the helper only; the calling test goes on.
        ASSERT_EQ(GetTitleScene().state, 3);
    }
    // Frames until the scene changes (at most the leaving fade and a little).
    void RunUntilLeft()
    {
        // Has to stop at the scene change: the entry parameter then belongs to the next scene, and
        // one more Step would make the title take it as its own entry. After a press the fade
        // needs 16 steps, so 40 leaves room.
        for (int i = 0; i < 40 && GetSceneState().sceneId == kSceneTitle; ++i) Step();
    }
};

TEST_F(TitleScreen, EntryParametersAndModesLeadOnWithoutInput)
{
    struct Case {
        int32_t entry, entryMode;
        int32_t scene, sceneEntry;
        int32_t framesToLeave;
    };
    // A non-zero entry mode sets the result and finalizes on frame 1, then dispatches on frame 2
    // without waiting for the fade. Entry 10000 starts in state 4, so its entry frame already
    // counts as fade 1 and the dispatch comes at 16.
    const Case cases[] = {
        {1, 1, kSceneMainMenu, 1, 2},    // entry mode 1: one black frame, the main menu on the next
        {2, 0, kSceneMainMenu, 1, 2},    // entry 2 keeps the music and passes to the main menu
        {1, 10, kSceneMainMenu, 1, 2},   // entry mode 10 keeps the music
        {10000, 0, 47, 17, 16},          // the single-player menu after the leaving fade
    };
    for (const Case& c : cases) {
        Enter(c.entry, c.entryMode);
        int frames = 0;
        // The cap of 40 turns a title that never leaves into a failed expectation instead of an
        // endless loop.
        while (GetSceneState().sceneId == kSceneTitle && frames < 40) {
            Step();
            ++frames;
        }
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << "entry " << c.entry << " mode " << c.entryMode;
        EXPECT_EQ(GetSceneState().entryParameter, c.sceneEntry) << "entry " << c.entry;
        EXPECT_EQ(frames, c.framesToLeave) << "entry " << c.entry << " mode " << c.entryMode;
        EXPECT_TRUE(IsTitleFinalized());
        // The case passes mode 0, so the 10 can only have been written by the entry itself.
        if (c.entry == 2) EXPECT_EQ(GetSceneState().titleEntryMode, 10);
    }
}

// Entering the title leaves nothing of the last play behind: the battle's frame counters and demo
// cancel mark, both sides' battle information, the talk's follow-up and done marks and the
// continue voice.
TEST_F(TitleScreen, EntryReleasesWhatThePlayLeft)
{
    BTL_STATUS& status = GetBtlStatus();
    status.frameAdvanced = 1;
    status.logicFrames = status.fightFrames = status.liveFrames = 500;
    status.demoCancelled = 1;
    GetPcInfo(0).chara = 5;
    GetPcInfo(1).totalScore = 1234;
    TalkFollowUpCode() = 257;
    TalkPending() = 1;
    GetContinueScene().continueVoice = std::make_unique<CSoundEffect_Element>();
    // Entry mode 1 passes straight through, so no loader thread starts. One step is enough because
    // the teardown belongs to the entry, ahead of the state step.
    Enter(1, 1);
    Step();
    EXPECT_EQ(std::tuple(status.frameAdvanced, status.logicFrames, status.fightFrames, status.liveFrames),
              std::tuple(0, 0u, 0u, 0u));
    EXPECT_EQ(status.demoCancelled, 0);
    // A released character number reads -1, not 0, while the score goes back to 0.
    EXPECT_EQ(GetPcInfo(0).chara, -1);
    EXPECT_EQ(GetPcInfo(1).totalScore, 0u);
    EXPECT_EQ(TalkFollowUpCode(), 0);
    EXPECT_EQ(TalkPending(), 0);
    EXPECT_EQ(GetContinueScene().continueVoice, nullptr);
}

TEST_F(TitleScreen, OnlineViewEntryServesThePendingView)
{
    struct Case {
        int32_t view, scene;
    };
    for (const Case c : {Case{0, 46}, Case{1, 46}, Case{2, kSceneOnlineMenu}, Case{7, kSceneMainMenu}}) {
        // Set again for each case because the dispatch consumes the view and leaves -1. View 7
        // matches no list and falls back to the main menu.
        GetOnlineReturnFlags().pendingView = c.view;
        Enter(100);
        // Exactly the fade length, counting the entry frame. For view 2 the dispatch writes entry
        // parameter 1, so a 17th step would enter the title again and clear the result checked
        // below.
        for (int i = 0; i < 16; ++i) Step();
        EXPECT_EQ(GetTitleResult(), kTitleOnlineView);
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << "view " << c.view;
        TitleSceneFinalize();
    }
}

TEST_F(TitleScreen, FirstDecidingPadGivesTheSideAndTheMainMenu)
{
    // Pad 2's start: side 1. Then confirm on pad 1 and start on pad 3 on one frame: pad 1 decides.
    Enter(1);
    RunUntilWaiting();
    // Starts from side 0 so that the 1 below must come from the press.
    GetBtlStatus().localSide = 0;
    Step({0, 0, host::kPadStart});
    EXPECT_EQ(GetTitleResult(), kTitleMainMenu);
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    EXPECT_EQ(GetSceneState().sceneFlag, 0) << "the attract loop ends with the press";
    RunUntilLeft();
    EXPECT_EQ(GetSceneState().sceneId, kSceneMainMenu);

    Enter(1);
    RunUntilWaiting();
    Step({0, host::kPadStart, 0, host::kPadStart});
    EXPECT_EQ(GetBtlStatus().localSide, 1);
    // Enters again while the fade of the last press is still running; the entry finalizes that
    // visit and clears its result before the new loader starts.
    Enter(1);
    RunUntilWaiting();
    // Pad 0 is read first and its result ends the pad loop, so pad 3 cannot turn the side to 1.
    Step({host::kPadStart, 0, 0, host::kPadStart});
    EXPECT_EQ(GetBtlStatus().localSide, 0);
}

TEST_F(TitleScreen, IdleFramesStartTheDemonstrationEvenWhileButtonsAreHeld)
{
    Enter(1);
    RunUntilWaiting();
    int frames = 0;
    // Held directions are not presses of confirm or start; they do not reset the idle count.
    while (GetTitleResult() == 0 && frames < 3000) {
        Step({host::kPadUp});
        ++frames;
    }
    // The limit is tested before the count goes up, so frame n sees n - 1. Frame 1801 sees 1800,
    // which is not above the limit; frame 1802 sees 1801 and starts the demonstration.
    EXPECT_EQ(frames, 1802);
    EXPECT_EQ(GetTitleResult(), kTitleAttractDemo);
    RunUntilLeft();
    EXPECT_EQ(GetSceneState().sceneId, 32);
}

// The dispatch by result, pending menu request and online flags.
TEST_F(TitleScreen, LeaveDispatchTable)
{
    struct Case {
        const char* what;
        int32_t result;
        int32_t menuRequest;
        void (*online)();
        int32_t scene;
        // Kept apart from the input result because the dispatch may rewrite it: 12 is lowered to
        // the quit result 9, and menu request 2 turns the main menu into training.
        int32_t resultAfter;
    };
    // Quit keeps the title scene because the dispatch has no branch for it; TitleSceneFrame ends
    // the program by returning 0. The notice row also stays, since a faded notice returns before a
    // scene is written.
    const Case cases[] = {
        {"developer list", kTitleDevModeList, 0, nullptr, 4, kTitleDevModeList},
        {"main menu", kTitleMainMenu, 0, nullptr, kSceneMainMenu, kTitleMainMenu},
        {"local versus", kTitleLocalVersus, 0, nullptr, 24, kTitleLocalVersus},
        {"demonstration", kTitleAttractDemo, 0, nullptr, 32, kTitleAttractDemo},
        {"quit", 12, 0, nullptr, kSceneTitle, kTitleQuit},
        {"training request", kTitleMainMenu, 2, nullptr, 24, kTitleTraining},
        {"online request", kTitleMainMenu, 3, nullptr, kSceneOnlineMenu, kTitleMainMenu},
        {"other request consumed", kTitleMainMenu, 1, nullptr, kSceneMainMenu, kTitleMainMenu},
        {"lobby invitation", kTitleMainMenu, 0, [] { LobbyJoinRequestPendingWord() = true; }, kSceneOnlineMenu,
         kTitleMainMenu},
        {"room flow to versus", kTitleMainMenu, 0,
         [] {
             GetMatchStream().SetNetworkBattle();
             GetOnlineReturnFlags().roomReturn = 1;
             GetOnlineReturnFlags().roomFlowRequest = 1;
         },
         kSceneVersusLoad, kTitleMainMenu},
        {"notice overlay takes the hand-over", kTitleMainMenu, 0,
         [] {
             GetOnlineReturnFlags().onlineReturn = 1;
             GetMatchNotice().state = MatchNotice::kFaded;
         },
         kSceneTitle, kTitleMainMenu},
    };
    for (const Case& c : cases) {
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSceneTitle;
        GetSceneState().menuRequest = c.menuRequest;
        GetOnlineMatchState() = OnlineMatchState{};
        GetMatchStream().ClearNetworkBattle();
        GetOnlineReturnFlags() = OnlineReturnFlags{};
        LobbyJoinRequestPendingWord() = false;
        if (c.online) c.online();
        // Written directly rather than through SetTitleResult, which would also move the title to
        // its fade state.
        GetTitleScene().result = c.result;
        EXPECT_EQ(TitleLeaveDispatch(), 1);
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.what;
        EXPECT_EQ(GetTitleResult(), c.resultAfter) << c.what;
        // Request 1 leads nowhere of its own but is still cleared. No row pairs a request with an
        // online return, which leaves the dispatch before requests are looked at.
        if (c.menuRequest != 0) EXPECT_EQ(GetSceneState().menuRequest, 0) << c.what;
    }
    // The loop does not reset the notice, so the state left by the last row can be read here.
    EXPECT_EQ(GetMatchNotice().state, MatchNotice::kHandedOver);
    ResetMatchNotice();
    // Training: one player, side 0 on pad 0.
    GetSceneState() = SceneState{};
    GetOnlineReturnFlags() = OnlineReturnFlags{};
    GetOnlineMatchState() = OnlineMatchState{};
    GetMatchStream().ClearNetworkBattle();
    LobbyJoinRequestPendingWord() = false;
    // Mode 0 here and scene flag 1 below differ from the values expected afterwards, so the
    // dispatch has to write both.
    GetBtlStatus().battleMode = 0;
    GetSceneState().menuRequest = 2;
    GetSceneState().sceneFlag = 1;
    GetTitleScene().result = kTitleMainMenu;
    CAppCredit& credit = GetAppCredit();
    credit.ResetSides();
    credit.SetCreditTextKind(0);
    // The training row of the table has already preset characters; emptying them makes the check
    // depend on this call.
    GetPresetSelections() = PresetSelections{};
    TitleLeaveDispatch();
    EXPECT_EQ(CPadSelect::Instance().padOfSide[0], 0);
    // -1 means that no pad plays side 1.
    EXPECT_EQ(CPadSelect::Instance().padOfSide[1], -1);
    EXPECT_EQ(GetBtlStatus().battleMode, 3);
    EXPECT_TRUE(IsPresetActive()) << "the selection is preset";
    EXPECT_GE(GetPresetSelections().chara[0], 0);
    EXPECT_GE(GetPresetSelections().chara[1], 0);
    ClearPresetActive();
    GetPresetSelections() = PresetSelections{};
    EXPECT_EQ(GetSceneState().sceneFlag, 0) << "the attract loop ends";
    // Both sides are checked although only side 0 has a pad, because the training entry sets the
    // text on each.
    for (int32_t side : {0, 1}) {
        EXPECT_EQ(credit.Side(side).state, CREDIT_SIDE_RECORD::kCustomTextState) << side;
        EXPECT_EQ(credit.GetCreditTextKind(side), 1) << "both sides show the status line";
    }
    credit.ResetSides();
    credit.SetCreditTextKind(0);
}

TEST(TitleKeyGuide, LineByLanguage)
{
    EXPECT_STREQ(TitleKeyGuideLine(1), "%START%%OK%Main Menu %SELECT%Game Close");
    // Language 7 lies outside 0 to 4 and falls back to the English texts of language 1. The line
    // is built in one static buffer, so each result is compared before the next call overwrites
    // it.
    EXPECT_STREQ(TitleKeyGuideLine(7), "%START%%OK%Main Menu %SELECT%Game Close");
    // Japanese in the game's text encoding.
    EXPECT_STREQ(TitleKeyGuideLine(0),
                 "%START%%OK%\x83\x81\x83\x43\x83\x93\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xd6 %SELECT%"
                 "\x83\x51\x81\x5b\x83\x80\x8f\x49\x97\xb9");
}

}  // namespace
