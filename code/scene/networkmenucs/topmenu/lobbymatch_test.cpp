// The online top menu driven by a scripted controller on pad 0: the menu process's entries,
// refusals, preselections and back-out, and the mode around it (leave question, replay board,
// the wrapper's results).
#include "code/scene/networkmenucs/topmenu/lobbymatchmode.h"

#include <functional>
#include <string>

#include "code/padinput/controllingpad.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchrequest.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "network/match/onlineflags.h"
#include "network/profile/cloudstorage.h"
#include "network/transport/netframe.h"

namespace {

// The dialogs' scripted answers: confirm takes the highlighted choice (yes), cancel the other.
int g_lobbyDialogAnswer = 0;  // 0 none, 1 confirm, 2 cancel
// Unlike a one-shot press, the answer holds for as long as the variable is set, so whoever sets it
// must put it back to 0 or the next dialog is answered too.
void LobbyDialogPads(CSceneDlgInput& input)
{
    input.confirm = g_lobbyDialogAnswer == 1 ? 1 : 0;
    input.cancel = g_lobbyDialogAnswer == 2 ? 1 : 0;
}

// The leave question asks yes or no, the refusals only close with cancel; the rest are notices.
std::string LobbyDialogTable()
{
    // Builds one row for every dialog number from 0 up, so the dialogs the menu opens have a row;
    // number 105, for instance, becomes "0,eDlgType_YesNo,KEY_TEXT_NONE,row 105,".
    std::string text;
    for (int number = 0; number < kNetworkDialogRows; ++number) {
        const char* type = "eDlgType_Ok";
        if (number == 105 || number == 165) type = "eDlgType_YesNo";
        if (number == 167 || number == 168 || number == 190) type = "eDlgType_Cancel";
        text += std::string("0,") + type + ",KEY_TEXT_NONE,row " + std::to_string(number) + ",\r\n";
    }
    return text;
}

// Puts the globals that the menu reads (request, return record, layer status, dialog state) into a
// known state before each test, since they outlive a test. Tick is the base of the other helpers:
// Press, Run and Answer all advance through it, and each takes the step to run, so the same
// helpers serve the bare process and the wrapper around it.
class LobbyMatchTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        GetLobbyMatchRequest() = CLobbyMatchRequest{};
        GetNetworkMenuMusicWords() = NetworkMenuMusicWords{};
        GetOnlineMenuReturnRecord() = OnlineMenuReturnRecord{};
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        const std::string table = LobbyDialogTable();
        ParseNetworkDialogTable(table.c_str(), table.size());
        ResetNetworkDialogState();
        SetSceneDlgInputReader(LobbyDialogPads);
        g_lobbyDialogAnswer = 0;
        // These two marks are paired with the two releases in TearDown.
        MarkNetworkMyCharacterPanelAnimeLoaded();
        MarkNetworkHelpBarIconAnimeLoaded();
        Frame();
    }
    void TearDown() override
    {
        SetSceneDlgInputReader(nullptr);
        ReleaseNetworkMyCharacterPanelAnime();
        ReleaseNetworkHelpBarIconAnime();
        CloseNetworkDialog();
        ResetNetworkDialogState();
        ClearNetworkDialogTable();
        GetLobbyMatchRequest() = CLobbyMatchRequest{};
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        OnlineMenuControllingPad() = -1;
    }

    // One frame of input and one step of whatever runs.
    template <typename Step>
    void Tick(std::uint16_t buttons, Step step)
    {
        // The buttons are set before Frame and the step runs after it, so the step works with the
        // input of its own frame.
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        step();
    }
    // Takes two frames, button down and button up. Without the second one, several presses of the
    // same button in a row would look like one long hold.
    template <typename Step>
    void Press(std::uint16_t button, Step step)
    {
        Tick(button, step);
        Tick(0, step);
    }
    template <typename Step, typename Until>
    bool Run(Step step, Until until, int limit = 300)
    {
        // The condition is checked before each tick, so one that already holds costs no frame. A
        // false result means it did not come true within the limit.
        for (int i = 0; i < limit && !until(); ++i) Tick(0, step);
        return until();
    }
    // The dialog open now answered, then closed by the stepping owner.
    template <typename Step>
    bool Answer(int answer, Step step)
    {
        // False means that no dialog became fully open within Run's 300 frames.
        if (!Run(step, [] { return IsNetworkDialogFullyOpen(); })) return false;
        // Held until the window takes it (it may wait a few frames after opening).
        g_lobbyDialogAnswer = answer;
        for (int i = 0; i < 20 && IsNetworkDialogFullyOpen(); ++i) Tick(0, step);
        // Withdrawn so that a dialog opened later is not answered as well. The window may still be
        // closing at this point, which is why callers go on with Run until the state changes.
        g_lobbyDialogAnswer = 0;
        return true;
    }

    // Lent by pointer to the process or wrapper under test. As members of the base class they are
    // destroyed after the derived fixture's members, so the borrower does not outlive them.
    CNetworkMenuHelpBar bar;
    CNetworkMyCharacterPanel panel;
};

// Steps the menu process by itself, with no mode to react to what it publishes, so a published
// result stays in place until the test acknowledges it.
class LobbyMatchProcessTest : public LobbyMatchTest {
protected:
    void Open(int32_t startInSub = 0)
    {
        process.Open(startInSub, &bar, &panel);
        Tick(0, step);
    }
    CLobbyMatchProcess process;
    std::function<void()> step = [this] { process.Update(); };
};

TEST_F(LobbyMatchProcessTest, BackingOutPublishesTheOldCodeAndWaitsForTheOwner)
{
    Open();
    ASSERT_EQ(process.state, LobbyMenuState::kRootMenu) << "the root menu";
    EXPECT_EQ(bar.messageId, 1) << "the root menu's guide";
    // Both get 7, so the check below holds whether code is left alone or copied again from
    // pendingCode; it fails if backing out writes a code of its own.
    process.code = process.pendingCode = 7;  // what an earlier choice left
    Press(host::kPadB, step);
    EXPECT_EQ(process.state, LobbyMenuState::kPublished);
    EXPECT_EQ(process.resultReady, 1);
    EXPECT_EQ(process.outcome, LobbyMenuOutcome::kBackedOut);
    EXPECT_EQ(process.code, 7) << "the code stays when the player backs out";
    for (int i = 0; i < 20; ++i) Tick(0, step);
    EXPECT_EQ(process.state, LobbyMenuState::kPublished) << "until acknowledged";
    // Stands in for the owner: the process stays in kPublished until this flag is set, and then
    // goes on to kClosed.
    process.acknowledged = 1;
    ASSERT_TRUE(Run(step, [&] { return process.state == LobbyMenuState::kClosed; }));
    EXPECT_TRUE(process.visual.IsFinished());
}

TEST_F(LobbyMatchProcessTest, EntriesGiveTheirCodesEntrySevenAtOnce)
{
    struct Case {
        int downs;
        int32_t code;
        bool atOnce;
    };
    // Entry 2 is left out because it opens the sub-menu instead of giving a code. The sub-menu's
    // two entries use codes 3 and 4, so from entry 3 on the code is the entry plus 3: entry 4
    // gives 7 and entry 7 gives 10.
    for (const Case c : {Case{0, 1, false}, Case{1, 2, false}, Case{3, 6, false}, Case{4, 7, false},
                         Case{6, 9, false}, Case{7, 10, true}}) {
        // The same process is opened again for each case, so the checks also show that resultReady
        // from the case before does not survive.
        Open();
        for (int i = 0; i < c.downs; ++i) Press(host::kPadDown, step);
        ASSERT_EQ(process.RootEntry(), c.downs);
        // A single Tick instead of Press, because Press would run a second step and hide whether
        // the result came on the very step that took the button.
        Tick(host::kPadA, step);
        EXPECT_EQ(process.resultReady != 0, c.atOnce) << "entry " << c.downs;
        EXPECT_EQ(process.pendingCode, c.code);
        // Code 10 is published straight away, without the wait for the visual to close that the
        // other entries go through.
        if (c.atOnce) {
            EXPECT_EQ(process.state, LobbyMenuState::kPublished);
            EXPECT_EQ(process.code, 10);
            continue;
        }
        ASSERT_TRUE(Run(step, [&] { return process.resultReady != 0; })) << "entry " << c.downs;
        EXPECT_TRUE(process.visual.IsFinished()) << "published once the visual has closed";
        EXPECT_EQ(process.outcome, LobbyMenuOutcome::kTaken);
        EXPECT_EQ(process.code, c.code);
    }
}

TEST_F(LobbyMatchProcessTest, EntryTwoOpensTheSubMenuWhoseEntriesCreateOrSearch)
{
    for (const int subEntry : {0, 1}) {
        Open();
        Press(host::kPadDown, step);
        Press(host::kPadDown, step);
        Press(host::kPadA, step);
        ASSERT_EQ(process.state, LobbyMenuState::kSubMenu);
        EXPECT_EQ(bar.messageId, 2) << "the sub-menu's guide";
        if (subEntry == 1) Press(host::kPadDown, step);
        Press(host::kPadA, step);
        ASSERT_TRUE(Run(step, [&] { return process.resultReady != 0; }));
        // The codes run against the order of the entries: the first gives 4 and the second gives
        // 3.
        EXPECT_EQ(process.code, subEntry == 0 ? 4 : 3);
    }
    // Cancel in the sub-menu goes back to the root on entry 2 with the root's guide.
    Open();
    Press(host::kPadDown, step);
    Press(host::kPadDown, step);
    Press(host::kPadA, step);
    Press(host::kPadB, step);
    EXPECT_EQ(process.state, LobbyMenuState::kRootMenu);
    EXPECT_EQ(process.RootEntry(), 2);
    // Leaving the sub-menu is a step inside the process, so the owner is told nothing, unlike
    // cancel in the root menu.
    EXPECT_EQ(process.resultReady, 0);
}

TEST_F(LobbyMatchProcessTest, PreselectionsAreTakenWithoutAPressUnlessRefused)
{
    GetLobbyMatchRequest().takeEntry1 = 1;
    Open();
    ASSERT_TRUE(Run(step, [&] { return process.resultReady != 0; }));
    EXPECT_EQ(process.code, 2) << "entry 1 taken on the first root step";
    EXPECT_EQ(GetLobbyMatchRequest().takeEntry1, 0) << "request bytes cleared";

    GetLobbyMatchRequest().takeEntry0 = 1;
    // CLobbyMatchMode::Enter copies -1 into this word when there is no entry character. The
    // preselected entry 0 is therefore answered with dialog 190 instead of being taken.
    GetLobbyMatchRequest().availability = -1;
    Open();
    Tick(0, step);
    EXPECT_EQ(process.state, LobbyMenuState::kRefusalDialog);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 190);
    ASSERT_TRUE(Answer(2, step));
    ASSERT_TRUE(Run(step, [&] { return process.state != LobbyMenuState::kRefusalDialog; }));
    EXPECT_EQ(process.state, LobbyMenuState::kRootMenu) << "back to the root menu";
    for (int i = 0; i < 10; ++i) Tick(0, step);
    EXPECT_EQ(process.state, LobbyMenuState::kRootMenu) << "the refused preselection is not taken again";
    EXPECT_EQ(process.resultReady, 0) << "nothing published";

    // A press on entry 1 or 2 is refused the same way.
    Press(host::kPadDown, step);
    Press(host::kPadA, step);
    // Away from entry 0 the refusal is dialog 167 instead of 190, for the same availability of -1.
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 167);
}

TEST_F(LobbyMatchProcessTest, StartInSubMenuLandsInTheSubMenu)
{
    Open(1);
    Tick(0, step);
    EXPECT_EQ(process.state, LobbyMenuState::kSubMenu);
    // The root cursor is placed on entry 2, the one that leads to the sub-menu, as if the player
    // had chosen it.
    EXPECT_EQ(process.RootEntry(), 2);
    // The request to start in the sub-menu is used up once it has been followed.
    EXPECT_EQ(process.startInSubMenu, 0);
    EXPECT_EQ(bar.messageId, 2);

    // A room request with target 1 opens it on its entry 1.
    GetLobbyMatchRequest().roomRequest = 1;
    GetLobbyMatchRequest().roomTarget = 1;
    Open();
    Tick(0, step);
    EXPECT_EQ(process.state, LobbyMenuState::kSubMenu);
    EXPECT_EQ(process.SubEntry(), 1);
}

// Drives the wrapper, which owns the mode, which in turn owns the process. Each step keeps
// Update's return value in busy, so a test waits for the end with !busy and reads the result after
// that.
class LobbyMatchModeTest : public LobbyMatchTest {
protected:
    void Enter()
    {
        // Reset comes first because Enter leaves parts such as the replay board and the BGM window
        // as they were, and the loops below enter again with a wrapper that has already run.
        wrapper.Reset();
        wrapper.Enter(0, &bar, &panel);
        Tick(0, step);
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
        ASSERT_EQ(wrapper.mode.process.state, LobbyMenuState::kRootMenu);
    }
    CLobbyMatchModeWrapper wrapper;
    bool busy = true;
    std::function<void()> step = [this] { busy = wrapper.Update(); };
};

TEST_F(LobbyMatchModeTest, LeaveQuestionDeclinedReopensTheMenuAcceptedLeaves)
{
    // Backing out and entry 7 reach the same question by different ways: the first through the
    // outcome kBackedOut, the second through code 10.
    for (const bool viaEntry7 : {false, true}) {
        Enter();
        if (viaEntry7) {
            for (int i = 0; i < 7; ++i) Press(host::kPadDown, step);
            Press(host::kPadA, step);
        } else {
            Press(host::kPadB, step);
        }
        ASSERT_EQ(wrapper.mode.state, LobbyModeState::kLeaveQuestion) << viaEntry7;
        EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 105);
        ASSERT_TRUE(Answer(2, step));
        ASSERT_TRUE(Run(step, [&] { return wrapper.mode.state != LobbyModeState::kLeaveQuestion; }));
        EXPECT_EQ(wrapper.mode.state, LobbyModeState::kMenu);
        EXPECT_EQ(wrapper.mode.process.state, LobbyMenuState::kRootMenu) << "the menu runs again";
        // If the old result were still set, the mode would ask the question again on its next menu
        // step.
        EXPECT_EQ(wrapper.mode.process.resultReady, 0);
        EXPECT_TRUE(busy);
    }
    Press(host::kPadB, step);
    ASSERT_TRUE(Answer(1, step));
    ASSERT_TRUE(Run(step, [&] { return !busy; }));
    // Yes sets exit kind 12, the mode closes its parts, and the wrapper turns that kind into
    // result 13.
    EXPECT_EQ(wrapper.result, 13) << "leave the online service";
}

TEST_F(LobbyMatchModeTest, WithoutAnEntryCharacterTheMatchEntriesAreRefused)
{
    // A reference into the global selection. The fixture does not reset it, so the old value is
    // saved here and put back at the end.
    int32_t& entryChara = GetNetworkLocalCharaSelection().entryChara;
    const int32_t saved = entryChara;
    for (const int32_t chara : {-1, 2}) {
        entryChara = chara;
        Enter();
        EXPECT_EQ(GetLobbyMatchRequest().availability, chara) << "the request's word takes the character";
        Press(host::kPadA, step);
        EXPECT_EQ(wrapper.mode.process.state == LobbyMenuState::kRefusalDialog, chara < 0);
        if (chara < 0) {
            EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 190);
        }
        // The refusal is left unanswered in this test, so it is removed by hand before the next
        // case enters.
        CloseNetworkDialog();
        ResetNetworkDialogState();
    }
    entryChara = saved;
}

TEST_F(LobbyMatchModeTest, ResultsFollowTheProcessCodes)
{
    struct Case {
        int32_t code;
        int32_t result;
    };
    // The mode turns code n into exit kind n + 1, and the wrapper turns the kind into a result.
    // Codes 1 to 5 give 3 to 7 and codes 7 to 9 give 10 to 12; code 6 has its own branch, which
    // also asks for the black screen. For example, code 5 becomes kind 6 and then result 7.
    for (const Case c : {Case{1, 3}, Case{2, 4}, Case{3, 5}, Case{4, 6}, Case{5, 7}, Case{6, 8}, Case{7, 10},
                         Case{8, 11}, Case{9, 12}}) {
        Enter();
        CLobbyMatchProcess& p = wrapper.mode.process;
        // The fields are filled in as a finished process would leave them, which skips the menu's
        // own course. The mode steps the process and then decides by resultReady, outcome and
        // code.
        p.state = LobbyMenuState::kClosed;
        p.resultReady = 1;
        p.outcome = LobbyMenuOutcome::kTaken;
        p.code = c.code;
        ASSERT_TRUE(Run(step, [&] { return !busy; }));
        EXPECT_EQ(wrapper.result, c.result) << "code " << c.code;
        EXPECT_EQ(wrapper.blackScreen != 0, c.code == 6);
        EXPECT_EQ(wrapper.helpBar, &bar) << "handed back";
        EXPECT_EQ(p.helpBar, nullptr);
    }
}

TEST_F(LobbyMatchModeTest, ProblemsAndInvitationsEndTheMenuInOrder)
{
    struct Case {
        // A plain function pointer is enough because the causes touch globals alone, and lambdas
        // without captures convert to it.
        void (*cause)();
        int32_t result;
    };
    const Case cases[] = {
        {[] { GetNetworkLayerStatus().problemFlag = 1; }, 15},
        {[] { GetNetworkLayerStatus().storefrontStatus = 2; }, 16},
        {[] { GetNetworkLayerStatus().secondStatus = 2; }, 17},
        {[] { LobbyJoinRequestPendingWord() = true; }, 18},
    };
    for (const Case& c : cases) {
        Enter();
        // The leave question is open when the problem comes: it is closed before the result.
        Press(host::kPadB, step);
        ASSERT_EQ(wrapper.mode.state, LobbyModeState::kLeaveQuestion);
        c.cause();
        ASSERT_TRUE(Run(step, [&] { return !busy; }));
        EXPECT_EQ(wrapper.result, c.result);
        EXPECT_FALSE(IsNetworkDialogActive());
        // A problem left set would end the next case's menu on its first step. It would also hide
        // the invitation, which is looked at only when there is no problem.
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        LobbyJoinRequestPendingWord() = false;
    }
}

TEST_F(LobbyMatchModeTest, AFailedProfileSaveAsksToRetryAndOtherwiseLeaves)
{
    // Back from character select with a profile to save; without a storefront the upload cannot
    // start (no user left from an earlier test to start requests for).
    SetCloudStorageStartUser(0);
    GetOnlineMenuReturnRecord().active = 1;
    GetOnlineMenuReturnRecord().saveProfile = 1;
    wrapper.Reset();
    // Entered directly instead of through the helper, because the error must be there before a
    // single step has run: Enter tries the upload itself and it fails on the spot.
    wrapper.Enter(0, &bar, &panel);
    EXPECT_EQ(GetOnlineMenuReturnRecord().active, 0) << "read and cleared";
    ASSERT_EQ(wrapper.mode.state, LobbyModeState::kSaveError);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 165);
    ASSERT_TRUE(Answer(1, step));  // yes: try again
    // Answer returns once the first dialog is no longer fully open, so this waits for the second
    // dialog, the one the retry brought up.
    ASSERT_TRUE(Run(step, [&] { return IsNetworkDialogFullyOpen(); }));
    EXPECT_EQ(wrapper.mode.state, LobbyModeState::kSaveError) << "the retry failed the same way";
    ASSERT_TRUE(Answer(2, step));  // no: leave the online service
    ASSERT_TRUE(Run(step, [&] { return !busy; }));
    EXPECT_EQ(wrapper.result, 13);
}

TEST_F(LobbyMatchModeTest, TheReplayBoardOpensWithButtonZeroAndClosesBackToTheMenu)
{
    Enter();
    Press(host::kPadX, step);
    ASSERT_EQ(wrapper.mode.state, LobbyModeState::kReplayBoard);
    // The own profile's panel takes input once it has opened, and closes before the menu returns.
    ASSERT_TRUE(Run(step, [&] { return wrapper.mode.replayBoard.panel.state == PlayerInfoPanelState::kShowingPages; }));
    Press(host::kPadB, step);
    ASSERT_TRUE(Run(step, [&] { return wrapper.mode.state == LobbyModeState::kMenu; }));
    EXPECT_EQ(wrapper.mode.process.state, LobbyMenuState::kRootMenu);
    EXPECT_TRUE(busy);

    // A replay chosen: the result waits for the menu's fade.
    Press(host::kPadX, step);
    // Set by hand, so the test needs no replay in the board's list.
    wrapper.mode.replayBoard.watchRequested = 1;
    Tick(0, step);
    ASSERT_EQ(wrapper.mode.state, LobbyModeState::kReplayFadeOut);
    Tick(0, step);
    EXPECT_TRUE(busy) << "not before the visual has faded";
    // Once the visual has finished, the mode reports the chosen replay and the wrapper hands over
    // in that same step. The result follows on a later step, so busy cannot fall before the fade
    // is over.
    ASSERT_TRUE(Run(step, [&] { return !busy; }));
    EXPECT_EQ(wrapper.result, 2);
    EXPECT_EQ(wrapper.mode.process.visual.state, MenuVisualState::kFaded);
}

TEST_F(LobbyMatchModeTest, TheReplayBoardFormDrawsNothingOnItsFirstFrame)
{
    wrapper.Reset();
    wrapper.EnterReplayBoard(&bar, &panel);
    EXPECT_EQ(wrapper.mode.state, LobbyModeState::kReplayBoard);
    EXPECT_EQ(wrapper.mode.drawDelay, 1);
    // No Update runs in this test, so the check below shows that the delay is counted in calls of
    // Draw.
    wrapper.Draw();
    EXPECT_EQ(wrapper.mode.drawDelay, 0);
}

}  // namespace
