/*
 * Fills the save records with their default contents and does the arithmetic for the running play
 * time and the win rates of character pairs. The block constructors call Reset, which ends by
 * writing the pattern that Check looks for. The getters return parts of one shared save data set,
 * so callers work on the same records.
 */
#include "code/savedata/recordblocks.h"

#include <algorithm>
#include <cstring>

#include "code/savedata/savedata.h"

namespace {

struct DefaultSaveRecord {
    int32_t words[4] = {};
};
const DefaultSaveRecord g_defaultRecord;
SaveRecordPointer g_recordPointer;
int32_t g_initValue = -1;

}  // namespace

void PlayTimeBlock::Reset()
{
    reserved = 0;
    totalPlaySeconds = 0;
    playCount = 0;
    playSeconds = 0;
    vsPlayCount = 0;
    vsPlaySeconds = 0;
    FillCheckPattern(pattern);
}

void CopyRankName(char (&field)[kRankNameSize], const char* name)
{
    // Clearing first leaves a null name as all zeros, and copying at most seven characters keeps
    // the last byte as terminator.
    std::memset(field, 0, kRankNameSize);
    if (name != nullptr) std::strncpy(field, name, kRankNameSize - 1);
}

void ScoreRankEntry::Init(int32_t n)
{
    // Row 9 gets 1,000,000 - 450,000 = 550,000; from n = 20 on the score stays at 0.
    const int64_t points = n < 0 ? 0 : 1000000 - 50000 * int64_t(n);
    score = std::max<int64_t>(points, 0);
    Set("ZVH", n < 0 ? 0 : uint32_t(n), 0);
}

void VsWinRankEntry::Init(int32_t n)
{
    wins = 2;
    Set("ZVH", uint32_t(n), 0);
}

void CharaResultRecord::Reset()
{
    present = 0;
    useCount = 0;
    for (CharaResultEntry& entry : opponents) entry = CharaResultEntry{};
}

void CharaResultBlock::Reset()
{
    headWord = SaveBlockHeadWord;
    for (CharaResultRecord& row : rows) row.Reset();
    FillCheckPattern(pattern);
}

void CharaResultBlock::RepairRates()
{
    for (int a = 0; a < kCharaResultCount; ++a) {
        if (rows[a].present == 0) continue;
        for (int b = 0; b < kCharaResultCount; ++b) {
            if (rows[b].present == 0) continue;
            uint32_t& r1 = rows[a].opponents[b].rate;
            uint32_t& r2 = rows[b].opponents[a].rate;
            // The 64-bit sum keeps two huge values from wrapping round to 100. Otherwise the
            // higher rate stays, capped at 100, and the lower becomes the rest: 30 and 60 give 40
            // and 60.
            if (uint64_t(r1) + r2 == 100) continue;
            if (r1 == r2) {
                r1 = 50;
                r2 = 50;
            } else if (r1 < r2) {
                r2 = std::min<uint32_t>(r2, 100);
                r1 = 100 - r2;
            } else {
                r1 = std::min<uint32_t>(r1, 100);
                r2 = 100 - r1;
            }
        }
    }
}

uint32_t* CharaResultBlock::UseCount(uint32_t chara)
{
    if (chara >= uint32_t(kCharaResultCount) || rows[chara].present == 0) return nullptr;
    return &rows[chara].useCount;
}

int CharaResultBlock::RecordMatch(uint32_t a, uint32_t b, int32_t points)
{
    if (a >= uint32_t(kCharaResultCount) || b >= uint32_t(kCharaResultCount)) return 0;
    if (rows[a].present == 0 || rows[b].present == 0) return 0;
    CharaResultEntry& e = rows[a].opponents[b];
    CharaResultEntry& f = rows[b].opponents[a];
    int64_t gain = points;
    const uint32_t n = e.matches;
    // Early matches weigh more: the factor falls from 9 at n = 0 to 1 at n = 15. With 3 points and
    // both rates at 50, a first match gives 77 and 23.
    if (n < 16) gain *= (16 - n) / 2 + 1;
    ++e.matches;
    if (gain != 0) {
        const int64_t d = int64_t(f.rate) - int64_t(e.rate);
        if (d > 0) gain += d / 16;
        ++e.wins;
        e.rate = uint32_t(std::clamp<int64_t>(int64_t(e.rate) + gain, 0, 100));
    }
    ++f.matches;
    if (gain != 0) {
        ++f.losses;
        f.rate = 100 - e.rate;
    }
    return 1;
}

int CSaveData_PlayTime::SetTotalSeconds(uint32_t seconds)
{
    if (!IsAttached()) return 0;
    record.totalPlaySeconds = seconds;
    return 1;
}

void CSaveData_PlayTime::StoreRunningTotal(int64_t stopwatchSeconds)
{
    // TakeStartTotal must have run before. Adding to that fixed base, not to the stored total,
    // keeps repeated calls from counting the same seconds twice.
    const uint32_t total = uint32_t(startTotal_ + stopwatchSeconds);
    if (total != record.totalPlaySeconds) SetTotalSeconds(total);
}

CSaveData_PlayTime& GetSaveDataPlayTime() { return GetSaveDataSet().playTime; }
CSaveData_ScoreRank& GetSaveDataScoreRank() { return GetSaveDataSet().scoreRank; }
CSaveData_VsWinRank& GetSaveDataVsWinRank() { return GetSaveDataSet().vsWinRank; }
CSaveData_CharaResult& GetSaveDataCharaResult() { return GetSaveDataSet().charaResult; }

void AttachDefaultSaveRecord()
{
    g_recordPointer.record = &g_defaultRecord;
    g_recordPointer.ready = 1;
}

void ResetSaveDataInitValue()
{
    g_initValue = 0;
}

