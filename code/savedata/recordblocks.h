// The four record blocks: play time and play counts, the offline score ranking, the versus win
// ranking and the results of every character against every other. Each record lists its fields
// once (Fields), in file order.
#pragma once

#include <cstdint>

#include "code/savedata/saveblock.h"

// Record of CSaveData_PlayTime; file 512 bytes, pattern at byte 24, no head word.
struct PlayTimeBlock {
    static constexpr const char* kFilePath = "./winsave/_save_playtime.dat";
    static constexpr uint32_t kFileSize = 512;
    static constexpr uint32_t kPatternAt = 24;

    uint32_t reserved = 0;
    uint32_t totalPlaySeconds = 0;
    uint32_t playCount = 0;
    uint32_t playSeconds = 0;
    uint32_t vsPlayCount = 0;
    uint32_t vsPlaySeconds = 0;
    uint8_t pattern[kCheckPatternSize] = {};

    PlayTimeBlock() { Reset(); }
    void Reset();
    bool Check() const { return HasCheckPattern(pattern); }
    void Repair() {}

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        for (auto* w : {&r.reserved, &r.totalPlaySeconds, &r.playCount, &r.playSeconds, &r.vsPlayCount,
                        &r.vsPlaySeconds})
            io.u32(*w);
        io.raw(r.pattern, kFileSize - kPatternAt);
    }
};

constexpr size_t kRankNameSize = 8;
constexpr int kRankRows = 10;

// Copies a NUL-terminated name of at most 7 characters into a row's name field.
void CopyRankName(char (&field)[kRankNameSize], const char* name);

// What every ranking row holds besides the count it ranks by.
struct RankingRow {
    char name[kRankNameSize] = {};
    uint32_t chara = 0;
    uint32_t value = 0;

    // The name (cut to seven characters), the character and the value.
    void Set(const char* rowName, uint32_t rowChara, uint32_t rowValue)
    {
        CopyRankName(name, rowName);
        chara = rowChara;
        value = rowValue;
    }
};

// A ranking block: its head word, ten rows and the check pattern at `PatternAt` of a 512-byte
// file. Rows rank by their `Count` member; a row is stored as that count (as wide as the member),
// its name, its character and its value.
template <class Entry, auto Count, uint32_t PatternAt>
struct RankBlock {
    static constexpr uint32_t kFileSize = 512;
    static constexpr uint32_t kPatternAt = PatternAt;

    uint32_t reserved = 0;
    uint32_t headWord = SaveBlockHeadWord;
    Entry rows[kRankRows];
    uint8_t pattern[kCheckPatternSize] = {};

    RankBlock() { Reset(); }
    // The head word, row n of the defaults at place n, the check pattern.
    void Reset()
    {
        headWord = SaveBlockHeadWord;
        for (int i = 0; i < kRankRows; ++i) rows[i].Init(i);
        FillCheckPattern(pattern);
    }
    bool Check() const { return headWord == SaveBlockHeadWord && HasCheckPattern(pattern); }
    void Repair() {}
    // The place 0..9 the row takes after every row of equal or higher count, or -1 when no row is
    // lower; the rows from that place move down by one and the last falls out.
    int Insert(const Entry& row)
    {
        for (int place = 0; place < kRankRows; ++place) {
            if (rows[place].*Count < row.*Count) {
                for (int i = kRankRows - 1; i > place; --i) rows[i] = rows[i - 1];
                rows[place] = row;
                return place;
            }
        }
        return -1;
    }

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        io.u32(r.reserved);
        io.u32(r.headWord);
        for (auto& row : r.rows) {
            CountField(io, row.*Count);
            io.raw(row.name, kRankNameSize);
            io.u32(row.chara);
            io.u32(row.value);
        }
        io.raw(r.pattern, kFileSize - kPatternAt);
    }

private:
    template <class Io, class Value>
    static void CountField(Io& io, Value& count)
    {
        if constexpr (sizeof count == 8) io.i64(count);
        else io.i32(count);
    }
};

struct ScoreRankEntry : RankingRow {
    int64_t score = 0;
    // Row n of the defaults: score 1,000,000 - 50,000 n (never below 0), "ZVH", character n; a
    // negative n gives score 0 and character 0.
    void Init(int32_t n);
};

// Record of CSaveData_ScoreRank; file 512 bytes, ten rows at 8, pattern at byte 248.
struct alignas(8) ScoreRankBlock : RankBlock<ScoreRankEntry, &ScoreRankEntry::score, 248> {
    static constexpr const char* kFilePath = "./winsave/_save_scorerank.dat";
};

struct VsWinRankEntry : RankingRow {
    int32_t wins = 0;
    // Row n of the defaults: 2 wins, "ZVH", character n.
    void Init(int32_t n);
};

// Record of CSaveData_VsWinRank; file 512 bytes, ten rows at 8, pattern at byte 208. Rows rank by
// the signed win count.
struct VsWinRankBlock : RankBlock<VsWinRankEntry, &VsWinRankEntry::wins, 208> {
    static constexpr const char* kFilePath = "./winsave/_save_vswinrank.dat";
};

constexpr int kCharaResultCount = 64;

// Results of a row's character against one opponent.
struct CharaResultEntry {
    uint32_t matches = 0;
    uint32_t wins = 0;
    uint32_t losses = 0;
    uint32_t rate = 50;  // 0..100; the rates of a pair add up to 100
};

struct CharaResultRecord {
    uint32_t present = 0;  // the character exists and can be selected
    uint32_t useCount = 0;
    CharaResultEntry opponents[kCharaResultCount];
    void Reset();
};

// Record of CSaveData_CharaResult; file 66,560 bytes, 64 rows at 8, pattern at byte 66,056.
struct CharaResultBlock {
    static constexpr const char* kFilePath = "./winsave/_save_chararesult.dat";
    static constexpr uint32_t kFileSize = 66560;
    static constexpr uint32_t kPatternAt = 66056;

    uint32_t reserved = 0;
    uint32_t headWord = SaveBlockHeadWord;
    CharaResultRecord rows[kCharaResultCount];
    uint8_t pattern[kCheckPatternSize] = {};

    CharaResultBlock() { Reset(); }
    void Reset();
    bool Check() const { return headWord == SaveBlockHeadWord && HasCheckPattern(pattern); }
    void Repair() { RepairRates(); }
    // Makes the rates of every present pair add up to 100 (equal rates become 50 each).
    void RepairRates();
    // The use count of a character, which the versus screen raises for a person's play (up to
    // 99,999,999); null for a character number of 64 or more or a character not present.
    uint32_t* UseCount(uint32_t chara);
    // 0 when either number is 64 or more or either character is not present; else records a
    // match of a (the winner when points are not 0) against b and returns 1.
    int RecordMatch(uint32_t a, uint32_t b, int32_t points);

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        io.u32(r.reserved);
        io.u32(r.headWord);
        for (auto& row : r.rows) {
            io.u32(row.present);
            io.u32(row.useCount);
            for (auto& e : row.opponents) {
                io.u32(e.matches);
                io.u32(e.wins);
                io.u32(e.losses);
                io.u32(e.rate);
            }
        }
        io.raw(r.pattern, kFileSize - kPatternAt);
    }
};

class CSaveData_PlayTime : public CSaveDataBlockOf<PlayTimeBlock> {
public:
    // 0 when the block is not attached, else stores the total play seconds and returns 1. The file
    // is not written by this.
    int SetTotalSeconds(uint32_t seconds);
    // The frame's play-time store: the total read at start-up is the base that the running
    // play-time stopwatch adds to; the sum is stored whenever it changes.
    void TakeStartTotal() { startTotal_ = record.totalPlaySeconds; }
    void StoreRunningTotal(int64_t stopwatchSeconds);

private:
    int64_t startTotal_ = 0;
};
class CSaveData_ScoreRank : public CSaveDataBlockOf<ScoreRankBlock> {};
class CSaveData_VsWinRank : public CSaveDataBlockOf<VsWinRankBlock> {};
class CSaveData_CharaResult : public CSaveDataBlockOf<CharaResultBlock> {};

// The blocks of the global save block set.
CSaveData_PlayTime& GetSaveDataPlayTime();
CSaveData_ScoreRank& GetSaveDataScoreRank();
CSaveData_VsWinRank& GetSaveDataVsWinRank();
CSaveData_CharaResult& GetSaveDataCharaResult();

// The record the save layer works on and its ready flag.
struct SaveRecordPointer {
    const void* record = nullptr;
    int32_t ready = 0;
};
// Points the record pointer at the default record and sets the ready flag to 1.
void AttachDefaultSaveRecord();
// The save-data value game-data initialisation sets after the name-entry table.
void ResetSaveDataInitValue();

