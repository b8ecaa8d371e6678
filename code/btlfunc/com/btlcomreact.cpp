// The computer opponent's reflexes: recoveries, getting up, throw escape, the training dummy, the
// lesson overrides, the guard wish and the guard filters of training and lessons.
#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/com/btlcomengine.h"
#include "code/btlfunc/com/btlcomlink.h"

namespace {

// Turns the fighter's state, the training settings and the current lesson into the computer
// opponent's recoveries, throw escapes and guard decisions. RerollReactions draws the recovery
// choices into the reader, the step methods run their timers, and the dummy methods then overwrite
// stick, buttons and guard decision. These steps work on the current entry of the battle status
// stack, while the free functions are handed a fighter and look up its reader or dummy settings.
// The fight leaves its requests and hit events in the reader's fields through those functions.
constexpr int32_t kThrowEscapeButtons = 9;  // A and D
constexpr int32_t kButtonA = 1;

// A recovery selector: 4 picks 1-3, 5 picks 0 half the time else 1-3, other values are the choice.
int32_t Select(int32_t selector)
{
    if (selector == 4) return 1 + comengine::NextBelow(3);
    if (selector == 5) return comengine::NextBelow(2) == 0 ? 0 : 1 + comengine::NextBelow(3);
    return selector;
}

bool OneToThree(int32_t v) { return v >= 1 && v <= 3; }

// The plain base class serves as the link while no other is set, so the pointer is not null and
// callers need no check.
IComTrainingLink g_leastLink;
IComTrainingLink* g_comReactLink = &g_leastLink;

// Null for a fighter whose controlByte is 0 or whose owner slot has no controller.
const COM_DUMMY_SETTINGS* DummyOf(const CHARA_DATA& o)
{
    if (o.controlByte == 0) return nullptr;
    const CBtlCom* com = GetBtlCom(o.ownerSlot);
    return com ? &com->dummy : nullptr;
}

}  // namespace

IComTrainingLink& ComTrainingLink() { return *g_comReactLink; }
// The link is kept as a bare pointer, not owned: it must outlive its use or be replaced here
// first.
void SetComTrainingLink(IComTrainingLink* link) { g_comReactLink = link ? link : &g_leastLink; }

COM_TUTORIAL_OVERRIDE& ComTutorialOverride()
{
    // One record serves every reader, and what is written to it stays until the next write.
    static COM_TUTORIAL_OVERRIDE record;
    return record;
}

// Draws the choices in up to three layers: by level, then by the dummy's selectors, then by the
// lesson's. A later layer replaces what the earlier ones chose.
void CBtlComDat_Reader::RerollReactions()
{
    static constexpr int32_t kChance[5] = {100, 100, 100, 95, 90};
    // A level outside 0 to 4 counts as 100. At level 4 a roll of 0 to 89 gives a recovery and 90
    // to 99 gives none.
    const int32_t l = level >= 0 && level <= 4 ? kChance[level] : 100;
    const int32_t a = comengine::NextBelow(100);
    const int32_t b = comengine::NextBelow(100);
    const int32_t c = comengine::NextBelow(100);
    const int32_t d = comengine::NextBelow(100);
    airRecoveryChoice = a < l ? 1 + comengine::NextBelow(3) : 0;
    airRecoveryTimer = 0;
    spareChoice = b < l ? 1 : 0;
    groundRecoveryChoice = c < l ? 1 + comengine::NextBelow(3) : 0;
    // Getting up has half the chance, in whole numbers: 95 becomes 47. This layer yields 1 or 2; a
    // choice of 3 comes from the selectors below.
    wakeUpChoice = d < l / 2 ? comengine::NextBelow(2) + 1 : 0;
    const COM_DUMMY_SETTINGS* dummy = owner ? &owner->dummy : nullptr;
    if (dummy && dummy->StanceDriven()) {
        // Each Select call draws anew, so with selector 4 or 5 this choice and the next can
        // differ.
        spareChoice = Select(dummy->groundRecoverySel);
        groundRecoveryChoice = Select(dummy->groundRecoverySel);
        wakeUpChoice = Select(dummy->wakeUpSel);
        airRecoveryChoice = Select(dummy->airRecoverySel);
        if (OneToThree(Select(dummy->airRecoverySel))) {
            // Selector 5 starts the timer between -15 and 0, so the recovery comes late; the
            // others start at 1, where StepRecoveryTimers holds it.
            airRecoveryTimer = dummy->airRecoverySel == 5 ? -comengine::NextBelow(16) : 1;
        } else {
            airRecoveryTimer = 0;
        }
    }
    if (IsLessonBattleMode(comengine::BattleMode())) {
        if (const COM_LESSON* lesson = ComTrainingLink().CurrentLesson()) {
            spareChoice = Select(lesson->recoverySel[2]);
            groundRecoveryChoice = Select(lesson->recoverySel[2]);
            wakeUpChoice = Select(lesson->recoverySel[1]);
            airRecoveryChoice = Select(lesson->recoverySel[0]);
            airRecoveryTimer = OneToThree(Select(lesson->recoverySel[0])) ? 1 : 0;
        }
    }
    // Answers the request that NoteComAttackSuffered raises.
    rerollRequest = 0;
}

// Moves the timers of existing choices one step while the recovery window is set. Positive values
// stop at 1 and negative ones at 0: 3 goes 2, 1, 1, and -2 goes -1, 0, after which a new draw may
// follow.
void CBtlComDat_Reader::StepRecoveryTimers()
{
    if (!recoveryWindow) return;
    auto step = [](int32_t choice, int32_t& timer) {
        if (choice == 0) return;
        if (timer > 1) --timer;
        else if (timer < 0) ++timer;
    };
    step(airRecoveryChoice, airRecoveryTimer);
    step(wakeUpChoice, wakeUpTimer);
}

// Half the draws give 1 to 4, which count down to 1; the rest give -2 to -11, which count up to 0
// and make the timer due for another draw here.
void RollAirRecoveryTiming(CBtlComDat_Reader& r)
{
    if (r.airRecoveryChoice == 0 || r.airRecoveryTimer != 0) return;
    if (comengine::NextBelow(2) != 0) r.airRecoveryTimer = 1 + comengine::NextBelow(4);
    else r.airRecoveryTimer = -2 - comengine::NextBelow(10);
}

// Counts the held frames and presses the escape buttons when the timer lands on 1: a timer of 3
// presses on the second call. A timer already at 1 passes to 0 without a press here, because
// ApplyTrainingDummy presses for that value itself.
void CBtlComDat_Reader::StepThrowEscape()
{
    const CHARA_DATA* c = BattleStatusStack().Current();
    if (c && comengine::IsHeld(*c)) {
        ++heldFrames;
        if (throwEscapeTimer != 0) {
            --throwEscapeTimer;
            if (throwEscapeTimer == 1) buttons |= kThrowEscapeButtons;
        }
    } else {
        // Clearing both lets the next hold begin at frame 1 and draw its own escape time.
        heldFrames = 0;
        throwEscapeTimer = 0;
    }
}

// Tracks how recently the fighter left a reaction, then sets the inputs by stance, then applies
// the guard and throw escape settings. The escape part relies on the heldFrames count of
// StepThrowEscape.
void CBtlComDat_Reader::ApplyTrainingDummy()
{
    if (!owner || !owner->dummy.enabled) return;
    const COM_DUMMY_SETTINGS& dummy = owner->dummy;
    CHARA_DATA* c = BattleStatusStack().Current();
    if (c) {
        const bool inReaction = comengine::InReaction(*c);
        const bool guarding = comengine::InGuardReaction(*c);
        if (inReaction) {
            reactionState = 1;
            guardReactionState = guarding ? 1 : 0;
            guardReactionCounter = 0;
        }
        // A plain hit holds the counter at 0, while guarding and free frames count on.
        reactionCounter = guarding || !inReaction ? reactionCounter + 1 : 0;
        if (!inReaction) {
            ++guardReactionCounter;
            // The state is 1 during a reaction, 2 from the first free frame, and 0 again when the
            // counter reaches 61. guardReactionState follows the same course for guard reactions.
            if (reactionState == 1) {
                reactionState = 2;
                reactionCounter = 0;
            } else if (reactionState == 2 && reactionCounter > 60) {
                reactionState = 0;
            }
            if (guardReactionState == 1) {
                guardReactionState = 2;
                guardReactionCounter = 0;
            } else if (guardReactionState == 2 && guardReactionCounter > 60) {
                guardReactionState = 0;
            }
        }
    }
    const bool airborne = c && comengine::PositionKind(*c) == 1;
    switch (dummy.stance) {
    case 0:
        spSkill = -1;
        buttons = 0;
        guardDecision = 0;
        stick = 0;
        break;
    case 1:
        spSkill = -1;
        stick = 8;
        buttons = 0;
        guardDecision = 0;
        if (airborne) {
            // The stick is released once the fighter is airborne with a negative posY, so the
            // direction is not held through the air.
            if (c->posY < 0) stick = 0;
            else c->airJump = 0;
        }
        break;
    case 2:
        spSkill = -1;
        stick = 2;
        buttons = 0;
        guardDecision = 0;
        if (airborne && c->posY < 0) stick = 0;
        break;
    // Other stances leave stick, buttons and guard decision as they stood before this switch.
    default: break;
    }
    if (dummy.StanceDriven()) {
        if (dummy.guardKind == 1 || dummy.guardKind == 2) guardDecision = dummy.guardKind;
        if (guardDecision != 0) {
            // Timing 1 guards only in the spell after a reaction, and timing 3 gives up the guard
            // in the spell after a guard reaction.
            if (dummy.guardTiming == 1 && reactionState != 2) guardDecision = 0;
            if (dummy.guardTiming == 3 && guardReactionState == 2) guardDecision = 0;
        }
    }
    const bool first = heldFrames == 1;
    int32_t n = 0;
    if (first) {
        // Drawn once per hold, 0 meaning no escape. Settings 1 and 2 escape at once, 2 in half the
        // holds; 3 and 4 wait for a draw of 1 to 14, 4 in half the holds. A drawn 5 reaches 1
        // after four more calls of StepThrowEscape.
        switch (dummy.throwEscape) {
        case 1: n = 1; break;
        case 2: n = comengine::NextBelow(2); break;
        case 3: n = comengine::NextBelow(14) + 1; break;
        case 4:
            n = comengine::NextBelow(2);
            if (n != 0) n = comengine::NextBelow(14) + 1;
            break;
        default: n = 0; break;
        }
        throwEscapeTimer = n;
    } else {
        n = throwEscapeTimer;
    }
    if (n == 1) {
        // With setting 0 a timer from before may still stand at 1, and its buttons are taken off
        // again.
        if (dummy.throwEscape != 0) buttons |= kThrowEscapeButtons;
        else buttons &= ~kThrowEscapeButtons;
    }
}

// Copies the override record to the reader's outputs after the lesson has filled it. Without a
// lesson the record is copied as it stands.
void CBtlComDat_Reader::ApplyTutorialDummy()
{
    COM_TUTORIAL_OVERRIDE& o = ComTutorialOverride();
    if (const COM_LESSON* lesson = ComTrainingLink().CurrentLesson()) {
        const int32_t action = lesson->dummyAction;
        // Actions 11 to 15 set levels 0 to 4 and return before the copy, so the reader's own
        // decision stands.
        if (action >= 11 && action <= 15) {
            comengine::SetRulesComLevel(action - 11);
            return;
        }
        if (action == 19) {
            comengine::SetRulesComLevel(4);
            return;
        }
        // Action 255 keeps the skill, stick and buttons already in the record and can only switch
        // the guard on.
        if (action == 255) {
            if (lesson->dummyGuard) o.guard = 1;
        } else {
            o.spSkill = -1;
            o.stick = action == 1 ? 8 : action == 2 ? 2 : 0;
            o.buttons = 0;
            o.guard = lesson->dummyGuard ? 1 : 0;
        }
    }
    spSkill = o.spSkill;
    stick = o.stick;
    buttons = o.buttons;
    guardDecision = o.guard;
}

// Acts only during the move named below, while the fighter is neither free, in a reaction nor in
// hit stop and the round is open.
void CBtlComDat_Reader::HandleWakeUp()
{
    CHARA_DATA* c = BattleStatusStack().Current();
    if (!c || comengine::RoundDecided() || comengine::InHitStop(*c) || comengine::MayActFreely(*c) ||
        comengine::InReaction(*c) || c->currentMove.name != "Mv_Neppa") {
        return;
    }
    // A timer of 0 means the moment is not drawn yet. Choices 1 and 2 act at once; choice 3 draws
    // 1 to 2, or -1 to -3, which counts up to 0 and is drawn again.
    if (wakeUpChoice != 0 && wakeUpTimer == 0) {
        if (wakeUpChoice == 1 || wakeUpChoice == 2) {
            wakeUpTimer = 1;
        } else if (wakeUpChoice == 3) {
            if (comengine::NextBelow(2) != 0) wakeUpTimer = comengine::NextBelow(2) + 1;
            else wakeUpTimer = -1 - comengine::NextBelow(3);
        }
    }
    // The timer rests at 1, so button A is pressed on each call until the conditions above end.
    // Choice 2 adds stick 4.
    if (wakeUpChoice != 0 && wakeUpTimer == 1) {
        buttons |= kButtonA;
        stick = wakeUpChoice == 2 ? 4 : 0;
        c->SetComInput({0, stick});
    }
}

// A guard decision of 1 or 2 counts when the fighter can guard now, and a blocked fighter gets 0.
// In the remaining cases a guard already up is kept: a guard reaction with a guardavg above 0, or
// a held guard posture.
int CBtlComDat_Reader::WantsGuard(CHARA_DATA& c) const
{
    if (comengine::RoundDecided() || comengine::RoundStartPhase2() || comengine::ControlDisabled(c) ||
        comengine::IsHeld(c) || !c.currentFrame) {
        return 0;
    }
    if (comengine::CanGuardNow(c)) {
        if (guardDecision == 1 || guardDecision == 2) return 1;
    } else if (comengine::GuardBlocked(c)) {
        return 0;
    }
    const bool keepsGuarding = skillSet && skillSet->guardavg > 0 && comengine::InGuardReaction(c);
    return keepsGuarding || comengine::HoldsGuardPosture(c) ? 1 : 0;
}

int ComWantsGuard(CHARA_DATA& character)
{
    const CBtlComDat_Reader* r = ComReaderOf(character);
    return r ? r->WantsGuard(character) : 0;
}

// Answers 1 for a fighter without a stance-driven dummy, so the filter can only narrow the guard
// of a training dummy.
int CheckTrainingDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits, int guardType)
{
    const COM_DUMMY_SETTINGS* dummy = DummyOf(character);
    if (!dummy || !dummy->StanceDriven()) return 1;
    const bool free = comengine::MayActFreely(character);
    if (dummy->guardKind == 2) {
        int posture = comengine::PositionKind(character);
        // A free dummy is judged by its set stance, even if its position does not match yet.
        if (free && (dummy->stance == 0 || dummy->stance == 2)) posture = dummy->stance;
        static constexpr uint32_t kBit[3] = {1, 2, 4};
        static constexpr uint32_t kWide[3] = {16, 32, 64};
        uint32_t bits = 0;
        if (posture >= 0 && posture <= 2) {
            bits = kBit[posture];
            // Posture 2 gives bit 4, and widening makes it 68, so an attack with only bit 1 is
            // refused. A posture outside 0 to 2 has no bits and refuses every attack.
            if (dummy->guardWiden && !comengine::InReaction(character)) bits |= kWide[posture];
        }
        if (!(bits & (attackBits | extraBits))) return 0;
    }
    if (dummy->guardTiming == 2) {
        // A free dummy guards half the time. In a guard reaction whose posture does not fit the
        // guard type it passes two times in three.
        if (free) return comengine::NextBelow(2) != 0 ? 1 : 0;
        const int p = comengine::PositionKind(character);
        if (comengine::InGuardReaction(character) && ((p == 0 && guardType == 2) || (p == 2 && guardType == 1))) {
            return comengine::NextBelow(3) != 0 ? 1 : 0;
        }
        return 1;
    }
    return 1;
}

// Refuses outside battle modes 4 and 5. Guard mode 2 matches the attack bits to the dummy action,
// so action 2 needs bit 4; guard mode 3 passes half the time, and always once the fighter is in a
// guard reaction.
int CheckTutorialDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits)
{
    const int32_t mode = comengine::BattleMode();
    if (mode != 4 && mode != 5) return 0;
    const COM_LESSON* lesson = ComTrainingLink().CurrentLesson();
    if (!lesson) return 1;
    const bool guarding = comengine::InGuardReaction(character);
    if (lesson->guardMode == 3 && guarding) return 1;
    if (lesson->guardMode == 2) {
        const uint32_t b = attackBits | extraBits;
        switch (lesson->dummyAction) {
        case 0: return (b & 1) ? 1 : 0;
        case 1: return (b & 2) ? 1 : 0;
        case 2: return (b & 4) ? 1 : 0;
        default: return 1;
        }
    }
    if (lesson->guardMode == 3) return comengine::NextBelow(2) != 0 ? 1 : 0;
    return 1;
}

void NoteComAttackSuffered(CHARA_DATA& target, bool guarded, bool wasInReaction)
{
    CBtlComDat_Reader* r = ComReaderOf(target);
    if (!r) return;
    // An attack during a reaction keeps the earlier request, but the re-roll is asked for either
    // way.
    if (!wasInReaction) r->guardRequest = guarded ? 1 : 2;
    r->rerollRequest = 1;
}

void NoteComAttackResult(CHARA_DATA& attacker, bool guarded)
{
    CHARA_DATA* self = &attacker;
    int32_t bits = guarded ? kComHitGuarded : kComHitDamaged;
    // A hit by an effect object is credited to its root player under separate bits. Events are
    // or-ed in, so several can stand together.
    if (attacker.IsEffect()) {
        self = attacker.GetRootPlayer();
        bits = guarded ? kComObjGuarded : kComObjDamaged;
    }
    if (!self) return;
    if (CBtlComDat_Reader* r = ComReaderOf(*self)) r->hitEvents |= bits;
}

// Taking the id clears it, so one stored reversal is handed out once unless PutBackComReversal
// returns it.
int32_t TakeComReversal(const CHARA_DATA& o)
{
    CBtlComDat_Reader* r = ComReaderOf(o);
    if (!r) return 0;
    const int32_t id = r->reversalId;
    r->reversalId = 0;
    return id;
}

void PutBackComReversal(const CHARA_DATA& o, int32_t id)
{
    if (CBtlComDat_Reader* r = ComReaderOf(o)) r->reversalId = id;
}
