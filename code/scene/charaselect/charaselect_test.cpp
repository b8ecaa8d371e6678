// The character select's sides, colours, time limit and commit on a small character table, driven
// through the side operations with scripted controller records.
#include "code/scene/charaselect/charaselect.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlframe.h"
#include "network/profile/localpublish.h"

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/savedata.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/tutorial/missionprogress.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/match/matchsession.h"
#include "network/room/networkroom.h"
#include "network/match/netmatchwords.h"
#include "network/transport/networkstatus.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/btlfunc/world/btlglobals.h"
#include "network/profile/networkprofile.h"
#include "network/match/selectcursor.h"

namespace {

// Characters a (0), b (1) and the pair t (2) of a and b. Grid: a  b  t  99.
constexpr const char* kCharaSelectTable =
    "Chara_Table <- {\n"
    "  Status = [\n"
    "    { name_short = \"a\", name_long = \"A\", name_str = \"A\" },\n"
    "    { name_short = \"b\", name_long = \"B\", name_str = \"B\" },\n"
    "    { name_short = \"t\", name_long = \"T\", name_str = \"T\", tag = 1, tag_chara_no0 = 0, tag_chara_no1 = 1 },\n"
    "  ],\n"
    "  SelectTable = [ [0, 1, 2, 99] ],\n"
    "  SelectDefault = [0, 1],\n"
    "};\n";

class CharaSelectSides : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt", kCharaSelectTable);
        ASSERT_TRUE(LoadBtlCharaTable());
        ResetSideCharaRecords();
        CSelSceneWork& w = GetCharaSelectWork();
        w.entryKind = 0;
        w.autoDecided = 0;
        w.colorList = std::make_unique<COLOR_LIST_PANEL>();
        ResetColorList(*w.colorList);
        GetMatchStream().networkBattle = 0;
        GetMatchSession().onlineMode = 0;
        GetCvcSwitchRecord() = CvcSwitchRecord{};
        for (int s = 0; s < 2; ++s) {
            GetPcInfo(s).chara = -1;
            GetPcInfo(s).tagWord = -1;
            ResetPlayerSelect(s);
        }
    }
    void TearDown() override
    {
        GetCharaSelectWork().colorList.reset();
        GetCharaSelectWork().messageWindow.reset();
        GetBtlStatus().Reset();
        GetBtlCharaTable().Release();
    }
    // The screen set up for a mode as the scene leaves it at the start of the selection.
    void Start(int32_t mode, int32_t localSide = 0)
    {
        GetBtlStatus().battleMode = mode;
        GetBtlStatus().localSide = localSide;
        CSelSceneWork& w = GetCharaSelectWork();
        for (CSelControlType& t : w.controlType) t = CSelControlType{5, 0, 1, 0, -1, 0};
        for (CSelPreviewRecord& r : w.previewPair) r = CSelPreviewRecord{};
        ResetCharaSelectSides(0);
        InitCharaSelectTimer();
        SetCharaSelectState(3);
        w.ready = 1;
        for (int slot = 0; slot < 2; ++slot) GetCharaSelectPad(slot) = CSelPadInput{};
    }
    // One frame of the selection with the given controller records' direction and buttons.
    int32_t Frame(uint8_t direction0 = 255, uint32_t buttons0 = 0, uint8_t direction1 = 255, uint32_t buttons1 = 0)
    {
        const std::array<std::pair<uint8_t, uint32_t>, 2> input = {{{direction0, buttons0}, {direction1, buttons1}}};
        for (int slot = 0; slot < 2; ++slot) {
            CSelPadInput& p = GetCharaSelectPad(slot);
            p.direction = input[size_t(slot)].first;
            p.buttons = input[size_t(slot)].second;
            if (p.lockFrames > 0) {
                p.direction = 255;
                p.buttons = 0;
                --p.lockFrames;
            }
        }
        // Unless a test steps the control-type choice itself, a side on it takes the type shown.
        for (int side = 0; side < 2 && takeControlTypes_; ++side) {
            CSelControlType& type = GetCharaSelectWork().controlType[size_t(side)];
            if (GetCharaSelectSide(side).subState == 1 && !type.IsReady()) {
                type.result = 1;
                type.SetReady();
            }
        }
        const int32_t result = UpdateCharaSelectSides();
        TickCharaSelectTimer();
        UpdateCharaSelectSideDisplay();
        return result;
    }
    // Frames without input until the side reaches the sub-state (false after 200).
    bool WaitFor(int side, int32_t subState)
    {
        for (int i = 0; i < 200; ++i) {
            if (GetCharaSelectSide(side).subState == subState) return true;
            Frame();
        }
        return false;
    }
    TempDataFolder folder_;
    bool takeControlTypes_ = true;
};

constexpr uint32_t kDecide = 1, kCancel = kCSelCancelBit;

// After the colour the side chooses its control type: right and left step through the four
// types with wrap-around, decide takes the one shown (kept for the side when the choice is
// committed), cancel backs out to the character cursor.
TEST_F(CharaSelectSides, TheControlTypeChoiceStepsWrapsAndIsTakenOnDecide)
{
    takeControlTypes_ = false;
    Start(1);
    CSelSideState& left = GetCharaSelectSide(0);
    const CSelControlType& type = GetCharaSelectWork().controlType[0];
    const auto toControlType = [&] {
        Frame(255, kDecide);
        for (int i = 0; i < 4; ++i) Frame();
        Frame(255, kDecide);
        return WaitFor(0, 1);
    };
    ASSERT_TRUE(toControlType());
    Frame();
    EXPECT_FALSE(type.IsReady()) << "the choice waits for the player";
    EXPECT_EQ(type.value, 0);
    Frame(4);
    EXPECT_EQ(type.value, kControlTypeCount - 1) << "left from the first type wraps to the last";
    Frame(6);
    Frame(6);
    EXPECT_EQ(type.value, 1);
    Frame(255, kCancel);
    ASSERT_TRUE(WaitFor(0, 0)) << "cancel backs out to the cursor";
    ASSERT_TRUE(toControlType());
    Frame(6);
    Frame(6);
    Frame(255, kDecide);
    EXPECT_TRUE(type.IsReady());
    EXPECT_EQ(type.value, 2);
    ASSERT_TRUE(WaitFor(0, 7));
    EXPECT_EQ(left.subState, 7);
    EXPECT_EQ(StepControlType(3, 1), 0);
    EXPECT_EQ(StepControlType(0, -1), 3);

    // In a rank match the choice starts from the type the player's entry record keeps.
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 1;
    GetMatchStream().localSide = 0;
    GetLocalProfile().entry.packedOptions = 0x5u | 3u << 4;
    Start(1);
    ASSERT_TRUE(toControlType());
    Frame();
    EXPECT_EQ(type.value, 3);
    GetLocalProfile().entry.Reset();
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
    GetMatchStream().localSide = -1;
}

TEST_F(CharaSelectSides, ColourClashCases)
{
    Start(1);
    CSelSideState& left = GetCharaSelectSide(0);
    CSelSideState& right = GetCharaSelectSide(1);
    struct Case {
        const char* what;
        int32_t leftChara, leftColor, rightChara, wanted, expected;
    };
    // The custom colour 42 of character 0 is built on base colour 5 (its slot's first word).
    ColorRecord custom{5, 0, 0, 0, 0, 0, 0, 0};
    PackedColorTable own{};
    StoreColorSlotData(0, 42, custom, &own);
    SetRecordPackedColors(GetLocalPlayerResult(), own);
    const Case cases[] = {
        {"same character, colour 3 taken: the search restarts at 0", 0, 3, 0, 3, 0},
        {"same character, colour 0 taken: 1", 0, 0, 0, 0, 1},
        {"different characters never clash", 0, 3, 1, 3, 3},
        {"a pair and one of its members are the same character", 2, 4, 1, 4, 0},
        {"a member and the pair", 0, 6, 2, 6, 0},
        {"a custom colour on base 5 clashes with colour 5", 0, 42, 0, 5, 0},
        {"colour 5 taken: the custom colour built on it moves on to 43", 0, 5, 0, 42, 43},
    };
    for (const Case& c : cases) {
        left.chara = c.leftChara;
        left.color = c.leftColor;
        left.committed = 1;
        right.chara = c.rightChara;
        right.committed = 0;
        EXPECT_EQ(ResolveColorClash(1, c.wanted), c.expected) << c.what;
    }
    // An online rank match has no clash rule.
    left.chara = right.chara = 0;
    left.color = 3;
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 1;
    EXPECT_EQ(ResolveColorClash(1, 3), 3);
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
    EXPECT_TRUE(AreCharasRelated(2, 0));
    EXPECT_TRUE(AreCharasRelated(1, 2));
    EXPECT_FALSE(AreCharasRelated(0, 1));
}

TEST_F(CharaSelectSides, UnlockWordsDecideTheListAndTheStepWraps)
{
    Start(1);
    // Only colour 12 of character 0 unlocked, whatever an earlier test unlocked.
    GetLocalPlayerResult().SetWord(record_block::kColourMasks, 0);
    SetCharaColorMaskBit(0, 2);
    std::array<int32_t, kColorCount> list{};
    const int32_t count = ListSelectableColors(0, 0, list);
    EXPECT_EQ(list[10], 12);
    EXPECT_EQ(list[size_t(count - 1)], 46);
    EXPECT_TRUE(IsColorSelectableForSide(0, 0, 12));
    EXPECT_FALSE(IsColorSelectableForSide(0, 0, 13));
    EXPECT_FALSE(IsColorSelectableForSide(0, kRandomCell, 12));
    EXPECT_TRUE(IsColorSelectableForSide(0, kRandomCell, 44));
    EXPECT_FALSE(IsColorSelectableForSide(0, 0, 47));
    EXPECT_FALSE(IsColorSelectableForSide(0, 0, -1));
    // In a player match the side the peer plays wears what its own record unlocked.
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 2;
    GetMatchStream().localSide = 0;
    EXPECT_TRUE(IsColorSelectableForSide(1, 0, 13));
    EXPECT_FALSE(IsColorSelectableForSide(0, 0, 13)) << "this machine's side keeps its unlocks";
    EXPECT_FALSE(IsColorFreeForSide(1, 47));
    GetMatchSession().onlineMode = 1;
    EXPECT_FALSE(IsColorSelectableForSide(1, 0, 13)) << "a rank match tests the unlocks";
    EXPECT_TRUE(IsColorFreeForSide(1, 44));
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
    GetMatchStream().localSide = -1;
    // Stepping left from the first usable colour wraps to the last (a custom colour).
    RefreshColorListSides();
    GetCharaSelectSide(0).color = 0;
    EXPECT_EQ(StepSideColor(0, -1), 46);
    GetCharaSelectSide(0).color = 46;
    EXPECT_EQ(StepSideColor(0, 1), 0);
    GetCharaSelectSide(0).color = 9;
    EXPECT_EQ(StepSideColor(0, 1), 12);
    // Favourite colours outside 0-46 read as 0.
    GetSideCharaRecord(0, 1).favouriteColor = 60;
    EXPECT_EQ(GetSideFavouriteColor(0, 1), 0);
    GetSideCharaRecord(0, 1).favouriteColor = 7;
    EXPECT_EQ(GetSideFavouriteColor(0, 1), 7);
    EXPECT_EQ(GetSideFavouriteColor(0, kRandomCell), 0);
}

TEST_F(CharaSelectSides, VersusBothSidesPickTheirWayToTheStagePanel)
{
    Start(1);
    GetAppCredit().SetCreditTextKind(0);
    CSelSideState& left = GetCharaSelectSide(0);
    CSelSideState& right = GetCharaSelectSide(1);
    EXPECT_EQ(left.chara, 0);
    EXPECT_EQ(right.chara, 1) << "side 1 starts on its default character";
    // Left decides; the controller record is locked for 4 frames, then the colour window opens.
    EXPECT_EQ(Frame(255, kDecide), 1);
    EXPECT_EQ(left.subState, 3);
    EXPECT_EQ(GetCharaSelectPad(0).lockFrames, 4);
    EXPECT_EQ(GetPlayerSelect(0).chara, 0);
    EXPECT_EQ(GetCharaSelectWork().previewPair[0].windowOpen, 1);
    for (int i = 0; i < 4; ++i) Frame(6);
    EXPECT_EQ(left.color, 0) << "the lock swallowed the steps";
    Frame(6);
    EXPECT_EQ(left.color, 1);
    Frame(255, kCancel);
    EXPECT_EQ(left.subState, 0) << "cancel in the colour window goes back to the cursor";
    EXPECT_EQ(left.color, 0) << "the favourite colour again";
    Frame(255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    EXPECT_EQ(left.subState, 4);
    EXPECT_EQ(GetCharaSelectPad(0).lockFrames, 30);
    ASSERT_TRUE(WaitFor(0, 7));
    // Right takes the pair and then backs out of ready with cancel.
    Frame(255, 0, 6, 0);
    EXPECT_EQ(right.chara, 2);
    Frame(255, 0, 255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, 0, 255, kDecide);
    ASSERT_TRUE(WaitFor(1, 7));
    Frame(255, 0, 255, kCancel);
    EXPECT_EQ(right.subState, 0);
    Frame(255, 0, 255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, 0, 255, kDecide);
    EXPECT_EQ(right.color, 1) << "the pair holds side 0's character, colour 0 taken";
    int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) result = Frame();
    EXPECT_EQ(result, 254) << "both ready: the stage panel";
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1) << "the credit overlay's status line from the finish on";
    EXPECT_EQ(GetCharaSelectWork().bgSelectController, 1);
}

TEST_F(CharaSelectSides, AgainstTheComputerTheControllerIsLentAndGivenBack)
{
    Start(2);
    CSelSideState& local = GetCharaSelectSide(0);
    CSelSideState& cpu = GetCharaSelectSide(1);
    EXPECT_EQ(cpu.controller, -1);
    EXPECT_EQ(GetPlayerSelect(1).control, 1);
    Frame(255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    ASSERT_TRUE(WaitFor(0, 7));
    EXPECT_EQ(local.controller, -2);
    EXPECT_EQ(cpu.controller, 0) << "the computer's side borrows pad slot 0";
    EXPECT_EQ(cpu.partner, 0);
    ASSERT_TRUE(WaitFor(1, 0)) << "after the 3-frame delay";
    // Cancel on the computer's cursor gives the controller back; the local side goes through 6.
    Frame(255, kCancel);
    EXPECT_EQ(cpu.controller, -1);
    EXPECT_EQ(local.controller, 0);
    EXPECT_EQ(local.subState, 6);
    EXPECT_EQ(local.committed, 0);
    ASSERT_TRUE(WaitFor(0, 0));
    // The whole way again, then the computer's character.
    Frame(255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    ASSERT_TRUE(WaitFor(0, 7));
    ASSERT_TRUE(WaitFor(1, 0));
    Frame(255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) result = Frame();
    EXPECT_EQ(result, 254);
}

TEST_F(CharaSelectSides, ArcadeSelectsOneSideAndTheRandomCellPicksAtRandom)
{
    Start(0);
    EXPECT_EQ(GetCharaSelectSide(1).controller, kNoController);
    CSelSideState& local = GetCharaSelectSide(0);
    Frame(4);
    EXPECT_TRUE(CellAtCursorIsRandom(0)) << "left from the first cell wraps to the random cell";
    EXPECT_EQ(local.chara, kRandomCell);
    // The roulette changes the shown character every 8 frames.
    int changes = 0;
    int32_t shown = local.chara;
    for (int i = 0; i < 33; ++i) {
        Frame();
        if (local.chara != shown) ++changes;
        shown = local.chara;
    }
    EXPECT_GE(changes, 3);
    Frame(255, kDecide);
    EXPECT_NE(local.chara, kRandomCell);
    EXPECT_GE(local.chara, 0);
    EXPECT_LE(local.chara, 2);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) result = Frame();
    EXPECT_EQ(result, 255);
}

TEST_F(CharaSelectSides, OnlineTimeLimitForcesDecisionsRearmsAndRaises)
{
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 2;
    GetMatchStream().localSide = 1;  // the peer plays side 0
    ClearSelPeerCursors();
    GetSaveDataSet().gameSetting.record.charaSelectTime = 1;
    Start(1);
    CSelSceneWork& w = GetCharaSelectWork();
    EXPECT_FLOAT_EQ(w.timeLeft, 15.0f);
    // This machine's decision with less than 8 seconds left raises the time to 8; the peer's does not.
    w.timeLeft = 5.0f;
    Frame(255, 0, 255, kDecide);
    EXPECT_FLOAT_EQ(w.timeLeft, 8.0f - 1.0f / 60.0f);
    GetSelPeerCursor(0) = {0, 0, 1, 0};
    w.timeLeft = 5.0f;
    Frame();
    EXPECT_EQ(GetCharaSelectSide(0).committed, 1);
    EXPECT_FLOAT_EQ(w.timeLeft, 5.0f - 1.0f / 60.0f);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, 0, 255, kCancel);
    ASSERT_EQ(GetCharaSelectSide(1).subState, 0) << "back on the cursor from the colours";
    // The time runs out; this machine's side, still on its cursor, is decided for it.
    w.timeLeft = 0.01f;
    Frame();
    EXPECT_EQ(w.timeUp, 1);
    Frame();
    EXPECT_EQ(GetCharaSelectSide(1).subState, 3) << "forced character decision";
    EXPECT_EQ(w.timeUp, 0);
    EXPECT_FLOAT_EQ(w.timeLeft, 10.0f - 1.0f / 60.0f) << "re-armed after a decision under the time-out";
    GetMatchSession().onlineMode = 0;
    GetMatchStream().localSide = -1;
    ClearSelPeerCursors();
    // Offline the option has no effect.
    GetMatchStream().networkBattle = 0;
    InitCharaSelectTimer();
    EXPECT_LT(w.timeLeft, -10.0f);
    EXPECT_FLOAT_EQ(GetCharaSelectTimeLimit(9), 60.0f);
    EXPECT_FLOAT_EQ(GetCharaSelectTimeLimit(-3), -100.0f);
}

// An online player match: this machine plays side 0 with its pad; side 1 follows the peer's
// cursor record (a fake peer writes it as the match layer does) and never reads a local pad.
TEST_F(CharaSelectSides, OnlineThePeersSideFollowsItsCursorRecord)
{
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 2;
    GetMatchStream().localSide = 0;
    ClearSelPeerCursors();
    Start(1);
    CSelSideState& peer = GetCharaSelectSide(1);
    const int32_t startCursor = peer.cursor;
    const int32_t entryBefore = GetPlayerSelect(1).chara;
    Frame(255, 0, 6, kDecide);
    EXPECT_EQ(peer.cursor, startCursor) << "pad 1 does not move the peer's side";
    EXPECT_EQ(peer.subState, 0);
    EXPECT_EQ(GetSelPeerCursor(1).remote, 1);

    GetSelPeerCursor(1) = {1, 3, 0, 0};
    Frame();
    EXPECT_EQ(peer.chara, 1);
    EXPECT_EQ(peer.color, 3);
    EXPECT_EQ(GetCharaSelectWork().previewPair[1].requestChara, 1);
    EXPECT_EQ(GetPlayerSelect(1).chara, entryBefore) << "not chosen yet: the selection entry stays";
    GetSelPeerCursor(1) = {40, 60, 0, 0};
    Frame();
    EXPECT_EQ(peer.chara, 1) << "a character off the grid is ignored";
    EXPECT_EQ(peer.color, 0) << "a colour outside 0-46 becomes 0";

    GetSelPeerCursor(1) = {2, 4, 1, 0};
    Frame();
    EXPECT_EQ(peer.chara, 2);
    EXPECT_EQ(peer.committed, 1);
    EXPECT_EQ(GetPlayerSelect(1).chara, 2);
    EXPECT_EQ(GetCharaSelectWork().previewPair[1].decided, 1);
    for (int i = 0; i < 58; ++i) Frame();
    EXPECT_EQ(peer.subState, -1) << "60 frames before the peer's side goes on";
    Frame();
    EXPECT_EQ(peer.subState, 1);
    EXPECT_TRUE(WaitFor(1, 7));
    // The peer goes back to its character choice, and decides again.
    GetSelPeerCursor(1).decided = 0;
    EXPECT_TRUE(WaitFor(1, 0));
    EXPECT_EQ(peer.committed, 0);
    GetSelPeerCursor(1).decided = 1;
    EXPECT_TRUE(WaitFor(1, 7));

    // This side picks on its own; with both ready the stage panel follows.
    Frame(255, kDecide);
    ASSERT_TRUE(WaitFor(0, 3));
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) result = Frame();
    EXPECT_EQ(result, 254);
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
    GetMatchStream().localSide = -1;
    ClearSelPeerCursors();
}

// An online player match where the peer decides on this side's character and colour after this
// side's choice was confirmed: the peer's side moves off the colour, in the side and its selection
// entry; this side keeps its own.
TEST_F(CharaSelectSides, OnlineThePeerThatDecidesSecondMovesOffTheSameColour)
{
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 2;
    GetMatchStream().localSide = 0;
    ClearSelPeerCursors();
    Start(1);
    const auto frame = [this] {
        Frame();
        StepCharaSelectOnline();
    };
    Frame(255, kDecide);
    ASSERT_TRUE(WaitFor(0, 3));
    for (int i = 0; i < 4; ++i) frame();
    Frame(255, kDecide);
    StepCharaSelectOnline();
    const CSelSideState& local = GetCharaSelectSide(0);
    const int32_t chara = local.chara;
    const int32_t colour = local.color;
    ASSERT_EQ(GetSelPeerCursor(0).decided, 1);
    ASSERT_EQ(GetSelPeerCursor(0).confirmed, 1);

    GetSelPeerCursor(1) = {chara, colour, 1, 0};
    frame();
    const int32_t moved = colour == 0 ? 1 : 0;
    EXPECT_EQ(GetCharaSelectSide(1).chara, chara);
    EXPECT_EQ(GetCharaSelectSide(1).color, moved);
    EXPECT_EQ(GetPlayerSelect(1).color, moved);
    EXPECT_EQ(GetSelPeerCursor(1).colour, moved);
    EXPECT_EQ(local.color, colour);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(GetCharaSelectSide(1).color, moved) << "settled sides stay apart";
    EXPECT_EQ(local.color, colour);
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
    GetMatchStream().localSide = -1;
    ClearSelPeerCursors();
}

// An online rank match hands this machine's choice to the match layer when the screen finishes.
TEST_F(CharaSelectSides, ARankMatchStoresItsEntryRecordAtTheFinish)
{
    GetMatchStream().networkBattle = 1;
    GetMatchSession().onlineMode = 1;
    Start(1);
    CSelSideState& s = GetCharaSelectSide(0);
    s.chara = 1;
    s.color = 43;  // an edited colour: edit slot 1
    s.param = 0x25;
    GetLocalSelectionSources().getColorSlotData = [](int, int editSlot, int32_t out[8]) {
        for (int v = 0; v < 8; ++v) out[v] = 10 * editSlot + v;
    };
    GetCharaSelectWork().controlType[0].value = 2;
    CharaSelectChosenStage() = 0;
    CNetworkEntryRecord& entry = GetLocalProfile().entry;
    entry.Reset();
    GetSceneState().sceneId = kSceneCharaSelectId;
    GetSceneState().entryParameter = 0;
    SetCharaSelectState(8);
    for (int i = 0; i < 120 && entry.valid == 0; ++i) CharaSelectSceneProc();
    ASSERT_EQ(entry.valid, 1);
    EXPECT_EQ(entry.charaIndex, 1);
    EXPECT_EQ(entry.colourSlot, 43);
    EXPECT_EQ(entry.stageRandom, 1) << "stage 0 is a random stage";
    EXPECT_EQ(entry.packedOptions, 0x5u | 2u << 4) << "the parameter's low four bits, the control type above";
    EXPECT_EQ(entry.ready, 1);
    // The edited colour carries its values, and the character's colour record names it.
    EXPECT_EQ(entry.entryColourValues[0], 10);
    EXPECT_EQ(entry.entryColourValues[5], 15);
    EXPECT_EQ(GetLocalProfile().charaRecords[1].colourSlot, 43);
    EXPECT_EQ(GetLocalProfile().charaRecords[1].colourValues[5], 15);
    ResetLocalSelectionSources();
    entry.Reset();
    GetMatchStream().networkBattle = 0;
    GetMatchSession().onlineMode = 0;
}

TEST_F(CharaSelectSides, CommitFillsTheSelectionTableAndThePreparationKinds)
{
    struct Case {
        int32_t mode;
        uint8_t entryKind;
        int32_t pcChara;  // the side's record before the commit
        std::array<int32_t, 3> local, other;
    };
    const Case cases[] = {
        {1, 0, -1, {1, 0, 1}, {1, 0, 1}},
        {1, 1, 0, {0, 0, 0}, {0, 0, 0}},
        {1, 1, 1, {1, 0, 1}, {1, 0, 1}},
        {0, 0, 0, {0, 0, 0}, {0, 1, 0}},
        {3, 0, -1, {0, 0, 2}, {0, 0, 2}},
        {2, 0, 0, {1, 0, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        Start(c.mode);
        GetCharaSelectWork().entryKind = c.entryKind;
        GetCharaSelectSide(0).chara = 0;
        GetCharaSelectSide(0).color = 3;
        GetCharaSelectSide(1).chara = 0;
        GetCharaSelectSide(1).color = 50;  // out of range: stored as 0
        for (int s = 0; s < 2; ++s) GetPcInfo(s).chara = c.pcChara;
        CommitCharaSelection();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " entry " << int(c.entryKind));
        EXPECT_EQ(GetCharaSelectWork().preparation[0], c.local);
        EXPECT_EQ(GetCharaSelectWork().preparation[1], c.other);
        EXPECT_EQ(GetPlayerSelect(0).color, 3);
        EXPECT_EQ(GetPlayerSelect(1).color, 0);
        EXPECT_EQ(GetPcInfo(0).chara, 0);
        EXPECT_EQ(GetPcInfo(1).chara, c.other[1] != 0 ? -1 : 0);
    }
    GetCharaSelectWork().entryKind = 0;
}

TEST_F(CharaSelectSides, ALoaderWithoutSuccessLeavesForTheTitle)
{
    GetBtlStatus().battleMode = 1;
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneCharaSelectId;
    SetCharaSelectState(2);  // the loader was never started: no success to report
    CharaSelectSceneProc();
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    GetSceneState() = SceneState{};
}

// A lost match or room during the selection takes the player out on the same frame: the
// interruption chooses the scene and the screen is released, no longer selecting.
TEST_F(CharaSelectSides, AnInterruptionLeavesTheSelectionAndReleasesTheScreen)
{
    Start(1);
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneCharaSelectId;
    CharaSelectSceneProc();
    ASSERT_EQ(GetSceneState().sceneId, kSceneCharaSelectId) << "no interruption: the selection goes on";
    ASSERT_TRUE(IsCharaSelectSelecting());

    GetSceneInterruptInputs().matchErrorCode = 5;
    CharaSelectSceneProc();
    GetSceneInterruptInputs() = SceneInterruptInputs{};
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    EXPECT_FALSE(IsCharaSelectSelecting()) << "released with the change of scene";
    GetSceneState() = SceneState{};
}

// Single play leaves the finished selection for the course menu (play kind -1) or starts the run
// itself: the versus screen, with the entry of an earlier talk dropped (the run plays its own
// opening talk when it has one).
TEST_F(CharaSelectSides, SinglePlayFinishGoesToTheCourseMenuOrStartsTheRun)
{
    struct Case { int32_t playKind; int32_t scene; } cases[] = {{-1, 6}, {0, kSceneVersusLoad}};
    for (const Case& c : cases) {
        Start(0);
        GetBtlStatus().playKind = c.playKind;
        GetPcInfo(0).talkDone = 1;
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSceneCharaSelectId;
        TalkPending() = 1;
        GetCharaSelectWork().autoDecided = 1;  // the fade ends at once
        SetCharaSelectState(8);
        CharaSelectSceneProc();
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.playKind;
        EXPECT_EQ(TalkPending(), c.playKind == -1 ? 1 : 0) << c.playKind;
        TalkPending() = 0;
        GetCharaSelectWork().autoDecided = 0;
    }
    GetPcInfo(0).talkDone = 0;
    GetSceneState() = SceneState{};
}

TEST_F(CharaSelectSides, HelpLinesAndTheKeyGuideOfEachState)
{
    folder_.Write("System/str_jp/CharaSelectHelpText.csv", "Pick,Pick again\r\n\r\nRoom\r\n");
    LoadCharaSelectHelpText();
    CSelSceneWork& w = GetCharaSelectWork();
    EXPECT_STREQ(w.helpLine[0], "Pick");
    EXPECT_STREQ(w.helpLine[1], "Pick again");
    EXPECT_EQ(w.helpLine[2], nullptr) << "an empty line counts as a missing cell";
    SetCharaSelectState(3);
    w.entryKind = 0;
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick");
    w.entryKind = 1;
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick again") << "a re-entry shows line 1";
    w.entryKind = 0;
    GetMatchStream().networkBattle = 1;
    GetBtlStatus().battleMode = 1;
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick again") << "an online versus too";
    GetMatchStream().networkBattle = 0;
    GetBtlStatus().battleMode = 0;
    GetNetworkRoom().SetState(RoomState::kInBattle);
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick") << "in a room without a room line: line 0";
    GetNetworkRoom().SetState(RoomState::kIdle);
    SetCharaSelectState(8);
    EXPECT_EQ(CharaSelectKeyGuideText(), nullptr);
    ReleaseCharaSelectHelpText();
    EXPECT_EQ(w.helpLine[0], nullptr);
    folder_.Write("System/str_jp/CharaSelectHelpText.csv", "Pick,Pick again,Pick in the room\r\n");
    LoadCharaSelectHelpText();
    SetCharaSelectState(3);
    GetNetworkRoom().SetState(RoomState::kInBattle);
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick in the room") << "an online room shows line 2";
    w.entryKind = 1;
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick again") << "the re-entry line wins over the room line";
    w.entryKind = 0;
    GetNetworkRoom().SetState(RoomState::kIdle);
    EXPECT_STREQ(CharaSelectKeyGuideText(), "Pick");
    ReleaseCharaSelectHelpText();
    folder_.Write("System/str_jp/CharaSelectHelpText.csv", "Only\r\n");
    LoadCharaSelectHelpText();
    EXPECT_STREQ(w.helpLine[0], "Only");
    EXPECT_EQ(w.helpLine[1], nullptr);
    ReleaseCharaSelectHelpText();
}

TEST_F(CharaSelectSides, IdleLinesAfter300And600FramesThenTheDecidedLine)
{
    Start(1);
    CSelSceneWork& w = GetCharaSelectWork();
    CSelPreviewRecord& r = w.previewPair[0];
    GetCharaSelectSide(0).active = 1;
    // The voices loaded with the preview are the side's list; the idle lines wait for the
    // preview's first step while the side chooses.
    r.listChara = 0;
    for (int frame = 1; frame <= 400; ++frame) UpdatePreviewCharacters();
    EXPECT_EQ(r.voiceState, 0) << "the preview was not stepped yet";
    EXPECT_EQ(r.pendingLine, -1);
    r.steppedWhileActive = 1;
    std::vector<std::pair<int, int>> lines;  // frame, line
    for (int frame = 1; frame <= 1200; ++frame) {
        const int32_t pending = r.pendingLine;
        UpdatePreviewCharacters();
        if (r.pendingLine >= 0 && r.pendingLine != pending) lines.push_back({frame, r.pendingLine});
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, 0);
    EXPECT_EQ(lines[1].second, 1);
    EXPECT_EQ(lines[1].first - lines[0].first, 600);
    EXPECT_EQ(r.voiceState, 10) << "no further idle line";
    // A decision makes the decided line wait for its character's voices to be the list.
    r.decided = 1;
    r.decidedChara = 2;
    UpdatePreviewCharacters();
    EXPECT_EQ(r.voiceState, 10);
    EXPECT_EQ(r.decided, 1);
    r.listChara = 2;
    UpdatePreviewCharacters();
    EXPECT_EQ(r.voiceState, 255);
    EXPECT_EQ(r.pendingLine, 2);
    EXPECT_EQ(r.decided, 0);
    GetCharaSelectSide(0).active = 0;
}

TEST_F(CharaSelectSides, BackFromTheVersusScreenTheLocalCharacterIsDecidedAtOnce)
{
    GetCharaSelectWork().entryKind = 1;
    GetPcInfo(0).chara = 1;
    GetPcInfo(0).color = 4;
    Start(1);
    CSelSideState& local = GetCharaSelectSide(0);
    EXPECT_EQ(local.autoPick, 1);
    EXPECT_EQ(local.color, 4);
    EXPECT_EQ(GetPcInfo(1).chara, -1) << "the other side picks again";
    Frame();
    EXPECT_EQ(local.subState, 3) << "decided without input";
    EXPECT_EQ(local.chara, 1);
    EXPECT_EQ(GetCharaSelectWork().previewPair[0].decidedFlash, 0) << "no flash and no sound";
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, kDecide);
    ASSERT_TRUE(WaitFor(0, 7));
    Frame(255, 0, 255, kDecide);
    for (int i = 0; i < 4; ++i) Frame();
    Frame(255, 0, 255, kDecide);
    int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) result = Frame();
    EXPECT_EQ(result, 255) << "no stage panel on a re-entry";
    EXPECT_FALSE(UsesStandardKeyGuide());
    GetCharaSelectWork().entryKind = 0;
}

// A side that arrives with nothing decided while the other side's choice is carried over (the
// return from the versus screen) starts on the character its player record kept from its last
// select; a byte that names no character leaves the side's default.
TEST_F(CharaSelectSides, ASideWithoutACharacterStartsOnItsRecordsLastCharacter)
{
    struct Case { uint8_t entryKind, recorded; int32_t chara; } cases[] = {
        {1, 2, 2},
        {1, 200, 1},
        {0, 2, 1},
    };
    uint8_t& recorded = GetSidePlayerResult(1).block[record_block::kSelectedChara];
    const uint8_t kept = recorded;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << int(c.entryKind) << " recorded " << int(c.recorded));
        GetCharaSelectWork().entryKind = c.entryKind;
        GetPcInfo(0).chara = 0;
        GetPcInfo(1).chara = -1;
        recorded = c.recorded;
        Start(1);
        EXPECT_EQ(GetCharaSelectSide(1).chara, c.chara);
    }
    recorded = kept;
    GetCharaSelectWork().entryKind = 0;
}

// Cancel is refused once the character arrives decided and in an online versus (the peer waits on
// this selection); an online training screen and offline versus keep it.
TEST_F(CharaSelectSides, CancelIsRefusedInAnOnlineVersusAndOnAReturn)
{
    struct Case { uint8_t entryKind, network; int32_t mode; bool allowed; } cases[] = {
        {0, 0, 1, true}, {0, 0, 0, true}, {1, 0, 1, false},
        {0, 1, 1, false}, {0, 1, 2, false}, {0, 1, 3, true},
    };
    for (const Case& c : cases) {
        GetCharaSelectWork().entryKind = c.entryKind;
        GetMatchStream().networkBattle = c.network;
        GetBtlStatus().battleMode = c.mode;
        EXPECT_EQ(CharaSelectCancelAllowed(), c.allowed) << int(c.entryKind) << " " << int(c.network) << " " << c.mode;
    }
    GetMatchStream().networkBattle = 0;
    GetCharaSelectWork().entryKind = 0;
}

TEST_F(CharaSelectSides, ComputerBattlesRepickTheirRandomSides)
{
    Start(1);
    CvcSwitchRecord& cvc = GetCvcSwitchRecord();
    // Nothing was random: nothing changes.
    GetCharaSelectSide(1).chara = 2;
    RepickCvcRandomSelections();
    EXPECT_EQ(GetCharaSelectSide(1).chara, 2);
    cvc.on = 1;
    cvc.pickedRandom[1] = 1;
    cvc.colors[1] = 3;
    GetCharaSelectSide(0).chara = 0;
    GetCharaSelectSide(0).color = 3;
    GetCharaSelectSide(0).committed = 1;
    for (int i = 0; i < 20; ++i) {
        RepickCvcRandomSelections();
        const CSelSideState& s = GetCharaSelectSide(1);
        EXPECT_TRUE(s.chara >= 0 && s.chara <= 2) << s.chara;
        EXPECT_EQ(s.committed, 1);
        if (AreCharasRelated(s.chara, 0)) {
            EXPECT_NE(s.color, 3) << "moved off the taken colour";
        }
        EXPECT_EQ(GetPlayerSelect(1).chara, s.chara);
    }
    cvc = CvcSwitchRecord{};
}

TEST_F(CharaSelectSides, SideColourRecordsAndTheMirrorFix)
{
    Start(1);
    ColorRecord custom{5, 6, 7, 8, 9, 10, 11, 12};
    PackedColorTable own{};
    StoreColorSlotData(0, 43, custom, &own);
    SetRecordPackedColors(GetLocalPlayerResult(), own);
    FillSideColorRecord(0, 0, 3);
    EXPECT_EQ(GetSideColorRecord(0), (SideColorRecord{3, 3, 3, 3, 3, 3, 3, 3}));
    FillSideColorRecord(0, 0, 43);
    EXPECT_EQ(GetSideColorRecord(0), (SideColorRecord{5, 6, 7, 8, 9, 10, 11, 12}));
    FillSideColorRecord(0, 9, 43);
    EXPECT_EQ(GetSideColorRecord(0), SideColorRecord{}) << "no custom colours without a valid character";
    // Related characters on the same first colour: side 1 moves to 1 (or to 0 from anything else).
    FillSideColorRecord(0, 0, 0);
    FillSideColorRecord(1, 2, 0);
    EXPECT_TRUE(FixMirrorColorRecords(0, 2));
    EXPECT_EQ(GetSideColorRecord(1)[7], 1);
    EXPECT_EQ(GetCharaSelectSide(1).color, 1);
    FillSideColorRecord(0, 0, 4);
    FillSideColorRecord(1, 0, 4);
    EXPECT_TRUE(FixMirrorColorRecords(0, 0));
    EXPECT_EQ(GetSideColorRecord(1)[0], 0);
    FillSideColorRecord(1, 1, 4);
    EXPECT_FALSE(FixMirrorColorRecords(0, 1)) << "unrelated characters";
}

// Two players choosing are not interrupted by the missing-pad notice: the versus selects hold the
// pad watch's notice switch while they run and give back what they found; single play leaves it.
// Every select sets the watch to the two sides' pads.
TEST_F(CharaSelectSides, VersusSelectsHoldTheMissingPadNoticeWhileTheyRun)
{
    CPadJoinCheck& watch = CPadJoinCheck::Instance();
    for (const int32_t mode : {0, 1, 2, 3, 4, 5}) {
        GetBtlStatus().battleMode = mode;
        watch.Suppressed() = 0;
        watch.Mode() = 0;
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSceneCharaSelectId;
        GetSceneState().entryParameter = 1;
        CharaSelectSceneProc();
        EXPECT_EQ(watch.Suppressed(), mode == 1 || mode == 2 ? 1 : 0) << mode;
        EXPECT_EQ(watch.Mode(), 1) << mode;
        GetSceneState().sceneId = kSceneTitle;  // another screen was asked for
        CharaSelectSceneProc();
        EXPECT_EQ(watch.Suppressed(), 0) << mode << ": given back on leaving";
    }
    // The title and the global teardown release the screen directly: the switch comes back too.
    GetBtlStatus().battleMode = 1;
    watch.Suppressed() = 0;
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneCharaSelectId;
    GetSceneState().entryParameter = 1;
    CharaSelectSceneProc();
    EXPECT_EQ(watch.Suppressed(), 1);
    ReleaseCharaSelectScreen();
    EXPECT_EQ(watch.Suppressed(), 0);
    watch.Suppressed() = 1;
    watch.Mode() = 0;
    GetSceneState() = SceneState{};
}

// Cancel on the character cursor asks whether to leave, in a window above the screen's fade; the
// question names where leaving goes: the main menu offline (the single-play menu on a cabinet in
// single play), the room or the online menu from an online match, the menu whose search runs
// behind a waiting battle, the room from a room's training.
TEST_F(CharaSelectSides, TheExitQuestionNamesWhereLeavingGoes)
{
    Start(0);
    Frame(255, kCSelCancelBit);
    ASSERT_NE(GetCharaSelectWork().messageWindow, nullptr);
    EXPECT_EQ(GetCharaSelectWork().messageWindow->layer, 1010);
    EXPECT_EQ(GetCharaSelectWork().messageWindow->secondLayer, 1010);

    struct Case {
        int32_t mode, cabinet, network, roomJoined, roomMatch, waiting, modeWord, line;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0, kExitToMainMenu},
        {0, 0, 0, 0, 0, 0, 0, kExitToMainMenu},
        {0, 1, 0, 0, 0, 0, 0, kExitToSinglePlayMenu},
        {1, 1, 0, 0, 0, 0, 0, kExitToMainMenu},
        {1, 0, 1, 0, 0, 0, 0, kExitToNetMenu},
        {1, 0, 1, 1, 1, 0, 0, kExitToNetRoom},
        {3, 0, 0, 0, 0, 1, kOnlineModeRoomMatch, kExitToCasualMatchMenu},
        {3, 0, 0, 0, 0, 1, kOnlineModeRankMatch, kExitToRankMatchMenu},
        {3, 0, 0, 1, 0, 0, 0, kExitToNetRoom},
    };
    for (const Case& c : cases) {
        GetBtlStatus().battleMode = c.mode;
        Battle().arcadeCabinetSwitch = c.cabinet;
        GetMatchStream().networkBattle = uint8_t(c.network);
        GetNetMatchWords().roomJoined = uint8_t(c.roomJoined);
        GetNetMatchWords().roomMatchRunning = uint8_t(c.roomMatch);
        GetWaitingBattleWords().active = uint8_t(c.waiting);
        OnlineModeWord() = c.modeWord;
        EXPECT_EQ(CharaSelectExitLine(), c.line) << c.mode << " " << c.cabinet << " " << c.network << " " << c.waiting;
    }
    Battle().arcadeCabinetSwitch = 0;
    GetNetMatchWords() = NetMatchWords{};
    GetWaitingBattleWords() = WaitingBattleWords{};
    OnlineModeWord() = kOnlineModeNone;
}

TEST(CharaSelectTexts, VoicePathsAndTheVersusLimit)
{
    TempDataFolder folder;
    folder.Write("System/BtlCharaTbl.txt", kCharaSelectTable);
    ASSERT_TRUE(LoadBtlCharaTable());
    char path[128];
    ASSERT_TRUE(BuildSelectVoicePath(2, 1, path, sizeof path));
    EXPECT_STREQ(path, "./se/charaselect_se/b/b_00_4002");
    EXPECT_FALSE(BuildSelectVoicePath(3, 1, path, sizeof path));
    EXPECT_FALSE(BuildSelectVoicePath(0, 7, path, sizeof path));
    GetBtlCharaTable().Release();
    struct Case {
        uint32_t option;
        const char* text;
    };
    const Case cases[] = {{0, ""}, {1, "EVENT MODE"}, {2, "VS 3WINS LIMIT"}, {3, "VS 5WINS LIMIT"}, {5, "VS 10WINS LIMIT"}, {6, ""}};
    for (const Case& c : cases) {
        GetSaveDataSet().gameSetting.record.vsModeType = c.option;
        EXPECT_STREQ(VersusLimitText(), c.text);
    }
    GetSaveDataSet().gameSetting.record.vsModeType = 0;
}

}  // namespace

TEST(CharaSelectMissionRates, TotalAndLocalCharacterRates)
{
    auto& progress = MissionProgress();
    const auto saved = progress;
    EXPECT_EQ(MissionRateTexts(0, -1).size(), 0u) << "no lessons and no character: nothing";
    progress[0] = {0, 3, 10};
    progress[2] = {1, 1, 3};
    // Total 4 of 13 = 30.7 %, green because character 2 is completed.
    std::vector<MissionRateText> t = MissionRateTexts(1, 0);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ((std::array{t[0].x, t[0].y}), (std::array{326, 382}));
    EXPECT_EQ(t[0].text, " 30.7%");
    EXPECT_EQ(t[0].colour, 0xFF40FF40u);
    EXPECT_EQ((std::array{t[1].x, t[1].y}), (std::array{326, 356}));
    EXPECT_EQ(t[1].text, " 30.0%");
    EXPECT_EQ(t[1].colour, 0xFFFFFFFFu);
    // Side 0 draws at 1230; a completed character is green; 1 of 3 is 33.3 %.
    t = MissionRateTexts(0, 2);
    EXPECT_EQ(t[1].x, 1230);
    EXPECT_EQ(t[1].text, " 33.3%");
    EXPECT_EQ(t[1].colour, 0xFF40FF40u);
    // A character without lessons, or beyond the table (the random cell), reads 0.0 %.
    for (const int32_t chara : {5, 99}) {
        t = MissionRateTexts(0, chara);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1].text, "  0.0%") << chara;
    }
    progress = saved;
}
