/*
 * Judges progress through a lesson item and keeps health and gauges at the item's settings.
 * EvaluateSteps counts true checks in pairs; it moves currentStep on through SetCurrentStep for an
 * ordered item (skilltype 0) and marks steps done in any order for skilltype 1. EvaluateFrame
 * calls it once per frame for steps that are not tied to a hit. CheckStepReset and the step time
 * limit take progress back through ResetSteps, and AreStepsDone reads the outcome from currentStep
 * or the done marks.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutopart.h"
#include "code/btlfunc/hits/btlcombo.h"

// ---- judgement ----

void CTutorialManager::SetCurrentStep(int32_t step)
{
    // Only a move forward clears restartCounter. ResetSteps also walks back through this method,
    // and the value its caller has just set must survive that walk.
    if (step > currentStep) restartCounter = 0;
    partnerWatch = 0;
    if (step != 0) {
        // currentStep still names the step being left, so this must run before the assignment
        // below. Bit 0x100 of its resetX raises partnerWatch, which makes CheckStepReset hold back
        // its fallback.
        const CTutorialInfo_SkillItem* leaving = Step(currentStep);
        if (leaving != nullptr && (leaving->resetX & 0x100)) {
            partnerWatch = 1;
            partnerMove = tutopart::CurrentMoveName(PlayerCharacter(stepMember));
        }
    }
    currentStep = step;
    stepFrames = 0;
}

void CTutorialManager::StepCompleted(const CTutorialInfo_SkillItem& step)
{
    if (courseKind != kCourseArcade || step.successfuncnum <= 0 || course == nullptr) return;
    const size_t n = size_t(step.successfuncnum);
    if (n >= course->successFunctions.size()) return;
    Sqrat::Object fn = course->successFunctions[n];
    if (fn.IsNull()) return;
    HSQUIRRELVM vm = fn.GetVM();
    if (vm == nullptr) return;
    // The course's function acts for the player's fighter.
    CHARA_DATA* player = PlayerCharacter(0);
    if (player == nullptr) return;
    CBtlStatusStack_Auto current(*player);
    // sq_call leaves the closure on the stack, so the old top is restored afterwards, whether or
    // not the call succeeded. The one argument is the root table, passed as the function's
    // environment.
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushroottable(vm);
    sq_call(vm, 1, SQFalse, SQTrue);
    sq_settop(vm, top);
}

void CTutorialManager::EvaluateSteps(CHARA_DATA* character, bool fromHit)
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || postSuccessWait != 0 || ending != 0 || character == nullptr) return;
    if (item->skilltype == 0) {
        const CTutorialInfo_SkillItem* step = Step(currentStep);
        if (step == nullptr) return;
        if (step->kind >= 0 && step->kind <= 3 && step->Player() >= 0) stepMember = step->Player() & 1;
        if (!step->CheckCharacter(*character)) {
            // A false check arms latch and drops the count. For a step with a reset rule and
            // Time() at 3, the results true, true, false, true leave a count of 1.
            latch = 1;
            pairs[size_t(currentStep) % kTutorialStepPairs].count = 0;
            return;
        }
        if (step->kind == kStepMonitoringMember) {
            stepMember = step->WatchedMember() & 1;
        } else if (step->reset == 0 && latch == 0) {
            // With reset 0 the check must have been false since the step began or last counted. A
            // condition already true on arrival is not accepted until it has ended once.
            return;
        }
        if (currentStep >= kTutorialStepPairs) return;
        TutorialStepPair& pair = pairs[size_t(currentStep)];
        ++pair.count;
        // A step checked every frame without repeats counts once per stretch of true frames.
        if (step->reset == 0 && step->kind != kStepMonitoringMember) latch = 0;
        // The count is at least 1 here, so a gauge check passes at once. For other kinds, a Time()
        // of 0 or 1 passes on the first counted check and 3 on the third.
        const int32_t required = step->kind == kStepGaugeCheck ? 0 : step->Time();
        if (pair.count < required) return;
        bool passedSpacer = false;
        // Completes the current step and goes on until the next one needs judging; spacers passed
        // on the way are marked done and reported too. With check, spacer, check and the first
        // just met, the loop runs twice and stops at index 2.
        for (;;) {
            TutorialStepPair& p = pairs[size_t(currentStep)];
            p.count = 0;
            p.done = 1;
            if (const CTutorialInfo_SkillItem* s = Step(currentStep)) StepCompleted(*s);
            const int32_t next = currentStep + 1;
            const CTutorialInfo_SkillItem* n = Step(next);
            SetCurrentStep(next);
            if (n == nullptr || next >= kTutorialStepPairs) break;
            if (n->kind == kStepSpace) {
                passedSpacer = true;
                if (fromHit) resetArmed = 0;
                continue;
            }
            if (n->kind >= kStepMvCheck && n->kind <= kStepGaugeCheck) {
                if (fromHit && !passedSpacer) resetArmed = 1;
                break;
            }
            if (n->kind == kStepMonitoringMember) {
                stepMember = n->WatchedMember() & 1;
                break;
            }
        }
        latch = 0;
        if (currentStep < kTutorialStepPairs) pairs[size_t(currentStep)].count = 0;
        return;
    }
    if (item->skilltype == 1) {
        const int32_t count = std::min<int32_t>(GetStepCount(), kTutorialStepPairs);
        for (int32_t i = 0; i < count; ++i) {
            TutorialStepPair& p = pairs[size_t(i)];
            if (p.done == 1) continue;
            const CTutorialInfo_SkillItem* s = Step(i);
            if (s == nullptr) continue;
            if ((s->reset == 1 || s->reset == 3 || s->reset == 5) && !fromHit) continue;
            // A false check keeps the count here, so true checks need not be consecutive. The
            // comparison below is strict: with Time() at 3, the step is done on the fourth true
            // check.
            if (s->CheckCharacter(*character)) ++p.count;
            const int32_t required = s->kind == kStepGaugeCheck ? 0 : s->Time();
            if (p.count > required) {
                p.count = 0;
                p.done = 1;
                StepCompleted(*s);
            }
        }
    }
}

bool CTutorialManager::AreStepsDone() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || item->steps.empty()) return true;
    if (item->skilltype == 0) return currentStep >= GetStepCount();
    if (item->skilltype != 1) return false;
    for (int32_t i = 0; i < std::min<int32_t>(GetStepCount(), kTutorialStepPairs); ++i) {
        const CTutorialInfo_SkillItem* s = Step(i);
        // Spacers, monitoring entries and steps without text do not hold up the item, so a list of
        // nothing else is done at once.
        if (s == nullptr || s->kind == kStepSpace || s->kind == kStepMonitoringMember || s->text.empty()) continue;
        if (pairs[size_t(i)].done != 1) return false;
    }
    return true;
}

// A full reset returns to step 0, a partial one to the start of the current run of steps. A done
// value of 1 means completed; -1 marks where progress stood when it last fell back, and a full
// reset keeps those pairs unless all is set.
void CTutorialManager::ResetSteps(bool full, bool all)
{
    if (full) {
        partnerWatch = 0;
        currentStep = stepFrames = shownStep = latch = 0;
        for (TutorialStepPair& p : pairs) {
            if (!all && p.done == -1) continue;
            p = {};
        }
        failed = 0;
    } else if (currentStep != 0) {
        latch = 0;
        const int32_t oldCurrent = currentStep, oldShown = shownStep;
        if (CurrentItem() != nullptr) {
            const CTutorialInfo_SkillItem* step = Step(currentStep);
            auto isCheck = [](const CTutorialInfo_SkillItem* s) { return s != nullptr && s->kind >= 0 && s->kind <= 3; };
            if (step != nullptr) {
                const bool checking = step->kind >= kStepMvCheck && step->kind <= kStepGaugeCheck;
                // Walks back while the previous step is of the same class, check or not. With
                // checks at 0 and 1, a spacer at 2 and checks at 3 and 4, a fallback from 4 stops
                // at 3, and steps 0 to 2 keep their done marks.
                while (currentStep > 0) {
                    const CTutorialInfo_SkillItem* prev = Step(currentStep - 1);
                    if (prev == nullptr || isCheck(prev) != checking) break;
                    SetCurrentStep(currentStep - 1);
                    if (currentStep < kTutorialStepPairs) pairs[size_t(currentStep)].done = 0;
                }
            } else {
                currentStep = 0;
                partnerWatch = 0;
                stepFrames = 0;
                pairs[0].done = 0;
            }
        }
        if (currentStep != oldCurrent) {
            // Old -1 marks go before new ones are set, so they describe the latest fallback only.
            // If the walk did not move, the marks stay as they are.
            for (TutorialStepPair& p : pairs) {
                if (p.done == -1) p.done = 0;
            }
            if (oldCurrent < kTutorialStepPairs) pairs[size_t(oldCurrent)].done = -1;
            if (oldShown >= 0 && oldShown < kTutorialStepPairs) pairs[size_t(oldShown)].done = -1;
        }
        shownStep = currentStep;
        for (TutorialStepPair& p : pairs) p.count = 0;
    }
    resetArmed = stepMember = result = ending = 0;
}

void CTutorialManager::CheckStepReset(bool perFrame)
{
    const CTutorialInfo_SkillItem* step = Step(currentStep);
    const int32_t reset = step ? step->reset : 0;
    const int32_t resetX = step ? step->resetX : 0;
    if (step != nullptr && reset >= 1 && reset <= 6 && step->Player() >= 0) stepMember = step->Player() & 1;
    bool family12 = reset == 1 || reset == 2;
    // Combo tracking on the player side's combo display.
    bool comboEnded = false;
    const COMBO_DISPLAY& combo = ComboManager().records[size_t(PlayerSide())];
    // A negative previousCombo forces the outcome: it acts as an ended combo under rules 1 and 2,
    // whatever the step's own rule. It lasts one call, because the value is overwritten below.
    if (previousCombo < 0) {
        comboEnded = true;
        family12 = true;
        resetArmed = 1;
    } else if (previousCombo > 0) {
        comboEnded = combo.summary.ended != 0 || combo.summary.active == 0;
    }
    previousCombo = combo.summary.active ? combo.summary.hits : 0;

    const CTutorialInfo_Item* item = CurrentItem();
    if (result != 0 || item == nullptr || currentStep == 0) return;
    // The first step after a spacer already starts its group, so there is nothing to fall back to.
    // Null entries are skipped in the search.
    for (int32_t i = currentStep - 1; i >= 0; --i) {
        const CTutorialInfo_SkillItem* prev = Step(i);
        if (prev == nullptr) continue;
        if (prev->kind == kStepSpace) return;
        break;
    }
    const int32_t player = PlayerSide(), enemy = player ^ 1;
    bool fallBack = false;
    if (family12) fallBack = resetArmed && (busy[size_t(enemy)] == 0 || comboEnded);
    else if (reset == 3 || reset == 4) fallBack = busy[size_t(player)] == 0;
    else if (reset == 5 || reset == 6) fallBack = busy[size_t(enemy)] == 0;
    if (!fallBack) return;
    const int32_t code = stateCode[size_t(player)];
    // These resetX bits keep the progress while the player side is in a given state. A resetX of 5
    // holds it for codes 0 and 2 and lets it fall for code 1.
    if (((resetX & 1) && code == 0) || ((resetX & 2) && code == 1) || ((resetX & 4) && code == 2)) return;
    if (partnerWatch) return;
    if (perFrame && restartCounter == 0) restartCounter = 1;
    ResetSteps(false, false);
    resetArmed = 0;
}

void CTutorialManager::UpkeepGauges()
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (courseKind == kCourseArcade || item == nullptr) return;
    CBattleWorld& w = Battle();
    for (int32_t side = 0; side < 2; ++side) {
        bool reaction = false;
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (tutopart::IsMainCharacter(p) && p.side == side && (tutopart::InHitState(p) || tutopart::HasReactionFlag(p))) reaction = true;
        }
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!tutopart::IsMainCharacter(p) || p.side != side) continue;
            if (item->ko == 0) {
                if (!reaction) {
                    hpRefillRequest = 1;
                    hpRefillState = hpRefillState == 255 ? 1 : 0;
                } else {
                    hpRefillState = 255;
                }
            } else if (hpRefillRequest) {
                // In a ko item health is refilled only on request, and then even in the middle of
                // a reaction.
                reaction = false;
            }
            if (hpRefillRequest) {
                const int32_t max = GetMaxHp(p);
                int32_t target = -1;
                if (item->hptype == 0) target = max;
                else if (item->hptype == 1) target = max * 30 / 100;
                if (target >= 0) {
                    // Health above the target is cut at once, while health below it waits for the
                    // reaction to end, so a refill does not undo hits during a combo.
                    if (p.health > target) p.health = p.recoverableHealth = target;
                    else if (p.health < target && !reaction) p.health = p.recoverableHealth = target;
                    chara::UpdateLowLifeMark(p, true);
                }
            }
            const int32_t max = p.gauge.max;
            auto setGauge = [&](int32_t amount) { AddSpGauge(p, amount - p.gauge.value, false); };
            if (item->spxtype == 3) {
                setGauge(max);
            } else if (busy[size_t(side)] == 0 && anyReaction == 0) {
                if (item->spxtype == 1) setGauge(max);
                else if (item->spxtype == 2) setGauge(0);
                else if (item->spxtype == 4) setGauge(max / 2);
            }
        }
    }
    const int32_t player = PlayerSide(), enemy = player ^ 1;
    KXT_GAUGE& P = KxtGauge(player);
    KXT_GAUGE& E = KxtGauge(enemy);
    // A drained gauge is left out of the judge; the judge itself can be held.
    P.judgeExcluded = E.judgeExcluded = 0;
    KxtJudge().judgeFreeze = 0;
    auto drain = [](KXT_GAUGE& g) {
        g.AddValue(-9999, false);
        g.judgeExcluded = 1;
    };
    // The judge is kept just before its next call while neither side has won it outright.
    auto pinJudge = [] {
        if (IsKxtJudgeNeutral()) SetKxtJudgeTimeNearEnd();
    };
    const int32_t k = item->kxttype;
    if (k == 1) {
        drain(E);
    } else if (k == 2) {
        drain(P);
    } else if (k == 3) {
        drain(E);
        if (P.breakState == 0) pinJudge();
    } else if (k == 4) {
        drain(P);
        if (E.breakState == 0) pinJudge();
    } else if (k == 5) {
        drain(P);
        drain(E);
        ResetKxtJudgeTime();
        KxtJudge().judgeFreeze = -1;
    } else if (k >= 100 && k <= 112) {
        // Type 106 takes 120000 off the player's gauge and then adds 6 blocks. Without the
        // subtraction the blocks would be added on top of the old value in each call. A locked
        // gauge gets none.
        P.AddValue(-120000, false);
        if (P.breakState == KXT_GAUGE::kLocked) {
            P.AddValue(-99999, false);
            ResetKxtJudgeTime();
        } else {
            P.AddValue((k - 100) * KXT_GAUGE::kBlock, false);
            pinJudge();
        }
        E.AddValue(-120000, false);
        E.judgeExcluded = 1;
    }
    // Start blocks are given once and after the drains above; applied earlier, they would be
    // drained again in the same call.
    if (gaugeStart) {
        if (k == 0) SetKxtJudgeTime(item->tsvalue, true);
        // startkxt_p goes to side 0 and startkxt_e to side 1, whichever side the player is on.
        const int32_t start[2] = {item->startkxt_p, item->startkxt_e};
        if (start[0] > 0) KxtGauge(0).AddValue(start[0] * KXT_GAUGE::kBlock, false);
        if (start[1] > 0) KxtGauge(1).AddValue(start[1] * KXT_GAUGE::kBlock, false);
        gaugeStart = 0;
    }
    hpRefillRequest = 0;
}

void CTutorialManager::EvaluateFrame()
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || postSuccessWait != 0) return;
    CHARA_DATA* player = PlayerCharacter(stepMember);
    if (item->skilltype == 1) {
        EvaluateSteps(player, false);
    } else if (const CTutorialInfo_SkillItem* step = Step(currentStep)) {
        if (step->reset == 0 || step->reset == 2 || step->reset == 4 || step->reset == 6) EvaluateSteps(player, false);
    }
    CBattleWorld& w = Battle();
    // Winning the round completes a ko item whatever its steps say. Both the done marks and
    // currentStep are set, so AreStepsDone holds for ordered and any-order items alike.
    if (item->ko && tutopart::RoundEnding(w) && w.roundFlow.winnerSide == PlayerSide()) {
        for (int32_t i = 0; i < std::min<int32_t>(GetStepCount(), kTutorialStepPairs); ++i) pairs[size_t(i)] = {0, 1};
        currentStep = GetStepCount();
    }
    ++stepFrames;
    // A reset_time of 120 runs out when stepFrames reaches 120; 0 or less means no limit.
    if (const CTutorialInfo_SkillItem* step = Step(currentStep); step && step->reset_time > 0 && stepFrames >= step->reset_time) {
        restartCounter = 1000;
        ResetSteps(false, false);
    }
    // The move names are gathered only for an item that forbids or demands moves.
    CHARA_DATA* c = PlayerCharacter(0);
    if (c != nullptr && !(item->failed_mv.empty() && item->failed_exceptmv.empty())) {
        const MOVE_NAMES names = tutopart::MoveNamesOf(*c);
        if (!item->failed_mv.empty() && tutopart::InList(item->failed_mv, names)) failed = 1;
        else if (!item->failed_exceptmv.empty() && !tutopart::InList(item->failed_exceptmv, names)) failed = 1;
    }
    NoteEnemyRecovery();
}

void CTutorialManager::NoteEnemyRecovery()
{
    // The enemy's knock-back reached the point where an air or ground recovery may be made (its
    // recovery marks): the bound situation, reported once per knock-back.
    const PLAYER_DATA* enemy = GetActivePlayerOfSide(PlayerSide() ^ 1);
    const bool recovering = enemy != nullptr && (enemy->recoverFlags & 3) != 0;
    if (recovering && !enemyRecoverySeen && recoverySituation == 0) recoverySituation = 1;
    enemyRecoverySeen = recovering ? 1 : 0;
}

void CTutorialManager::SaveCheckpoint()
{
    checkpointStep = currentStep;
    checkpointShownStep = shownStep;
    checkpointPairs = pairs;
}

void CTutorialManager::HandOverEnemyReversal()
{
    CBattleWorld& w = Battle();
    // The enemy knocked down (the move scripts' down-status word) is the "down" situation.
    if (w.g.DownStatus == 2) {
        // A bound situation already noted takes precedence, but the status word is zeroed either
        // way, so one knockdown is not read again on the next call.
        if (recoverySituation == 0) recoverySituation = 2;
        w.g.DownStatus = 0;
    }
    if (recoverySituation == 0) return;
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t action = item == nullptr ? 0 : recoverySituation == 1 ? item->reversal_bound : item->reversal_down;
    // Cleared even when the item names no reversal or there is no reader, so an old situation
    // cannot fire later.
    recoverySituation = 0;
    // The computer fires it as its buffered reversal on the first frame the enemy can act.
    CBtlCom* com = GetBtlCom(PlayerSide() ^ 1);
    if (action > 0 && com != nullptr && com->reader) com->reader->reversalId = action;
}
