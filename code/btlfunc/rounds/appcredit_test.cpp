// The credit overlay: the notice timers and how a confirm press shortens them, the expiry chain
// (notice, short notice, end of the side's entry), the side lines by text kind and their blinking,
// and the line layout of the draw.
#include <gtest/gtest.h>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/padinput/padlayer_testfixture.h"
#include "code/playerresult/playerresult.h"
#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "tools/fntwriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class AppCredit : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        GetAppCredit().ResetSides();
    }
    void TearDown() override { GetAppCredit().ResetSides(); }
    // One stepping frame with pad 0's buttons, then the overlay's step.
    void Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        CAppCredit::Update();
    }
};

// The overlay drawn with a bitmap font in slot 0; the texts the fonts draw are collected.
class AppCreditDrawn : public AppCredit {
protected:
    void SetUp() override
    {
        AppCredit::SetUp();
        folder.WriteBytes("grid.fnt", WriteFnt(MakeGridFntDesc(20, {}, "page.png")));
        ASSERT_EQ(LoadBMFontSlot("grid.fnt", 0, 0, 0), 1);
        InitGlyphDrawList();
        drawn.clear();
        SetDrawnTextWatcher([](const char* text) { drawn.emplace_back(text); });
    }
    void TearDown() override
    {
        SetDrawnTextWatcher(nullptr);
        ReleaseAllBMFontSlots();
        AppCredit::TearDown();
    }
    static inline std::vector<std::string> drawn;
    RecordingGraphics graphics;
    TempDataFolder folder;
};

TEST_F(AppCredit, AConfirmPressJumpsTheNoticeToTheEndOfItsSecondOnceTwoSecondsHavePassed)
{
    // Each result includes the frame's own count after the jump.
    const struct {
        int32_t timer, after;
    } cases[] = {
        {400, 358},  // the last frame of second 6
        {90, 59},    // down to 60
        {50, 0},     // down to 1: expired
        {550, 549},  // within the first 120 frames of 600: no jump
        {500, 499},
    };
    for (const auto& c : cases) {
        GetAppCredit().ResetSides();
        GetAppCredit().StartSideNotice(0);
        CREDIT_SIDE_RECORD& side = GetAppCredit().Side(0);
        side.timer = c.timer;
        Step();  // the press is the next frame's
        side.timer = c.timer;
        Step(host::kPadA);
        if (c.after > 0) EXPECT_EQ(side.timer, c.after) << "from " << c.timer;
        else EXPECT_EQ(side.state, CREDIT_SIDE_RECORD::kShortNoticeState) << "from " << c.timer;
    }
}

TEST_F(AppCredit, ANoticeRunsOutIntoTheShortNoticeAndThatEndsTheSideEntry)
{
    CAppCredit& credit = GetAppCredit();
    GetPcInfo(0).chara = 7;
    credit.StartSideNotice(0);
    EXPECT_TRUE(credit.IsSideInNotice(0));
    for (int i = 0; i < 599; ++i) Step();
    EXPECT_EQ(credit.Side(0).state, CAppCredit::kContinueState);
    EXPECT_EQ(credit.Side(0).CountdownSeconds(), 0);
    Step();
    EXPECT_EQ(credit.Side(0).state, CREDIT_SIDE_RECORD::kShortNoticeState);
    for (int i = 0; i < 180; ++i) Step();
    EXPECT_EQ(credit.Side(0).state, 0);
    EXPECT_EQ(GetPcInfo(0).chara, BATTLE_PC_INFO{}.chara) << "the side's match record is cleared";
    EXPECT_EQ(GetPlayerPad(0), -1);
    AssignPlayerPad(0, 0, 0);

    // A held profile notice does not count down; released, it does.
    credit.StartSideProfileNotice(1);
    credit.Side(1).subState = 1;
    Step();
    EXPECT_EQ(credit.Side(1).timer, 1200);
    credit.Side(1).subState = 0;
    Step();
    EXPECT_EQ(credit.Side(1).timer, 1199);
    EXPECT_EQ(credit.Side(1).CountdownSeconds(), 19) << "at most the full length's seconds less one";
    // Starting side 0's notice closes side 1's profile notice.
    credit.StartSideNotice(0);
    EXPECT_EQ(credit.Side(1).state, CREDIT_SIDE_RECORD::kShortNoticeState);
    EXPECT_EQ(credit.GetCreditTextKind(0), 1) << "and shows the status line";
}

// What a mode start (the custom line) and a run's end do to the two sides, and on which frame
// after it each side's entry ends by itself (its pad given up): 0 already idle, -1 it lasts.
TEST_F(AppCredit, ModeStartsAndRunEndsMoveTheSidesThroughTheirStates)
{
    using Op = void (*)(CAppCredit&);
    const struct {
        const char* what;
        int32_t from0, from1;
        Op op;
        int32_t to0, to1;
        int32_t idleAt0, idleAt1;
    } cases[] = {
        {"a mode start gives an idle side its line, which has no timer", 0, 0,
         [](CAppCredit& c) { c.SetSideText(0); }, 1, 0, -1, 0},
        {"a run started during the last run's short notice keeps the side's entry", 5, 0,
         [](CAppCredit& c) { c.SetSideText(0); }, 1, 0, -1, 0},
        {"a continue taken leaves the countdown for the line", 2, 0,
         [](CAppCredit& c) { c.SetSideText(0); }, 1, 0, -1, 0},
        {"a run's end: the short notice at once", 1, 0,
         [](CAppCredit& c) { c.CloseSideAtRunEnd(0); }, 5, 0, 180, 0},
        {"a run's end closes the other side's line", 1, 1,
         [](CAppCredit& c) { c.CloseSideAtRunEnd(0); }, 5, 5, 180, 180},
        {"a run's end closes the other side's profile notice", 1, 3,
         [](CAppCredit& c) { c.CloseSideAtRunEnd(1); }, 5, 5, 180, 180},
        {"a run's end leaves the other side's countdown running", 1, 2,
         [](CAppCredit& c) { c.CloseSideAtRunEnd(0); }, 5, 2, 180, 780},
        {"the side notice alone runs its 600 frames first", 1, 0,
         [](CAppCredit& c) { c.StartSideNotice(0); }, 2, 0, 780, 0},
    };
    CAppCredit& credit = GetAppCredit();
    const auto enter = [&credit](int32_t side, int32_t state) {
        switch (state) {
        case 1: credit.SetSideText(side); break;
        case 2:  // the countdown, without closing the other side
            credit.Side(side).state = CAppCredit::kContinueState;
            credit.Side(side).limit = credit.Side(side).timer = CREDIT_SIDE_RECORD::kNoticeFrames;
            credit.Side(side).timerActive = 1;
            break;
        case 3: credit.StartSideProfileNotice(side); break;
        case 5: credit.StartSideShortNotice(side); break;
        default: break;
        }
    };
    for (const auto& c : cases) {
        credit.ResetSides();
        AssignPlayerPad(0, 0, 0);
        enter(0, c.from0);
        enter(1, c.from1);
        credit.Side(0).text = "the last mode's line";
        c.op(credit);
        EXPECT_EQ(credit.Side(0).state, c.to0) << c.what;
        EXPECT_EQ(credit.Side(1).state, c.to1) << c.what;
        int32_t idleAt[2] = {credit.Side(0).state == 0 ? 0 : -1, credit.Side(1).state == 0 ? 0 : -1};
        for (int32_t frame = 1; frame <= 1000 && (idleAt[0] < 0 || idleAt[1] < 0); ++frame) {
            Step();
            for (int32_t side : {0, 1})
                if (idleAt[side] < 0 && credit.Side(side).state == 0) idleAt[side] = frame;
        }
        EXPECT_EQ(idleAt[0], c.idleAt0) << c.what;
        EXPECT_EQ(idleAt[1], c.idleAt1) << c.what;
        EXPECT_EQ(GetPlayerPad(0), c.idleAt0 < 0 ? 0 : -1) << c.what << ": side 0's pad";
        EXPECT_TRUE(credit.Side(0).text.empty()) << c.what << ": the last mode's line is gone";
    }
    AssignPlayerPad(0, 0, 0);
}

TEST_F(AppCredit, SideLinesFollowTheTextKindAndTheInsertCoinLineBlinks)
{
    CAppCredit& credit = GetAppCredit();
    ResizeSysStrings(200);
    SetSysString(153, "READY");
    credit.SetCreditTextKind(0);
    credit.frameCounter = 0;
    EXPECT_EQ(credit.FormatSideText(0), "READY");
    credit.frameCounter = 30;
    EXPECT_EQ(credit.FormatSideText(0), "") << "30 frames off";
    credit.frameCounter = 60;
    EXPECT_EQ(credit.FormatSideText(0), "READY");
    credit.SetCreditTextKind(1);
    EXPECT_EQ(credit.FormatSideText(0), "") << "a ready side's status line is empty";
    credit.SetCreditTextKind(5);
    EXPECT_EQ(credit.FormatSideText(1), "UnSTATUS");
    credit.SetSideText(1);
    credit.Side(1).text = "3 WINS";
    EXPECT_EQ(credit.FormatSideText(1), "3 WINS");
    EXPECT_EQ(credit.FormatCreditText(0), "CREDIT(S) 00");
    credit.freePlay = 1;
    EXPECT_EQ(credit.FormatCreditText(0), "FREE PLAY");
    // A notice shows the ready line every third half second while seconds remain.
    credit.StartSideNotice(0);
    credit.Side(0).timer = 60 * 5 + 5;  // (305 / 30) mod 3 = 1
    EXPECT_EQ(credit.FormatSideText(0), "");
    credit.Side(0).timer = 60 * 4 + 35;  // (275 / 30) mod 3 = 0
    EXPECT_EQ(credit.FormatSideText(0), "");
    credit.Side(0).timer = 60 * 4 + 5;  // (245 / 30) mod 3 = 2
    EXPECT_EQ(credit.FormatSideText(0), "READY");
    Step();
    EXPECT_TRUE(credit.CanStartPlay()) << "every side with a pad asks to play";
    FreeSysStrings();
}

// A side in its custom-text state beside an idle side shows its text through the bitmap font,
// taking turns of 90 frames with its second text when it has one; with both sides in their
// custom texts the lines are drawn the plain way.
TEST_F(AppCreditDrawn, ACustomLineBesideAnIdleSideAlternatesWithItsSecondText)
{
    CAppCredit& credit = GetAppCredit();
    credit.SetSideText(0);
    credit.Side(0).text = "2 WINS";
    const auto drawnAt = [&](int32_t frame) {
        drawn.clear();
        credit.frameCounter = frame;
        credit.Draw(nullptr);
        return drawn;
    };
    EXPECT_EQ(drawnAt(0), std::vector<std::string>{"2 WINS"});
    EXPECT_EQ(drawnAt(90), std::vector<std::string>{"2 WINS"}) << "no second text: no turns";
    credit.Side(0).subText = "NEW RECORD";
    EXPECT_EQ(drawnAt(89), std::vector<std::string>{"2 WINS"});
    EXPECT_EQ(drawnAt(90), std::vector<std::string>{"NEW RECORD"});
    EXPECT_EQ(drawnAt(180), std::vector<std::string>{"2 WINS"});
    credit.SetSideText(1);
    EXPECT_TRUE(drawnAt(90).empty()) << "both sides in their custom texts: not through the bitmap font";
}

// A side's player record written at the match end or, when a save is pending, at the end of the
// side's entry: a record whose files cannot be written shows the save-failure line over a band
// until its timer runs out; a written record, and a record with no files of its own (the system
// record, a guest), show nothing.
TEST_F(AppCreditDrawn, APlayerRecordThatCannotBeWrittenShowsTheSaveFailureLine)
{
    const std::string message = "プレイデータを保存できませんでした";
    const struct {
        const char* what;
        const char* key;
        bool folderThere;
        bool atEntryEnd;  // the pending save of the entry's end, else the match end's save
        bool lineShown;
    } cases[] = {
        {"written at the match end", "dana", true, false, false},
        {"no profile folder at the match end", "dana", false, false, true},
        {"no files of its own", "", false, false, false},
        {"written when the entry ends", "dana", true, true, false},
        {"no profile folder when the entry ends", "dana", false, true, true},
        {"a guest's entry end writes nothing", "", false, true, false},
    };
    CAppCredit& credit = GetAppCredit();
    CPlayerResult& record = GetSidePlayerResult(1);
    const CPlayerResult keep = record;
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.path() / "winsave");
        if (c.folderThere) folder.Write("winsave/userdata/.keep", "");
        credit.ResetSides();
        record.fileKey = c.key;
        record.savePending = 1;
        if (c.atEntryEnd) {
            credit.StartSideShortNotice(1);
            for (int32_t frame = 0; frame < CREDIT_SIDE_RECORD::kShortNoticeFrames; ++frame) Step();
            EXPECT_EQ(credit.Side(1).state, 0) << c.what;
        } else {
            SaveSidePlayerRecord(1);
        }
        EXPECT_EQ(record.savePending, 0) << c.what;
        EXPECT_EQ(folder.Exists("winsave/userdata/dana.dat"), c.folderThere) << c.what;
        EXPECT_EQ(credit.saveFailTimer > 0, c.lineShown) << c.what;
        drawn.clear();
        credit.Draw(nullptr);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), message), c.lineShown ? 1 : 0) << c.what;
    }
    // The line stays for its frames, then goes.
    credit.saveFailTimer = 2;
    Step();
    Step();
    drawn.clear();
    credit.Draw(nullptr);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), message), 0);
    record = keep;
}

// A side in state 4 runs its name entry: the entry's panel stands in place of the side's line
// (157 pixels left of it); an entry that ends without freeing the side, or no entry at all, gives
// the side its short notice.
TEST_F(AppCredit, ASideInItsNameEntryShowsThePanelAndClosesOnceTheEntryIsDone)
{
    static bool entryDone = false;
    static std::vector<std::array<int32_t, 3>> panels;
    CAppCredit& credit = GetAppCredit();
    SetCreditNameEntryDraw([](CDrawList*, int32_t side, int32_t x, int32_t y) { panels.push_back({side, x, y}); });
    const struct {
        const char* what;
        bool hooked, done;
        int32_t stateAfter;
    } cases[] = {
        {"an entry still running", true, false, CAppCredit::kNameEntryState},
        {"an entry done without storing", true, true, CREDIT_SIDE_RECORD::kShortNoticeState},
        {"no entry to wait for", false, false, CREDIT_SIDE_RECORD::kShortNoticeState},
    };
    for (const auto& c : cases) {
        credit.ResetSides();
        entryDone = c.done;
        SetCreditNameEntryDone(c.hooked ? [](int32_t) { return entryDone; } : CreditNameEntryDone{});
        credit.Side(1).state = CAppCredit::kNameEntryState;
        panels.clear();
        credit.Draw(nullptr);
        EXPECT_EQ(panels, (std::vector<std::array<int32_t, 3>>{{1, 980 - 157, 10}})) << c.what;
        Step();
        EXPECT_EQ(credit.Side(1).state, c.stateAfter) << c.what;
    }
    credit.displayMode = 1;
    credit.Side(1).state = CAppCredit::kNameEntryState;
    panels.clear();
    credit.Draw(nullptr);
    EXPECT_TRUE(panels.empty()) << "the hidden overlay draws nothing";
    SetCreditNameEntryDone(nullptr);
    SetCreditNameEntryDraw(nullptr);
}

}  // namespace
