#include "code/sqfunccpp/btlmvvalues.h"

#include <algorithm>
#include <cstdint>
#include <climits>

#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/btlfunc/gauge/pcgauge.h"

namespace {

CHARA_DATA* MoveValuesCurrent() { return BattleStatusStack().Current(); }

CHARA_DATA* MoveValuesRoot(CHARA_DATA* o) { return MoveScriptRoot(o); }

PLAYER_DATA* RootOwner()
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    return root != nullptr ? root->GetRootPlayer() : nullptr;
}

constexpr int kLpRow = 10;
constexpr int kMoveValuesValSet = 0, kMoveValuesValGet = 1, kMoveValuesValAdd = 2, kMoveValuesValClear = 3;

// LP: two rows of ten per object. An index outside them reads 0 and writes nothing.
int32_t* Lp(int row, int i)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || row < 0 || row > 1 || i < 0 || i >= kLpRow) return nullptr;
    return &o->patternVariables[size_t(row * kLpRow + i)];
}

// SP: 64 values of the owner player of the root object.
int32_t* Sp(int i)
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    PLAYER_DATA* p = root != nullptr ? root->GetRootPlayer() : nullptr;
    if (p == nullptr || i < 0 || i >= int(p->valueTable.size())) return nullptr;
    return &p->valueTable[size_t(i)];
}

// PP: the four words of the root object's player, which its extra gauge reads.
int32_t* Pp(int i)
{
    PLAYER_DATA* p = RootOwner();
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
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE || o->GetRootPlayer() == nullptr) return 0;
    SetPlayerExtraGauge(*o, SqGetIntSlot(args, "type", 0));
    return 1;
}

constexpr int kJumpParamSlots = 10;

// One of the root's ten jump parameters: set, add, clear (answers 1 at once) or get; a negative
// result is held at 0. Answers 1, the parameter for a get, -1 for a slot outside 0..9.
int TobiParam_Func(Sqrat::Object args)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int slot = SqGetIntSlot(args, "slot", -1);
    if (slot < 0 || slot >= kJumpParamSlots) return -1;
    int8_t& param = MoveValuesRoot(o)->scriptWords.jumpParams[size_t(slot)];
    const int type = SqGetIntSlot(args, "type", kMoveValuesValSet);
    const int val = SqGetIntSlot(args, "val", 0);
    switch (type) {
    case kMoveValuesValSet: param = int8_t(val); break;
    case kMoveValuesValAdd: param = int8_t(param + val); break;
    case kMoveValuesValClear: param = 0; return 1;
    default: break;
    }
    if (param < 0) param = 0;
    return type == kMoveValuesValGet ? param : 1;
}

// The object's jump end flag: a get reads it; set and clear need a slot in 0..9 (-1 otherwise).
int TobiParamEndFlag_Func(Sqrat::Object args)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const int type = SqGetIntSlot(args, "type", kMoveValuesValSet);
    if (type == kMoveValuesValGet) return o->scriptWords.jumpEndFlag;
    if (type != kMoveValuesValSet && type != kMoveValuesValClear) return 1;
    const int slot = SqGetIntSlot(args, "slot", -1);
    if (slot < 0 || slot >= kJumpParamSlots) return -1;
    o->scriptWords.jumpEndFlag = type == kMoveValuesValSet ? uint8_t(SqGetIntSlot(args, "val", 0)) : 0;
    return 1;
}

// Combo-limit bits 0..1023 of the root's owner player, with the bit set last (-1 none).
constexpr int kComboLimitBits = 1024;
void SetComboLimit(int bit)
{
    PLAYER_DATA* p = RootOwner();
    if (p == nullptr || bit < 0 || bit >= kComboLimitBits) return;
    p->comboLimitSet[size_t(bit / 32)] |= 1u << (bit % 32);
    p->comboLimitIndex = bit;
}
void ClearComboLimit(int bit)
{
    PLAYER_DATA* p = RootOwner();
    if (p == nullptr || bit >= kComboLimitBits) return;
    if (bit < 0) {
        p->comboLimitSet.fill(0);
        p->comboLimitIndex = -1;
        return;
    }
    p->comboLimitSet[size_t(bit / 32)] &= ~(1u << (bit % 32));
    if (p->comboLimitIndex == bit) p->comboLimitIndex = -1;
}

// The air counters are the per-move flags before the last one (cleared on the ground); counter 17
// counts the air jumps made, counter 19 names the air-jump permission.
constexpr int kAirCounterCount = kPerMoveFlagCount - 1;
constexpr int kAirJumpCounter = 17;
constexpr int kAirJumpPermission = 19;

// Air counter k of the object: counters 0..17 (17 counts air jumps), 19 the air-jump permission;
// any other k names nothing.
uint8_t* AirCounter(CHARA_DATA& o, int k)
{
    if (k == kAirJumpPermission) return &o.scriptWords.airJumpEnabled;
    if (k < 0 || k >= kAirCounterCount) return nullptr;
    return &o.perMoveFlags[size_t(k)];
}
int AddAirCount(int k, int n)
{
    CHARA_DATA* o = MoveValuesCurrent();
    uint8_t* counter = o ? AirCounter(*o, k) : nullptr;
    if (counter == nullptr) return 0;
    if (n != 0 && chara::PositionStatus(*o) == 1) *counter = uint8_t(std::clamp(int(*counter) + n, 0, 255));
    return *counter;
}
int AddAirJumpCount(int n) { return AddAirCount(kAirJumpCounter, n); }
void SetAirJumpOK(int v)
{
    if (CHARA_DATA* o = MoveValuesCurrent()) o->scriptWords.airJumpEnabled = uint8_t(v);
}

// The super-mode value of the root's owner player (never negative) and the object's limit value.
int SetEmpyricSunderMode(int v)
{
    PLAYER_DATA* p = RootOwner();
    if (p == nullptr) return 0;
    p->scriptWords.superModeValue = std::max(v, 0);
    return 1;
}
int GetEmpyricSunderMode()
{
    PLAYER_DATA* p = RootOwner();
    return p ? p->scriptWords.superModeValue : 0;
}
int SetKxtLimit(int v)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr) return 0;
    o->scriptWords.limitValue = v;
    return 1;
}

// Recovery: the object's recovery move flags (read only for a computer-controlled root), its
// recovery-command timing and the computer's recovery input.
int GetRecoverMvFlags()
{
    CHARA_DATA* o = MoveValuesCurrent();
    CHARA_DATA* root = MoveValuesRoot(o);
    return root != nullptr && root->controlByte == 1 ? o->recoverFlags : 0;
}
void SetRecoverMvFlags(int v)
{
    if (CHARA_DATA* o = MoveValuesCurrent()) o->recoverFlags = v;
}
int CheckRecoverCommandTiming()
{
    CHARA_DATA* o = MoveValuesCurrent();
    return o && o->recoverByte != 0 ? 1 : 0;
}
BtlMvFunc::MvRecoverStatus GetRecoverStatus()
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || !o->IsFighter()) return {};
    const CHARA_DATA::ComInput in = o->GetComInput();
    return {in.buttons, in.stick};
}

// Combo values of the object's side. The summary's combo point is its second rate (1..100).
int GetComboInfo(int kind)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr) return 0;
    const COMBO_SUMMARY& s = SideComboSummary(*o);
    const bool active = s.active != 0;
    switch (kind) {
    case 0: return active ? s.hits : 0;
    case 1: return active ? s.hitRecords : 0;
    case 2: return active ? s.TotalDamage() : 0;
    case 3: return active ? s.rate : 100;
    case 4: return active ? s.rate2 : 100;
    default: return -1;
    }
}
void AddComboCount(int n)
{
    if (CHARA_DATA* o = MoveValuesCurrent()) SideComboSummary(*o).AddHit(n, COMBO_HIT{}, false);
}
void SetComboRateValue(int v)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr) return;
    COMBO_SUMMARY& s = SideComboSummary(*o);
    if (s.active) s.rateValue = v;
}
// The combo rate steps down by the character's percent of the rate base each time the step
// counter reaches the character's threshold.
void AddComboRate()
{
    CHARA_DATA* o = MoveValuesCurrent();
    const PLAYER_DATA* p = o ? o->GetRootPlayer() : nullptr;
    const CHARA_DEFINITION* def = p ? p->GetCharaDef() : nullptr;
    if (def == nullptr) return;
    COMBO_SUMMARY& s = SideComboSummary(*o);
    const int32_t factor = int32_t(int64_t(s.rateValue) * def->gainComboPercent / 100);
    s.ApplyRateAtCount(def->gainComboThreshold, factor);
}
int ComboPoint_Calc(Sqrat::Object args)
{
    CHARA_DATA* o = MoveValuesCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    COMBO_SUMMARY& s = SideComboSummary(*o);
    const int32_t num = SqGetIntSlot(args, "num", 0);
    const int64_t point = num == -10000 ? 0 : int64_t(s.active ? s.rate2 : 100) + num;
    s.rate2 = int32_t(std::clamp<int64_t>(point, 1, 100));
    return s.active ? s.rate2 : 100;
}

int SetWallCount(int n)
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    if (root == nullptr) return 0;
    if (n >= 0 && (n == 0 || chara::IsInKnockBack(*root))) root->wallCount = uint8_t(n);
    return root->wallCount;
}

int SetHoseiMinValue(int v)
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    if (root == nullptr) return 0;
    root->minScaling = uint8_t(std::clamp(v, 0, 255));
    return 1;
}

int GetHoseiMinValue()
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    return root == nullptr || root->minScaling == 0 ? 100 : root->minScaling;
}

// The bound correction: -10000 resets it; outside a bound state it is 0; inside, at least 1.
int BoundCorrect_Calc(Sqrat::Object args)
{
    CHARA_DATA* o = MoveValuesCurrent();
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

// The root's cancel table: kind 1, 2, 4, 8, 6 name entries 1 to 5; any other kind entry 0.
int GetMvCancel(int kind)
{
    CHARA_DATA* root = MoveValuesRoot(MoveValuesCurrent());
    if (root == nullptr) return 0;
    const int entry = kind == 1 ? 1 : kind == 2 ? 2 : kind == 4 ? 3 : kind == 8 ? 4 : kind == 6 ? 5 : 0;
    return root->cancelSnapshot[size_t(entry)];
}

// The air-skill window of the owner player of the root: begun (state 1, timer 0) and checked (10).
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

CHARA_DATA* MoveScriptRoot(CHARA_DATA* o)
{
    if (o == nullptr) return nullptr;
    CHARA_DATA* parent = ResolveObject(o->parent);
    return parent != nullptr ? parent : o;
}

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
        .Func("TobiParam_Func", &TobiParam_Func)
        .Func("TobiParamEndFlag_Func", &TobiParamEndFlag_Func)
        .Func("SetEmpyricSunderMode", &SetEmpyricSunderMode)
        .Func("GetEmpyricSunderMode", &GetEmpyricSunderMode)
        .Func("SetKxtLimit", &SetKxtLimit)
        .Func("SetComboLimit", &SetComboLimit)
        .Func("ClearComboLimit", &ClearComboLimit)
        .Func("AddAirCount", &AddAirCount)
        .Func("AddAirJumpCount", &AddAirJumpCount)
        .Func("SetAirJumpOK", &SetAirJumpOK)
        .Func("GetRecoverMvFlags", &GetRecoverMvFlags)
        .Func("SetRecoverMvFlags", &SetRecoverMvFlags)
        .Func("CheckRecoverCommandTiming", &CheckRecoverCommandTiming)
        .Func("GetRecoverStatus", &GetRecoverStatus)
        .Func("GetComboInfo", &GetComboInfo)
        .Func("AddComboCount", &AddComboCount)
        .Func("SetComboRateValue", &SetComboRateValue)
        .Func("AddComboRate", &AddComboRate)
        .Func("ComboPoint_Calc", &ComboPoint_Calc)
        .Func("SetWallCount", &SetWallCount)
        .Func("SetHoseiMinValue", &SetHoseiMinValue)
        .Func("GetHoseiMinValue", &GetHoseiMinValue)
        .Func("BoundCorrect_Calc", &BoundCorrect_Calc)
        .Func("GetMvCancel", &GetMvCancel)
        .Func("AirSkill_Begin", &AirSkill_Begin)
        .Func("AirSkill_Check", &AirSkill_Check);
}
