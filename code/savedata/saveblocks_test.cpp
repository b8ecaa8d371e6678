/*
 * Runs the save blocks against real files in a temporary folder, and the ranking, training and
 * match-result records in memory alone. A typical file test builds a block's default bytes,
 * changes single words, stores them under winsave, attaches through CSaveDataSet and then compares
 * both the record and the file. The two are compared separately because an attach may repair the
 * record while the file keeps its old bytes until the next write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/saveblockwriter.h"

namespace {

std::vector<uint8_t> ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

class SaveBlocks : public ::testing::Test {
protected:
    void Put(SaveBlockKind kind, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // next statement.
        ASSERT_TRUE(WriteSaveBlockFile(folder_.path().string(), kind, bytes));
    }
    std::vector<uint8_t> FileOf(SaveBlockKind kind) const
    {
        return ToBytes(folder_.Read(std::string("winsave/") + GetSaveBlockLayout(kind).fileName));
    }
    bool Exists(const std::string& name) const { return folder_.Exists("winsave/" + name); }

    TempDataFolder folder_;
    // Declared after folder_ so that it is destroyed first: blocks still attached write their
    // files on destruction and need the folder to exist.
    std::unique_ptr<CSaveDataSet> set_ = std::make_unique<CSaveDataSet>();
};

}  // namespace

TEST_F(SaveBlocks, FirstStartKeepsDefaultsWritesNothingAndExitWritesTheSevenFiles)
{
    // A missing file counts as a successful read that changes nothing, so the blocks attach with
    // their constructed defaults, pass their checks and have no reason to write.
    EXPECT_EQ(set_->AttachAll(), 1);
    EXPECT_FALSE(folder_.Exists("winsave"));
    // Destroying the set releases its blocks, and that release is the first write, which also
    // creates the winsave folder.
    set_.reset();  // program exit
    const SaveBlockKind kinds[] = {SaveBlockKind::PlayTime,    SaveBlockKind::GameSetting,  SaveBlockKind::ScoreRank,
                                   SaveBlockKind::VsWinRank,   SaveBlockKind::CharaResult,  SaveBlockKind::GameSettingEx,
                                   SaveBlockKind::SoundSetting};
    for (const SaveBlockKind kind : kinds) {
        EXPECT_EQ(FileOf(kind), BuildDefaultSaveBlock(kind)) << GetSaveBlockLayout(kind).fileName;
    }
}

TEST_F(SaveBlocks, StoredOptionsAreTakenAndDamagedFilesAreKeptBeside)
{
    struct Case {
        const char* name;
        SaveBlockKind kind;
        size_t offset;      // word to change (SIZE_MAX: none)
        uint32_t value;
        size_t truncateTo;  // 0: whole file
        bool taken;
    };
    // Words are stored little-endian, so 0x000000FF at offset 68 gives the bytes FF 00, while the
    // pattern test wants FF F8: byte 1 is (1 x 7) XOR 0xFF = 0xF8. GameSpeed 5 shows that a file
    // of the right size with its pattern intact is still refused as a whole when one field fails
    // the check.
    const Case cases[] = {
        {"VS MODE TYPE 5 is kept", SaveBlockKind::GameSetting, 44, 5, 0, true},
        {"GameSpeed 5 resets the block", SaveBlockKind::GameSetting, 52, 5, 0, false},
        {"pattern FF 00 is damaged", SaveBlockKind::GameSetting, 68, 0x000000FFu, 0, false},
        {"wrong head word", SaveBlockKind::ScoreRank, 4, 0x12345678, 0, false},
        {"truncated file", SaveBlockKind::GameSetting, SIZE_MAX, 0, 100, false},
        {"play time without its pattern", SaveBlockKind::PlayTime, 24, 0, 0, false},
    };
    for (const Case& c : cases) {
        TempDataFolder folder;
        std::vector<uint8_t> bytes = BuildDefaultSaveBlock(c.kind);
        if (c.kind == SaveBlockKind::GameSetting) bytes[64] = 0x01;  // an unlocked-secret bit a reset loses
        if (c.offset != SIZE_MAX) SetSaveBlockWord(bytes, c.offset, c.value);
        if (c.truncateTo) bytes.resize(c.truncateTo);
        ASSERT_TRUE(WriteSaveBlockFile(folder.path().string(), c.kind, bytes));
        const std::string name = std::string("winsave/") + GetSaveBlockLayout(c.kind).fileName;

        CSaveDataSet set;
        // Only the group holding the block under test is attached. The other blocks of that group
        // find no file in this fresh folder and come up with defaults, so a result of 0 comes from
        // the altered file.
        const int result = c.kind == SaveBlockKind::GameSetting || c.kind == SaveBlockKind::GameSettingEx
                               ? set.AttachSettingBlocks()
                               : set.AttachRecordBlocks();
        EXPECT_EQ(result, c.taken ? 1 : 0) << c.name;
        EXPECT_EQ(folder.Exists(name + ".damaged"), !c.taken) << c.name;
        if (!c.taken) {
            // The copy set aside must match the damaged input byte for byte, truncated length
            // included, while a full-sized default block takes over the original name.
            EXPECT_EQ(ToBytes(folder.Read(name + ".damaged")), bytes) << c.name;
            EXPECT_EQ(ToBytes(folder.Read(name)), BuildDefaultSaveBlock(c.kind)) << c.name << ": defaults written";
        } else {
            EXPECT_EQ(ToBytes(folder.Read(name)), bytes) << c.name << ": not rewritten";
        }
        if (c.kind == SaveBlockKind::GameSetting) {
            EXPECT_EQ(set.gameSetting.record.unlockedSecretMask, c.taken ? 1u : 0u) << c.name;
        }
        set.ReleaseAll();
    }
}

TEST_F(SaveBlocks, EventModeAndWinLimitFollowTheVersusModeType)
{
    // Type 1 is the only event type here and has no win limit; types 2 to 5 map to limits of 3, 5,
    // 8 and 10.
    const struct {
        uint32_t type;
        bool event;
        uint32_t limit;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 3}, {3, false, 5}, {4, false, 8}, {5, false, 10}};
    for (const auto& c : cases) {
        // Built anew each round, since the previous round's set writes its own block back to the
        // same file when it goes out of scope.
        std::vector<uint8_t> bytes = BuildDefaultSaveBlock(SaveBlockKind::GameSetting);
        SetSaveBlockWord(bytes, 44, c.type);
        Put(SaveBlockKind::GameSetting, bytes);
        CSaveDataSet set;
        EXPECT_EQ(set.AttachSettingBlocks(), 1);
        EXPECT_EQ(set.IsEventMode(), c.event) << c.type;
        EXPECT_EQ(set.GetVsWinLimit(), c.limit) << c.type;
    }
}

TEST_F(SaveBlocks, SoundAndExtendedValuesAreRepairedInPlaceUntilTheNextWrite)
{
    std::vector<uint8_t> sound = BuildDefaultSaveBlock(SaveBlockKind::SoundSetting);
    // 90, 40 and 30 all lie within 0..100, yet the attach is expected to bring the volumes to 100,
    // 100 and 80, so this repair is more than a range clamp.
    SetSaveBlockWord(sound, 8, 90);
    SetSaveBlockWord(sound, 12, 40);
    SetSaveBlockWord(sound, 16, 30);
    Put(SaveBlockKind::SoundSetting, sound);
    std::vector<uint8_t> extended = BuildDefaultSaveBlock(SaveBlockKind::GameSettingEx);
    SetSaveBlockWord(extended, 12, 0);
    SetSaveBlockWord(extended, 8, 7);
    // The area after the five words holds nothing of ours: whatever it holds stays as read.
    extended[20] = 9;
    extended[2000] = 0x5A;
    Put(SaveBlockKind::GameSettingEx, extended);

    EXPECT_EQ(set_->AttachSoundBlock(), 1);
    const SoundSettingBlock& volumes = set_->soundSetting.record;
    EXPECT_EQ(volumes.overallVolume, 100u);
    EXPECT_EQ(volumes.bgmVolume, 100u);
    for (uint32_t channel : volumes.channelVolumes) EXPECT_EQ(channel, 80u);
    EXPECT_EQ(FileOf(SaveBlockKind::SoundSetting), sound);  // the repair waits for the next write

    EXPECT_EQ(set_->AttachSettingBlocks(), 1);
    // Checked before GetTrainingStartSeconds is called, because that getter also turns a stored
    // index 0 into 4 and would hide a repair that never ran.
    EXPECT_EQ(set_->gameSettingEx.record.trainingStartIndex, 4u);
    EXPECT_EQ(set_->gameSettingEx.record.switch8, 1u);
    EXPECT_EQ(set_->gameSettingEx.record.GetTrainingStartSeconds(), 600u);
    EXPECT_EQ(FileOf(SaveBlockKind::GameSettingEx), extended);
    set_->WriteSoundBlock();
    // The repaired volumes equal the defaults, so the written file must match a default block
    // exactly.
    EXPECT_EQ(FileOf(SaveBlockKind::SoundSetting), BuildDefaultSaveBlock(SaveBlockKind::SoundSetting));
    set_->WriteSettingBlocks();
    const std::vector<uint8_t> written = FileOf(SaveBlockKind::GameSettingEx);
    ASSERT_EQ(written.size(), extended.size());
    EXPECT_EQ(GetSaveBlockWord(written, 8), 1u) << "the repair is written";
    EXPECT_EQ(written[20], 9);
    EXPECT_EQ(written[2000], 0x5A);
}

TEST_F(SaveBlocks, TrainingSecondsByIndex)
{
    GameSettingExBlock block;
    const struct {
        // Index 0 gives 600 seconds and is itself replaced by 4, so reading the value changes the
        // record. Index 12 falls back to the same 600 and 30 but stays stored as 12.
        uint32_t index, start, bonus, storedAfter;
    } cases[] = {{0, 600, 30, 4}, {1, 240, 0, 1}, {5, 720, 45, 5}, {9, 1800, 240, 9}, {12, 600, 30, 12}};
    for (const auto& c : cases) {
        block.trainingStartIndex = c.index;
        block.trainingBonusIndex = c.index;
        EXPECT_EQ(block.GetTrainingStartSeconds(), c.start) << c.index;
        EXPECT_EQ(block.GetTrainingBonusSeconds(), c.bonus) << c.index;
        EXPECT_EQ(block.trainingStartIndex, c.storedAfter) << c.index;
    }
}

TEST_F(SaveBlocks, ChangesReachTheFilesAndAreReadBackOnTheNextStart)
{
    EXPECT_EQ(set_->AttachAll(), 1);
    set_->gameSetting.record.difficulty = 4;
    set_->playTime.record.playCount = 3;
    // Both characters must be marked present, or RecordMatch returns 0 and records nothing.
    set_->charaResult.record.rows[2].present = 1;
    set_->charaResult.record.rows[5].present = 1;
    EXPECT_EQ(set_->charaResult.record.RecordMatch(2, 5, 3), 1);
    set_.reset();

    CSaveDataSet next;
    EXPECT_EQ(next.AttachAll(), 1);
    EXPECT_EQ(next.gameSetting.record.difficulty, 4u);
    EXPECT_EQ(next.playTime.record.playCount, 3u);
    // One match changes both sides, and the two rates add up to 100. In the file this rate sits at
    // byte 2172: 8 bytes before the rows, two rows of 1032, 8 bytes of row head, five entries of
    // 16, then 12 to the rate word. A row is 8 + 64 x 16 = 1032 bytes.
    EXPECT_EQ(next.charaResult.record.rows[2].opponents[5].rate, 77u);
    EXPECT_EQ(next.charaResult.record.rows[5].opponents[2].rate, 23u);
    // Byte positions by hand: row 2, opponent 5, rate word.
    EXPECT_EQ(GetSaveBlockWord(FileOf(SaveBlockKind::CharaResult), 8 + 1032 * 2 + 8 + 16 * 5 + 12), 77u);
    next.ReleaseAll();
}

TEST_F(SaveBlocks, PlayTimeTotalIsStoredOnlyWhileAttached)
{
    CSaveData_PlayTime& playTime = set_->playTime;
    // Before any attach the call is refused and the record keeps its 0.
    EXPECT_EQ(playTime.SetTotalSeconds(10), 0);
    EXPECT_EQ(playTime.record.totalPlaySeconds, 0u);
    set_->AttachRecordBlocks();
    // Set before TakeStartTotal so that the start total is 100; storing 25 running seconds then
    // gives 125.
    playTime.record.totalPlaySeconds = 100;
    playTime.TakeStartTotal();
    playTime.StoreRunningTotal(25);
    EXPECT_EQ(playTime.record.totalPlaySeconds, 125u);
    EXPECT_FALSE(Exists("_save_playtime.dat"));  // stored, not written
}

TEST_F(SaveBlocks, RankingsPlaceNewRowsAfterEqualRows)
{
    ScoreRankBlock scores;
    ScoreRankEntry row;
    row.Init(4);  // the fifth row's score
    CopyRankName(row.name, "NEWCOMER");
    row.chara = 99;
    // The new score ties with the row at index 4, so it lands behind it at 5. The old rows 5 to 8
    // move down one place, which is why index 6 now holds character 5 and index 9 character 8.
    EXPECT_EQ(scores.Insert(row), 5);
    EXPECT_EQ(scores.rows[5].chara, 99u);
    EXPECT_STREQ(scores.rows[5].name, "NEWCOME");  // seven characters at most
    EXPECT_EQ(scores.rows[6].chara, 5u);
    EXPECT_EQ(scores.rows[9].chara, 8u);  // the last row fell out
    ScoreRankEntry low;
    low.score = 1;
    // Copied after the first insert, so the comparison shows that a rejected row shifts nothing.
    const ScoreRankBlock before = scores;
    EXPECT_EQ(scores.Insert(low), -1);
    EXPECT_EQ(std::memcmp(&before.rows, &scores.rows, sizeof(scores.rows)), 0);

    VsWinRankBlock wins;
    VsWinRankEntry winner;
    winner.wins = 3;
    EXPECT_EQ(wins.Insert(winner), 0);
    winner.wins = 2;
    // A tie goes behind its equals, so 2 wins against a last row that also has 2 would fall past
    // the end of the table.
    EXPECT_EQ(wins.Insert(winner), -1);  // every row has 2 wins or more now
}

TEST_F(SaveBlocks, CharacterResultsRecordAndRepairRates)
{
    CharaResultBlock block;
    block.rows[1].present = 1;
    block.rows[2].present = 1;
    EXPECT_EQ(block.RecordMatch(1, 2, 3), 1);
    EXPECT_EQ(block.rows[1].opponents[2].rate, 77u);
    EXPECT_EQ(block.rows[2].opponents[1].rate, 23u);
    EXPECT_EQ(block.rows[1].opponents[2].wins, 1u);
    EXPECT_EQ(block.rows[2].opponents[1].losses, 1u);

    // The first number is the match count and the last the rate, so the next call records match
    // 20. The 40 in its formula equals the gap between 70 and 30, and the change of 4 moves the
    // rates to 34 and 66.
    block.rows[1].opponents[2] = {19, 0, 0, 30};
    block.rows[2].opponents[1] = {19, 0, 0, 70};
    EXPECT_EQ(block.RecordMatch(1, 2, 2), 1);  // match 20: 2 + 40 / 16 = 4
    EXPECT_EQ(block.rows[1].opponents[2].rate, 34u);
    EXPECT_EQ(block.rows[2].opponents[1].rate, 66u);

    EXPECT_EQ(block.RecordMatch(1, 2, 0), 1);  // no winner: only the match counts
    EXPECT_EQ(block.rows[1].opponents[2].matches, 21u);
    EXPECT_EQ(block.rows[1].opponents[2].rate, 34u);

    const CharaResultBlock before = block;
    // 64 is the first index past the table, whose valid characters run from 0 to 63.
    EXPECT_EQ(block.RecordMatch(64, 1, 3), 0);
    EXPECT_EQ(block.RecordMatch(1, 3, 3), 0);  // 3 is not present
    EXPECT_EQ(block.UseCount(64), nullptr);
    EXPECT_EQ(block.UseCount(3), nullptr) << "3 is not present";
    EXPECT_EQ(std::memcmp(&before.rows, &block.rows, sizeof(block.rows)), 0);
    // The pointer leads into the record itself, so a count changed through it is saved with the
    // block.
    EXPECT_EQ(block.UseCount(1), &block.rows[1].useCount);

    const struct {
        // A pair that adds up to 100 is kept, as 30/70 is. 60/60 is in range but adds up to 120,
        // so both become 50. With 120/10 the rate above 100 becomes 100 and its partner 0,
        // whichever side it is on.
        uint32_t r1, r2, want1, want2;
    } repairs[] = {{60, 60, 50, 50}, {120, 10, 100, 0}, {10, 120, 0, 100}, {30, 70, 30, 70}};
    for (const auto& c : repairs) {
        block.rows[1].opponents[2].rate = c.r1;
        block.rows[2].opponents[1].rate = c.r2;
        block.rows[1].opponents[1].rate = 90;
        block.RepairRates();
        EXPECT_EQ(block.rows[1].opponents[2].rate, c.want1) << c.r1 << "/" << c.r2;
        EXPECT_EQ(block.rows[2].opponents[1].rate, c.want2) << c.r1 << "/" << c.r2;
        EXPECT_EQ(block.rows[1].opponents[1].rate, 50u);  // a character against itself
    }
}

TEST_F(SaveBlocks, AFailedWriteLeavesTheOldFileWholeAndReportsFailure)
{
    EXPECT_EQ(set_->AttachAll(), 1);
    set_->gameSetting.record.difficulty = 3;
    // Puts a known good file with difficulty 3 on disk, which the failed write of difficulty 0
    // must leave untouched.
    EXPECT_EQ(set_->gameSetting.Write(), 1);
    const std::vector<uint8_t> before = FileOf(SaveBlockKind::GameSetting);
    // A folder where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directory(folder_.path() / "winsave" / "_save_gamesetting.dat.tmp");
    set_->gameSetting.record.difficulty = 0;
    EXPECT_EQ(set_->gameSetting.Write(), 0);
    EXPECT_EQ(FileOf(SaveBlockKind::GameSetting), before);
    // Cleared before the release, whose final write needs the temporary name free again.
    std::filesystem::remove(folder_.path() / "winsave" / "_save_gamesetting.dat.tmp");
    set_->ReleaseAll();
}

TEST_F(SaveBlocks, ALeftoverTemporaryFileIsRemovedAtAttach)
{
    folder_.Write("winsave/_save_soundsetting.dat.tmp", "half");
    // No sound file exists, so this attach writes nothing; the temporary file can only vanish
    // through the cleanup that runs before the read, not by being renamed over the real file.
    set_->AttachSoundBlock();
    EXPECT_FALSE(Exists("_save_soundsetting.dat.tmp"));
}
