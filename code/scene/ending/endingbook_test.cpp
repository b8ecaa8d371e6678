// The ending's bookkeeping over a hand-written character table: counters and their caps, the
// start value, the release of a secret character, the clear-count achievements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/ending/endingbook.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Builds the character table anew for each test and clears the save data and achievements, because
// the code under test reaches all three through global accessors and a clear booked by one test
// would otherwise count in the next.
class EndingBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        using V = CTableValue;
        // Makes one table entry. A hide id of -1 marks an ordinary character, and -1 in a release
        // field leaves that field without a character.
        const auto chara = [](const std::string& name, int hide, int r1, int r2, int r3) {
            return V::Table({{"name_short", V::Str(name.c_str())}, {"name_long", V::Str(name.c_str())},
                             {"name_str", V::Str(name.c_str())}, {"hide", V::Int(hide)}, {"release", V::Int(r1)},
                             {"release2", V::Int(r2)}, {"release3", V::Int(r3)}});
        };
        // Eight characters; entry 7 is hidden (hide id 0) and released by character 3 alone.
        std::vector<V> entries;
        for (int i = 0; i < 7; ++i) entries.push_back(chara("c" + std::to_string(i), -1, -1, -1, -1));
        entries.push_back(chara("secret", 0, 3, -1, -1));
        source_.AddFile("./System/BtlCharaTbl.txt", {{"Chara_Table", V::Table({{"Status", V::Array(entries)}})}});
        ASSERT_TRUE(LoadBtlCharaTable(source_));
        ResetSystemSaveData();
        ResetCharaClearCounts();
        ResetAchievementTable();
    }
    // The table and the achievements outlive the fixture object, so they are emptied here.
    void TearDown() override
    {
        GetBtlCharaTable().Release();
        ResetAchievementTable();
    }
    // Reads the first word of the character's 8-byte pair, the same word the achievement count
    // tests for zero.
    static uint32_t RecordWord(int chara)
    {
        return GetSystemSaveData().Word(CSystemSaveData::kUnlockPairs + size_t(chara) * 8);
    }
    TempDataFolder folder_;
    CFakeTableSource source_;
};

TEST_F(EndingBook, StartValueDecidesTheClearRecordAndCountersStopAtTheirCaps)
{
    BookArcadeRunClear(2, 5);
    EXPECT_EQ(GetCharaClearCount(2), 1u);
    EXPECT_EQ(RecordWord(2), 0u) << "a run not started from a menu";
    EXPECT_EQ(GetSystemSaveData().GetLevel(2), 0);
    BookArcadeRunClear(2, -1);
    EXPECT_EQ(GetCharaClearCount(2), 2u) << "a second entry books a second clear";
    EXPECT_EQ(RecordWord(2), 1u);
    EXPECT_EQ(GetSystemSaveData().GetLevel(2), 99);
    EXPECT_EQ(GetTotalClearCount(), 2u);
    EXPECT_EQ(GetSystemSaveData().GetG2(2), 2u) << "the counters are the saved arcade play counts";

    SetCharaClearCount(4, kArcadeClearCap);
    // 256 clears are one more than the record holds, so it must stop at 255 and not wrap to 0,
    // while the counter starts at its cap and must stay there.
    for (int i = 0; i < 256; ++i) BookArcadeRunClear(4, -1);
    EXPECT_EQ(GetCharaClearCount(4), kArcadeClearCap);
    EXPECT_EQ(RecordWord(4), 255u);
}

TEST_F(EndingBook, SecretCharacterReleasedOnceAfterItsReleaseCharacterClears)
{
    // Character 2 is not the release character, so its clear must leave hide id 0 locked.
    BookArcadeRunClear(2, -1);
    EXPECT_FALSE(GetSystemSaveData().IsHiddenUnlocked(0));
    BookArcadeRunClear(3, -1);
    EXPECT_TRUE(GetSystemSaveData().IsHiddenUnlocked(0));
    EXPECT_TRUE(GetSystemSaveData().IsHiddenNew(0));
    // Announced once: a later clear does not raise the pending flag again.
    GetSystemSaveData().SetHiddenNew(0, 0);
    // The record of character 3 is still set here, so the unlock update meets its condition again;
    // the unlock must not count as new a second time.
    BookArcadeRunClear(3, -1);
    EXPECT_FALSE(GetSystemSaveData().IsHiddenNew(0));
}

TEST_F(EndingBook, ClearCountAchievementsAtOneThreeAndSix)
{
    BookArcadeRunClear(1, -1);
    EXPECT_TRUE(IsAchievementDone(1));
    EXPECT_FALSE(IsAchievementDone(2));
    // Adding 2..5 to character 1 gives five cleared characters, which passes the mark of three and
    // stops one short of six.
    for (int chara = 2; chara <= 5; ++chara) BookArcadeRunClear(chara, -1);
    EXPECT_TRUE(IsAchievementDone(2)) << "five characters cleared";
    EXPECT_FALSE(IsAchievementDone(3));
    BookArcadeRunClear(6, -1);
    EXPECT_TRUE(IsAchievementDone(3)) << "six characters cleared";
}

}  // namespace
