/*
 * Gathers one side's scores, points, match results and route progress over a play, and turns them
 * into a fixed-size image and back. While a stage runs, awards collect in its stage fields;
 * CommitRoundScore moves them into the totals and histories, then advances the route or, in
 * survival, prepares the next opponent. The resets nest: Clear runs ResetForNewMatch, which runs
 * ClearRound. Survival wins and the training bonus reach the local side's record through
 * GetBtlStatus, and the opponent draw uses one picker shared by the records.
 */
#include "code/btlfunc/info/btlpcinfo.h"

#include <algorithm>

#include "code/btlfunc/image/btlimageio.h"
#include "code/savedata/savedata.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"

namespace {
// Null until SetRandomCharaPicker is called, and handed to the route as it stands.
RandomCharaPicker g_picker = nullptr;

constexpr int32_t kSurvivalKind = 4;

// The points block: total, stage points, the 32 history entries.
struct PointFields {
    // Used for the stand-alone points image and inside the record's image, so both lay out the
    // same 34 words, 136 bytes.
    template <class Io, class Points>
    void operator()(Io& io, Points& p) const
    {
        io.Word(p.totalPoints);
        io.Word(p.stagePoints);
        for (auto& w : p.history) io.Word(w);
    }
};
}  // namespace

int32_t POINT_TOTALS::GetHistory(int32_t i) const
{
    return i >= 0 && i < 32 ? history[size_t(i)] : 0;
}

void POINT_TOTALS::StoreStage(int32_t i)
{
    if (i >= 0 && i < 32) history[size_t(i)] = stagePoints;
}

int32_t POINT_TOTALS::Commit()
{
    const int32_t stage = stagePoints;
    // Added as unsigned so that an overflow wraps; signed overflow would be undefined.
    totalPoints = int32_t(uint32_t(totalPoints) + uint32_t(stage));
    stagePoints = 0;
    return stage;
}

void POINT_TOTALS::Clear()
{
    totalPoints = 0;
    stagePoints = 0;
}

size_t POINT_TOTALS::SaveState(std::span<uint8_t> out) const
{
    return SaveRecordImage(*this, out, kStateSize, PointFields{});
}

size_t POINT_TOTALS::LoadState(std::span<const uint8_t> in)
{
    return LoadRecordImage(*this, in, kStateSize, PointFields{});
}

void SetRandomCharaPicker(RandomCharaPicker picker)
{
    g_picker = picker;
}

BATTLE_PC_INFO& GetLocalPcInfo()
{
    return GetPcInfo(GetBtlStatus().localSide);
}

void BATTLE_PC_INFO::AddBonusPoints(int64_t points)
{
    // The stage score holds the same range as the battle's own points.
    constexpr int64_t kMax = kMaxBattleBonusPoints;
    // A loaded image can carry a stage score above the limit, so it is capped before the signed
    // sum. 999,999,990 plus 20 then gives 999,999,999, and 5 minus 8 gives 0.
    const int64_t now = int64_t(std::min<uint64_t>(stageScore, uint64_t(kMax)));
    stageScore = uint64_t(std::clamp<int64_t>(now + points, 0, kMax));
}

// The stage score is booked even when skip is set; a skip only drops the stage points and keeps
// the stage index where it is.
int32_t BATTLE_PC_INFO::CommitRoundScore(int32_t skip)
{
    totalScore += stageScore;
    // Stages from the 17th on count in the total but have no history slot.
    if (stageIndex >= 0 && stageIndex < 16) stageScoreHistory[size_t(stageIndex)] = stageScore;
    stageScore = 0;
    if (skip == 0) {
        if (playKindCopy == kSurvivalKind) {
            // The win is listed and counted on the local side's record, while the fresh entry
            // below goes into this record's own route. The beaten enemy has to be read first,
            // because when both are the same record the reset replaces it.
            BATTLE_PC_INFO& local = GetLocalPcInfo();
            const bool hasRoute = local.route.loaded != 0;
            if (hasRoute && local.stageIndex >= 0 && local.stageIndex < local.route.count &&
                local.stageIndex < kStageTableMax) {
                // The list keeps the first 999 wins; later wins are counted but not listed.
                if (local.survivalWins >= 0 && local.survivalWins < kSurvivalOpponentMax)
                    local.survivalOpponents[size_t(local.survivalWins)] = local.route.entries[local.stageIndex].enemy;
                ++local.survivalWins;
            }
            // The next survival opponent: a fresh first entry, its opponent drawn apart from the last.
            route.ResetFirstEntry(route.loaded != 0, g_picker);
        } else {
            // The points are filed before the index moves, otherwise they would land under the
            // next stage. On a 40-stage route the index stops at 39.
            points.StoreStage(stageIndex);
            if (route.loaded != 0 && stageIndex + 1 < route.count) ++stageIndex;
        }
        points.totalPoints = int32_t(uint32_t(points.totalPoints) + uint32_t(points.stagePoints));
    }
    points.stagePoints = 0;
    return stageIndex;
}

int32_t BATTLE_PC_INFO::RecordMatchResult(bool won)
{
    ++matchCount;
    if (won) {
        ++winCount;
        ++winStreak;
    } else {
        winStreak = 0;
    }
    bestWinStreak = std::max(bestWinStreak, winStreak);
    return winStreak;
}

void BATTLE_PC_INFO::ClearMatchStatistics()
{
    matchCount = winCount = winStreak = bestWinStreak = 0;
}

void BATTLE_PC_INFO::CountStreak(int32_t countedChara)
{
    ++streakCount;
    // A tie also counts, so the character who equals the best streak takes it over.
    if (streakCount >= bestStreak) {
        bestStreak = streakCount;
        bestStreakChara = countedChara < 0 ? chara : countedChara;
    }
}

// The per-stage scores are not part of this; Clear empties stageScoreHistory.
void BATTLE_PC_INFO::ClearStageHistory()
{
    route.Reset();
    stageIndex = 0;
    survivalWins = survivalWord1 = survivalWord2 = 0;
    survivalOpponents.fill(0);
    routeWord = 0;
}

int32_t BATTLE_PC_INFO::IsLastStage() const
{
    return route.loaded == 0 || stageIndex + 1 >= route.count ? 1 : 0;
}

int32_t BATTLE_PC_INFO::GetRouteLength() const
{
    return route.loaded != 0 ? route.count : 0;
}

int64_t BATTLE_PC_INFO::GetFinalScore() const
{
    constexpr uint64_t kScoreLimit = 999999999;
    const uint64_t sum = totalScore + stageScore;
    // An unsigned sum smaller than one of its parts has wrapped past 64 bits, so it is treated as
    // over the limit.
    const uint64_t score = sum < totalScore ? kScoreLimit : std::min(sum, kScoreLimit);
    return int64_t(score * 100 + std::min<uint32_t>(uint32_t(playWord2), 99));
}

int32_t BATTLE_PC_INFO::LoadBattleTable(int32_t kind)
{
    // Clearing first means that a failed load, or a missing character, leaves no old route behind.
    ClearStageHistory();
    if (chara < 0) return 0;
    if (SetupStageTable(route, kind, chara) != 0) return 1;
    route.Reset();
    return 0;
}

void BATTLE_PC_INFO::SetSingleStageRoute()
{
    ClearStageHistory();
    if (chara >= 0) route.MakeSingleEntry();
}

void BATTLE_PC_INFO::LoadRouteForKind()
{
    const BTL_STATUS& status = GetBtlStatus();
    int32_t kind = 0;
    if (IsScoreAttack()) {
        kind = 1;
    } else if (IsTimeAttack()) {
        kind = 2;
    } else if (status.bossRush == 1) {
        kind = 6;
    } else if (status.specialArcade == 1) {
        kind = 7;
    }
    // Without a character both calls leave the route empty, so the length is then 0.
    if (LoadBattleTable(kind) == 0) SetSingleStageRoute();
}


void BATTLE_PC_INFO::RotateRoute(int32_t start)
{
    if (route.loaded != 0) route.RotateFrom(start);
}

void BATTLE_PC_INFO::SetSide(int32_t newSide)
{
    side = newSide;
    acTraining.ownerSide = newSide;
    tagWord = -1;
    tagWord2 = 0;
}

void InitPcInfoSides()
{
    GetPcInfo(0).SetSide(0);
    GetPcInfo(1).SetSide(1);
}

void BATTLE_PC_INFO::InitAcTrainingClock(int32_t seconds)
{
    // The clock counts 60 frames to a second, so the 500 seconds of a new record are 30,000
    // frames.
    acTraining.remainingFrames = acTraining.maximumFrames = seconds * 60;
    acTraining.words.fill(0);
    acTraining.running = 1;
}

void BATTLE_PC_INFO::SetAcTrainingClock(int32_t seconds)
{
    // The upper bound is raised to at least 0, because std::clamp is undefined when its upper
    // bound lies below the lower one. The running flag is not changed.
    acTraining.remainingFrames = std::clamp(seconds * 60, 0, std::max(acTraining.maximumFrames, 0));
}

void AddAcTrainingTimeBonus()
{
    if (IsTrainingAC()) GrantAcTrainingTimeBonus(GetLocalPcInfo());
}

void GrantAcTrainingTimeBonus(BATTLE_PC_INFO& info)
{
    MATCH_WAIT_PANEL& clock = info.acTraining;
    const int64_t bonus = GetSaveDataSet().gameSettingEx.record.GetTrainingBonusSeconds();
    // The division drops a started second: 1,859 frames count as 30 seconds, and a bonus of 5
    // gives 2,100 frames.
    const int64_t frames = (int64_t(clock.remainingFrames / 60) + bonus) * 60;
    clock.remainingFrames = int32_t(std::clamp<int64_t>(frames, 0, std::max(clock.maximumFrames, 0)));
    clock.running = 1;
}

// ---- resets and the image -----------------------------------------------------------------------

namespace {

constexpr int32_t kClockStartSeconds = 500;

// The image's field order (see SaveState); the loader reads the third match word twice and keeps
// the second copy, which the writer repeats.
template <class Io, class Info>
void VisitPcInfo(Io& io, Info& r)
{
    // Saving and loading share this walk, so the order here is the image layout. Adding, removing
    // or moving a field shifts what follows it, and the sizes must still add up to kStateSize.
    io.Word(r.side);
    for (auto& w : r.memberConfig) io.Word(w);
    io.Word(r.matchWord);
    io.Word(r.chara);
    io.Word(r.color);
    for (auto& w : r.setupWords) io.Word(w);
    io.Word(r.tagWord);
    io.Wide(r.totalScore);
    io.Wide(r.stageScore);
    for (auto& w : r.stageScoreHistory) io.Wide(w);
    // These 24 words start at byte 208, after 16 words and 18 eight-byte scores; stageIndex, the
    // 16th, therefore sits at byte 268.
    for (auto* w : {&r.bonusTotal, &r.playWord1, &r.playWord2, &r.playWord3, &r.playWord4, &r.streakCount,
                    &r.bestStreak, &r.bestStreakChara, &r.playWord5, &r.matchCount, &r.winCount, &r.winStreak,
                    &r.bestWinStreak, &r.playKindCopy, &r.routeWord, &r.stageIndex, &r.survivalWins,
                    &r.survivalWord1, &r.survivalWord2, &r.matchTime, &r.bestComboHits, &r.bestComboDamage, &r.matchWord3,
                    &r.matchWord3})
        io.Word(*w);
    for (auto& w : r.matchLog) io.Word(w);
    io.Word(r.totalTime);
    io.Word(r.playWord6);
    PointFields{}(io, r.points);
    for (auto* w : {&r.acTraining.ownerSide, &r.acTraining.remainingFrames, &r.acTraining.maximumFrames}) io.Word(*w);
    for (auto& w : r.acTraining.words) io.Word(w);
    io.Word(r.acTraining.running);
    for (auto* w : {&r.tuneA, &r.tuneB, &r.tuneC, &r.roundWord1, &r.roundWord2}) io.Word(*w);
}

struct PcInfoFields {
    template <class Io, class Info>
    void operator()(Io& io, Info& r) const { VisitPcInfo(io, r); }
};

}  // namespace

BATTLE_PC_INFO::BATTLE_PC_INFO()
{
    // Clear touches neither the clock nor the member set-up, so both get their starting values
    // here.
    InitAcTrainingClock(kClockStartSeconds);
    ResetMemberConfig();
    Clear();
}

void BATTLE_PC_INFO::ResetMemberConfig()
{
    const int32_t defaults[8] = {0, 1, 2, 0, 0, 1, 1, 1};
    // Word 0 is left as it is; the defaults fill words 1 to 8.
    for (size_t i = 0; i < 8; ++i) memberConfig[i + 1] = defaults[i];
}

void BATTLE_PC_INFO::ClearRound()
{
    roundWord1 = roundWord2 = 0;
    roundCounters.fill(0);
}

void BATTLE_PC_INFO::ResetForNewMatch()
{
    // The match time has to be added before it is zeroed below.
    totalTime = int32_t(uint32_t(totalTime) + uint32_t(matchTime));
    ClearRound();
    matchCounters.fill(0);
    matchTime = bestComboHits = bestComboDamage = matchWord3 = 0;
    matchLog.fill(0);
}

void BATTLE_PC_INFO::ResetForStage(bool clearStreak)
{
    ClearStageHistory();
    if (clearStreak) streakCount = 0;
    ResetForNewMatch();
    // Zeroed after ResetForNewMatch, which has just added the last match's time to totalTime.
    totalTime = playWord6 = 0;
}

void BATTLE_PC_INFO::Clear()
{
    ClearStageHistory();
    streakCount = 0;
    bonusFlags.fill(0);
    talkDone = 0;
    ResetForNewMatch();
    // This too must follow ResetForNewMatch, or the old match time would survive in the total.
    totalTime = playWord6 = 0;
    matchWord = 0;
    chara = -1;
    color = 0;
    setupWords.fill(0);
    bestStreakChara = bestStreak = 0;
    perfectRounds = specialFinishRounds = 0;
    totalScore = stageScore = 0;
    stageScoreHistory.fill(0);
    bonusTotal = playWord1 = playWord2 = playWord5 = 0;
    playKindCopy = -1;
    points.Clear();
    playWord3 = playWord4 = 0;
    ClearMatchStatistics();
    survivalCourse = 0;
}

size_t BATTLE_PC_INFO::SaveState(std::span<uint8_t> out) const
{
    return SaveRecordImage(*this, out, kStateSize, PcInfoFields{});
}

size_t BATTLE_PC_INFO::LoadState(std::span<const uint8_t> in)
{
    return LoadRecordImage(*this, in, kStateSize, PcInfoFields{});
}
