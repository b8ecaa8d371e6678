/*
 * Plays a fighter by computer: it draws a skill by weight, steps through the skill's moves and
 * turns each into stick, button and special skill output. RunComputerController sets level, mode
 * and stage count, then CBtlCom::Update puts the character on the status stack and calls Decide.
 * Decide carries out what the previous call's EvaluateMove settled, then judges the current move
 * for the next call. The save and load methods copy this state for rollback and must agree on
 * field order and skill count.
 */
#include "code/btlfunc/com/btlcom.h"

#include <algorithm>
#include <limits>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/com/btlcomengine.h"
#include "code/btlfunc/com/btlcomlink.h"
#include "base/bytestream.h"

namespace {

int32_t ByLevel(const int32_t (&table)[5], int32_t level, int32_t otherwise)
{
    return level >= 0 && level <= 4 ? table[level] : otherwise;
}

// Stage tables: stage counts 0-9, then the value for 10 or more.
int32_t ByStage(const int32_t (&table)[10], int32_t stage, int32_t tenOrMore)
{
    // The stage count must not be negative here, as it would index before the table. The callers
    // test for that first.
    return stage >= 10 ? tenOrMore : table[stage];
}

int32_t ClampToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The character comes from the status stack and not from the reader, so code that uses it must run
// while the fighter is pushed.
CHARA_DATA* StackCharacter() { return BattleStatusStack().Current(); }

}  // namespace

// ---- the status block ----

void CComUpdateSt::Save(std::span<uint8_t, kImageSize> out) const
{
    // The gaps at offsets 14 and 38 stay zero, so equal states give equal bytes. The character is
    // stored as a slot number because a pointer would mean nothing after a restore.
    std::fill(out.begin(), out.end(), uint8_t(0));
    uint8_t* p = out.data();
    bytes::StoreU32LE(p, uint32_t(comengine::SlotOf(character)));
    const int16_t first[5] = {level, skill, move, skillTime, moveTime};
    for (int i = 0; i < 5; ++i) bytes::StoreU16LE(p + 4 + 2 * i, uint16_t(first[i]));
    bytes::StoreU32LE(p + 16, uint32_t(enemyLenX));
    bytes::StoreU32LE(p + 20, uint32_t(enemyLenY));
    const int16_t second[7] = {spxPercent, hpPercent, posState, state, enemyPosState, enemyState, projectileTime};
    for (int i = 0; i < 7; ++i) bytes::StoreU16LE(p + 24 + 2 * i, uint16_t(second[i]));
    bytes::StoreU32LE(p + 40, uint32_t(comJumpLen));
    bytes::StoreU16LE(p + 44, uint16_t(muteki1));
    bytes::StoreU16LE(p + 46, uint16_t(muteki2));
}

void CComUpdateSt::Load(std::span<const uint8_t, kImageSize> in)
{
    const uint8_t* p = in.data();
    // The slot number is turned back into the player who holds that slot now.
    character = comengine::PlayerOfSlot(int32_t(bytes::LoadU32LE(p)));
    int16_t* first[5] = {&level, &skill, &move, &skillTime, &moveTime};
    for (int i = 0; i < 5; ++i) *first[i] = int16_t(bytes::LoadU16LE(p + 4 + 2 * i));
    enemyLenX = int32_t(bytes::LoadU32LE(p + 16));
    enemyLenY = int32_t(bytes::LoadU32LE(p + 20));
    int16_t* second[7] = {&spxPercent, &hpPercent, &posState, &state, &enemyPosState, &enemyState, &projectileTime};
    for (int i = 0; i < 7; ++i) *second[i] = int16_t(bytes::LoadU16LE(p + 24 + 2 * i));
    comJumpLen = int32_t(bytes::LoadU32LE(p + 40));
    muteki1 = int16_t(bytes::LoadU16LE(p + 44));
    muteki2 = int16_t(bytes::LoadU16LE(p + 46));
}

// ---- the reader ----

CBtlComDat_Skill* CBtlComDat_Reader::CurrentSkill() const
{
    // Move lookups go through this check too, so an index outside the data gives null and Decide
    // falls back to the idle skill.
    if (!skillSet || skillIndex < 0 || size_t(skillIndex) >= skillSet->skills.size()) return nullptr;
    return skillSet->skills[size_t(skillIndex)].get();
}

CBtlComDat_Move* CBtlComDat_Reader::CurrentMove() const
{
    const CBtlComDat_Skill* s = CurrentSkill();
    if (!s || moveIndex < 0 || size_t(moveIndex) >= s->moves.size()) return nullptr;
    return s->moves[size_t(moveIndex)].get();
}

void CBtlComDat_Reader::SetSkillSet(CBtlComDat_SkillSet* set)
{
    // The old entries go before Reset runs, since their skill pointers belong to the set being
    // replaced. The new entries hold raw pointers too, so the set must outlive them.
    skillStatus.reset();
    skillSet = nullptr;
    active = 0;
    Reset();
    skillSet = set;
    hitEvents = nextMove = moveIndex = skillIndex = moveWait = buttons = stick = skillTime = moveTime = 0;
    recoveryWindow = 0;
    spSkill = -1;
    active = 1;
    if (set && !set->skills.empty()) {
        skillStatus = std::make_unique<CBtlComDat_SkillStatus>();
        for (size_t i = 0; i < set->skills.size(); ++i) {
            skillStatus->entries.push_back({int32_t(i), 0, 0, set->skills[i].get()});
        }
    } else {
        // Without skills the reader stays inactive, and Decide returns at once.
        active = 0;
    }
}

// Puts back the state in which the next Decide draws a skill freely (endSkill 1, nextSkill -1) and
// rolls guard and reactions anew. It leaves active and the skill set alone. Level returns to 4 and
// the stage count to -1, so the real values must be set again before the next decision.
void CBtlComDat_Reader::Reset()
{
    if (skillStatus) {
        for (auto& e : skillStatus->entries) e.weight = e.lotWait = 0;
    }
    status = CComUpdateSt::Default();
    level = 4;
    tutorialMode = 0;
    stageCount = -1;
    skillTime = moveTime = skillIndex = moveIndex = moveWait = 0;
    spSkill = -1;
    stick = buttons = 0;
    nextSkill = -1;
    nextMove = 0;
    endSkill = 1;
    guardRequest = 1;
    guardFails = guardDecision = 0;
    rerollRequest = 1;
    airRecoveryChoice = airRecoveryTimer = spareChoice = groundRecoveryChoice = wakeUpChoice = wakeUpTimer = 0;
    reactionState = reactionCounter = guardReactionState = guardReactionCounter = heldFrames = throwEscapeTimer = 0;
    hitEvents = reversalId = 0;
    recoveryWindow = 0;
}

// Skill 0 is the idle skill. nextMove becomes 0 and not -1, so the next Transition starts its
// first move instead of waiting.
void CBtlComDat_Reader::RestartIdle(bool clearWindow)
{
    hitEvents = nextMove = moveIndex = skillIndex = moveWait = buttons = stick = skillTime = moveTime = 0;
    if (clearWindow) recoveryWindow = 0;
    spSkill = -1;
}

int CBtlComDat_Reader::Decide()
{
    if (!active || comengine::RoundStartPhase2()) return 0;
    // Each failed pass returns to the idle skill and tries again. The limit ends the loop even
    // when the idle skill has no moves; the timers and rolls below still run then.
    for (int pass = 0; pass < 33; ++pass) {
        if (!CurrentMove()) {
            RestartIdle(true);
            continue;
        }
        const int r = Transition();
        // EvaluateMove reads the status, so it is refreshed first, and only after Transition has
        // chosen the skill and move.
        RefreshStatus();
        CBtlComDat_Move* m = CurrentMove();
        if (r == 1 && m) {
            StartMove(*m);
        } else if (r == 2) {
            skillTime = moveTime = moveIndex = 0;
            m = CurrentMove();
            if (!m) {
                // A skill without moves makes no move: the idle skill goes on.
                RestartIdle(false);
                m = CurrentMove();
            }
            if (m) StartMove(*m);
        } else if (r == 0 && m) {
            // No new move began, so input without its hold flag is released: a button without
            // ButtonHold is pressed for one call only. The special skill has no hold flag and is
            // requested only in the call that starts the move.
            if (!(uint32_t(m->flags) & commove::StickHold) && m->stick != kComKeep) stick = 0;
            if (!(uint32_t(m->flags) & commove::ButtonHold) && m->button != kComKeep) buttons = 0;
            spSkill = -1;
        }
        if (!m) {
            // A move index outside the skill: back to the idle skill's first move.
            RestartIdle(true);
            nextSkill = -1;
            continue;
        }
        EvaluateMove(*m);
        break;
    }
    if (skillStatus) {
        for (auto& e : skillStatus->entries) {
            // Runs after the draws of the same call. A wait of 3 set in Transition is 2 by the end
            // of that call, so the skill misses the next two draws and can be drawn in the third.
            if (e.lotWait > 0) --e.lotWait;
        }
    }
    GuardRoll();
    if (rerollRequest) RerollReactions();
    StepRecoveryTimers();
    StepThrowEscape();
    if (owner && owner->dataFlag) ApplyTrainingDummy();
    if (IsLessonBattleMode(comengine::BattleMode())) ApplyTutorialDummy();
    HandleWakeUp();
    ++skillTime;
    ++moveTime;
    return 1;
}

// Returns 0 to stay in the current move, 1 when moveIndex has gone to another move of the same
// skill, and 2 when a skill starts from its first move. A waiting skill request comes before a
// waiting move.
int CBtlComDat_Reader::Transition()
{
    if (nextSkill == -1) {
        if (endSkill) {
            nextSkill = DrawSkill(false);
        } else {
            const int c = DrawSkill(true);
            // A skill that would interrupt must pass the failure roll here and once more below.
            // Refused here, the running skill goes on untouched; refused below, it has already
            // ended and the idle skill starts.
            if (c >= 0 && AcceptDrawnSkill(c)) nextSkill = c;
        }
    }
    if (nextSkill >= 0) {
        // Must come before RestartIdle, which sets skillIndex to 0. The wait belongs to the skill
        // being left.
        SetLotWait(skillIndex);
        RestartIdle(!(nextSkill == 0 && skillIndex != 0));
        if (AcceptDrawnSkill(nextSkill)) skillIndex = nextSkill;
        return 2;
    }
    if (nextMove == -1) return 0;
    if (owner && owner->dataFlag && tutorialMode == 0) {
        static constexpr int32_t kContinue[5] = {70, 85, 90, 125, 145};
        static constexpr int32_t kStageCut[10] = {60, 56, 52, 42, 38, 34, 24, 20, 16, 0};
        // The chance in per cent that a combo of moves goes on. Level 4 at stage 0 gives 145 - 60
        // = 85. Level 2 at stage 3 gives 90 - 42 = 48, raised to 60. At 100 or more no roll is
        // made.
        int32_t p = ByLevel(kContinue, level, 100);
        if (stageCount >= 0) p = std::max(60, p - ByStage(kStageCut, stageCount, 10));
        // 999999 lies past the skill's last move, so the test below ends the skill.
        if (p <= 0 || (p < 100 && comengine::NextBelow(100) >= p)) nextMove = 999999;
    }
    const CBtlComDat_Skill* s = CurrentSkill();
    // Running past the last move also ends the skill this way. The idle skill starts without a new
    // draw, and the skill left gets no lot wait.
    if (!s || nextMove >= int32_t(s->moves.size())) {
        RestartIdle(true);
        return 2;
    }
    moveIndex = nextMove;
    return 1;
}

// Draws a skill index by weight. With interrupt set, only skills flagged for it take part, and -1
// means that the current skill goes on. Without it, an empty draw gives 0, the idle skill.
int CBtlComDat_Reader::DrawSkill(bool interrupt)
{
    if (!active || !skillSet || !skillStatus) return 0;
    if (interrupt) {
        const CBtlComDat_Skill* current = CurrentSkill();
        if (current && (current->flags & kComSkillNoInterrupt)) return -1;
    }
    std::vector<int> candidates;
    int64_t sum = 0;
    {
        // The check functions run with this reader on the stack. The block ends before the draw so
        // that the reader is taken off again.
        CComStatusStack_Auto onStack(this);
        for (auto& e : skillStatus->entries) {
            const CBtlComDat_Skill* s = e.skill;
            if (!s || (interrupt && !(s->flags & kComSkillInterrupt)) || e.lotWait != 0 || !s->checkfunc.Present()) continue;
            const int32_t w = s->checkfunc.CallInt();
            if (w > 0) {
                e.weight = w;
                candidates.push_back(e.index);
                sum += w;
            }
        }
    }
    if (candidates.empty()) return interrupt ? -1 : 0;
    // Weights 30 and 70 with a roll of 45: 45 is not below 30, so 15 is left, which is below 70,
    // and the second skill is taken.
    int32_t r = comengine::NextBelow(ClampToInt(sum));
    for (int i : candidates) {
        const int32_t w = skillStatus->entries[size_t(i)].weight;
        if (r < w) return i;
        r -= w;
    }
    return candidates.back();
}

// Rolls whether a drawn skill is refused. With lotfailedavg 10 at level 1 and no stage count, 10 +
// 15 = 25 loses an eighth (3), so rolls 0 to 21 refuse it. A refused skill also gets its lot wait,
// which keeps it out of the next draws. Lessons use the script's value as it is.
int CBtlComDat_Reader::AcceptDrawnSkill(int i)
{
    if (!skillStatus || i < 0 || size_t(i) >= skillStatus->entries.size() || !skillStatus->entries[size_t(i)].skill) return 0;
    int64_t f = skillStatus->entries[size_t(i)].skill->lotfailedavg;
    if (tutorialMode == 0) {
        static constexpr int32_t kLevel[5] = {20, 15, 0, -5, -10};
        static constexpr int32_t kStage[10] = {20, 15, 10, 8, 5, 2, 0, 0, 0, 0};
        f += ByLevel(kLevel, level, 0);
        if (stageCount == -1) {
            if (f <= 0) return 1;
            f -= f >> 3;
        } else if (stageCount >= 0) {
            f += ByStage(kStage, stageCount, 10);
        }
    }
    if (f > 0 && comengine::NextBelow(100) < f) {
        SetLotWait(i);
        return 0;
    }
    return 1;
}

void CBtlComDat_Reader::SetLotWait(int i)
{
    if (!skillStatus || i < 0 || size_t(i) >= skillStatus->entries.size()) return;
    auto& e = skillStatus->entries[size_t(i)];
    int64_t w = e.skill ? e.skill->lotwait : 0;
    if (w <= 0 || tutorialMode == 1) {
        w = 0;
    } else {
        // Per cent factors: a lotwait of 30 at level 0 and stage 0 becomes 60 and then 90, while
        // level 4 without a stage count gives 24. Division rounds down, so a wait of 1 at level 3
        // becomes 0.
        static constexpr int32_t kLevel[5] = {200, 150, 100, 90, 80};
        static constexpr int32_t kStage[10] = {150, 140, 120, 110, 100, 100, 100, 100, 100, 100};
        if (level >= 0 && level <= 4) w = w * kLevel[level] / 100;
        if (stageCount >= 0 && stageCount <= 9) w = w * kStage[stageCount] / 100;
        w = std::max<int64_t>(0, w);
    }
    e.lotWait = ClampToInt(w);
}

void CBtlComDat_Reader::StartMove(const CBtlComDat_Move& m)
{
    // Hits reported during the previous move must not satisfy this move's hit conditions.
    hitEvents = 0;
    moveTime = 0;
    int32_t base = m.waitBase, range = m.waitRange;
    const int32_t mode = comengine::BattleMode();
    // Outside modes 4 and 5 the idle skill ignores the waits in its script. Level 0 waits 20 plus
    // a roll of 0 to 19, levels 2 to 4 do not wait, and lessons always wait 10.
    if (skillIndex == 0 && mode != 4 && mode != 5) {
        static constexpr int32_t kBase[5] = {20, 8, 0, 0, 0};
        static constexpr int32_t kRange[5] = {20, 10, 0, 0, 0};
        if (tutorialMode) {
            base = 10;
            range = 0;
        } else {
            base = ByLevel(kBase, level, 10);
            range = ByLevel(kRange, level, 30);
        }
    }
    moveWait = base;
    if (range > 0) moveWait = ClampToInt(int64_t(moveWait) + comengine::NextBelow(range));
    if (m.stick != kComKeep) stick = m.stick;
    if (m.button != kComKeep) buttons = m.button;
    // Unlike stick and buttons, the special skill has no keep value, so each move replaces it.
    spSkill = m.spSkill;
}

// Decides what the next Decide will do and leaves the answer in nextMove, nextSkill and endSkill.
// All three are cleared first so that the update function's own choice can be recognised; if it
// made one, the move's flags are not looked at.
void CBtlComDat_Reader::EvaluateMove(const CBtlComDat_Move& m)
{
    nextMove = -1;
    nextSkill = -1;
    endSkill = 0;
    if (const CBtlComDat_Skill* s = CurrentSkill(); s && s->updatefunc.Present()) {
        CComStatusStack_Auto onStack(this);
        s->updatefunc.CallInt();
        if (nextSkill != -1 || nextMove != -1 || endSkill) return;
    }
    const uint32_t f = uint32_t(m.flags);
    int d = 0;
    // Once the wait has passed, the conditions below no longer count. moveTime is 0 in the
    // starting call, so with no other condition met a wait of 3 is reached in the fourth call and
    // the next move starts in the fifth.
    if (moveWait <= moveTime) {
        d = (f & commove::MoveEnd) ? 2 : 1;
    } else {
        const int16_t st = status.state, pos = status.posState, epos = status.enemyPosState;
        const bool air = pos & 2, ground = pos & 5, moveable = st & comstate::MoveAble;
        const bool eair = epos & 2, eground = epos & 5;
        // A later test overwrites an earlier one, so the order of the calls is the precedence.
        // With AirNext and AirEnd both set, a fighter in the air ends the skill, but a DamageNext
        // that is met turns that back into the next move. The cancel tests come last and win over
        // all others.
        auto test = [&](uint32_t bit, bool cond, int value) {
            if ((f & bit) && cond) d = value;
        };
        test(commove::AirNext, air, 1);
        test(commove::GroundNext, ground, 1);
        test(commove::MoveableNext, moveable, 1);
        test(commove::MovedisableNext, !moveable, 1);
        test(commove::EnemyAirNext, eair, 1);
        test(commove::EnemyGroundNext, eground, 1);
        test(commove::NoHitstopNext, !(st & comstate::HitStop), 1);
        test(commove::AirEnd, air, 2);
        test(commove::GroundEnd, ground, 2);
        test(commove::MoveableEnd, moveable, 2);
        test(commove::MovedisableEnd, !moveable, 2);
        test(commove::EnemyAirEnd, eair, 2);
        test(commove::EnemyGroundEnd, eground, 2);
        test(commove::HitObjNext, hitEvents & 48, 1);
        test(commove::DamageObjNext, hitEvents & 32, 1);
        test(commove::DamageNext, hitEvents & 2, 1);
        test(commove::GuardNext, hitEvents & 1, 1);
        test(commove::HitNext, hitEvents & 3, 1);
        test(commove::DamageEnd, hitEvents & 2, 2);
        test(commove::GuardEnd, hitEvents & 1, 2);
        test(commove::HitEnd, hitEvents & 3, 2);
        test(commove::EnemyBoundNext, status.enemyState & 6, 1);
        const CHARA_DATA* c = status.character;
        const int nm = (f & commove::NmCancelEnd) ? 2 : (f & commove::NmCancelNext) ? 1 : 0;
        if (nm && c && comengine::CancelOpen(*c, 1)) d = nm;
        const int sp = (f & commove::SpCancelEnd) ? 2 : (f & commove::SpCancelNext) ? 1 : 0;
        if (sp && c && comengine::CancelOpen(*c, 2)) d = sp;
    }
    if (d == 1) {
        // Going on requires a hit or a guarded hit during this move when ThroughEnd is set;
        // otherwise the skill ends here.
        if ((f & commove::ThroughEnd) && !(hitEvents & 3)) d = 2;
        else nextMove = moveIndex + 1;
    }
    if (d == 2) {
        endSkill = 1;
        nextMove = 0;
    }
}

void CBtlComDat_Reader::GuardRoll()
{
    if (guardRequest == 0) return;
    // Rolled before guardavg is looked at, so every request uses one random number even when
    // guarding is ruled out.
    int32_t r = comengine::NextBelow(100);
    int64_t p = skillSet ? skillSet->guardavg : 0;
    if (p <= 0) {
        guardDecision = 0;
        guardFails = 0;
    } else {
        if (p >= 100) {
            r = 0;
        } else if (tutorialMode == 0) {
            static constexpr int32_t kLevel[5] = {50, 80, 100, 110, 120};
            static constexpr int32_t kStage[10] = {-25, -20, -12, -8, 0, 0, 0, 2, 3, 5};
            // With guardavg 50, level 1 gives 40 and stage 0 takes off 25, leaving 15. Request
            // kind 2 adds a third, making 20, and three failures in a row raise it to 23. A
            // success sets the failures back to 0.
            if (level >= 0 && level <= 4) p = std::max<int64_t>(0, p * kLevel[level] / 100);
            if (stageCount >= 0) p += ByStage(kStage, stageCount, 10);
            if (guardRequest == 2 && p < 100) p += p / 3;
            p = std::max<int64_t>(0, p + guardFails);
        }
        guardDecision = 0;
        if (r < p) {
            guardDecision = 1;
            guardFails = 0;
        } else {
            guardFails = ClampToInt(int64_t(guardFails) + 1);
        }
    }
    // The decision now stands until something sets a new request.
    guardRequest = 0;
}

void CBtlComDat_Reader::RefreshStatus()
{
    CHARA_DATA* c = StackCharacter();
    // Starts from the defaults, so values of an enemy or character who is gone do not stay behind.
    status = CComUpdateSt::Default();
    status.level = int16_t(level);
    status.skill = int16_t(skillIndex);
    status.move = int16_t(moveIndex);
    status.skillTime = int16_t(skillTime);
    status.moveTime = int16_t(moveTime);
    status.character = c;
    if (!c) return;
    status.projectileTime = int16_t(PredictIncomingHit(*c));
    CHARA_DATA* enemy = comengine::NearestEnemy(*c);
    const int64_t dx = enemy ? std::llabs(int64_t(chara::WorldX(*c)) - chara::WorldX(*enemy)) : 0;
    if (enemy && enemy->currentFrame && enemy->currentFrame->state && (enemy->currentFrame->state->asf0 & 1)) {
        status.comJumpLen = ClampToInt(dx);
    }
    status.state = comengine::StateBits(*c);
    status.posState = comengine::PositionBits(*c);
    int64_t maxHp = 0;
    if (const CHARA_DEFINITION* def = c->GetCharaDef()) {
        for (int32_t part : HealthGaugeOf(*def).parts) maxHp += part;
    }
    if (maxHp <= 0) {
        status.hpPercent = 0;
    } else if (c->health >= maxHp) {
        status.hpPercent = 100;
    } else {
        int16_t hp = int16_t(double(c->health) * 100.0 / double(maxHp));
        // Any health left shows as at least 1 and 100 means full: 5 of 11000 gives 1, and 999 of
        // 1000 gives 99. The gauge below follows the same rule, with 200 standing for state 1.
        if (hp == 0 && c->health > 0) hp = 1;
        status.hpPercent = hp;
    }
    const SP_GAUGE& g = c->gauge;
    if (g.state == 1) {
        status.spxPercent = 200;
    } else if (g.max == 0 || g.value == 0) {
        status.spxPercent = 0;
    } else if (g.value == g.max) {
        status.spxPercent = 100;
    } else {
        status.spxPercent = int16_t(std::max<int64_t>(g.value > 0 ? 1 : 0, int64_t(g.value) * 100 / g.max));
    }
    if (enemy) {
        // The horizontal distance has no sign. The vertical one keeps it and is positive when this
        // character's Y is larger.
        status.enemyLenX = ClampToInt(dx);
        status.enemyLenY = ClampToInt(int64_t(chara::WorldY(*c)) - chara::WorldY(*enemy));
        status.enemyState = comengine::StateBits(*enemy);
        status.enemyPosState = comengine::PositionBits(*enemy);
    }
    status.muteki1 = comengine::ComInvincibility(*c, 1);
    status.muteki2 = comengine::ComInvincibility(*c, 2);
}

// ---- snapshot ----

size_t CBtlComDat_Reader::SaveState(std::span<uint8_t> out) const
{
    const size_t n = StateSize();
    if (out.size() < n) return 0;
    bytes::SpanWriter w(out.first(n));
    std::array<uint8_t, CComUpdateSt::kImageSize> block{};
    status.Save(block);
    w.bytes(block.data(), block.size());
    for (int32_t v : {level, tutorialMode, stageCount, skillTime, moveTime, skillIndex, moveIndex, moveWait, spSkill,
                      stick, buttons, nextSkill, nextMove}) {
        w.i32be(v);
    }
    w.u8(endSkill ? 1 : 0);
    for (int32_t v : {guardRequest, guardFails, guardDecision, rerollRequest, airRecoveryChoice, airRecoveryTimer,
                      spareChoice, groundRecoveryChoice, wakeUpChoice, wakeUpTimer, reactionState, reactionCounter,
                      guardReactionState, guardReactionCounter, heldFrames, throwEscapeTimer, hitEvents, reversalId}) {
        w.i32be(v);
    }
    w.u8(recoveryWindow ? 1 : 0);
    w.u8(active ? 1 : 0);
    if (skillStatus) {
        for (const auto& e : skillStatus->entries) {
            w.i32be(e.index);
            w.i32be(e.weight);
            w.i32be(e.lotWait);
        }
    }
    return w.ok() ? n : 0;
}

size_t CBtlComDat_Reader::LoadState(std::span<const uint8_t> in)
{
    const size_t n = StateSize();
    // Tested before the first write, so a record that is too short changes nothing.
    if (in.size() < n) return 0;
    bytes::ByteReader r(in.first(n));
    status.Load(in.first<CComUpdateSt::kImageSize>());
    r.skip(CComUpdateSt::kImageSize);
    for (int32_t* v : {&level, &tutorialMode, &stageCount, &skillTime, &moveTime, &skillIndex, &moveIndex, &moveWait,
                       &spSkill, &stick, &buttons, &nextSkill, &nextMove}) {
        *v = r.i32be();
    }
    endSkill = r.u8();
    for (int32_t* v : {&guardRequest, &guardFails, &guardDecision, &rerollRequest, &airRecoveryChoice,
                       &airRecoveryTimer, &spareChoice, &groundRecoveryChoice, &wakeUpChoice, &wakeUpTimer,
                       &reactionState, &reactionCounter, &guardReactionState, &guardReactionCounter, &heldFrames,
                       &throwEscapeTimer, &hitEvents, &reversalId}) {
        *v = r.i32be();
    }
    recoveryWindow = r.u8();
    active = r.u8();
    if (skillStatus) {
        // The number of entries is not in the record; it comes from the reader being loaded. The
        // skill pointers are not restored either and stay as they are.
        for (auto& e : skillStatus->entries) {
            e.index = r.i32be();
            e.weight = r.i32be();
            e.lotWait = r.i32be();
        }
    }
    return n;
}

// ---- the controller ----

CBtlCom::~CBtlCom() { Release(); }

void CBtlCom::Release()
{
    // The reader goes first because its entries point into the skill set obtained from the file.
    reader.reset();
    file.reset();
    loaded = 0;
}

// Called whatever the load returned. If there is no skill set or an empty one, the controller
// still counts as loaded, but its reader is inactive.
void CBtlCom::AttachReader()
{
    reader = std::make_unique<CBtlComDat_Reader>(this);
    reader->SetSkillSet(file ? file->SkillSet() : nullptr);
    reader->Reset();
    loaded = 1;
    dataFlag = 1;
}

int CBtlCom::LoadComData(const char* text, int32_t length)
{
    Release();
    file = std::make_unique<CBtlComFile>();
    const int result = file->LoadBuffer(text, length);
    AttachReader();
    return result;
}

int CBtlCom::LoadComFile(const char* path, const char* scriptName)
{
    Release();
    file = std::make_unique<CBtlComFile>();
    const int result = file->LoadFile(path, scriptName);
    AttachReader();
    return result;
}

void CBtlCom::Update()
{
    CHARA_DATA* c = comengine::PlayerOfSlot(playerSlot);
    if (!c) return;
    // RefreshStatus takes its character from this stack, so the push has to cover Decide.
    CBtlStatusStack_Auto onStack(*c);
    if (!loaded || !reader) return;
    reader->recoveryWindow = comengine::RecoveryWindow(*c);
    reader->Decide();
    // With control disabled the reader has still decided, so its moves and timers run on and only
    // the output is held neutral.
    if (comengine::RoundStartPhase2() || comengine::ControlDisabled(*c)) {
        stickOut = 0;
        buttonsOut = 0;
        spSkillOut = -1;
    } else {
        stickOut = reader->stick;
        buttonsOut = reader->buttons;
        spSkillOut = reader->spSkill;
    }
}

size_t CBtlCom::StateSize() const
{
    if (!loaded) return 1;
    // One byte for the loaded flag, three 32-bit values and one byte for dataFlag make the 14 that
    // come before the reader's part.
    return 14 + (reader ? reader->StateSize() : 0);
}

size_t CBtlCom::SaveState(std::span<uint8_t> out) const
{
    const size_t n = StateSize();
    if (out.size() < n) return 0;
    out[0] = loaded ? 1 : 0;
    if (!loaded) return 1;
    bytes::StoreU32BE(out.data() + 1, uint32_t(playerSlot));
    bytes::StoreU32BE(out.data() + 5, uint32_t(stickOut));
    bytes::StoreU32BE(out.data() + 9, uint32_t(buttonsOut));
    out[13] = dataFlag ? 1 : 0;
    if (reader && reader->SaveState(out.subspan(14)) == 0) return 0;
    return n;
}

size_t CBtlCom::LoadState(std::span<const uint8_t> in)
{
    if (in.empty()) return 0;
    // The record must match the controller as loaded: the flag and the skill count are not
    // changed by a rollback.
    if ((in[0] != 0) != (loaded != 0)) return 0;
    if (!loaded) return 1;
    const size_t n = StateSize();
    if (in.size() < n) return 0;
    playerSlot = int32_t(bytes::LoadU32BE(in.data() + 1));
    stickOut = int32_t(bytes::LoadU32BE(in.data() + 5));
    buttonsOut = int32_t(bytes::LoadU32BE(in.data() + 9));
    dataFlag = in[13];
    if (reader && reader->LoadState(in.subspan(14)) == 0) return 0;
    return n;
}

// Gives a copy the same loaded flag and number of skill entries as the live controller. LoadState
// compares the flag and works out the record size from the entries, so this must come before
// loading a live record into the copy. Only the shape is matched; the values come from the record.
void CBtlCom::MatchLayout(const CBtlCom& live)
{
    loaded = live.loaded;
    if (!live.reader) {
        reader.reset();
        return;
    }
    if (!reader) reader = std::make_unique<CBtlComDat_Reader>(this);
    const auto& liveStatus = live.reader->skillStatus;
    if (!liveStatus) {
        reader->skillStatus.reset();
        return;
    }
    if (!reader->skillStatus) reader->skillStatus = std::make_unique<CBtlComDat_SkillStatus>();
    reader->skillStatus->entries.resize(liveStatus->entries.size());
}

// ---- the controller set ----

namespace {

// The controllers belong to the current battle world, so switching worlds switches the whole set.
std::array<CBtlCom, kComControllers>& Controllers() { return Battle().com; }

}  // namespace

CBtlCom* GetBtlCom(int slot)
{
    if (slot < 0 || slot >= kComControllers) return nullptr;
    return &Controllers()[size_t(slot)];
}

CBtlComDat_Reader* ComReaderOf(const CHARA_DATA& o)
{
    // The slot is the owner's, so an object that a fighter owns finds the same reader, provided
    // its own controlByte is set.
    if (o.controlByte == 0) return nullptr;
    CBtlCom* com = GetBtlCom(o.ownerSlot);
    if (!com || !com->loaded || !com->reader) return nullptr;
    return com->reader.get();
}

void ReleaseAllBtlCom()
{
    for (CBtlCom& c : Controllers()) c.Release();
}

// Clears input and decisions but keeps the loaded scripts, unlike ReleaseAllBtlCom.
void ResetAllBtlCom()
{
    for (int s = 0; s < kComControllers; ++s) {
        if (CHARA_DATA* p = comengine::PlayerOfSlot(s)) p->ClearComInput();
        CBtlCom& c = Controllers()[size_t(s)];
        c.stickOut = 0;
        c.buttonsOut = 0;
        c.spSkillOut = -1;
        if (c.reader) c.reader->Reset();
    }
}

void SetupBtlComForRound()
{
    for (int s = 0; s < kComControllers; ++s) {
        CBtlCom& c = Controllers()[size_t(s)];
        c.playerSlot = s;
        c.stickOut = 0;
        c.buttonsOut = 0;
        c.spSkillOut = -1;
        if (c.reader) c.reader->Reset();
    }
    for (int s = 0; s < kComControllers; ++s) {
        CBtlCom& c = Controllers()[size_t(s)];
        CHARA_DATA* p = comengine::PlayerOfSlot(s);
        if (!p || !c.reader || !p->IsActive()) continue;
        c.reader->Reset();
        // Without this push the refresh would describe whichever character is on top of the stack,
        // not this player.
        CBtlStatusStack_Auto onStack(*p);
        c.reader->RefreshStatus();
    }
}

CComStatusStack& ComStatusStack()
{
    static CComStatusStack stack;
    return stack;
}

bool RunComputerController(CHARA_DATA& fighter)
{
    CBtlCom* com = GetBtlCom(fighter.ownerSlot);
    // Only the fighter who holds the slot is run. Another object with the same owner slot gets
    // false and leaves the controller as it was.
    if (!com || comengine::PlayerOfSlot(fighter.ownerSlot) != &fighter) return false;
    com->playerSlot = fighter.ownerSlot;
    const int32_t mode = comengine::BattleMode();
    if (com->reader) {
        CBtlComDat_Reader& r = *com->reader;
        // Written on every run because Reset puts back level 4 and stage count -1. They must be in
        // place before Update, which reads them in its rolls.
        r.level = comengine::ComLevel();
        r.tutorialMode = IsLessonBattleMode(mode) ? 1 : 0;
        r.stageCount = comengine::ComStageCount(mode, comengine::PlayKind(), comengine::LocalSide());
    }
    // Rebuilt each time, so enabled drops back to its default as soon as training ends or the
    // settings cannot be read.
    com->dummy = COM_DUMMY_SETTINGS{};
    if (comengine::IsTraining() && ComTrainingLink().ReadDummySettings(com->dummy)) com->dummy.enabled = 1;
    com->Update();
    return true;
}
