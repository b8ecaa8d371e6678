/*
 * Runs the battle's core services against record blocks shared by the whole process, then reads
 * the same blocks back. The steps build on each other, so each expected count includes the
 * bookings made before it.
 */
#include "code/scene/battlerecords.h"

#include <gtest/gtest.h>

#include "code/btlfunc/btlglobals.h"
#include "code/savedata/savedata.h"
#include "code/scene/battlescene.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

// The program's battle books a decided match into the saved character results and the play-time
// record; the play-time update writes the record blocks to their files.
TEST(ProgramBattleRecords, MatchBookingsReachTheSavedRecordBlocks)
{
    TempDataFolder folder;
    GetSaveDataSet().ReleaseAll();
    GetSaveDataPlayTime().ResetRecord();
    GetSaveDataCharaResult().ResetRecord();
    // The blocks are attached after both records are reset, so the play-time update further down
    // writes fresh contents.
    GetSaveDataSet().AttachRecordBlocks();
    CharaResultBlock& results = GetSaveDataCharaResult().record;
    results.rows[1].present = results.rows[2].present = 1;

    ConnectProgramBattle();
    IBattleCoreServices& core = *Battle().Services().core;
    // One ranking call books both sides: a win in row 1 against 2 and a loss in row 2 against 1.
    core.BookVersusRanking(1, 2, 14);
    EXPECT_EQ(results.rows[1].opponents[2].wins, 1u);
    EXPECT_EQ(results.rows[2].opponents[1].losses, 1u);
    // The sides are swapped here, yet row 1 still counts the match: 1 + 1 = 2.
    core.BookVersusDraw(2, 1);
    EXPECT_EQ(results.rows[1].opponents[2].matches, 2u);
    EXPECT_EQ(results.rows[1].opponents[2].wins, 1u) << "a draw counts the match only";
    core.BookVersusRanking(-1, 2, 3);
    core.BookVersusRanking(1, 63, 3);
    EXPECT_EQ(results.rows[1].opponents[2].matches, 2u) << "a side without a character or a missing one books nothing";

    const uint32_t plays = GetSaveDataPlayTime().record.vsPlayCount;
    core.AddPlayTimeRecord(kPlayTimeRecordVersusMatch);
    EXPECT_EQ(GetSaveDataPlayTime().record.vsPlayCount, plays + 1);
    // Both files are expected after a single play-time update, the character results included.
    EXPECT_TRUE(folder.Exists("winsave/_save_chararesult.dat"));
    EXPECT_TRUE(folder.Exists("winsave/_save_playtime.dat"));
    Battle().ResetServices();
    GetSaveDataSet().ReleaseAll();
}
