#include "code/sqfunccpp/btlmvvalues.h"

#include <algorithm>
#include <cstdint>
#include <climits>

#include "code/btlfunc/btlobject.h"
#include "code/btlfunc/btlroutine.h"
#include "code/btlfunc/btlstatusstack.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

CHARA_DATA* Current() { return BattleStatusStack().Current(); }

CHARA_DATA* Root(CHARA_DATA* o)
{
    if (o == nullptr) return nullptr;
    CHARA_DATA* parent = ResolveObject(o->parent);
    return parent != nullptr ? parent : o;
}

constexpr int kLpRow = 10;
constexpr int kValAdd = 2;

// LP: two rows of ten per object. An index outside them reads 0 and writes nothing.
int32_t* Lp(int row, int i)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || row < 0 || row > 1 || i < 0 || i >= kLpRow) return nullptr;
    return &o->patternVariables[size_t(row * kLpRow + i)];
}

// SP: 64 values of the owner player of the root object.
int32_t* Sp(int i)
{
    CHARA_DATA* root = Root(Current());
    PLAYER_DATA* p = root != nullptr ? root->GetRootPlayer() : nullptr;
    if (p == nullptr || i < 0 || i >= int(p->valueTable.size())) return nullptr;
    return &p->valueTable[size_t(i)];
}

// PP: the four words of the root object's player, which its extra gauge reads.
int32_t* Pp(int i)
{
    CHARA_DATA* root = Root(Current());
    PLAYER_DATA* p = root != nullptr ? root->GetRootPlayer() : nullptr;
    if (p == nullptr || i < 0 || i >= int(p->pp.size())) return nullptr;
    return &p->pp[size_t(i)];
}

int Read(const int32_t* v) { return v ? *v : 0; }
void Write(int32_t* v, int value)
{
    if (v) *v = value;
}
int Add(int32_t* v, int value)
{
    if (v == nullptr) return 0;
    *v = int32_t(uint32_t(*v) + uint32_t(value));
    return *v;
}

int GetLP(int i) { return Read(Lp(0, i)); }
void SetLP(int i, int v) { Write(Lp(0, i), v); }
int AddLP(int i, int v) { return Add(Lp(0, i), v); }
int GetLPEx(int row, int i) { return Read(Lp(row, i)); }
void SetLPEx(int row, int i, int v) { Write(Lp(row, i), v); }
int AddLPEx(int row, int i, int v) { return Add(Lp(row, i), v); }
int GetSP(int i) { return Read(Sp(i)); }
void SetSP(int i, int v) { Write(Sp(i), v); }
int AddSP(int i, int v) { return Add(Sp(i), v); }
int GetPP(int i) { return Read(Pp(i)); }
void SetPP(int i, int v) { Write(Pp(i), v); }
int AddPP(int i, int v) { return Add(Pp(i), v); }

// Replaces or removes the owner player's extra gauge: type 2 makes one, other types only remove.
int PcGauge_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE || o->GetRootPlayer() == nullptr) return 0;
    SetPlayerExtraGauge(*o, SqGetIntSlot(args, "type", 0));
    return 1;
}

int SetWallCount(int n)
{
    CHARA_DATA* root = Root(Current());
    if (root == nullptr) return 0;
    if (n >= 0 && (n == 0 || chara::IsInKnockBack(*root))) root->wallCount = uint8_t(n);
    return root->wallCount;
}

int SetHoseiMinValue(int v)
{
    CHARA_DATA* root = Root(Current());
    if (root == nullptr) return 0;
    root->minScaling = uint8_t(std::clamp(v, 0, 255));
    return 1;
}

int GetHoseiMinValue()
{
    CHARA_DATA* root = Root(Current());
    return root == nullptr || root->minScaling == 0 ? 100 : root->minScaling;
}

// The bound correction: -10000 resets it; outside a bound state it is 0; inside, at least 1.
int BoundCorrect_Calc(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int16_t num = int16_t(uint16_t(SqGetIntSlot(args, "num", 0)));
    if (num == -10000) {
        o->boundCorrection = 0;
        return 0;
    }
    o->boundCorrection = int16_t(o->boundCorrection + num);
    if (!chara::IsInKnockBack(*o)) {
        o->boundCorrection = 0;
        return 0;
    }
    if (o->boundCorrection <= 0) o->boundCorrection = 1;
    return o->boundCorrection;
}

// An effect that passes its hit stop to its parent (partner flag bit 2 while it runs) shares the
// hit stop of its linked object on the same side.
CHARA_DATA& HitStopHolder(CHARA_DATA& o)
{
    const TIMED_OVERRIDE<uint8_t>& partner = o.overrides.partner;
    if (!o.IsEffect() || !partner.Active() || (partner.value & 2) == 0) return o;
    CHARA_DATA* linked = ResolveObject(o.linked);
    return linked != nullptr && linked->side == o.side ? *linked : o;
}

int GetHitStop()
{
    CHARA_DATA* o = Current();
    return o ? HitStopHolder(*o).hitStop : 0;
}

void SetHitStop(int n, int op)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return;
    CHARA_DATA& holder = HitStopHolder(*o);
    int64_t value = n;
    if (op == kValAdd) value += holder.hitStop;
    holder.hitStop = int16_t(std::clamp<int64_t>(value, 0, INT16_MAX));
    if (&holder != o) o->hitStop = 0;
    if (holder.hitStop == 0) {
        holder.overrides.hitThrough = 0;
        holder.hitStopDelay = 0;
    }
}

// Virtual-guard time: a negative n reads it, any other stores its low byte.
int VGuard_Time(int n)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    if (n >= 0) o->vguardTime = uint8_t(n);
    return o->vguardTime;
}

// The root's cancel table: kind 1, 2, 4, 8, 6 name entries 1 to 5; any other kind entry 0.
int GetMvCancel(int kind)
{
    CHARA_DATA* root = Root(Current());
    if (root == nullptr) return 0;
    const int entry = kind == 1 ? 1 : kind == 2 ? 2 : kind == 4 ? 3 : kind == 8 ? 4 : kind == 6 ? 5 : 0;
    return root->cancelSnapshot[size_t(entry)];
}

// The air-skill window of the owner player of the root: begun (state 1, timer 0) and checked (10).
PLAYER_DATA* RootOwner()
{
    CHARA_DATA* root = Root(Current());
    return root != nullptr ? root->GetRootPlayer() : nullptr;
}
void AirSkill_Begin()
{
    if (PLAYER_DATA* p = RootOwner()) {
        p->SkillWindowState() = 1;
        p->SkillWindowCounter() = 0;
    }
}
void AirSkill_Check()
{
    if (PLAYER_DATA* p = RootOwner()) p->SkillWindowState() = 10;
}

}  // namespace

void RegisterMoveValueFunctions(Sqrat::Table& t)
{
    t.Func("GetLP", &GetLP)
        .Func("SetLP", &SetLP)
        .Func("AddLP", &AddLP)
        .Func("GetLPEx", &GetLPEx)
        .Func("SetLPEx", &SetLPEx)
        .Func("AddLPEx", &AddLPEx)
        .Func("GetSP", &GetSP)
        .Func("SetSP", &SetSP)
        .Func("AddSP", &AddSP)
        .Func("GetPP", &GetPP)
        .Func("SetPP", &SetPP)
        .Func("AddPP", &AddPP)
        .Func("PcGauge_Set", &PcGauge_Set)
        .Func("SetWallCount", &SetWallCount)
        .Func("SetHoseiMinValue", &SetHoseiMinValue)
        .Func("GetHoseiMinValue", &GetHoseiMinValue)
        .Func("BoundCorrect_Calc", &BoundCorrect_Calc)
        .Func("GetHitStop", &GetHitStop)
        .Func("SetHitStop", &SetHitStop)
        .Func("VGuard_Time", &VGuard_Time)
        .Func("GetMvCancel", &GetMvCancel)
        .Func("AirSkill_Begin", &AirSkill_Begin)
        .Func("AirSkill_Check", &AirSkill_Check);
}
