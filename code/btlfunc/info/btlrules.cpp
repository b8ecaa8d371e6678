/*
 * Fills the battle status's rules for a mode and derives the computer level from them. SetFromMode
 * layers its sources: saved options first, then the mode's overrides, then the demo's fixed
 * values, and last the replay control. GetComLevel later reads the stored level and adjusts it by
 * training setting, survival wins or stage, without writing it back, so the rules must be filled
 * first.
 */
#include "code/btlfunc/info/btlrules.h"

#include <algorithm>
#include <array>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/savedata.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/world/btlservices.h"
#include "network/match/netmatchwords.h"

namespace {

void SetFour(BTL_RULES& r, int32_t com, int32_t damage, int32_t rounds, int32_t time)
{
    r.comLevel = com;
    r.damageLevel = damage;
    r.roundsToWin = rounds;
    r.timeSpeed = time;
}

int32_t Mode()
{
    return GetBtlStatus().battleMode;
}


}  // namespace

BTL_RULES& GetBtlRules()
{
    return GetBtlStatus().rules;
}

int32_t& SpecialComLevel()
{
    return GetBtlStatus().specialComLevel;
}

void BTL_RULES::SetFromMode()
{
    const GameSettingBlock& options = GetSaveDataSet().gameSetting.record;
    // The options are the base for every mode; a case below replaces just what differs, so story
    // (play kind 5) and mode 6 keep all four.
    SetFour(*this, int32_t(options.difficulty), int32_t(options.damageLevel), int32_t(options.winCount),
            int32_t(options.timeSpeed));
    const NetMatchWords& net = GetNetMatchWords();
    switch (Mode()) {
    case 0:
        // Must come before the IsNormalBattle branch, which a special arcade battle would also
        // satisfy. Only the computer level changes here.
        if (IsNormalBattleSpecial()) {
            comLevel = GetBtlStatus().specialComLevel;
        } else if (IsTrainingAC()) {
            SetFour(*this, 2, 2, 0, 2);
        } else if (IsScoreAttack() || IsTimeAttack()) {
            SetFour(*this, 2, 2, 2, 2);
        } else if (IsSurvival()) {
            SetFour(*this, 2, 2, 1, 2);
        } else if (IsNormalBattle()) {
            SetFour(*this, int32_t(options.difficulty), 2, int32_t(options.winCount), int32_t(options.timeSpeed));
        }
        break;
    case 1:
    case 2:
        roundsToWin = int32_t(options.winCountVs);
        timeSpeed = GetSystemSettingData().GetTimerSpeedVersus();
        if (IsOnlineBattle()) {
            if (OnlineMatchKind() == 2) {
                // Room rounds other than 1 or 3 become 2, so a value of 5 gives 2; the room's time
                // is taken as it is.
                const int32_t rounds = net.roomRounds == 1 || net.roomRounds == 3 ? net.roomRounds : 2;
                SetFour(*this, 2, 2, rounds, net.roomTime);
            } else {
                SetFour(*this, 2, 2, 2, 2);
            }
        }
        break;
    case 3:
        roundsToWin = int32_t(options.winCountVs);
        timeSpeed = 1;
        break;
    case 4:
    case 5:
        SetFour(*this, 2, 2, 1, 2);
        break;
    default:
        break;
    }
    // Placed after the switch so that a demo overrides whichever mode was set.
    if (IsDemoBattleRequested()) SetFour(*this, 4, 2, 2, 2);
    // Runs last so that a recording stores the final rules and a playback's rules win even over
    // the demo's.
    SyncWithReplay();
}

void BTL_RULES::SyncWithReplay()
{
    std::array<int32_t, 4> words{comLevel, damageLevel, roundsToWin, timeSpeed};
    GetReplayControl().SyncRules(words);
    SetFour(*this, words[0], words[1], words[2], words[3]);
}

size_t BTL_RULES::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kStateSize) return 0;
    const int32_t words[5] = {comLevel, damageLevel, roundsToWin, timeSpeed, systemVoiceId};
    // i / 4 picks the word and i % 4 the shift 24, 16, 8 or 0, so a comLevel of 4 is stored as 0,
    // 0, 0, 4.
    for (size_t i = 0; i < 20; ++i) out[i] = uint8_t(uint32_t(words[i / 4]) >> (24 - 8 * (i % 4)));
    return kStateSize;
}

size_t BTL_RULES::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    int32_t* words[5] = {&comLevel, &damageLevel, &roundsToWin, &timeSpeed, &systemVoiceId};
    for (size_t w = 0; w < 5; ++w) {
        uint32_t v = 0;
        // Each byte pushes the earlier ones up by eight bits: 0, 0, 1, 2 becomes 258.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | in[w * 4 + i];
        *words[w] = int32_t(v);
    }
    return kStateSize;
}

int32_t GetComLevel()
{
    int32_t level = GetBtlRules().comLevel;
    // Tested first because training with arcade rules also has battle mode 0 and would otherwise
    // enter the next branch.
    if (IsAnyTraining()) {
        level = GetTrainingSetting()[TRAINING_SETTING::kComLevel];
    } else if (Mode() == 0 && !IsNormalBattleSpecial() && !IsScoreAttack() && !IsTimeAttack()) {
        const BATTLE_PC_INFO& local = GetPcInfo(GetBtlStatus().localSide);
        if (IsSurvival()) {
            // The wins at which levels 1 to 4 begin, by survival course.
            static constexpr int32_t kSteps[3][4] = {{10, 20, 30, 40}, {5, 10, 20, 30}, {3, 6, 10, 20}};
            // Any course other than 0 or 1 uses the last row.
            const auto& steps = kSteps[local.survivalCourse == 0 ? 0 : local.survivalCourse == 1 ? 1 : 2];
            // The level is the number of thresholds reached: on course 1, 10 wins pass 5 and 10,
            // giving level 2.
            level = int32_t(std::count_if(std::begin(steps), std::end(steps),
                                          [&local](int32_t from) { return local.winCount >= from; }));
        } else if (local.stageIndex == 0 || local.stageIndex == 1) {
            level -= 1;
        }
    }
    // Catches a level 0 lowered to -1 on the first stages, and training settings outside the
    // range.
    return std::clamp(level, 0, 4);
}
