/*
 * Applies the training settings to life, the special gauge and the KXT gauges of the current
 * battle. RunTrainingFrameRules first surveys the fighters, then sets each one's life through
 * ApplyTrainingLife and moves its special gauge, and last works on the KXT gauges and the
 * judgement. The life reset request is shared state: it can be raised from outside or by a free
 * side, and it is cleared only after the fighter loop, so one request reaches every fighter
 * handled in that frame.
 */
#include "code/btlfunc/training/btltrainingrules.h"

#include <algorithm>
#include <array>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscripthost.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/savedata/trainingsetting.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

using TrainingRulesW = TRAINING_SETTING::Word;
int32_t g_lifeReset = 0;

int32_t S(TrainingRulesW w) { return GetTrainingSetting()[w]; }
// Held or knocked back: the fighter is being comboed, and its life waits for the combo to end.
bool Held(const CHARA_DATA& c) { return c.held != 0 || chara::IsInKnockBack(c); }

} // namespace

int32_t& TrainingLifeResetRequest() { return g_lifeReset; }

// Held counts for the whole side: one held or knocked back partner keeps the others of that side
// waiting as well.
void ApplyTrainingLife(PLAYER_DATA& f)
{
    CBattleWorld& w = Battle();
    bool held = false;
    for (int s = 0; s < kFighterSlots; ++s) {
        const PLAYER_DATA& p = w.Player(s);
        if (p.IsActive() && (p.side & 1) == (f.side & 1) && Held(p)) held = true;
    }
    // With this setting on, only a pending request changes life, and it then refills even a
    // fighter being comboed.
    if (S(TrainingRulesW::kLifeRecovery) != 0) {
        if (!g_lifeReset) return;
        held = false;
    } else if (!held) {
        // A free side raises the request itself. A held side handled later in the same frame then
        // gets past the next test and is lowered if above its target, but not raised; one handled
        // earlier has already returned.
        g_lifeReset = 1;
    } else if (!g_lifeReset) {
        return;
    }
    const int32_t level = (f.side & 1) == (w.status.localSide & 1) ? S(TrainingRulesW::kLifeSide0) : S(TrainingRulesW::kLifeSide1);
    const int32_t maximum = f.definition ? std::max(0, f.definition->maxLife) : 10000;
    // A level outside 0 to 10 leaves life as it is and only refreshes the low life mark.
    if (level < 0 || level > 10) {
        if (!held) chara::UpdateLowLifeMark(f, false);
        return;
    }
    // Each level takes off a tenth: level 3 of 10000 gives 7000, level 10 gives 0. The product is
    // formed in 64 bits so that a large maximum cannot overflow.
    const int32_t target = int32_t(int64_t(maximum) * (100 - 10 * level) / 100);
    if (f.health > target || !held) {
        f.health = f.recoverableHealth = target;
    }
    if (!held) chara::UpdateLowLifeMark(f, level <= 7);
}

void RunTrainingFrameRules()
{
    CBattleWorld& w = Battle();
    // Leaving here also skips the clearing of the life reset request, so it stays pending until a
    // frame that runs the rules.
    if (!IsTrainingBattle(w) || w.g.BattleHalted || w.g.SlowMotionSkip) return;
    const bool firstFrame = w.status.logicFrames == 1;
    // This pass must finish before any gauge moves, because the refill and the drain depend on the
    // state of all the fighters.
    std::array<bool, 2> freeSide{true, true};
    bool anyHeld = false;
    for (int s = 0; s < kFighterSlots; ++s) {
        PLAYER_DATA& p = w.Player(s);
        if (!p.IsActive() || !IsSideActivePlayer(p)) continue;
        const bool held = Held(p);
        if (held) anyHeld = true;
        if ((!chara::IsMoveAble(p) || held) && p.side < 2) freeSide[size_t(p.side)] = false;
    }
    const int32_t spMode = S(TrainingRulesW::kSpecialGaugeMode);
    for (int s = 0; s < kFighterSlots; ++s) {
        PLAYER_DATA& p = w.Player(s);
        if (!p.IsActive() || !IsSideActivePlayer(p)) continue;
        ApplyTrainingLife(p);
        if (p.gauge.state == 1) continue;
        // With a maximum of 6400 the step is 200: mode 1 adds 200 while the side is free and
        // nobody is held, mode 2 takes 200 while nobody is held, and mode 3 adds 400 regardless.
        const int32_t step = p.gauge.max / 32;
        if (spMode == 1 && p.side < 2 && freeSide[size_t(p.side)] && !anyHeld) AddSpGauge(p, step, false);
        if (spMode == 2 && !anyHeld) AddSpGauge(p, -step, false);
        if (spMode == 3) AddSpGauge(p, 2 * step, false);
        if (firstFrame) {
            int32_t v = (p.side & 1) == (w.status.localSide & 1) ? S(TrainingRulesW::kSpecialGaugeStart0) : S(TrainingRulesW::kSpecialGaugeStart1);
            if (spMode == 1 || spMode == 3) v = 100;
            // Emptied first so that the start value counts from zero. It is in twentieths of the
            // maximum: 5 gives a quarter, 20 a full gauge, and the 100 of modes 1 and 3 asks for
            // five times the maximum.
            AddSpGauge(p, -p.gauge.max, false);
            AddSpGauge(p, int32_t(int64_t(spMode == 2 ? 0 : v) * p.gauge.max / 20), false);
        }
    }

    // KXT rules: gauge E is emptied every frame and kept out of the judgement; gauge W must stay
    // intact for the forced judgement.
    g_lifeReset = 0;
    for (int side = 0; side < 2; ++side) KxtGauge(side).judgeExcluded = 0;
    const int L = w.status.localSide & 1, O = 1 - L;
    const int32_t mode = S(TrainingRulesW::kBreakGaugeMode);
    // E is the side to empty and Wd the side to keep intact, with -1 for none. Odd modes empty the
    // opponent of the local side, even modes the local side.
    int E = -1, Wd = -1;
    bool judge = false, sunder = false;
    switch (mode) {
    case 1: E = O; break;
    case 2: E = L; break;
    case 3: E = O; Wd = L; judge = firstFrame; break;
    case 4: E = L; Wd = O; judge = firstFrame; break;
    case 5: E = O; Wd = L; judge = sunder = firstFrame; break;
    case 6: E = L; Wd = O; judge = sunder = firstFrame; break;
    default: break;
    }
    KXT_JUDGE& j = KxtJudge();
    if (mode >= 1 && mode <= 6) {
        if (E >= 0) {
            KxtGauge(E).AddValue(-120000, false);
            KxtGauge(E).judgeExcluded = 1;
        }
        // A Wd gauge that is already in a break state cancels both the forced judgement and the
        // sunder word.
        if (Wd >= 0 && KxtGauge(Wd).breakState != 0) {
            judge = sunder = false;
        } else if (judge && KxtGauge(0).breakState != KXT_GAUGE::kLocked && KxtGauge(1).breakState != KXT_GAUGE::kLocked) {
            const int32_t j0 = KxtGauge(0).judgeResult, j1 = KxtGauge(1).judgeResult;
            // A judgement is forced only while a side has no result (0) or both have result 2; the
            // counter is put one short of its threshold just before the gauges are updated.
            if (j0 == 0 || j1 == 0 || (j0 == 2 && j1 == 2)) {
                j.judgeCounter = std::max(0, j.judgeThreshold - 1);
                UpdateKxtGauges(true);
            }
        }
    }
    // A non-zero setting pins the win count on both sides every frame; zero lifts the pin and
    // leaves the count as it stands.
    const int32_t judgeWins = S(TrainingRulesW::kDisplay17);
    for (int side = 0; side < 2; ++side) {
        KxtGauge(side).judgeWinsFixed = judgeWins != 0 ? 1 : 0;
        if (judgeWins != 0) KxtGauge(side).judgeWins = judgeWins;
    }
    if (!firstFrame) return;
    const int32_t t = S(TrainingRulesW::kThirdGaugeStart);
    // The setting is in tenths of the threshold, capped one below it: 5 of 120000 gives 60000, 10
    // gives 119999. While judge is set, 10 or more is skipped, since it would put the counter
    // straight back to the brink of another judgement.
    if (t > 0 && (!judge || t < 10))
        j.judgeCounter = std::max(0, std::min(int32_t(int64_t(j.judgeThreshold) * t * 10 / 100), j.judgeThreshold - 1));
    int32_t start1 = S(TrainingRulesW::kBreakGaugeStart0), start2 = S(TrainingRulesW::kBreakGaugeStart1);
    // Starting blocks on either side empty both gauges first. Modes 1 and 3 then give the opponent
    // none, and modes 2 and 4 give the local side none.
    if (start1 > 0 || start2 > 0) {
        KxtGauge(0).AddValue(-120000, false);
        KxtGauge(1).AddValue(-120000, false);
        if (mode == 1 || mode == 3) start2 = 0;
        if (mode != 2 && mode != 4 && start1 > 0) KxtGauge(L).AddValue(start1 * KXT_GAUGE::kBlock, false);
        if (start2 > 0) KxtGauge(O).AddValue(start2 * KXT_GAUGE::kBlock, false);
    }
    // The sunder mode word of fighter slots 0 and 1 (the scripts' empyric sunder mode).
    for (int slot = 0; slot < 2; ++slot) w.Player(slot).scriptWords.superModeValue = sunder ? 1 : 0;
}
