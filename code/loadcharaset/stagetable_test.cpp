/*
 * Checks how a stage list is built from script tables: reading entries, drawing open opponents and
 * stages, and rejecting incomplete files. The fixture loads a small character table, installs
 * stage callbacks and seeds its own generator before each test. Its Build helper then runs a table
 * held in memory through BuildStageTable and leaves the result in the fixture's list, which the
 * assertions read. The callbacks are plain functions, so tests steer them through two file-level
 * variables that SetUp must reset for each test.
 */
#include "code/loadcharaset/stagetable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

using StageTableV = CTableValue;

int32_t StageCount = 5;
bool StageExists(int32_t stage) { return stage >= 1 && stage <= StageCount; }
int32_t BossRushId = 0;
int32_t GetBossRushId() { return BossRushId; }

StageTableV StageTableChara(const char* name)
{
    return StageTableV::Table({{"name_short", StageTableV::Str(name)}, {"name_long", StageTableV::Str(name)}, {"name_str", StageTableV::Str(name)}});
}

StageTableV Entry(std::vector<std::pair<std::string, StageTableV>> slots) { return StageTableV::Table(std::move(slots)); }

// Wraps the two lists the way the loader expects, inside element 0 of List. Without invalid
// characters InvalidCharaList is still present as an empty array, since a missing list makes the
// build fail.
StageTableV StageFile(std::vector<StageTableV> stages, std::vector<StageTableV> invalid = {})
{
    return StageTableV::Table({{"List", StageTableV::Array({StageTableV::Table({{"InvalidCharaList", StageTableV::Array(std::move(invalid))},
                                                  {"StageTable", StageTableV::Array(std::move(stages))}})})}});
}

class StageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFakeTableSource table;
        // A character's id is its position here: ann 0, ben 1, cal 2, dee 3, eli 4. Only eli has
        // norandom, so draws choose among 0 to 3.
        StageTableV status = StageTableV::Array({StageTableChara("ann"), StageTableChara("ben"), StageTableChara("cal"), StageTableChara("dee"),
                             StageTableV::Table({{"name_short", StageTableV::Str("eli")}, {"name_long", StageTableV::Str("e")},
                                       {"name_str", StageTableV::Str("e")}, {"norandom", StageTableV::Int(1)}})});
        table.AddFile("./System/BtlCharaTbl.txt", {{"Chara_Table", StageTableV::Table({{"Status", status}})}});
        ASSERT_TRUE(LoadBtlCharaTable(table));
        StageCount = 5;
        BossRushId = 0;
        StageTableServices services;
        services.stageExists = StageExists;
        services.bossRushTableId = GetBossRushId;
        SetStageTableServices(services);
        random.Seed(1234);
    }
    void TearDown() override
    {
        SetStageTableServices({});
        GetBtlCharaTable().Release();
    }

    // A new source for each call starts with an empty root table, so slots from an earlier build
    // can't leak in. Loading "f" copies the slots into that root, where BuildStageTable looks up
    // the name that belongs to `kind`, so `table` has to be that name for the build to succeed.
    int Build(int kind, const char* table, StageTableV file, int32_t chara)
    {
        CFakeTableSource source;
        source.AddFile("f", {{table, std::move(file)}});
        source.LoadFile("f", "f");
        return BuildStageTable(list, kind, source, chara, random);
    }

    TempDataFolder folder;
    CRandomGenerator random;
    STAGE_TABLE list;
};

TEST_F(StageTableTest, EntryKeysAndDefaults)
{
    // The second entry's talkG of 300 tells clamping from wrapping: clamped it gives 0xFF, while
    // keeping the low byte would give 0x2C.
    StageTableV file = StageFile({Entry({{"bg", StageTableV::Int(4)}, {"bgm", StageTableV::Int(9)}, {"enemy", StageTableV::Str("cal")},
                               {"view_enemy", StageTableV::Int(3)}, {"boss", StageTableV::Int(2)}, {"demo", StageTableV::Str("nobody")},
                               {"talkR", StageTableV::Int(16)}, {"talkG", StageTableV::Int(32)}, {"talkB", StageTableV::Int(48)}}),
                        Entry({{"enemy", StageTableV::Int(0)}, {"bg", StageTableV::Int(2)}, {"talkG", StageTableV::Int(300)}})});
    ASSERT_EQ(Build(0, "Stage_Table", file, 1), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.loaded, 1);
    const STAGE_TABLE_ENTRY& e = list.entries[0];
    EXPECT_EQ(e.stageNo, 1);
    EXPECT_EQ(e.bg, 4);
    EXPECT_EQ(e.bgm, 9);
    EXPECT_EQ(e.enemy, 2);
    EXPECT_EQ(e.viewEnemy, 3);
    EXPECT_EQ(e.boss, 2);
    EXPECT_EQ(e.demo, -1);  // an unknown name
    // Absent from the file, windemo reads as 1 and viewBg as -1, whereas a cleared entry holds 0
    // in both, so a parsed entry and a cleared one differ.
    EXPECT_EQ(e.windemo, 1);
    EXPECT_EQ(e.color, -1);
    EXPECT_EQ(e.enemyType, -1);
    EXPECT_EQ(e.viewBg, -1);
    EXPECT_EQ(static_cast<uint32_t>(e.talkColour), 0xFF102030u);
    EXPECT_EQ(list.entries[1].stageNo, 2);
    // One component given: the others count as 0, and 300 stays within its channel.
    EXPECT_EQ(static_cast<uint32_t>(list.entries[1].talkColour), 0xFF00FF00u);
    // With no talk key at all even the alpha is 0, which sets a missing colour apart from the
    // opaque ones above.
    EXPECT_EQ(ReadStageEntryTalkColour(StageTableV::Table({})), 0);
}

TEST_F(StageTableTest, TableNameByKind)
{
    // Kinds 6 and 7 also depend on the boss-rush id: 1 and 3 select numbered tables, while 9 falls
    // back to the unnumbered one. Kind 3 shares the name of kind 0.
    const struct {
        int kind;
        int32_t bossRush;
        const char* name;
    } cases[] = {{0, 0, "Stage_Table"},         {3, 0, "Stage_Table"},         {1, 0, "ScoreAttack_Table"},
                 {2, 0, "TimeAttack_Table"},    {5, 0, "CsStory_Table"},       {6, 1, "BossRush01_Table"},
                 {7, 3, "BossRush03_Table"},    {6, 9, "BossRush_Table"},      {8, 0, nullptr}};
    for (const auto& c : cases) {
        BossRushId = c.bossRush;
        const char* name = GetStageTableName(c.kind);
        if (c.name) EXPECT_STREQ(name, c.name) << c.kind;
        else EXPECT_EQ(name, nullptr) << c.kind;
    }
    EXPECT_EQ(Build(8, "Stage_Table", StageFile({Entry({})}), 0), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.loaded, 0);
}

TEST_F(StageTableTest, RandomOpponentsWithoutRepeatsAndTheOwnCharacterAsFallback)
{
    // Characters 0-3 can be drawn (4 has norandom); player 1; 3 is invalid; 0 is given.
    // Candidates left: 2 only, so the second open entry falls back to the player.
    std::vector<StageTableV> stages = {Entry({{"enemy", StageTableV::Int(0)}}), Entry({}), Entry({}), Entry({})};
    ASSERT_EQ(Build(0, "Stage_Table", StageFile(stages, {StageTableV::Str("dee")}), 1), 1);
    EXPECT_EQ(list.entries[0].enemy, 0);
    EXPECT_EQ(list.entries[1].enemy, 2);
    EXPECT_EQ(list.entries[2].enemy, 1);  // exhausted the first time: the player's own character
    EXPECT_EQ(list.entries[3].enemy, 2);  // then the candidates are reused

    // Score attack: the player's own character is a candidate.
    std::set<int32_t> seen;
    ASSERT_EQ(Build(1, "ScoreAttack_Table", StageFile({Entry({}), Entry({}), Entry({}), Entry({})}), 1), 1);
    // Four open entries meet four candidates, so the full set can appear only if no id is drawn
    // twice.
    for (int i = 0; i < 4; ++i) seen.insert(list.entries[i].enemy);
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3}));
}

TEST_F(StageTableTest, ExclusionsBeyondAHundredIdsStillHold)
{
    // 99 given opponents (ids 100-198) and the invalid characters 0-2 exceed a hundred exclusions;
    // none may be dropped, so the open entry falls back to the player's own character.
    std::vector<StageTableV> stages;
    // These ids lie outside the character table and serve just to fill the exclusion list: 99 of
    // them, three invalid ids and the player make 103, within the capacity of 201.
    for (int i = 0; i < 99; ++i) stages.push_back(Entry({{"enemy", StageTableV::Int(100 + i)}}));
    stages.push_back(Entry({}));
    for (int32_t seed = 1; seed <= 5; ++seed) {
        random.Seed(seed);
        ASSERT_EQ(Build(0, "Stage_Table", StageFile(stages, {StageTableV::Int(0), StageTableV::Int(1), StageTableV::Int(2)}), 3), 1);
        EXPECT_EQ(list.entries[99].enemy, 3) << seed;
    }
}

TEST_F(StageTableTest, GivenOpponentsDrawNothing)
{
    // Stages are given as well, because an open stage would draw and move the count.
    std::vector<StageTableV> stages = {Entry({{"enemy", StageTableV::Int(3)}, {"bg", StageTableV::Int(1)}}),
                             Entry({{"enemy", StageTableV::Int(2)}, {"bg", StageTableV::Int(2)}})};
    const int32_t before = random.DrawCount();
    // Every character that could be drawn is listed as invalid, yet 3 and 2 stay: InvalidCharaList
    // limits draws, not opponents the file names.
    ASSERT_EQ(Build(0, "Stage_Table", StageFile(stages, {StageTableV::Int(0), StageTableV::Int(1), StageTableV::Int(2), StageTableV::Int(3)}), 0), 1);
    EXPECT_EQ(random.DrawCount(), before);
    EXPECT_EQ(list.entries[0].enemy, 3);
    EXPECT_EQ(list.entries[1].enemy, 2);
}

TEST_F(StageTableTest, RandomStagesAvoidTheTableAndConsecutiveRepeats)
{
    // Stage 3 is given and excluded; four candidates remain. Across a seeded run of eight open
    // entries every candidate is used once before any repeats, and neighbours differ.
    std::vector<StageTableV> stages = {Entry({{"bg", StageTableV::Int(3)}})};
    for (int i = 0; i < 8; ++i) stages.push_back(Entry({}));
    for (int32_t seed : {1, 2, 3, 99}) {
        random.Seed(seed);
        ASSERT_EQ(Build(1, "ScoreAttack_Table", StageFile(stages), 0), 1);
        std::set<int32_t> firstFour;
        for (int i = 1; i <= 4; ++i) firstFour.insert(list.entries[i].bg);
        EXPECT_EQ(firstFour, (std::set<int32_t>{1, 2, 4, 5})) << seed;
        // Eight draws from four candidates make two rounds. Stages can't repeat inside a round, so
        // the neighbour check matters at the refill, between entries 4 and 5, where the last stage
        // of one round could open the next.
        for (int i = 2; i <= 8; ++i) {
            EXPECT_NE(list.entries[i].bg, 3) << seed;
            EXPECT_NE(list.entries[i].bg, list.entries[i - 1].bg) << seed << " " << i;
        }
    }
    // No stage exists: stage 1.
    StageCount = 0;
    ASSERT_EQ(Build(1, "ScoreAttack_Table", StageFile({Entry({})}), 0), 1);
    EXPECT_EQ(list.entries[0].bg, 1);
}

TEST_F(StageTableTest, SameSeedSameTable)
{
    std::vector<StageTableV> stages(6, Entry({}));
    random.Seed(42);
    ASSERT_EQ(Build(0, "Stage_Table", StageFile(stages), 0), 1);
    STAGE_TABLE first = list;
    // The first build advanced the generator, so only reseeding brings back the same sequence of
    // draws.
    random.Seed(42);
    ASSERT_EQ(Build(0, "Stage_Table", StageFile(stages), 0), 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.entries[i].enemy, first.entries[i].enemy);
        EXPECT_EQ(list.entries[i].bg, first.entries[i].bg);
    }
}

TEST_F(StageTableTest, MissingPartsAndOverlongLists)
{
    // The files break off at successive steps on the way to the two lists, and the last two each
    // lack just one of them.
    const struct {
        const char* name;
        StageTableV file;
    } broken[] = {
        {"no List", StageTableV::Table({})},
        {"List not an array", StageTableV::Table({{"List", StageTableV::Int(1)}})},
        {"no first table", StageTableV::Table({{"List", StageTableV::Array({StageTableV::Int(1)})}})},
        {"no StageTable", StageTableV::Table({{"List", StageTableV::Array({StageTableV::Table({{"InvalidCharaList", StageTableV::Array({})}})})}})},
        {"no InvalidCharaList", StageTableV::Table({{"List", StageTableV::Array({StageTableV::Table({{"StageTable", StageTableV::Array({})}})})}})},
    };
    for (const auto& c : broken) {
        EXPECT_EQ(Build(0, "Stage_Table", c.file, 0), 0) << c.name;
        EXPECT_EQ(list.count, 0) << c.name;
    }
    // Opponent and stage are given, so the 130 entries test only the cut to 100; the last one kept
    // has position 99 and therefore stageNo 100.
    std::vector<StageTableV> many(130, Entry({{"enemy", StageTableV::Int(1)}, {"bg", StageTableV::Int(2)}}));
    std::vector<StageTableV> invalid;
    for (int i = 0; i < 130; ++i) invalid.push_back(StageTableV::Int(i + 10));
    ASSERT_EQ(Build(0, "Stage_Table", StageFile(many, invalid), 0), 1);
    EXPECT_EQ(list.count, kStageTableMax);
    EXPECT_EQ(list.entries[kStageTableMax - 1].stageNo, kStageTableMax);
}

TEST_F(StageTableTest, LoadFromTheCharactersFileAndListOperations)
{
    CFakeTableSource source;
    source.AddFile("./BattleRes/BattleTable/battle_table_ben.txt",
                   {{"Stage_Table", StageFile({Entry({{"enemy", StageTableV::Int(0)}}), Entry({{"enemy", StageTableV::Int(2)}}),
                                               Entry({{"enemy", StageTableV::Int(3)}}), Entry({{"enemy", StageTableV::Int(0)}})})}});
    EXPECT_EQ(LoadStageTable(list, source, 0, 1), 1);
    EXPECT_EQ(source.removed, std::vector<std::string>{"./BattleRes/BattleTable/battle_table_ben.txt"});
    ASSERT_EQ(list.count, 4);

    list.RotateFrom(1);  // the first three rotate, the last stays
    EXPECT_EQ(list.entries[0].enemy, 2);
    EXPECT_EQ(list.entries[1].enemy, 3);
    EXPECT_EQ(list.entries[2].enemy, 0);
    EXPECT_EQ(list.entries[3].enemy, 0);
    // stageNo moves with its entry, so after a rotation it no longer equals position plus one.
    EXPECT_EQ(list.entries[0].stageNo, 2);

    // No resolver is passed, so the number goes in unchanged: first the current opponent 2, then
    // -1.
    list.ResetFirstEntry(true);
    EXPECT_EQ(list.entries[0].enemy, 2);
    EXPECT_EQ(list.entries[0].bgm, -1);
    list.ResetFirstEntry(false);
    EXPECT_EQ(list.entries[0].enemy, -1);

    // No file for cal: not loaded, the error cleared.
    EXPECT_EQ(LoadStageTable(list, source, 0, 2), 0);
    // The source still holds ben's Stage_Table in its root, since removing a script leaves the
    // slots, so an empty list shows that a failed load stops before reading the root.
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(source.errorClears, 1);
    // Kind 3 makes one cleared entry without a file.
    EXPECT_EQ(SetupStageTable(list, 3, 2), 1);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].demo, -1);
}

}  // namespace
