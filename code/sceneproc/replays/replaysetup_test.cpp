#include "code/sceneproc/replays/replaysetup.h"

#include <gtest/gtest.h>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

TEST(ReplaySetup, FilesThatCannotBePlayedAreRefusedAndChangeNothing)
{
    TempDataFolder folder;
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.replay.header.stage = 77;

    CReplayFile unknown;
    unknown.header.sides[0].chara = -5;  // no table entry
    unknown.RecordInput(0, 1);
    folder.WriteBytes("Replay/unknown.rep", unknown.SerializeToBytes());
    std::vector<uint8_t> cut = unknown.SerializeToBytes();
    cut.resize(cut.size() - 10);
    folder.WriteBytes("Replay/cut.rep", cut);
    folder.WriteBytes("outside.rep", unknown.SerializeToBytes());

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
    control.replay.header.sides[1].colorWord = 0x00020007u;
    control.replay.header.rules = {1, 4, 3, 0};
    control.replay.RecordInput(0, 0x16);
    control.replay.RecordInput(0, 0x16);
    control.replay.GetBlock(0).streams[0].currentIndex = 1;
    SetupBattleFromReplay();
    EXPECT_EQ(control.mode, CReplayControl::kModePlayback);
    EXPECT_EQ(control.replay.Blocks()[0].streams[0].currentIndex, 0) << "cursors reset";
    EXPECT_EQ(GetPcInfo(0).chara, 3);
    EXPECT_EQ(GetPcInfo(1).chara, 4);
    EXPECT_EQ(GetPcInfo(1).color, 7);
    EXPECT_EQ(GetBtlRules().damageLevel, 4);
    EXPECT_EQ(GetBtlRules().roundsToWin, 3);
    EXPECT_EQ(GetBtlStatus().battleMode, 1);
    GetBtlRules().Reset();
    control.Init();
}
