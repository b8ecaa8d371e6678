/*
 * Checks how a replay header becomes battle state: files that are refused, the set-up of sides,
 * rules and counters, the packing of the colour word, and the per-side record that names, accounts
 * and card summaries are written to. The tests work on shared objects such as the replay control,
 * the battle rules and the player records, which is why they begin and end with resets.
 */
#include "code/sceneproc/replays/replaysetup.h"

#include <gtest/gtest.h>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/replays/sideprofile.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/playerresult/playerresult.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

TEST(ReplaySetup, FilesThatCannotBePlayedAreRefusedAndChangeNothing)
{
    TempDataFolder folder;
    CReplayControl& control = BattleReplayControl();
    control.Init();
    // A marker value: a refused file that still overwrote the header would change it.
    control.replay.header.stage = 77;

    CReplayFile unknown;
    unknown.header.sides[0].chara = -5;  // no table entry
    // Recorded input gives the file a block, so a block count of 0 in the control shows that
    // nothing was copied over.
    unknown.RecordInput(0, 1);
    folder.WriteBytes("Replay/unknown.rep", unknown.SerializeToBytes());
    std::vector<uint8_t> cut = unknown.SerializeToBytes();
    cut.resize(cut.size() - 10);
    folder.WriteBytes("Replay/cut.rep", cut);
    folder.WriteBytes("outside.rep", unknown.SerializeToBytes());

    // Besides bad contents and a missing file, the names try climbing out of the folder, a bare
    // folder prefix, an empty name, a doubled separator and a backslash.
    for (const char* name : {"unknown.rep", "cut.rep", "missing.rep", "../outside.rep", "..", "", "./Replay/../outside.rep",
                             "./Replay/sub/../../x.rep", "./Replay/", "sub//x.rep", "sub\\x.rep"}) {
        EXPECT_FALSE(LoadReplayForPlayback(name)) << name;
        EXPECT_EQ(control.replay.header.stage, 77) << name;
        EXPECT_EQ(control.replay.BlockCount(), 0) << name;
    }
    EXPECT_EQ(CheckReplayHeaderTables(unknown.header), "side 1 names character -5");
    control.Init();
}

TEST(ReplaySetup, TheBattleIsSetUpFromTheHeader)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.replay.header.sides[0].chara = 3;
    control.replay.header.sides[1].chara = 4;
    // One word holds two values: the low part is the colour number 7, bits 16 to 23 are the
    // selection, here 2.
    control.replay.header.sides[1].colorWord = 0x00020007u;
    control.replay.header.rules = {1, 4, 3, 0};
    control.replay.RecordInput(0, 0x16);
    control.replay.RecordInput(0, 0x16);
    // Moves the cursor off the start, as a partly played replay would have it; otherwise the check
    // for 0 would pass without any reset.
    control.replay.GetBlock(0).streams[0].currentIndex = 1;
    SetupBattleFromReplay();
    EXPECT_EQ(control.mode, CReplayControl::kModePlayback);
    EXPECT_EQ(control.replay.Blocks()[0].streams[0].currentIndex, 0) << "cursors reset";
    EXPECT_EQ(GetPcInfo(0).chara, 3);
    EXPECT_EQ(GetPcInfo(1).chara, 4);
    EXPECT_EQ(GetPcInfo(1).color, 7);
    EXPECT_EQ(GetPcInfo(1).setupWords[0], 2) << "the selection byte";
    EXPECT_EQ(GetPlayerSelect(1).param, 2);
    EXPECT_EQ(GetBtlRules().damageLevel, 4);
    EXPECT_EQ(GetBtlRules().roundsToWin, 3);
    EXPECT_EQ(GetBtlStatus().battleMode, 1);
    GetBtlRules().Reset();
    control.Init();
}

TEST(ReplaySetup, APlaybackEndsTheAttractDemoAndTheViewersOwnMatchCounters)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.replay.header.sides[0].chara = 3;
    control.replay.header.sides[1].chara = 4;
    GetSceneState().attractFlag = 1;
    // Side 1 becomes the viewer's own side, so its counters must drop to 0 while side 0 keeps its
    // 4 wins.
    GetBtlStatus().localSide = 1;
    BATTLE_PC_INFO& local = GetPcInfo(1);
    local.matchCount = 9;
    local.winCount = 5;
    local.winStreak = 3;
    GetPcInfo(0).winCount = 4;
    SetupBattleFromReplay();
    EXPECT_EQ(GetSceneState().attractFlag, 0);
    EXPECT_EQ(local.matchCount, 0);
    EXPECT_EQ(local.winCount, 0);
    EXPECT_EQ(local.winStreak, 0);
    EXPECT_EQ(GetPcInfo(0).winCount, 4) << "only the local side's";
    // Each side shows an anonymous card of its character.
    EXPECT_STREQ(GetSidePlayerResult(0).displayName, "");
    GetPcInfo(0).winCount = 0;
    GetBtlStatus().localSide = 0;
    GetBtlRules().Reset();
    control.Init();
}

TEST(ReplaySetup, TheRecordedColourWordKeepsTheSelectionByteAndTheTopByte)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    PLAYER_SELECT& select = GetPlayerSelect(0);
    select.chara = 3;
    // The value carries a top byte of 0x5A beside colour 43 (0x2B). With the selection 0x37 placed
    // in bits 16 to 23, the recorded word becomes 0x5A37002B.
    select.color = int32_t(0x5A000000u | 43u);
    select.param = 0x37;
    int32_t stage = 4, music = 5;
    SyncReplayMatchSetup(stage, music);
    EXPECT_EQ(control.replay.header.sides[0].colorWord, 0x5A37002Bu);
    EXPECT_EQ(control.replay.header.sides[0].ColorNumber(), 43);
    EXPECT_EQ(control.replay.header.sides[0].SelectionByte(), 0x37);
    ResetPlayerSelect(0);
    control.Init();
}

TEST(SideProfile, NamesAccountsAndCardSummaries)
{
    CPlayerResult& record = GetSidePlayerResult(1);
    record.Reset();
    record.hasAccount = 1;
    SetSideName(1, "ReplayPlayer2");
    EXPECT_STREQ(record.displayName, "ReplayPlayer2");
    EXPECT_EQ(record.hasAccount, 1);
    SetSideName(1, "");
    EXPECT_STREQ(record.displayName, "");
    EXPECT_EQ(record.hasAccount, 0) << "an empty name leaves no online identity";

    struct AccountCase {
        uint64_t id;
        int32_t extra;
        const char* text;
        int32_t storedExtra;
    };
    // The largest 64-bit id checks that all 20 digits fit the text. The id 0 stands for no
    // account: the extra value 7 is stored as 0 and the flag falls from 1 to 0.
    for (const AccountCase& c : {AccountCase{18446744073709551615ull, 7, "18446744073709551615", 7}, AccountCase{0, 7, "0", 0}}) {
        record.hasAccount = 1;
        SetSideAccount(1, c.id, c.extra);
        EXPECT_EQ(record.accountId, c.id);
        EXPECT_STREQ(record.accountIdText, c.text);
        EXPECT_EQ(record.accountAux, c.storedExtra);
        EXPECT_EQ(record.hasAccount, c.id != 0 ? 1 : 0);
    }

    SIDE_PROFILE_SUMMARY summary;
    summary.comment = "hello";
    summary.profile = {1, 2, 3, 4};
    summary.chara = 5;
    summary.playCount = 300;
    summary.colorNumber = 43;
    summary.colorWords = {11, 12, 13, 14, 15, 16};
    // Stored before the summary is applied, so that the zero read back at the end shows a removal.
    int32_t other[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    record.SetCustomColour(2, 0, other);
    ApplyProfileSummary(1, summary);
    EXPECT_STREQ(record.GetComment(), "hello");
    EXPECT_EQ(record.GetProfileSlot(2), 3);
    // Cutting 300 down to a byte would give 44; the count is held at 255 instead.
    EXPECT_EQ(record.block[record_block::kUseCounts + 5], 255) << "the play count stops at a byte's top";
    int32_t colour[8] = {};
    // Colour 43 is read back from slot 1, as edited colours start at 42. The summary brings six
    // words, and the seventh reads as 0.
    record.GetCustomColour(5, 1, colour);
    EXPECT_EQ(colour[0], 11);
    EXPECT_EQ(colour[5], 16);
    EXPECT_EQ(colour[6], 0);
    record.GetCustomColour(2, 0, colour);
    EXPECT_EQ(colour[0], 0) << "another player's colour is the record's only definition";
    record.Reset();
}
