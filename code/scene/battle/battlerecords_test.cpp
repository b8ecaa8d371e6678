#include "code/scene/battle/battlerecords.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/savedata/lastmatch.h"
#include "code/savedata/savedata.h"
#include "code/scene/battle/battlescene.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

// The program's battle books a decided match into the saved character results and the play-time
// record; the play-time update writes the record blocks to their files.
TEST(ProgramBattleRecords, MatchBookingsReachTheSavedRecordBlocks)
{
    TempDataFolder folder;
    GetSaveDataSet().ReleaseAll();
    GetSaveDataPlayTime().ResetRecord();
    GetSaveDataCharaResult().ResetRecord();
    GetSaveDataSet().AttachRecordBlocks();
    CharaResultBlock& results = GetSaveDataCharaResult().record;
    results.rows[1].present = results.rows[2].present = 1;

    ConnectProgramBattle();
    IBattleCoreServices& core = *Battle().Services().core;
    core.BookVersusRanking(1, 2, 14);
    EXPECT_EQ(results.rows[1].opponents[2].wins, 1u);
    EXPECT_EQ(results.rows[2].opponents[1].losses, 1u);
    core.BookVersusDraw(2, 1);
    EXPECT_EQ(results.rows[1].opponents[2].matches, 2u);
    EXPECT_EQ(results.rows[1].opponents[2].wins, 1u) << "a draw counts the match only";
    core.BookVersusRanking(-1, 2, 3);
    core.BookVersusRanking(1, 63, 3);
    EXPECT_EQ(results.rows[1].opponents[2].matches, 2u) << "a side without a character or a missing one books nothing";

    const uint32_t plays = GetSaveDataPlayTime().record.vsPlayCount;
    core.AddPlayTimeRecord(kPlayTimeRecordVersusMatch);
    EXPECT_EQ(GetSaveDataPlayTime().record.vsPlayCount, plays + 1);
    EXPECT_TRUE(folder.Exists("winsave/_save_chararesult.dat"));
    EXPECT_TRUE(folder.Exists("winsave/_save_playtime.dat"));
    Battle().ResetServices();
    GetSaveDataSet().ReleaseAll();
}

// Both sides' last-match records land in their 128-byte images, the time text cut to its field;
// a side outside 0-1 stores nothing.
TEST(ProgramBattleRecords, LastMatchRecordsKeepBothSidesImages)
{
    ClearLastMatchRecords();
    ConnectProgramBattle();
    IBattleCoreServices& core = *Battle().Services().core;
    core.WriteLastMatchRecord(0, LAST_MATCH_RECORD{1, 1234, -1, "20261214091500"});
    core.WriteLastMatchRecord(1, LAST_MATCH_RECORD{0, 56, 1234, std::string(40, '7')});
    core.WriteLastMatchRecord(2, LAST_MATCH_RECORD{2, 9, 9, "x"});

    const auto& a = GetLastMatchRecordImage(0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[4] | a[5] << 8, 1234);
    EXPECT_EQ(a[8] & a[9] & a[10] & a[11], 0xFF) << "no opponent record: -1";
    const LastMatchRecord r0 = LastMatchRecord::Unpack(a);
    EXPECT_EQ(r0.timeStamp, "20261214091500");
    const LastMatchRecord r1 = LastMatchRecord::Unpack(GetLastMatchRecordImage(1));
    EXPECT_EQ(r1.result, 0);
    EXPECT_EQ(r1.opponentPoints, 1234);
    EXPECT_EQ(r1.timeStamp, std::string(31, '7'));
    EXPECT_EQ(GetLastMatchRecordImage(1)[LastMatchRecord::kStampAt + 31], 0);
    EXPECT_EQ(LastMatchRecord::Unpack(GetLastMatchRecordImage(0)).ownPoints, 1234) << "side 2 overwrote nothing";
    Battle().ResetServices();
    ClearLastMatchRecords();
}

// The program's battle scene answers the story talk's state while a talk exists, and a full
// release frees the training displays that the next match's load makes anew.
TEST(ProgramBattleScene, TalkStateFollowsTheTalkAndAFullReleaseFreesTheTrainingDisplays)
{
    ConnectProgramBattle();
    IBattleSceneServices& scene = *Battle().Services().scene;
    EndTalk();
    EXPECT_EQ(scene.TalkState(), 0) << "no talk";
    PrepareTalkManager(0);
    ASSERT_NE(GetTalkManager(), nullptr);
    GetTalkManager()->flow.state = CTalkManager::Loading;
    EXPECT_EQ(scene.TalkState(), 2);
    EndTalk();
    EXPECT_EQ(scene.TalkState(), 0);

    TrainingMode().Create();
    ASSERT_EQ(TrainingMode().created, 1);
    scene.ReleaseBattleResources();
    EXPECT_EQ(TrainingMode().created, 0);
    EXPECT_EQ(TrainingMode().inputHistory, nullptr);
    Battle().ResetServices();
}
