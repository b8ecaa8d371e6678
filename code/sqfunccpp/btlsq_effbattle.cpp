// The effect-object table's battle families: grabs, throws and hit reactions; gauges and
// counters; the camera, stop time and the knock-out.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btldamage.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btldamage.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/savedata/trainingsetting.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/btlsq_effobject.h"
#include "code/sqfunccpp/sqconstants.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/btlfunc/camera/btlcamerafighters.h"

using BtlMvFunc::CCharaPosition;
using namespace effscript;

namespace {

// A slot that holds a number; nullopt when absent or holding the not-given value.
std::optional<int32_t> Given(const Sqrat::Object& args, const char* name)
{
    // kJudraError doubles as the "absent" default, so a script that passes that very value is
    // treated as if it had left the slot out. Callers use this to tell a missing slot from a real
    // 0.
    const int32_t v = SqGetIntSlot(args, name, kJudraError);
    if (v == kJudraError) return std::nullopt;
    return v;
}

// ---- Grabs and throws ----------------------------------------------------------------------------

// The object the current object holds: its root's grab link, else its own.
CHARA_DATA* HeldObjectOf(CHARA_DATA& o)
{
    // The root's link is tried first, so an effect object spawned by a fighter finds whatever that
    // fighter holds. Its own link counts only when the root's resolves to nothing.
    if (CHARA_DATA* h = ResolveObject(RootOf(&o)->linked)) return h;
    return ResolveObject(o.linked);
}

// Makes the current object the holder of `target` and resets the target's throw words, so nothing
// from an earlier throw carries over. ThrowParam, ThrowRelease and the ThrowChara functions then
// reach the held object through HeldObjectOf. Returns 0, with nothing changed, without a table, a
// current object or a target.
int CapturePlayer(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    CHARA_DATA* target = ReadCharaData(args.GetSlot("target"));
    if (target == nullptr) return 0;
    CatchObject(*o, *target);
    target->scriptWords.throwState = 1;
    // -1 stands for "no release pattern"; ThrowRelease stores the same value when its vector has
    // no first step.
    target->scriptWords.throwReleasePattern = -1;
    target->scriptWords.throwSubState = 0;
    // The frame's hit count is moved aside and restarted from 0. GetPlayerMuteki reports
    // invincibility from three hits on, so a count left over from before the catch would otherwise
    // still weigh on the held target.
    target->scriptWords.comboHitSaved = target->hitsTakenThisFrame;
    target->hitsTakenThisFrame = 0;
    return 1;
}

// A box-kind element of a joint selection: an integer or one of the four names.
int32_t JointKind(const Sqrat::Object& v)
{
    // Integers pass through unchecked. Names map to fixed numbers, and an unknown name or another
    // type falls back to 0, the same as "Kasanari".
    if (v.GetType() == OT_INTEGER) return v.Cast<int32_t>();
    if (v.GetType() != OT_STRING) return 0;
    const std::string name = v.Cast<std::string>();
    if (name == "Attack") return 3;
    if (name == "Kurai") return 1;
    if (name == "Etc") return 2;
    return 0;  // "Kasanari" and anything else
}

// Poses and places the held object for one step of a throw: it switches pattern and frame, reads a
// joint point from one of the held object's boxes, turns the object to face the thrower, and then
// moves one of the two so that the points meet. The order matters, since the joint is read after
// the pattern change and the offsets use the facing set here.
int ThrowParam(Sqrat::Object args)
{
    CHARA_DATA* t = Current();
    if (t == nullptr || args.GetType() != OT_TABLE) return 0;
    CHARA_DATA* h = HeldObjectOf(*t);
    if (h == nullptr) return 0;
    // The pattern reference is resolved against the held object, as it is the one that will play
    // it.
    const int32_t pattern = ResolvePatternRef(*h, args.GetSlot("pattern"), 0);
    // The frame ID is looked up in the thrower's pattern data under the resolved number.
    int32_t frame = -1;
    if (std::optional<int32_t> id = Given(args, "frameID")) {
        // An object's own pattern table takes precedence over its player's data.
        const CJudraData* data = t->patternTable ? t->patternTable : t->player.data;
        frame = FrameIndexOfId(data ? data->Pattern(pattern) : nullptr, *id);
    }
    // -1 means no frame came from an ID, so the plain "frame" slot decides. An ID that does
    // resolve wins over "frame".
    if (frame == -1) frame = SqGetIntSlot(args, "frame", 0);
    // "frame" defaults to 0, so leaving out both slots still restarts a frame. It takes a negative
    // "frame" together with a negative pattern to leave the pose alone.
    const bool changed = pattern >= 0 || frame >= 0;
    if (changed) chara::ChangePattern(*h, pattern, frame);

    int32_t jx = 0, jy = 0;
    SQ_ObjectArray rect(args.GetSlot("judra_rect"));
    // The array reads {box kind, first box, box count}, with missing items counting as 0, 0 and 1.
    // The selection is pointed at the held object after its pattern change, and the first two
    // values of its first box become the joint. With no array or no box the joint stays 0,0.
    if (rect.GetType() == OT_ARRAY) {
        Sqrat::Object item;
        const int32_t kind = rect.GetAt(item, 0) ? JointKind(item) : 0;
        const int32_t first = rect.GetAt(item, 1) ? SqObjectToInt(item, 0) : 0;
        const int32_t count = rect.GetAt(item, 2) ? SqObjectToInt(item, 1) : 1;
        BtlSqEffObject::BOX_SELECTION s;
        s.Select(first, count, kind);
        s.Point(*h);
        int32_t b[4];
        if (s.Box(0, b)) jx = b[0], jy = b[1];
    }
    // The joint is also stored on the held object, in its `angle` words. They are written on each
    // call, so a call without a box resets them to 0.
    h->angle[0] = jx;
    h->angle[1] = jy;

    // The held object is made to face the opposite way to the thrower. Both input records are
    // mirrored together with the turn so their directions agree with the new facing, and this
    // happens only on a real change, as mirroring twice would undo it.
    const uint8_t facing = t->facing == 1 ? 0 : 1;
    if (h->facing != facing) {
        h->facing = h->requestedFacing = facing;
        h->input.MirrorDirections();
        h->rawInput.MirrorDirections();
        h->framesSinceTurn = 0;
    }
    // Sign of the held object's facing, taken after the turn above. Script offsets are multiplied
    // by 128 to become position units.
    const int32_t s = h->facing == 1 ? -1 : 1;
    const int32_t x = SqGetIntSlot(args, "x", 0), y = SqGetIntSlot(args, "y", 0);
    // Flag bit 0 moves the thrower to the held object; without it the held object is placed
    // relative to the thrower.
    if (SqGetIntSlot(args, "flags", 0) & 1) {
        t->posX = s * (x + jx) * 128 + h->baseX + h->posX;
        // Y is capped at 0, so the thrower can't end up at a positive Y.
        t->posY = std::min(h->posY + (y + jy) * 128 + h->baseY, 0);
        // Keeps the held object's base plus position unchanged once its base becomes the thrower's
        // position below. With base 0, position 12800, x 10, no joint and s = 1, the thrower goes
        // to 14080, the held position becomes -1280, and 14080 - 1280 is 12800 again. This has to
        // use the old base, so it runs before the base is overwritten.
        h->posX += h->baseX - t->posX;
        h->posY += h->baseY - t->posY;
    } else {
        const int32_t tf = t->facing == 1 ? -1 : 1;
        // The two facings are opposite here, so s is -tf and the joint adds to x along the
        // thrower's facing. With tf = 1, x 40 and joint x 10, the result is (40 + 10) * 128 =
        // 6400, measured from the base set below.
        h->posX = (tf * x - s * jx) * 128;
        h->posY = (y - jy) * 128;
    }
    h->baseX = t->posX;
    h->baseY = t->posY;
    // Runs last, so the start of the new frame is applied to an object that already has its final
    // facing and place.
    if (changed) chara::ApplyFrameStart(*h);
    return 1;
}

// The vector number of a release: an integer, or the first vector status of that name.
int32_t ReleaseVector(const Sqrat::Object& type)
{
    // An integer is used as the vector number without a lookup. Any type other than integer or
    // string gives -1, which ThrowRelease takes as "do not release".
    if (type.GetType() == OT_INTEGER) return type.Cast<int32_t>();
    if (type.GetType() != OT_STRING) return -1;
    return GetVectorStatusNumber(type.Cast<std::string>());
}

// Lets the held object go with a hit vector, then records which pattern that vector starts with.
// Returns 0 and keeps the hold when nothing is held or the vector is negative.
int ThrowRelease(Sqrat::Object args)
{
    CHARA_DATA* t = Current();
    if (t == nullptr || args.GetType() != OT_TABLE) return 0;
    CHARA_DATA* h = HeldObjectOf(*t);
    if (h == nullptr) return 0;
    const int32_t vector = ReleaseVector(args.GetSlot("type"));
    if (vector < 0) return 0;
    HIT_VECTOR_REQUEST request;
    request.vector = vector;
    // A missing "airrecover" is passed on as -1, which keeps it distinct from a real time of 0.
    request.time = SqGetIntSlot(args, "airrecover", -1);
    request.flags = uint32_t(SqGetIntSlot(args, "flags", 0));
    const int32_t poscheck = SqGetIntSlot(args, "poscheck", 1);
    // Only 1 and 2 are passed on as position checks; other values become 0. Leaving the slot out
    // means 1, so a script must pass 0 itself to switch the check off.
    ReleaseCapturedChara(*h, *t, request, poscheck == 1 || poscheck == 2 ? poscheck : 0);
    // Step 0 of the vector names the release pattern. A nonzero pattern number wins, 0 means the
    // step gives a name to look up in the held object's patterns, and a vector without a step
    // stores -1.
    const BTLVECTORSTEP* step = FindStep(uint32_t(vector), 0);
    h->scriptWords.throwState = 1;
    h->scriptWords.throwReleasePattern =
        step ? (step->hitPatternNumber != 0 ? step->hitPatternNumber : chara::FindPatternByName(*h, step->hitPatternName)) : -1;
    return 1;
}

// Hands a hold to another holder: the current object, its root (datatype 1) or its parent
// (datatype 2). The target loses its own link, the new holder and its root both link to the held
// object, and the target is rebased on the new holder without moving. Nothing changes if the
// target, the holder or the held object can't be found.
int ThrowChara_Transfer(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    CHARA_DATA* r = ReadCharaData(args.GetSlot("target"));
    CHARA_DATA* s = o;
    switch (SqGetIntSlot(args, "datatype", 0)) {
    case 1: s = RootOf(o); break;
    case 2: s = ResolveObject(o->parent); break;
    default: break;
    }
    if (r == nullptr || s == nullptr) return 0;
    // Looked up before the links are rewritten, since they are what the lookup reads.
    CHARA_DATA* h = HeldObjectOf(*s);
    if (h == nullptr) return 0;
    r->linked = 0;
    r->linkActive = 0;
    // The root and the holder get the same link, so HeldObjectOf gives the same object whichever
    // of the two asks.
    RootOf(s)->linked = h->id;
    s->linked = h->id;
    s->linkActive = 1;
    // 1 marks a holder below the effect classes, 2 an effect object. The whole byte is rewritten,
    // so the 0x20 bit set by ThrowChara_SetCamera is lost and must be set again after a transfer.
    h->held = s->objectClass < kObjClassEffectMin ? 1 : 2;
    const int32_t sx = chara::WorldX(*s), sy = chara::WorldY(*s);
    // Shifts the position by the change of base so that their sum stays the same. With base 1000,
    // position 200 and a holder at 900, the position becomes 300 and the base 900, still 1200 in
    // all. The old base is needed here, so it is replaced afterwards.
    r->posX += r->baseX - sx;
    r->posY += r->baseY - sy;
    r->baseX = sx;
    r->baseY = sy;
    // An effect object with flag 0x8000 credits its root as the owner; other holders are recorded
    // under their own id.
    r->scriptWords.hitBackOwner = (s->IsEffect() && (s->objectFlags & 0x8000u)) ? RootOf(s)->id : s->id;
    s->captureByte = 0;
    return 1;
}

// Sets or clears bit 0x20 of the held object's `held` byte and leaves the holder kind in the low
// bits intact. Returns the flag as given, so a 0 can mean either "cleared" or "nothing is held".
int ThrowChara_SetCamera(int flag)
{
    CHARA_DATA* o = Current();
    CHARA_DATA* h = o ? HeldObjectOf(*o) : nullptr;
    if (h == nullptr || h->held == 0) return 0;
    if (flag != 0) h->held |= 0x20;
    else h->held &= uint8_t(~0x20);
    return flag;
}

// Switches whether the held object follows the current object, and returns the resulting state. A
// negative flag only asks. Switching on sets the flag alone and does not move the held object back
// to the joint.
int ThrowChara_SetJoint(int flag)
{
    CHARA_DATA* o = Current();
    CHARA_DATA* h = o ? HeldObjectOf(*o) : nullptr;
    if (h == nullptr) return 0;
    if (flag >= 0 && h->held != 0) {
        const uint8_t wanted = flag != 0 ? 1 : 0;
        // True when a running link is being switched off. The base is then folded into the
        // position, because a base of 0 with the old position would make the object jump.
        if (wanted != o->linkActive && o->linkActive != 0) {
            // The held object stays where it is and stops following.
            h->posX += h->baseX;
            h->posY += h->baseY;
            h->baseX = h->baseY = 0;
        }
        o->linkActive = wanted;
    }
    return o->linkActive != 0 ? 1 : 0;
}

// Changes the frames left in the root's bound, and returns them. "settime" of 1 or more wins over
// "addtime" and restarts both words.
int SetBoundSt(Sqrat::Object args)
{
    CHARA_DATA* r = RootOf(Current());
    if (r == nullptr || args.GetType() != OT_TABLE) return 0;
    int32_t& left = r->knockState.words[kBoundWordFramesLeft];
    int32_t& total = r->knockState.words[kBoundWordStepTime];
    // A step time below 1 means there is no bound to change; that value is returned as it is.
    if (total < 1) return total;
    const int32_t set = SqGetIntSlot(args, "settime", 0), add = SqGetIntSlot(args, "addtime", 0);
    if (set >= 1) return left = total = set;
    if (add == 0) return left;
    // The time left is kept at 1 or more, and the total is raised when the time left outgrows it,
    // so the total is never the smaller. With 5 left of 20, adding 30 gives 35 of 35, while adding
    // -10 gives 1 of 20.
    left = std::max(left + add, 1);
    total = std::max(total, left);
    return left;
}

// Works only while the root's vector state is 2, and returns 0 otherwise. A positive "settime"
// wins over "addtime".
int SetUkemiTime(Sqrat::Object args)
{
    CHARA_DATA* r = RootOf(Current());
    if (r == nullptr || args.GetType() != OT_TABLE || r->knockState.words[kBoundWordVectorState] != 2) return 0;
    const int32_t set = SqGetIntSlot(args, "settime", 0), add = SqGetIntSlot(args, "addtime", 0);
    if (set > 0) return r->airRecoveryTime = int16_t(set);
    int32_t v = r->airRecoveryTime + add;
    // Taking time away stops at 1 and can't end the recovery time: 10 with an addtime of -15
    // becomes 1.
    if (add < 0 && v <= 0) v = 1;
    return r->airRecoveryTime = int16_t(v);
}

// Returns the whole flag word as it was before the change, so a script can restore it or test it.
// A negative bit only reads. Bits above 30 are refused with 0, which looks the same as an empty
// word.
int VecHitFlag_Set(int bit, int on)
{
    CHARA_DATA* o = Current();
    PLAYER_DATA* p = o ? o->GetRootPlayer() : nullptr;
    if (p == nullptr || bit > 30) return 0;
    uint32_t& word = HitFlagMask(*p);
    const int was = int(word);
    if (bit >= 0) {
        if (on != 0) word |= 1u << bit;
        else word &= ~(1u << bit);
    }
    return was;
}

// While set, GetPlayerMuteki skips its three-hit limit for this object.
int SetHitLimitCancel(int flag)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    o->hitLimitCancel = flag != 0 ? 1 : 0;
    return 1;
}

int SetPlayerTimer(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    // The order fixes the indexes of the invincibility array: strike, throw, then the X variants
    // of both. GetPlayerMuteki relies on it when it pairs 0 with 2 and 1 with 3.
    const char* names[4] = {"muteki_dage", "muteki_nage", "muteki_dageX", "muteki_nageX"};
    for (size_t i = 0; i < 4; ++i) {
        // Slots left out keep their running timer. The value is cut to 8 bits, so 300 is stored as
        // 44.
        if (std::optional<int32_t> v = Given(args, names[i])) o->invincibility[i] = uint8_t(*v);
    }
    return 1;
}

// The invincibility the hit test sees: none while the hit limit holds the object; strike
// timers for kind 0, throw timers for the others.
int GetPlayerMuteki(int kind)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // Three or more hits taken in the frame report 10 for both kinds, ahead of the flag test and
    // the timers, unless SetHitLimitCancel lifted the limit.
    if (o->hitLimitCancel == 0 && o->hitsTakenThisFrame >= 3) return 10;
    if (o->existFlags & kExistNoKuraiJudra) return 0;
    const auto& t = o->invincibility;
    // The plain and X timers run side by side and the longer one counts: strike timers 5 and 12
    // report 12.
    return kind == 0 ? std::max(t[0], t[2]) : std::max(t[1], t[3]);
}

void SetGuardPlusFlag(int flag)
{
    if (CHARA_DATA* o = Current()) o->guardPlus = uint8_t(flag);
}

void SetPositionBufferFlag(int flag)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || !o->IsFighter()) return;
    if (PLAYER_DATA* p = o->GetRootPlayer()) p->positionBufferFlag = flag;
}

int AddAttackHitNum(int n)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // The sum is cut to 16 bits before the floor of 0 is applied, so 32767 plus 1 wraps negative
    // and ends as 0. A negative n can't take the counter below 0.
    o->attackHitCounter = int16_t(std::max(int32_t(int16_t(o->attackHitCounter + n)), 0));
    return o->attackHitCounter;
}
void ClearAttackHitNum()
{
    if (CHARA_DATA* o = Current()) o->attackHitCounter = 0;
}
CCharaPosition GetAttackHitPos()
{
    CHARA_DATA* o = Current();
    return o ? CCharaPosition{o->attackHitX, o->attackHitY} : CCharaPosition{};
}

// Direction of a bound vector as a fraction of a turn, mirrored for an object with facing 1. An
// index of 0 or more reads that row of the vector table; a negative index reads the object's own
// knock motion.
float GetBoundVectorAngle(int index)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0.0f;
    double x = 0.0, y = 0.0;
    // An index past the table, or a negative index while no vector is running, leaves 0,0, which
    // the axis test below turns into 0.
    if (index >= 0) {
        const BTL_VECTOR_TABLE* table = GetVectorTable();
        if (table != nullptr && table->set && size_t(index) < table->set->rows.size()) {
            x = table->set->rows[size_t(index)].vx;
            y = table->set->rows[size_t(index)].vy;
        }
    } else if (o->knockState.words[kBoundWordVectorState] != 0) {
        x = o->knockMotion.vx;
        y = o->knockMotion.vy;
    }
    double a;
    // Vectors along an axis are answered directly: 0 for upward (negative y) or no motion, 0.5 for
    // downward, 0.25 for positive x and 0.75 for negative x.
    if (x == 0.0) a = y <= 0.0 ? 0.0 : 0.5;
    else if (y == 0.0) a = x >= 0.0 ? 0.25 : 0.75;
    else {
        a = std::acos(x / std::sqrt(x * x + y * y)) / 3.14159265358979323846;
        if (y < 0.0) a = 1.0 - a;
        a += 0.25;
        if (a >= 1.0) a -= 1.0;
    }
    // Swaps left and right: 0.25 becomes 0.75, and 0.5 stays. An angle of 0 comes back as 1.0.
    if (o->facing == 1) a = 1.0 - a;
    return float(a);
}

// ---- Gauges and counters -------------------------------------------------------------------------

PLAYER_DATA* SideFighter(CHARA_DATA* o) { return o ? GetSideActivePlayer(o) : nullptr; }

// Changes the health of the side's active fighter, which need not be the current object, and
// returns the resulting health, or the recoverable health for valuetype 2. Without "value" it only
// reads. -1 means there is no fighter or no argument table.
int SetHpGauge(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    PLAYER_DATA* f = SideFighter(o);
    if (f == nullptr || args.GetType() != OT_TABLE) return -1;
    const int32_t type = SqGetIntSlot(args, "valuetype", 0);
    std::optional<int32_t> value = Given(args, "value");
    // The battle's damage lock blocks the change but not the read below; a nonzero "nokocheck"
    // gets past the lock.
    if (value && (SqGetIntSlot(args, "nokocheck", 0) != 0 || !Battle().roundFlow.DamageLocked())) {
        if (*value < 0) {
            // A loss with an attacker counts as a hit: it is added to the combo of the attacker's
            // side and its size is worked out by CalcDamage. The record takes damage as a positive
            // number, so the sign is flipped going in and again coming out. Without an attacker
            // the value is applied as given.
            if (CHARA_DATA* attacker = ReadCharaData(args.GetSlot("attacker"))) {
                SideComboSummary(*attacker).AddHit(1, {}, true);
                BATTLE_VALUE_RECORD rec;
                ClearBattleValueRecord(rec);
                rec.target = f;
                rec.attacker = attacker;
                rec.damage = -*value;
                rec.minimumAmount = SqGetIntSlot(args, "value_min", 0);
                value = -rec.CalcDamage();
            }
        }
        const int32_t v = *value;
        if (v != 0) {
            bool known = true;
            // With health 1000, recoverable health 1200 and v = -100, type 0 gives 900/900, type 1
            // gives 900/1200, type 2 gives 1000/1100 and type 3 gives 900/1100. Type 0 pulls the
            // recoverable part down only on a loss; on a gain it acts like type 1. Other types
            // change nothing.
            switch (type) {
            case 0:
                f->health += v;
                if (v < 0) f->recoverableHealth = f->health;
                break;
            case 1: f->health += v; break;
            case 2: f->recoverableHealth += v; break;
            case 3:
                f->recoverableHealth += v;
                f->health += v;
                break;
            default: known = false; break;
            }
            // A loss of real health restarts the wait before regeneration; type 2 touches only the
            // recoverable part and leaves that wait alone. The clamp comes last because the
            // additions above are not limited.
            if (known && v < 0 && type != 2) StartRegenDelay(*f);
            if (known) ClampHealth(*f);
        }
    }
    return type == 2 ? f->recoverableHealth : f->health;
}

void SetNoDamageFlag(int flag)
{
    Battle().roundFlow.SetScriptDamageLock(flag != 0);
}

// The gauge of the side's active fighter: its root's, or its own.
SP_GAUGE* SideGauge(CHARA_DATA* o)
{
    PLAYER_DATA* f = SideFighter(o);
    return f ? &RootOf(f)->gauge : nullptr;
}

// Adds to or spends from the special gauge of the side's active fighter and returns its value.
// Mode 0 without "value" is a plain read. While the damage lock is on it returns -1 and does
// nothing, and unlike SetHpGauge it has no slot to get past the lock.
int SetSpGauge(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    PLAYER_DATA* f = SideFighter(o);
    if (f == nullptr || args.GetType() != OT_TABLE || Battle().roundFlow.DamageLocked()) return -1;
    SP_GAUGE& g = RootOf(f)->gauge;
    const ROUND_FLOW_STATE& flow = Battle().roundFlow;
    // Once a knock-out delay or a round result is in place, gauge change still pending is dropped
    // before anything new is added.
    if (flow.koDelay != 0 || flow.winType != 0) g.pending = 0;
    const int32_t mode = SqGetIntSlot(args, "mode", 0);
    int32_t change = 0;
    if (mode == 0) {
        std::optional<int32_t> value = Given(args, "value");
        if (!value) return f->gauge.value;
        const int32_t limit = SqGetIntSlot(args, "limitval", 100);
        // "limitval" is a percentage for gains, and applies only while timer1, set by
        // SpGauge_SetLimit, is nonzero: 30 at a limit of 50 gives 15. Spending is never scaled.
        // The 64-bit product keeps a large value from overflowing before the division.
        if (limit != 100 && *value > 0 && g.timer1 != 0) *value = int32_t(int64_t(limit) * *value / 100);
        // Add takes a size and a direction, so -30 is passed as 30 with direction 1.
        change = g.Add(*value < 0 ? -*value : *value, *value < 0 ? 1 : 0, SqGetIntSlot(args, "correct", 1) != 0);
    } else if (mode == -2) {
        change = g.Add(-2, 1, true);
    } else if (mode == -1) {
        change = g.Add(1, 1, true);  // the whole-gauge mode removes one point, as scripts expect
    } else {
        change = g.Add(0, 0, true);
    }
    (void)change;
    return f->gauge.value;
}

// Sets the time during which SetSpGauge scales gains by its "limitval". Leaving "time" out stores
// 0, which ends the scaling.
int SpGauge_SetLimit(Sqrat::Object args)
{
    if (SP_GAUGE* g = SideGauge(Current()); g && args.GetType() == OT_TABLE) g->timer1 = SqGetIntSlot(args, "time", 0);
    return 1;
}
int SpGauge_SetZeroTime(Sqrat::Object args)
{
    if (SP_GAUGE* g = SideGauge(Current()); g && args.GetType() == OT_TABLE) g->timer2 = SqGetIntSlot(args, "time", 0);
    return 1;
}
// The limit-combo and limit-bound pairs: {value, its time}, the words after the combo-start and
// bound-start marks (the marks themselves belong to the combo bookkeeping).
int SetLimitPair(Sqrat::Object args, int32_t SP_GAUGE::*value, int32_t SP_GAUGE::*time)
{
    SP_GAUGE* g = SideGauge(Current());
    if (g == nullptr || args.GetType() != OT_TABLE) return 1;
    int32_t val = SqGetIntSlot(args, "val", 0);
    // While a limit is set, a new one can only lower it: with 5 stored, 8 stays 5 and 3 becomes 3.
    // Storing 0 lifts this, and the next call can set a new value freely.
    if (g->*value != 0) val = std::clamp(val, 0, g->*value);
    g->*value = val;
    // The time is raised to at least the value, so a missing or short "time" still covers the
    // limit.
    g->*time = std::max(SqGetIntSlot(args, "time", 0), val);
    return 1;
}
int SpGauge_SetLimitCombo(Sqrat::Object args) { return SetLimitPair(args, &SP_GAUGE::wordA, &SP_GAUGE::timer3); }
int SpGauge_SetLimitBound(Sqrat::Object args) { return SetLimitPair(args, &SP_GAUGE::wordB, &SP_GAUGE::timer4); }
// These two stand behind script names that have no effect here: calls to them succeed, change
// nothing and give 0.
int ZeroInt(int) { return 0; }
int ZeroNone() { return 0; }

constexpr int32_t kMantleOffString = 171;  // "EN_MANTLEOFF"

// Liberate mode is the gauge's drain state: the over flag is its drain-rate select, the first
// liberate flag its settle-rate select, the time left and maximum its drain amount and cap.
//
// The special gauge is a root character's: the battle drains, shows and reads the gauge of an
// object's root (its owner, else itself). A helper object that enters, asks or types liberate
// mode does so on its root's gauge, the one the drain, the cockpit and the damage read and the
// one Liberate_SetMinusValue, Liberate_Calc and Liberate_End act on.
SP_GAUGE* RootGauge(CHARA_DATA* o) { return o ? &RootOf(o)->gauge : nullptr; }

// Whether liberate mode may start: the gauge is not already draining and is at least half full, so
// 50 of 100 passes and 49 does not. A maximum of 0 is refused first, which also keeps the division
// valid.
int Liberate_OK()
{
    const SP_GAUGE* g = RootGauge(Current());
    if (g == nullptr || g->IsDraining() || g->max == 0) return 0;
    return g->value == g->max || float(g->value) / float(g->max) >= 0.5f ? 1 : 0;
}
// Starts the drain on the root's gauge and announces it on the side's display. It does not ask
// Liberate_OK, so that test is left to the calling script.
void Liberate_Set()
{
    CHARA_DATA* root = RootOf(Current());
    if (root == nullptr) return;
    root->gauge.StartDrain();
    // The side's gauge shows its mantle-off effect (the cockpit skips it while the part is off
    // screen).
    BattleHud(Battle()).cockpit.Reactor(root->side & 1).PlayMantleOffEffect();
    // The side's message log names the mantle-off; a string table without the line posts an
    // empty line.
    const auto& strings = HudSystemStrings();
    const char* text = strings ? strings(kMantleOffString) : nullptr;
    HudMessages()[size_t(root->side & 1)].Post(text != nullptr ? text : "", 0);
}
// The liberate type is the gauge's factor mode: it picks the rate the drain runs at.
void Liberate_SetType(int type)
{
    if (SP_GAUGE* g = RootGauge(Current())) g->factorMode = type;
}
// The type can be stored before the mode starts, but reads as 0 until the gauge drains. A 0
// therefore means either the normal type or no liberate mode; Liberate_Get tells them apart.
int Liberate_GetType()
{
    const SP_GAUGE* g = RootGauge(Current());
    return g != nullptr && g->IsDraining() ? g->factorMode : 0;
}
// The level of the side's combo time in the gauge's plus-correction thresholds.
int SpGauge_GetPlusCorrect_ComboTimePos()
{
    PLAYER_DATA* f = SideFighter(Current());
    if (f == nullptr) return 0;
    const COMBO_SUMMARY& combo = ComboManager().records[size_t(f->side & 1)].summary;
    // An inactive combo counts as 0 frames, so frames left over from the last combo don't raise
    // the level.
    return GetBattleInfo().FindComboTimeLevel(combo.active ? combo.comboFrames : 0);
}
// The results match the script constants _SpGaugeMode_Normal, _SpGaugeMode_Liberate and
// _SpGaugeMode_OverLiberate.
int Liberate_Get()
{
    const SP_GAUGE* g = RootGauge(Current());
    if (g == nullptr || !g->IsDraining()) return 0;
    return g->IsOverLiberate() ? 2 : 1;
}
void Liberate_SetMinusValue(int v)
{
    if (SP_GAUGE* g = SideGauge(Current())) g->SetDrainScale(v);
}
int Liberate_Calc(Sqrat::Object args)
{
    SP_GAUGE* g = SideGauge(Current());
    if (g == nullptr || args.GetType() != OT_TABLE || !g->IsDraining()) return 1;
    const int32_t mode = SqGetIntSlot(args, "mode", 0);
    // Modes other than 0, 1 and 2 still reach ConsumeDrain under their own number, but with an
    // amount of 0.
    g->ConsumeDrain(mode == 0 || mode == 1 || mode == 2 ? SqGetIntSlot(args, "value", 0) : 0, mode);
    return 1;
}
void Liberate_End()
{
    if (SP_GAUGE* g = SideGauge(Current())) g->EndDrain();
}

int GuardSP_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    // The value is cut to 8 bits and GuardSP_Get reads it back unsigned, so -1 comes back as 255.
    o->scriptWords.guardGauge = uint8_t(SqGetIntSlot(args, "val", 0));
    return 1;
}
int GuardSP_Get()
{
    CHARA_DATA* o = Current();
    return o ? o->scriptWords.guardGauge : 0;
}
int GuardSP_Success()
{
    CHARA_DATA* o = Current();
    // Read as a signed byte, so scripts can see negative results: a stored 255 is returned as -1.
    return o ? int8_t(o->scriptWords.guardSuccess) : 0;
}
// Returns the result and clears it in one step, so a script can react to a success once.
int ClearGuardSP_Success()
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    const int was = int8_t(o->scriptWords.guardSuccess);
    o->scriptWords.guardSuccess = 0;
    return was;
}

// Skill counts of a side: kinds 0..8 each have a counter of the side's round counters; the relay
// turn and the liberate start count once more in their own match counters.
int AddSkillCount(int kind)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || kind < 0 || kind > 8) return 1;
    BATTLE_PC_INFO& info = GetPcInfo(o->side);
    ++info.roundCounters[size_t(kind)];
    if (kind == 1 || kind == 2) ++info.matchCounters[size_t(kind)];
    return 1;
}

void Score_Add(int points)
{
    CHARA_DATA* o = Current();
    // Objects that belong to neither of the two sides score nothing.
    if (o == nullptr || o->side > 1) return;
    Battle().AddBonusPoints(o->side, points);
}

// Training is battle mode 3, or mode 0 with play kind 1. This reads the battle directly, so both
// callers test CurrentBattle() first.
bool IsTrainingPlay()
{
    const BTL_STATUS& s = Battle().status;
    return (s.battleMode == 0 && s.playKind == 1) || s.battleMode == 3;
}
// The training settings' character gauge list: the side gauge options of the settings record.
int TM_GetCharaGauge(int index)
{
    if (CurrentBattle() == nullptr || !IsTrainingPlay()) return 0;
    constexpr int kListLength = 20;
    if (index < 0 || index >= kListLength) return 0;  // outside the list
    return GetTrainingSetting().words[TRAINING_SETTING::kCharaGaugeValues + size_t(index)];
}
int TM_IsEnemyAllShield()
{
    if (CurrentBattle() == nullptr || !IsTrainingPlay()) return 0;
    const TRAINING_SETTING& s = GetTrainingSetting();
    // Both settings are needed: the shield guard must be exactly 1, while the on-hit option counts
    // with any nonzero value.
    return s[TRAINING_SETTING::kGuardShield] == 1 && s[TRAINING_SETTING::kGuardShieldOnHit] != 0 ? 1 : 0;
}

// ---- Camera --------------------------------------------------------------------------------------

int SetCamera_Focus(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    CAMERA_FOCUS_REQUEST r;
    r.number = SqGetIntSlot(args, "num", 0);
    r.easeIn = SqGetIntSlot(args, "type_in", 0);
    r.easeOut = SqGetIntSlot(args, "type_out", 0);
    // A nonzero "charapos" ties the focus to the current object with no offset, and "x" and "y"
    // are then ignored.
    if (SqGetIntSlot(args, "charapos", 0) != 0) {
        r.target = o->id;
        r.x = r.y = 0;
    } else {
        r.x = SqGetIntSlot(args, "x", kCameraKeepValue);
        r.y = SqGetIntSlot(args, "y", kCameraKeepValue);
    }
    const Sqrat::Object zoom = args.GetSlot("zoom");
    if (zoom.GetType() == OT_FLOAT || zoom.GetType() == OT_INTEGER) r.zoom = zoom.Cast<float>();
    SQ_ObjectArray time(args.GetSlot("time"));
    if (time.GetType() == OT_ARRAY) {
        int32_t* slots[3] = {&r.inFrames, &r.holdFrames, &r.outFrames};
        Sqrat::Object item;
        // "time" lists the frames for easing in, holding and easing out. A short array or a null
        // item leaves that default in place, so {10, null, 5} sets only the first and last; items
        // past the third are ignored.
        for (int i = 0; i < std::min(time.GetSize(), 3); ++i) {
            if (time.GetAt(item, i) && !item.IsNull()) *slots[i] = SqObjectToInt(item, 0);
        }
    }
    GetBattleCamera().SetFocus(r);
    return 1;
}

void SetCamera_FocusKeep(int frames)
{
    Battle().scriptWords.focusKeepRequested = frames;
    GetBattleCamera().KeepFocus(frames);
}

int SetCamera_Quake(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE) return 0;
    CBtlCamera& c = GetBattleCamera();
    // Clearing comes before setting, so one call can replace a running quake. A time of 0 starts
    // none.
    if (SqGetIntSlot(args, "clear", 0) != 0) c.ClearQuake();
    if (const int32_t time = SqGetIntSlot(args, "time", 0); time != 0)
        c.SetQuake(time, SqGetIntSlot(args, "type", 0), SqGetIntSlot(args, "value", 0));
    return 1;
}
void SetCamera_Clipping(int mode) { GetBattleCamera().SetClipping(mode); }
// Focus 3 is the easing into the clamped view: its state tells a script whether that ease still runs.
int GetCamera_Clipping() { return GetBattleCamera().focus3.state; }
void SetCamera_UpdateFlag(int flags, int value) { GetBattleCamera().SetLock(flags, value); }
void ResetCamera() { GetBattleCamera().Reset(); }
void UpdateCamera() { UpdateBattleCamera(true); }
// Makes the camera's goal equal to the view now shown, including its zoom, so the camera has
// nowhere left to move until a new goal is set.
void ResetViewCamera()
{
    CBtlCamera& c = GetBattleCamera();
    c.goal.x = c.view.x;
    c.goal.y = c.view.y;
    c.goal.third = c.view.third;
    c.goal.zoom = c.view.zoom;
}

void CameraShift_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return;
    if (std::optional<int32_t> x = Given(args, "x")) {
        // Flag 4 makes the shift follow the facing: x 30 becomes -30 for an object with facing 1.
        // Y is never mirrored, and an axis left out keeps its shift.
        o->cameraShiftX = ((SqGetIntSlot(args, "flags", 0) & 4) && o->facing == 1) ? -*x : *x;
    }
    if (std::optional<int32_t> y = Given(args, "y")) o->cameraShiftY = *y;
}
void CameraShift_Clear()
{
    if (CHARA_DATA* o = Current()) o->cameraShiftX = o->cameraShiftY = 0;
}

// ---- Stop time and the knock-out -----------------------------------------------------------------

int SetStopTime(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const std::optional<int32_t> time = Given(args, "time");
    if (!time) return 1;
    BTL_STOP_LIST& list = Battle().stopList;
    const int32_t stopme = SqGetIntSlot(args, "stopme", 0);
    uint16_t exempt;
    if (stopme == 0) {
        exempt = list.AcquireId(int16_t(o->stopKey));
        // The id may differ from the old key, so it is stored back; later calls and IsMyStopTime
        // look the entry up by it.
        o->stopKey = exempt;
    } else {
        // This id is not stored on the object, so the object is not tied to the new entry. A
        // "stopme" other than 0 or 1 also removes the first entry that still carries the object's
        // key.
        exempt = list.AcquireId(-1);
        if (stopme != 1) {
            auto it = std::find_if(list.entries.begin(), list.entries.end(),
                                   [&](const BTL_STOP_ENTRY& e) { return e.stopId == int16_t(o->stopKey); });
            if (it != list.entries.end()) list.entries.erase(it);
        }
    }
    list.Add({1, int16_t(exempt), o->ownerSlot, *time, uint8_t(SqGetIntSlot(args, "bounderase", 0) != 0 ? 1 : 0)});
    return 1;
}

int SetStopTimeAll(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    if (std::optional<int32_t> time = Given(args, "time")) Battle().stopList.AddFullStop(*time);
    return 1;
}

// Whether a stop under the object's own key is running. With a nonzero `full`, a stop of
// everything, as SetStopTimeAll adds, counts too.
int IsMyStopTime(int full)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    const BTL_STOP_LIST& list = Battle().stopList;
    if (list.HasEntry(int16_t(o->stopKey), 0)) return 1;
    return full != 0 ? list.IsStopped(kFullStopId, 0) : 0;
}

void ForceKO()
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return;
    // Health is put below zero before the knock-out is asked for.
    o->health = -1;
    // On a result of 2 the finish marks below are left alone.
    if (ForceKnockOut(*o, false) == 2) return;
    if (PLAYER_DATA* p = o->GetRootPlayer()) {
        // A nonzero finish kind also makes SetAllKeyCheck pass over this fighter when it unlocks
        // input, so the knocked-out fighter stays as it is.
        KoFinishKind(*p) = 1;
        p->roundWords[2] = p->roundWords[3] = 0;
    }
}

// Scripts compare this with _KOMode_ToEndWait (208) and _KOMode_ToEndWait_Fade (209), so the round
// flow's state numbers and these constants must agree. 0 is also the answer without a battle.
int GetKOMode() { return CurrentBattle() ? Battle().roundFlow.state : 0; }
// How far the round-end fade has come, in frames (not its length).
int GetKOFadeOutTime() { return CurrentBattle() ? GetRoundFadeFrame() : 0; }
int IsKOSkip() { return CurrentBattle() ? Battle().roundFlow.skipRequested : 0; }
int IsKoFinishType() { return CurrentBattle() ? GetFirstKoFinishType() : 0; }

void ChangeStartCorrectTiming()
{
    CHARA_DATA* o = Current();
    // -2 and -3 are kept: an object in either state is not reset by this call.
    // ChangeStartCorrectTimingPlus is the step from -2 to -3, and does nothing from other values.
    if (o == nullptr || o->startCorrectTiming[1] == -2 || o->startCorrectTiming[1] == -3) return;
    o->startCorrectTiming[1] = -1;
    o->startCorrectTiming[0] = 0;
}
void ChangeStartCorrectTimingPlus()
{
    CHARA_DATA* o = Current();
    if (o != nullptr && o->startCorrectTiming[1] == -2) o->startCorrectTiming[1] = -3;
}

// The flag reads as "keys are checked": 0 locks the input of both sides' fighters, nonzero unlocks
// it. A fighter with a knock-out finish kind is skipped when unlocking, but can still be locked.
void SetAllKeyCheck(int flag)
{
    if (CurrentBattle() == nullptr) return;
    for (int slot = 0; slot < 2; ++slot) {
        PLAYER_DATA& p = Battle().Player(slot);
        // Skips an empty slot, an object that is not a fighter, and a player whose side is not
        // this slot.
        if (!p.inUse || !p.IsFighter() || p.side != slot) continue;
        if (flag != 0 && KoFinishKind(p) != 0) continue;
        p.inputLock = flag == 0 ? 1 : 0;
    }
}

// Values scripts use by name. The code above tests the same numbers directly, for example the
// skill kinds 0 to 8 in AddSkillCount and the gauge modes -1 and -2 in SetSpGauge, so a change
// here needs the matching change there.
constexpr NamedConstant kBattleConstants[] = {
    {"_ThrowRelease_NoVec", 1}, {"_ThrowRelease_ReverseVec", 2}, {"_ThrowRelease_NoGroundRecover", 16},
    {"_ThrowRelease_NoWallRecover", 32}, {"_ThrowRelease_NoAttackHit", 64}, {"_ThrowRelease_NoBurst", 0x4000},
    {"_ThrowRelease_NoVecTimeHosei", 0x10000}, {"_GuardFlag_GuardStand", 1}, {"_GuardFlag_GuardAir", 2},
    {"_GuardFlag_GuardCrouch", 4}, {"_GuardFlag_ShieldStand", 16}, {"_GuardFlag_ShieldAir", 32},
    {"_GuardFlag_ShieldCrouch", 64}, {"_GuardFlag_ThroughStand", 256}, {"_GuardFlag_ThroughAir", 512},
    {"_GuardFlag_ThroughCrouch", 1024}, {"_GuardFlag_ThroughBound", 2048}, {"_GuardFlag_ThroughGuardBound", 4096},
    {"_GuardFlag_ThroughDownBound", 8192}, {"_GuardFlag_ThroughExceptBound", 0x4000},
    {"_GuardFlag_ThroughExceptDownBound", 0x8000}, {"_GuardFlag_ThroughRemoveBound", 0x10000},
    {"_GuardFlag_ThroughRemoveDamage", 0x20000}, {"_GuardFlag_ThroughRemoveDamagePlus", 0x40000},
    {"_GuardFlag_ShieldXStand", 0x80000}, {"_GuardFlag_ShieldXAir", 0x100000}, {"_GuardFlag_ShieldXCrouch", 0x200000},
    {"_SpGauge_UseAll", -1}, {"_SpGauge_UseBuffer", -2}, {"_SpGaugeMode_Normal", 0}, {"_SpGaugeMode_Liberate", 1},
    {"_SpGaugeMode_OverLiberate", 2}, {"_LiberateType_Normal", 0}, {"_LiberateType_Max", 1},
    {"_LiberateType_Combo", 2}, {"_SkillCount_Assult", 0}, {"_SkillCount_RelayTurn", 1},
    {"_SkillCount_MantleOff", 2}, {"_SkillCount_Sp", 3}, {"_SkillCount_SpEx", 4}, {"_SkillCount_SpIFW", 5},
    {"_SkillCount_SpIFWX", 6}, {"_SkillCount_Throw", 7}, {"_SkillCount_ThrowRecover", 8},
    {"_CamUpdateFlag_NoX", 1}, {"_CamUpdateFlag_NoY", 2}, {"_KOMode_ToEndWait", 208}, {"_KOMode_ToEndWait_Fade", 209},
};

}  // namespace

// Binds the functions above into the effect-object table under the names scripts call, and
// registers the constants with the VM. Renaming an entry breaks the scripts that use it, even
// though the C++ code still builds.
void RegisterEffBattleFunctions(HSQUIRRELVM vm, Sqrat::Table& t)
{
    t.Func("CapturePlayer", &CapturePlayer)
        .Func("ThrowParam", &ThrowParam)
        .Func("ThrowRelease", &ThrowRelease)
        .Func("ThrowChara_Transfer", &ThrowChara_Transfer)
        .Func("ThrowChara_SetCamera", &ThrowChara_SetCamera)
        .Func("ThrowChara_SetJoint", &ThrowChara_SetJoint)
        .Func("SetBoundSt", &SetBoundSt)
        .Func("SetUkemiTime", &SetUkemiTime)
        .Func("VecHitFlag_Set", &VecHitFlag_Set)
        .Func("SetHitLimitCancel", &SetHitLimitCancel)
        .Func("SetPlayerTimer", &SetPlayerTimer)
        .Func("GetPlayerMuteki", &GetPlayerMuteki)
        .Func("SetGuardPlusFlag", &SetGuardPlusFlag)
        .Func("SetPositionBufferFlag", &SetPositionBufferFlag)
        .Func("AddAttackHitNum", &AddAttackHitNum)
        .Func("ClearAttackHitNum", &ClearAttackHitNum)
        .Func("GetAttackHitPos", &GetAttackHitPos)
        .Func("GetBoundVectorAngle", &GetBoundVectorAngle)
        .Func("SetHpGauge", &SetHpGauge)
        .Func("SetNoDamageFlag", &SetNoDamageFlag)
        .Func("SetSpGauge", &SetSpGauge)
        .Func("SpGauge_SetLimit", &SpGauge_SetLimit)
        .Func("SpGauge_SetZeroTime", &SpGauge_SetZeroTime)
        .Func("SpGauge_SetLimitCombo", &SpGauge_SetLimitCombo)
        .Func("SpGauge_SetLimitBound", &SpGauge_SetLimitBound)
        .Func("SpGauge_SetAwakens", &ZeroInt)
        .Func("SpGauge_GetAwakens", &ZeroNone)
        .Func("SpGauge_GetPlusCorrect_ComboTimePos", &SpGauge_GetPlusCorrect_ComboTimePos)
        .Func("Liberate_OK", &Liberate_OK)
        .Func("Liberate_Set", &Liberate_Set)
        .Func("Liberate_Get", &Liberate_Get)
        .Func("Liberate_SetType", &Liberate_SetType)
        .Func("Liberate_GetType", &Liberate_GetType)
        .Func("Liberate_SetMinusValue", &Liberate_SetMinusValue)
        .Func("Liberate_Calc", &Liberate_Calc)
        .Func("Liberate_End", &Liberate_End)
        .Func("Liberate_GetTimeValue", &ZeroNone)
        .Func("GuardSP_Set", &GuardSP_Set)
        .Func("GuardSP_Get", &GuardSP_Get)
        .Func("GuardSP_Success", &GuardSP_Success)
        .Func("ClearGuardSP_Success", &ClearGuardSP_Success)
        .Func("AddSkillCount", &AddSkillCount)
        .Func("Score_Add", &Score_Add)
        .Func("TM_GetCharaGauge", &TM_GetCharaGauge)
        .Func("TM_IsEnemyAllShield", &TM_IsEnemyAllShield)
        .Func("SetCamera_Focus", &SetCamera_Focus)
        .Func("SetCamera_FocusKeep", &SetCamera_FocusKeep)
        .Func("SetCamera_Quake", &SetCamera_Quake)
        .Func("SetCamera_Clipping", &SetCamera_Clipping)
        .Func("GetCamera_Clipping", &GetCamera_Clipping)
        .Func("SetCamera_UpdateFlag", &SetCamera_UpdateFlag)
        .Func("ResetCamera", &ResetCamera)
        .Func("UpdateCamera", &UpdateCamera)
        .Func("ResetViewCamera", &ResetViewCamera)
        .Func("CameraShift_Set", &CameraShift_Set)
        .Func("CameraShift_Clear", &CameraShift_Clear)
        .Func("SetStopTime", &SetStopTime)
        .Func("SetStopTimeAll", &SetStopTimeAll)
        .Func("IsMyStopTime", &IsMyStopTime)
        .Func("ForceKO", &ForceKO)
        .Func("GetKOMode", &GetKOMode)
        .Func("GetKOFadeOutTime", &GetKOFadeOutTime)
        .Func("IsKOSkip", &IsKOSkip)
        .Func("IsKoFinishType", &IsKoFinishType)
        .Func("ChangeStartCorrectTiming", &ChangeStartCorrectTiming)
        .Func("ChangeStartCorrectTimingPlus", &ChangeStartCorrectTimingPlus)
        .Func("SetAllKeyCheck", &SetAllKeyCheck);
    RegisterConstants(vm, kBattleConstants);
}
