#include "code/btlfunc/info/btlpcinfo.h"

#include <algorithm>

#include "code/savedata/savedata.h"
#include "code/scene/frontend.h"
#include "code/sceneproc/gamemode.h"

namespace {
BATTLE_PC_INFO g_pcInfo[2];
RandomCharaPicker g_picker = nullptr;

constexpr int32_t kSurvivalKind = 4;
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
    if (out.size() < kStateSize) return 0;
    size_t at = 0;
    const auto put = [&out, &at](int32_t v) {
        for (int i = 0; i < 4; ++i) out[at++] = uint8_t(uint32_t(v) >> (24 - 8 * i));
    };
    put(totalPoints);
    put(stagePoints);
    for (int32_t v : history) put(v);
    return kStateSize;
}

size_t POINT_TOTALS::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    size_t at = 0;
    const auto get = [&in, &at]() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | in[at++];
        return int32_t(v);
    };
    totalPoints = get();
    stagePoints = get();
    for (int32_t& v : history) v = get();
    return kStateSize;
}

void SetRandomCharaPicker(RandomCharaPicker picker)
{
    g_picker = picker;
}

BATTLE_PC_INFO& GetLocalPcInfo()
{
    return GetPcInfo(GetPlayModeState().playerSide);
}

int32_t BATTLE_PC_INFO::CommitRoundScore(int32_t skip)
{
    totalScore += stageScore;
    if (stageIndex >= 0 && stageIndex < 16) stageScoreHistory[size_t(stageIndex)] = stageScore;
    stageScore = 0;
    if (skip == 0) {
        if (playKindCopy == kSurvivalKind) {
            BATTLE_PC_INFO& local = GetLocalPcInfo();
            const bool hasRoute = local.route.loaded != 0;
            if (hasRoute && local.stageIndex >= 0 && local.stageIndex < local.route.count &&
                local.stageIndex < kStageTableMax) {
                // The list keeps the first 999 wins; later wins are counted but not listed.
                if (local.survivalWins >= 0 && local.survivalWins < kSurvivalOpponentMax)
                    local.survivalOpponents[size_t(local.survivalWins)] = local.route.entries[local.stageIndex].enemy;
                ++local.survivalWins;
            }
            if (route.count >= 1) {
                const int32_t previous = route.loaded != 0 ? route.entries[0].enemy : -1;
                STAGE_TABLE_ENTRY fresh;
                fresh.enemy = g_picker != nullptr ? g_picker(previous) : -1;
                route.entries[0] = fresh;
            }
        } else {
            points.StoreStage(stageIndex);
            if (route.loaded != 0 && stageIndex + 1 < route.count) ++stageIndex;
        }
        points.totalPoints = int32_t(uint32_t(points.totalPoints) + uint32_t(points.stagePoints));
    }
    points.stagePoints = 0;
    return stageIndex;
}

int32_t BATTLE_PC_INFO::AddBonus(int32_t n)
{
    bonusTotal = int32_t(uint32_t(bonusTotal) + uint32_t(n));
    return bonusTotal;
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
    if (streakCount >= bestStreak) {
        bestStreak = streakCount;
        bestStreakChara = countedChara < 0 ? chara : countedChara;
    }
}

void BATTLE_PC_INFO::ClearStageHistory()
{
    route.Reset();
    stageIndex = 0;
    survivalWins = 0;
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

BATTLE_PC_INFO& GetPcInfo(int32_t side)
{
    return g_pcInfo[side == 1 ? 1 : 0];
}

void InitPcInfoSides()
{
    g_pcInfo[0].SetSide(0);
    g_pcInfo[1].SetSide(1);
}

void BATTLE_PC_INFO::InitAcTrainingClock(int32_t seconds)
{
    acTraining.remainingFrames = acTraining.maximumFrames = seconds * 60;
    acTraining.words.fill(0);
    acTraining.running = 1;
}

void BATTLE_PC_INFO::SetAcTrainingClock(int32_t seconds)
{
    acTraining.remainingFrames = std::clamp(seconds * 60, 0, std::max(acTraining.maximumFrames, 0));
}

void AddAcTrainingTimeBonus()
{
    if (!IsTrainingAC()) return;
    MATCH_WAIT_PANEL& clock = GetLocalPcInfo().acTraining;
    const int64_t bonus = GetSaveDataSet().gameSettingEx.record.GetTrainingBonusSeconds();
    const int64_t frames = (int64_t(clock.remainingFrames / 60) + bonus) * 60;
    clock.remainingFrames = int32_t(std::clamp<int64_t>(frames, 0, std::max(clock.maximumFrames, 0)));
    clock.running = 1;
}
