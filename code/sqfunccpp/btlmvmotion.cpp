// Move-script functions for where the current object stands and faces, how it moves, its rotation,
// scale and drawing priority.
#include "code/sqfunccpp/btlmvmotion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/sqconstants.h"
#include "code/squirrelfunc/sqslotread.h"

using BtlMvFunc::CCharaPosition;
using BtlMvFunc::CCharaVector;

namespace {

// Stands for an absent slot, because 0 and ordinary negative numbers are valid coordinates. A
// script that passes exactly this number is treated as if it had left the slot out.
constexpr int32_t kNotGiven = -7654321;

// One word carries two things: the low bits say how a value is applied, and the high bits say
// which motion vectors receive it. The bits are unsigned because the top one does not fit a
// positive int32_t.
constexpr uint32_t kVecFlagAdd = 1;
constexpr uint32_t kVecFlagNoMuki = 2;
constexpr uint32_t kVectorNormal = 0x80000000u;
constexpr uint32_t kVectorBound = 0x40000000u;
constexpr uint32_t kVectorDiv = 0x20000000u;
constexpr uint32_t kVectorKeep = 0x10000000u;
constexpr uint32_t kVectorDivKeep = 0x8000000u;

constexpr int32_t kPositionCaptureChara = 1;
// Coordinates given with this flag are multiplied by 128 before they are stored.
constexpr int32_t kPositionPixels = 2;
constexpr int32_t kPositionChangeMuki = 4;
constexpr int32_t kPositionAdd = 8;
constexpr int32_t kPositionNoMoveChild = 16;

constexpr int32_t kAngleAdd = 1;
constexpr int32_t kAnglePositionAdd = 2;

// Null when no object is running, so the script functions test the result before using it.
CHARA_DATA* MoveMotionCurrent() { return BattleStatusStack().Current(); }

bool IsTable(const Sqrat::Object& o) { return o.GetType() == OT_TABLE; }

// A coordinate slot; nullopt when absent or holding the not-given value.
std::optional<int32_t> GivenSlot(const Sqrat::Object& table, const char* name)
{
    const int32_t v = SqGetIntSlot(table, name, kNotGiven);
    if (v == kNotGiven) return std::nullopt;
    return v;
}

// Vector flags: an integer, or an array of names each adding its bit. Anything else is 0.
uint32_t VectorFlags(const Sqrat::Object& flags, bool allowAdd)
{
    // A number is taken whole; allowAdd filters just the names in the array form.
    if (flags.GetType() == OT_INTEGER || flags.GetType() == OT_FLOAT) return uint32_t(SqObjectToInt(flags, 0));
    if (flags.GetType() != OT_ARRAY) return 0;
    struct Name {
        const char* text;
        uint32_t bit;
    };
    static constexpr Name kNames[] = {{"add", kVecFlagAdd},           {"nomuki", kVecFlagNoMuki},
                                      {"vec_Div", kVectorDiv},        {"vec_Bound", kVectorBound},
                                      {"vec_Normal", kVectorNormal},  {"vec_Keep", kVectorKeep},
                                      {"vec_DivKeep", kVectorDivKeep}};
    SQ_ObjectArray array(flags);
    uint32_t bits = 0;
    const int size = array.GetSize();
    for (int i = 0; i < size; ++i) {
        Sqrat::Object item;
        // Elements that are not strings are skipped, and unknown names add no bit. For example
        // "vec_Div" with "add" gives 0x20000000 + 1 = 0x20000001.
        if (!array.GetAt(item, i) || item.GetType() != OT_STRING) continue;
        const std::optional<std::string> text = SqObjectToString(item);
        for (const Name& n : kNames) {
            if (text && *text == n.text && (allowAdd || n.bit != kVecFlagAdd)) bits |= n.bit;
        }
    }
    return bits;
}

// The five motion vectors: normal (the object's own motion), bound (knock-back motion), div and
// divkeep (the two decaying motions) and keep.
BTLVECTOR& NormalVector(CHARA_DATA& o) { return o.ownMotion; }
BTLVECTOR& BoundVector(CHARA_DATA& o) { return o.knockMotion; }
// The array order is div, keep, divkeep, which is not the order of the flag bits; go through these
// accessors instead of indexing.
BTLVECTOR& DivVector(CHARA_DATA& o) { return o.decayMotion[0]; }
BTLVECTOR& KeepVector(CHARA_DATA& o) { return o.decayMotion[1]; }
BTLVECTOR& DivKeepVector(CHARA_DATA& o) { return o.decayMotion[2]; }

// The captured object of o (its parent's capture link first); null when there is none.
CHARA_DATA* CapturedOf(CHARA_DATA& o)
{
    // A parent without a captured object does not end the search; the object's own link is tried
    // next.
    if (CHARA_DATA* parent = ResolveObject(o.parent)) {
        if (CHARA_DATA* c = ResolveObject(parent->linked)) return c;
    }
    return ResolveObject(o.linked);
}

// An empty field leaves the stored value alone, while 0 writes a zero.
struct GivenVector {
    std::optional<int32_t> x, y, addx, addy;
};

void ApplyVector(BTLVECTOR& v, const GivenVector& g, bool add)
{
    auto apply = [add](int32_t& field, const std::optional<int32_t>& value) {
        // Adds in unsigned arithmetic, so a sum past the int32_t range wraps instead of being
        // undefined.
        if (value) field = add ? int32_t(uint32_t(field) + uint32_t(*value)) : *value;
    };
    apply(v.vx, g.x);
    apply(v.vy, g.y);
    apply(v.ax, g.addx);
    apply(v.ay, g.addy);
    // Replacing a speed also restarts the running value from it; adding leaves the running value
    // as it was.
    if (!add) {
        if (g.x) v.curX = *g.x;
        if (g.y) v.curY = *g.y;
    }
}

// Scripts give x as positive towards facing 0. For facing 1 the x speed and x acceleration are
// negated first, so 300 is stored as -300, unless the nomuki flag is set; y is never turned. The
// vector is passed by value because of this change.
void SetVectorOn(CHARA_DATA& o, GivenVector g, uint32_t flags)
{
    if ((flags & kVecFlagNoMuki) == 0 && o.facing == 1) {
        if (g.x) g.x = int32_t(0u - uint32_t(*g.x));
        if (g.addx) g.addx = int32_t(0u - uint32_t(*g.addx));
    }
    const bool add = (flags & kVecFlagAdd) != 0;
    // The normal vector is left out of this set on purpose: it is written when no other vector is
    // named, or when it is named beside them. Flags of 1 alone therefore add to the normal vector.
    const uint32_t named = flags & (kVectorDiv | kVectorDivKeep | kVectorBound | kVectorKeep);
    if (flags & kVectorDiv) ApplyVector(DivVector(o), g, add);
    if (flags & kVectorDivKeep) ApplyVector(DivKeepVector(o), g, add);
    if (flags & kVectorBound) ApplyVector(BoundVector(o), g, add);
    if (flags & kVectorKeep) ApplyVector(KeepVector(o), g, add);
    if (named == 0 || (flags & kVectorNormal)) ApplyVector(NormalVector(o), g, add);
}

// Gives a sign that a script can multiply an x value by: 1 for facing 0 and -1 otherwise.
int GetMuki()
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return 0;
    return o->facing == 0 ? 1 : -1;
}

// Script direction 0 stores facing 1 and direction 1 stores facing 0; 10 turns the object round.
// Other values, such as the automatic -1, take the requested facing, or turn round when that is
// negative. Afterwards the requested facing equals the real one, so CheckFurimuki answers 0.
void SetMuki(int dir)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return;
    uint8_t facing;
    if (dir == 0) facing = 1;
    else if (dir == 1) facing = 0;
    else if (dir == 10 || int8_t(o->requestedFacing) < 0) facing = o->facing ? 0 : 1;
    else facing = o->requestedFacing;
    // Must be worked out before the next line overwrites the old facing.
    const bool changed = facing != o->facing;
    o->facing = o->requestedFacing = facing;
    if (changed) {
        // Both input records are mirrored on a real turn alone; a call that keeps the facing must
        // not swap the directions already held.
        o->input.MirrorDirections();
        o->rawInput.MirrorDirections();
        o->framesSinceTurn = 0;
    }
    // The facing-change mark: the push ranking's next attacker test of this player is vetoed.
    if (o->IsFighter()) {
        if (PLAYER_DATA* owner = o->GetRootPlayer()) owner->positionBufferWord = 1;
    }
    // Runs even when the facing stayed the same, so children that had drifted from it are passed
    // the value again.
    PropagateFacingToChildren(*o);
}

// Answers 1 while the object is asked to face another way than it does; SetMuki settles the
// difference.
int CheckFurimuki()
{
    CHARA_DATA* o = MoveMotionCurrent();
    return o != nullptr && o->facing != o->requestedFacing ? 1 : 0;
}

// Adds the base to the object's offset, in unsigned arithmetic so that overflow wraps. Asking for
// the captured object when there is none gives a default position.
CCharaPosition GetPosition(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return {};
    const int32_t flags = IsTable(args) ? SqGetIntSlot(args, "flags", 0) : 0;
    CHARA_DATA* target = (flags & kPositionCaptureChara) ? CapturedOf(*o) : o;
    if (target == nullptr) return {};
    return {int32_t(uint32_t(target->baseX) + uint32_t(target->posX)), int32_t(uint32_t(target->baseY) + uint32_t(target->posY))};
}

// Stays null until SetStartPositionRoutine installs a routine; MoveStartPosition then answers with
// the world x instead.
StartPositionRoutine g_startPosition = nullptr;

int MoveStartPosition()
{
    CHARA_DATA* o = MoveMotionCurrent();
    // An object that is no longer active gives 0 and never reaches the installed routine.
    if (o == nullptr || !o->IsActive()) return 0;
    if (g_startPosition == nullptr) return chara::WorldX(*o);
    return g_startPosition(*o);
}

// The object's world position in screen pixels through the battle camera.
CCharaPosition GetScreenPosition()
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return {};
    const auto [x, y] = GetBattleCamera().WorldToScreen(chara::WorldX(*o), chara::WorldY(*o));
    return {x, y};
}

// The object's player's entry of position-buffer row 0 (left-right order) or 1; 0 outside them.
int GetPositionBuffer(int row)
{
    CHARA_DATA* o = MoveMotionCurrent();
    const BTL_POSITION_BUFFERS& buffers = Battle().positionBuffers;
    // Both indexes are checked before the read: the row comes from the script, and the slot from
    // the object.
    if (o == nullptr || row < 0 || size_t(row) >= buffers.rank.size() || o->ownerSlot >= buffers.rank[0].size()) return 0;
    return buffers.rank[size_t(row)][o->ownerSlot];
}

// Writes the offset and leaves the target's base alone, while GetPosition returns base plus
// offset; the two agree when the base is 0. A coordinate missing from the table keeps its old
// value. The answer is 0 when there is no target or the argument has neither accepted form.
int SetPosition(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return 0;
    std::optional<int32_t> x, y;
    int32_t flags = 0;
    if (IsTable(args)) {
        x = GivenSlot(args, "x");
        y = GivenSlot(args, "y");
        flags = SqGetIntSlot(args, "flags", 0);
    } else if (const CCharaPosition* p = args.GetType() == OT_INSTANCE ? args.Cast<CCharaPosition*>() : nullptr) {
        // A position object always supplies both coordinates and has no flags, so it is a plain
        // absolute move of the current object.
        x = p->x;
        y = p->y;
    } else {
        return 0;
    }
    CHARA_DATA* target = (flags & kPositionCaptureChara) ? CapturedOf(*o) : o;
    if (target == nullptr) return 0;
    // The sign follows the target's facing, not the caller's, and changes before the scaling: with
    // facing 1 and pixels, x = 10 becomes -10 and then -1280.
    if ((flags & kPositionChangeMuki) && target->facing == 1 && x) x = int32_t(0u - uint32_t(*x));
    if (flags & kPositionPixels) {
        if (x) x = int32_t(uint32_t(*x) * 128u);
        if (y) y = int32_t(uint32_t(*y) * 128u);
    }
    const bool add = (flags & kPositionAdd) != 0;
    if (x) target->posX = add ? int32_t(uint32_t(target->posX) + uint32_t(*x)) : *x;
    if (y) target->posY = add ? int32_t(uint32_t(target->posY) + uint32_t(*y)) : *y;
    // Keeps the held object where it was while its holder moves. Say the current object is the
    // target and moves to 700, with the held one at base 500 and offset 100: the offset becomes
    // 600 - 700 = -100 and the base 700, which still adds up to 600. The holder's new position
    // must already be stored.
    if (flags & kPositionNoMoveChild) {
        if (CHARA_DATA* held = ResolveObject(target->linked)) {
            if (x) {
                held->posX = int32_t(uint32_t(held->posX) + uint32_t(held->baseX) - uint32_t(target->posX));
                held->baseX = o->posX;
            }
            if (y) {
                held->posY = int32_t(uint32_t(held->posY) + uint32_t(held->baseY) - uint32_t(target->posY));
                held->baseY = o->posY;
            }
        }
    }
    return 1;
}

// Returns one vector even if several are named, in the order div, bound, keep, divkeep, then
// normal. The x parts are turned back for facing 1, so a stored -300 reads as 300 and matches what
// SetVector was given. The add flag has no effect here.
CCharaVector GetVector(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return {};
    const uint32_t flags = IsTable(args) ? VectorFlags(args.GetSlot("flags"), true) : 0;
    const BTLVECTOR& v = (flags & kVectorDiv)       ? DivVector(*o)
                         : (flags & kVectorBound)   ? BoundVector(*o)
                         : (flags & kVectorKeep)    ? KeepVector(*o)
                         : (flags & kVectorDivKeep) ? DivKeepVector(*o)
                                                    : NormalVector(*o);
    CCharaVector out{v.vx, v.vy, v.ax, v.ay};
    if ((flags & kVecFlagNoMuki) == 0 && o->facing == 1) {
        out.x = int32_t(0u - uint32_t(out.x));
        out.addx = int32_t(0u - uint32_t(out.addx));
    }
    return out;
}

// Slots left out of the table keep their stored values. The return value is 0 in every case, so it
// says nothing about success.
int SetVector(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr || !IsTable(args)) return 0;
    const GivenVector g{GivenSlot(args, "x"), GivenSlot(args, "y"), GivenSlot(args, "addx"), GivenSlot(args, "addy")};
    SetVectorOn(*o, g, VectorFlags(args.GetSlot("flags"), true));
    return 0;
}

// Unlike the table form, all four parts count as given, so zeros in the object are written too.
int SetVector_CCharaVector(CCharaVector v, Sqrat::Object flags)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return 0;
    SetVectorOn(*o, GivenVector{v.x, v.y, v.addx, v.addy}, VectorFlags(flags, true));
    return 0;
}

void SetVector_MaxX(int v)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return;
    // The limit carries the sign of the facing, as the x speed does, and keeps 16 bits of the
    // value.
    o->vxLimit = int16_t(o->facing == 1 ? -v : v);
}

// The presence of a slot chooses the axis; its value is not used, so x = 0 clears x as well.
// Normal and div motion stop along with the sine motion, while bound, keep and divkeep carry on.
// The speed limit exists for x alone and goes with it.
int ClearTriVector(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr || !IsTable(args)) return 0;
    if (GivenSlot(args, "x")) {
        for (BTLVECTOR* v : {&NormalVector(*o), &DivVector(*o)}) v->vx = v->ax = v->curX = 0;
        o->sineX = {};
        o->vxLimit = 0;
    }
    if (GivenSlot(args, "y")) {
        for (BTLVECTOR* v : {&NormalVector(*o), &DivVector(*o)}) v->vy = v->ay = v->curY = 0;
        o->sineY = {};
    }
    return 0;
}

// The rotation: angle[0] the angle (0..9999, 10000 a full turn), angle[1..2] the centre.
int GetAngle()
{
    CHARA_DATA* o = MoveMotionCurrent();
    return o != nullptr ? o->angle[0] : 0;
}

int SetAngle(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr || !IsTable(args)) return 1;
    std::optional<int64_t> angle = GivenSlot(args, "angle");
    if (!angle) {
        // Read when "angle" is absent. 1.0 becomes 5000, half a turn, and 0.5 becomes 2500, a
        // quarter.
        Sqrat::Object f = args.GetSlot("angle_float");
        if (f.GetType() == OT_FLOAT || f.GetType() == OT_INTEGER) angle = int64_t(f.Cast<float>() * 5000.0f);
    }
    const int32_t flags = SqGetIntSlot(args, "flags", 0);
    const bool centreAdd = (flags & kAnglePositionAdd) != 0;
    // The centre can be moved without touching the angle, since the two are handled apart.
    if (std::optional<int32_t> cx = GivenSlot(args, "cx")) o->angle[1] = centreAdd ? o->angle[1] + *cx : *cx;
    if (std::optional<int32_t> cy = GivenSlot(args, "cy")) o->angle[2] = centreAdd ? o->angle[2] + *cy : *cy;
    if (angle) {
        // The sum is made in 64 bits, so a large added angle cannot overflow before it is reduced.
        int64_t a = (flags & kAngleAdd) ? o->angle[0] + *angle : *angle;
        a %= 10000;
        // The remainder keeps the sign of its left side in C++, so -2500 stays negative and is
        // lifted to 7500; 12500 has already become 2500.
        if (a < 0) a += 10000;
        o->angle[0] = int32_t(a);
    }
    return 1;
}

// Uses the same unit as SetScale, 10000 for normal size; the fraction left after multiplying is
// dropped.
CCharaPosition GetScale()
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return {};
    return {int32_t(o->scaleX * 10000.0f), int32_t(o->scaleY * 10000.0f)};
}

// An axis that is left out goes back to normal size instead of keeping its value: x = 5000 alone
// halves the width and sets the height to 1.0. An argument that is not a table resets both.
void SetScale(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr) return;
    const bool table = IsTable(args);
    o->scaleX = float(table ? SqGetIntSlot(args, "x", 10000) : 10000) / 10000.0f;
    o->scaleY = float(table ? SqGetIntSlot(args, "y", 10000) : 10000) / 10000.0f;
}

// Kind 0 is _CharaPrio_None and leaves the priority as it is.
void SetPrioKind(int kind)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o != nullptr && kind != 0) SetPrio(*o, kind, 0);
}

void SetSpPrio(Sqrat::Object args)
{
    CHARA_DATA* o = MoveMotionCurrent();
    if (o == nullptr || !IsTable(args)) return;
    // Writes the priority directly with an offset of 148, so 2 is stored as 150. 0 means not
    // given.
    if (const int32_t prio = SqGetIntSlot(args, "prio", 0); prio != 0) o->drawPriority = int16_t(prio + 148);
    const int32_t def = SqGetIntSlot(args, "priodef", -1);
    // Runs after the direct write, so with both slots present SetPrio has the last word.
    // "prioplus" is used just in this branch.
    if (def > 0) SetPrio(*o, def, SqGetIntSlot(args, "prioplus", 0));
}

// Values repeat the flag constants at the top and must change together with them. The vector bits
// are cast to int32_t, which makes the top one negative, and VectorFlags turns them back.
// Priorities 3 to 22 are left out because they are generated during registration.
constexpr NamedConstant kMotionConstants[] = {
    {"_Direction_Auto", -1},       {"_Direction_Left", 0},         {"_Direction_Right", 1},
    {"_Direction_Reverse", 10},    {"_Position_CaptureChara", 1},  {"_Position_CaptureShift", 2},
    {"_Position_ToolShift", 2},    {"_Position_ChangeMuki", 4},    {"_Position_Add", 8},
    {"_Position_NoMoveChild", 16}, {"_Angle_AngleAdd", 1},         {"_Angle_PositionAdd", 2},
    {"_VecFlag_Add", 1},           {"_VecFlag_NoMuki", 2},         {"_Vector_Normal", int32_t(kVectorNormal)},
    {"_Vector_Bound", int32_t(kVectorBound)}, {"_Vector_Div", int32_t(kVectorDiv)},
    {"_Vector_Keep", int32_t(kVectorKeep)},   {"_Vector_DivKeep", int32_t(kVectorDivKeep)},
    {"_CharaPrio_None", 0},        {"_CharaPrio_Near", 1},         {"_CharaPrio_Far", 2},
    {"_CharaPrio_Parent_P1", 23},  {"_CharaPrio_Parent_M1", 24},   {"_CharaPrio_Parent_BG", 25},
    {"_CharaPrio_Near_P1", 26},    {"_CharaPrio_GaugeCombo_P1", 27}, {"_CharaPrio_GaugeHP_P1", 28},
};

}  // namespace

// Passing null brings back the world x answer of MoveStartPosition.
void SetStartPositionRoutine(StartPositionRoutine routine) { g_startPosition = routine; }

void RegisterMoveMotionFunctions(HSQUIRRELVM vm, Sqrat::Table& t)
{
    // Script names match the C++ names except "SetPrio", which is bound to SetPrioKind because the
    // engine's own SetPrio takes an object as well.
    t.Func("GetMuki", &GetMuki)
        .Func("SetMuki", &SetMuki)
        .Func("CheckFurimuki", &CheckFurimuki)
        .Func("GetPosition", &GetPosition)
        .Func("SetPosition", &SetPosition)
        .Func("MoveStartPosition", &MoveStartPosition)
        .Func("GetScreenPosition", &GetScreenPosition)
        .Func("GetPositionBuffer", &GetPositionBuffer)
        .Func("GetVector", &GetVector)
        .Func("SetVector", &SetVector)
        .Func("SetVector_CCharaVector", &SetVector_CCharaVector)
        .Func("SetVector_MaxX", &SetVector_MaxX)
        .Func("ClearTriVector", &ClearTriVector)
        .Func("GetAngle", &GetAngle)
        .Func("SetAngle", &SetAngle)
        .Func("GetScale", &GetScale)
        .Func("SetScale", &SetScale)
        .Func("SetPrio", &SetPrioKind)
        .Func("SetSpPrio", &SetSpPrio);
    RegisterConstants(vm, kMotionConstants);
    std::vector<NamedConstant> layers;
    // The constants hold bare pointers into these strings, so the list must outlive them; being
    // static, it is built once and stays in place.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 10; ++i) n.push_back("_CharaPrio_Near_Layer_" + std::to_string(i));
        for (int i = 0; i < 10; ++i) n.push_back("_CharaPrio_Far_Layer_" + std::to_string(i));
        return n;
    }();
    // Fills the gap in the fixed table: near layers 0 to 9 get 3 to 12 and far layers 0 to 9 get
    // 13 to 22, just below _CharaPrio_Parent_P1 at 23.
    for (size_t i = 0; i < names.size(); ++i) layers.push_back({names[i].c_str(), int32_t(3 + i)});
    RegisterConstants(vm, layers);
}
