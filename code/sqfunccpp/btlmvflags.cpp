/*
 * Gives move scripts their access to the timed overrides of the object whose script is running. A
 * setter finds that object through the status stack, reads its arguments from a table, and in most
 * cases hands them to SetTimed, which stores value, frames and flag unless a running override is
 * to be kept. Getters mostly report an override's value only while it is active. Nothing here
 * counts the frames down. When there is no current object, every script function returns 0.
 */
#include "code/sqfunccpp/btlmvflags.h"

#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/sqconstants.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

// Looked up again on each call, so the functions follow the stack as it changes. The result can be
// null, and callers must test it before use.
CHARA_DATA* MoveFlagsCurrent() { return BattleStatusStack().Current(); }

// Slot readers: a non-table argument reads every slot as absent.
int32_t MoveFlagsInt(const Sqrat::Object& args, const char* name, int32_t fallback = 0)
{
    // A call with a wrong argument type still goes through with the defaults: SetMoveableFlag
    // given a non-table stores -1 for 0 frames.
    return args.GetType() == OT_TABLE ? SqGetIntSlot(args, name, fallback) : fallback;
}
int32_t Int16(const Sqrat::Object& args, const char* name, int32_t fallback = 0)
{
    // Keeps the low 16 bits and extends their sign, so 65535 becomes -1 and 65537 becomes 1.
    return int16_t(uint16_t(MoveFlagsInt(args, name, fallback)));
}

// The keep rule: a new flag with 0x80 leaves a running value, its time and flag as they are.
template <class T>
bool Keep(const TIMED_OVERRIDE<T>& r, uint8_t flag)
{
    // Both conditions are needed. Flag 0x81 against 5 remaining frames keeps the old override;
    // against 0 frames it is overwritten as usual.
    return (flag & 0x80) != 0 && r.frames > 0;
}
template <class T>
void SetTimed(TIMED_OVERRIDE<T>& r, uint32_t value, int32_t time, uint8_t flag, uint32_t subKind = 0)
{
    // Stored ahead of the keep test, so the sub-kind changes even when the rest stays. Callers
    // that leave out `subKind` reset it to 0, which is why SetHitCheckFlag passes the existing one
    // back in.
    r.extra = subKind;
    if (Keep(r, flag)) return;
    // Narrows to the record's type: 0x1FF stored in a byte record becomes 0xFF.
    r.value = T(value);
    r.frames = time;
    // The whole flag is remembered, including bit 0x80, which EraseHitCheckFlag tests later.
    r.clearMask = flag;
}

template <class T>
uint32_t ActiveValue(const TIMED_OVERRIDE<T>& r)
{
    // A stale value may remain in the record after its time, so it must not be read directly. The
    // result does not tell an active 0 from an inactive override.
    return r.Active() ? uint32_t(r.value) : 0;
}

using Record8 = TIMED_OVERRIDE<uint8_t> CHARA_OVERRIDES::*;

// The setters that store the low byte of `val` for `time` frames.
struct ByteSetter {
    const char* name;
    // A pointer to member and not an address, because the object is known only when the script
    // calls.
    Record8 record;
};
// Name and record are taken from the same row, and the number of rows is computed at registration.
// A row can be added or moved without any other change.
constexpr ByteSetter kByteSetters[] = {
    {"SetCaptureHitFlag", &CHARA_OVERRIDES::captureHit},
    {"SetNoHoseiFlag", &CHARA_OVERRIDES::noScaling},
    {"SetNoHoseiHitFlag", &CHARA_OVERRIDES::noScalingHit},
    {"SetNoUkemiTimeLimitFlag", &CHARA_OVERRIDES::noRecoveryLimit},
    {"SetVirtualGuardFlag", &CHARA_OVERRIDES::virtualGuard},
    {"SetAliveFlag", &CHARA_OVERRIDES::alive},
    {"SetPartnerFlag", &CHARA_OVERRIDES::partner},
    {"SetForceUkemiTimeLimitFlag", &CHARA_OVERRIDES::forcedRecoveryLimit},
    {"SetSuperArmorFlag", &CHARA_OVERRIDES::superArmour},
    {"SetKasanariValue", &CHARA_OVERRIDES::pushValue},
    {"SetDrawAlpha", &CHARA_OVERRIDES::drawAlpha},
    {"SetInvAtkFlag", &CHARA_OVERRIDES::atkAttribute},
    {"SetInvDefFlag", &CHARA_OVERRIDES::defAttribute},
};

// Each row gets its own instantiation, so a plain function pointer is enough to know which record
// to set. The value passes through 16 bits and then a byte, so -1 is stored as 255, while the time
// keeps its full 32 bits. A missing time means 0 frames.
template <size_t I>
int SetByteFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    SetTimed(o->overrides.*(kByteSetters[I].record), uint32_t(Int16(args, "val")), MoveFlagsInt(args, "time"),
             uint8_t(Int16(args, "flag")));
    return 1;
}

template <size_t... I>
void BindByteSetters(Sqrat::Table& t, std::index_sequence<I...>)
{
    (t.Func(kByteSetters[I].name, &SetByteFlag<I>), ...);
}

// Counter-hit state: the counter-hit value while its time runs.
int SetCounterHitFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    TIMED_OVERRIDE<uint8_t>& r = o->overrides.counterHit;
    SetTimed(r, uint32_t(Int16(args, "val")), MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")));
    // Copies from the record and not from the argument, because the keep rule may have refused the
    // new value. If 2 is running and a call with flag 0x80 asks for 1, the byte becomes 2.
    if (r.Active()) o->counterHitByte = r.value;
    return 1;
}

int SetAsStatusFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    // Packs `special` above bit 7 and `normal` into the low byte. Special 2 with normal 1 gives
    // 0x0201; a missing half is filled with 255, so normal 1 alone gives 0xFF01.
    const uint32_t value = (uint32_t(MoveFlagsInt(args, "special", 255)) << 8) | (uint32_t(MoveFlagsInt(args, "normal", 255)) & 255);
    SetTimed(o->overrides.status, value, MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")));
    return 1;
}

// Serves the overrides whose value is a full 32-bit slot. It skips the Int16 narrowing on purpose
// of the value's width, so flags above bit 15 reach the record.
template <auto Record, const char* Slot>
int SetWordFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    SetTimed(o->overrides.*Record, uint32_t(MoveFlagsInt(args, Slot)), MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")));
    return 1;
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kPos[] = "pos";
constexpr char kAsFlags[] = "as_flags";
constexpr char kGuard[] = "guard";
constexpr char kVal[] = "val";

int SetMoveableFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    SetTimed(o->overrides.moveable1, uint32_t(MoveFlagsInt(args, "move", -1)), MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")));
    // Drops the second phase that an earlier SetMoveableFlagEx may have left. This happens even
    // when the keep rule leaves the first record alone.
    o->overrides.moveable2.Clear();
    return 1;
}

int SetMoveableFlagEx(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    const int32_t move = MoveFlagsInt(args, "move", -1), timeA = MoveFlagsInt(args, "timeA"), timeB = MoveFlagsInt(args, "timeB");
    const uint8_t flag = uint8_t(Int16(args, "flag"));
    SetTimed(o->overrides.moveable1, uint32_t(move), timeA, flag);
    // The second record holds the opposite state and is given both times added together, so it
    // outlasts the first. Move 1 with timeA 10 and timeB 5 stores 1 for 10 frames and 0 for 15,
    // leaving 5 in which only the second has time left. The sum is made in unsigned arithmetic
    // because signed overflow would be undefined. The keep rule is applied to each record
    // separately.
    SetTimed(o->overrides.moveable2, move == 0 ? 1u : 0u, int32_t(uint32_t(timeA) + uint32_t(timeB)), flag);
    return 1;
}

int SetChipDamStatus(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    // The type goes into the top byte and the amount into the low 16 bits, with bits 16 to 23 left
    // zero. Type 2 with value 300 gives 0x0200012C.
    const uint32_t value = (uint32_t(MoveFlagsInt(args, "type")) << 24) | (uint32_t(MoveFlagsInt(args, "value")) & 65535);
    SetTimed(o->overrides.chipDamage, value, MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")));
    return 1;
}

// The versus values keep their sub-kind `type` even when the rest is kept.
template <auto Record>
int SetVersusValue(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    SetTimed(o->overrides.*Record, uint32_t(Int16(args, "val")) & 255, MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")),
             uint32_t(Int16(args, "type")));
    return 1;
}

int SetAtkCatchFlag(Sqrat::Object args)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    ATK_CATCH_REQUEST& c = o->overrides.catchRequest;
    const uint8_t flag = uint8_t(Int16(args, "flag"));
    // These two masks are replaced before the keep test, so a script can change the conditions of
    // a running catch without restarting its time or moving its box.
    c.catchFlags = uint32_t(MoveFlagsInt(args, "catch_flags"));
    c.successFlags = uint32_t(MoveFlagsInt(args, "success_flags"));
    c.extra = 0;
    if ((flag & 0x80) != 0 && c.frames > 0) return 1;
    c.boxIndex = int16_t(uint16_t(MoveFlagsInt(args, "judra")));
    // The time is held in 16 bits and must not exceed 32767; 40000 would be stored as -25536,
    // which the getters below treat as not running.
    c.frames = int16_t(uint16_t(MoveFlagsInt(args, "time")));
    c.clearMask = flag;
    return 1;
}

int GetSuperArmorFlag()
{
    CHARA_DATA* o = MoveFlagsCurrent();
    return o ? int(ActiveValue(o->overrides.superArmour)) : 0;
}
int GetNoHoseiHitFlag()
{
    CHARA_DATA* o = MoveFlagsCurrent();
    return o ? int(ActiveValue(o->overrides.noScalingHit)) : 0;
}
int GetDrawAlpha(Sqrat::Object)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    return o ? int(ActiveValue(o->overrides.drawAlpha) & 255) : 0;
}
int GetCounterHitFlag()
{
    CHARA_DATA* o = MoveFlagsCurrent();
    // Reads the object's own byte and not the timed record, so the answer does not depend on the
    // override still being active.
    return o != nullptr && o->counterHitByte != 0 ? 1 : 0;
}
int GetAtkGuardFlag()
{
    CHARA_DATA* o = MoveFlagsCurrent();
    if (o == nullptr) return 0;
    // The override is combined with the flags of the current frame's attack, so it can add bits
    // but not remove them: frame flags 1 and an active override of 4 give 5. A frame may be
    // missing or have no attack, and then counts as 0.
    const uint32_t frame = o->currentFrame && o->currentFrame->attack ? AttackGuardFlags(*o->currentFrame->attack) : 0;
    return int(frame | ActiveValue(o->overrides.atkGuardFlags));
}
int GetAtkCatchJudraPos(Sqrat::Object)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    // A result of 0 can mean box 0 or no running request; GetAtkCatchIsDone tells the two apart.
    return o != nullptr && o->overrides.catchRequest.frames > 0 ? o->overrides.catchRequest.boxIndex : 0;
}
int GetAtkCatchIsDone(Sqrat::Object)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    // Answers 1 while a request has time left and its box index is not negative.
    return o != nullptr && o->overrides.catchRequest.frames > 0 && o->overrides.catchRequest.boxIndex >= 0 ? 1 : 0;
}

// Whether the catch box of the active catch request exists in the current frame.
int IsExistAtkCatchRect(Sqrat::Object)
{
    CHARA_DATA* o = MoveFlagsCurrent();
    return o != nullptr && GetCatchRect(*o, nullptr) ? 1 : 0;
}

// The two hit-check flag records; any other index has none.
TIMED_OVERRIDE<uint32_t>* HitCheckRecord(CHARA_DATA* o, int index)
{
    // Accepting null lets callers pass MoveFlagsCurrent() straight in, so one null test on the
    // result covers both a missing object and a bad index.
    if (o == nullptr) return nullptr;
    if (index == 0) return &o->overrides.hitFilter1;
    if (index == 1) return &o->overrides.hitFilter2;
    return nullptr;
}
int GetHitCheckFlag(int i)
{
    TIMED_OVERRIDE<uint32_t>* r = HitCheckRecord(MoveFlagsCurrent(), i);
    return r ? int(ActiveValue(*r)) : 0;
}
int AddHitCheckFlag(int i, int bits)
{
    TIMED_OVERRIDE<uint32_t>* r = HitCheckRecord(MoveFlagsCurrent(), i);
    if (r == nullptr) return 0;
    // Zero and negative arguments are ignored, so bit 31 cannot be set this way. The time is not
    // touched: bits added to an inactive record do not show in the result.
    if (bits > 0) r->value |= uint32_t(bits);
    return int(ActiveValue(*r));
}
int EraseHitCheckFlag(int i, int bits)
{
    TIMED_OVERRIDE<uint32_t>* r = HitCheckRecord(MoveFlagsCurrent(), i);
    if (r == nullptr) return 0;
    // Erasing works only on an active record that was not set with flag 0x80, which protects its
    // bits here too. Otherwise the value stays and is returned as it is. Value 7 with bits 2
    // becomes 5.
    if (r->Active() && r->value != 0 && (r->clearMask & 0x80) == 0) r->value &= ~uint32_t(bits);
    return int(ActiveValue(*r));
}
int SetHitCheckFlag(Sqrat::Object args)
{
    TIMED_OVERRIDE<uint32_t>* r = HitCheckRecord(MoveFlagsCurrent(), MoveFlagsInt(args, "type"));
    if (r == nullptr) return 0;
    const uint32_t add = uint32_t(MoveFlagsInt(args, "addval"));
    // A non-zero `addval` is merged with the active bits and `val` is then ignored: 8 added to an
    // active 3 gives 11, but just 8 once the old value has run out. The keep rule can still refuse
    // the result.
    const uint32_t value = add != 0 ? add | ActiveValue(*r) : uint32_t(MoveFlagsInt(args, "val"));
    SetTimed(*r, value, MoveFlagsInt(args, "time"), uint8_t(Int16(args, "flag")), r->extra);
    return 1;
}
int GetHitCheckMvFlag()
{
    CHARA_DATA* o = MoveFlagsCurrent();
    return o ? o->hitCheckFlags : 0;
}

// Some entries are unions of others: _CatchFlag_AtkGroundGuard is 1 | 4 and
// _CatchFlag_AtkGroundShield is 256 | 1024. The _HitCheckFlag_ values here use bits 0 to 4 and bit
// 30; the gap between them is filled by the numbered flags made at registration.
constexpr NamedConstant kFlagConstants[] = {
    {"_CancelFlag_None", 0}, {"_CancelFlag_Hit", 1}, {"_CancelFlag_Always", 2}, {"_CancelFlag_Damage", 3},
    {"_CancelFlag_Invalid", 255}, {"_AsFlag_ExCancel", 1}, {"_AsFlag_RelayTurn", 2}, {"_AsFlag_GuardRev", 4},
    {"_AsFlag_Guard_Stand", 16}, {"_AsFlag_Guard_Air", 32}, {"_AsFlag_Guard_Crouch", 64}, {"_AsFlag_DamageEx", 256},
    {"_CatchFlag_AtkStandGuard", 1}, {"_CatchFlag_AtkAirGuard", 2}, {"_CatchFlag_AtkCrouchGuard", 4},
    {"_CatchFlag_AtkGroundGuard", 5}, {"_CatchFlag_AtkAllGuard", 7}, {"_CatchFlag_AtkNoGuard", 8},
    {"_CatchFlag_AtkNoGuardThrow", 16}, {"_CatchFlag_StateStand", 32}, {"_CatchFlag_StateAir", 64},
    {"_CatchFlag_StateCrouch", 128}, {"_CatchFlag_AtkStandShield", 256}, {"_CatchFlag_AtkAirShield", 512},
    {"_CatchFlag_AtkCrouchShield", 1024}, {"_CatchFlag_AtkGroundShield", 1280},
    {"_CatchFlag_Invalid_Through_ExceptBound", 65536}, {"_CatchSuccess_HitSub", 1},
    {"_CatchSuccess_HitSub_Enemy", 2}, {"_CatchSuccess_HitSub_None", 4}, {"_CatchSuccess_FlagHit_Enemy", 8},
    {"_CatchSuccess_NoMuteki", 65536}, {"_CaptureHitFlag_Parent", 1}, {"_PartnerFlag_ToParentHitStatus", 1},
    {"_PartnerFlag_ToParentHitStop", 2}, {"_HitCheckFlag_Head", 1}, {"_HitCheckFlag_Body", 2},
    {"_HitCheckFlag_Legs", 4}, {"_HitCheckFlag_FireBall", 8}, {"_HitCheckFlag_Throw", 16},
    {"_HitCheckFlag_Reverse", 0x40000000},
};

}  // namespace

void RegisterMoveFlagFunctions(HSQUIRRELVM vm, Sqrat::Table& t)
{
    // The index sequence is as long as the table, so each row is bound once.
    BindByteSetters(t, std::make_index_sequence<std::size(kByteSetters)>{});
    t.Func("SetAsStatusFlag", &SetAsStatusFlag)
        .Func("SetAsPosStatusFlag", &SetWordFlag<&CHARA_OVERRIDES::posStatus, kPos>)
        .Func("SetAsFlag", &SetWordFlag<&CHARA_OVERRIDES::asFlags, kAsFlags>)
        .Func("SetAtkGuardFlag", &SetWordFlag<&CHARA_OVERRIDES::atkGuardFlags, kGuard>)
        .Func("SetSousaiFlag", &SetWordFlag<&CHARA_OVERRIDES::clashClass, kVal>)
        .Func("SetMoveableFlag", &SetMoveableFlag)
        .Func("SetMoveableFlagEx", &SetMoveableFlagEx)
        .Func("SetCounterHitFlag", &SetCounterHitFlag)
        .Func("SetChipDamStatus", &SetChipDamStatus)
        .Func("SetVsValue", &SetVersusValue<&CHARA_OVERRIDES::vsValue>)
        .Func("SetVsAtkValue", &SetVersusValue<&CHARA_OVERRIDES::vsAtkValue>)
        .Func("SetVsDefValue", &SetVersusValue<&CHARA_OVERRIDES::vsDefValue>)
        .Func("SetAtkCatchFlag", &SetAtkCatchFlag)
        .Func("GetSuperArmorFlag", &GetSuperArmorFlag)
        .Func("GetNoHoseiHitFlag", &GetNoHoseiHitFlag)
        .Func("GetDrawAlpha", &GetDrawAlpha)
        .Func("GetCounterHitFlag", &GetCounterHitFlag)
        .Func("GetAtkGuardFlag", &GetAtkGuardFlag)
        .Func("GetAtkCatchJudraPos", &GetAtkCatchJudraPos)
        .Func("GetAtkCatchIsDone", &GetAtkCatchIsDone)
        .Func("IsExistAtkCatchRect", &IsExistAtkCatchRect)
        .Func("GetHitCheckFlag", &GetHitCheckFlag)
        .Func("AddHitCheckFlag", &AddHitCheckFlag)
        .Func("EraseHitCheckFlag", &EraseHitCheckFlag)
        .Func("SetHitCheckFlag", &SetHitCheckFlag)
        .Func("GetHitCheckMvFlag", &GetHitCheckMvFlag);
    RegisterConstants(vm, kFlagConstants);
    // Static, because the constants built below point into these strings; the pointers stay valid
    // after this function returns, and a repeated registration reuses them. The list must not
    // change after it is built.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        // Numbers below 10 get a leading zero, so the names run from _HitCheckFlag_FlagEx00 to
        // _HitCheckFlag_FlagEx24.
        for (int i = 0; i <= 24; ++i) n.push_back((i < 10 ? "_HitCheckFlag_FlagEx0" : "_HitCheckFlag_FlagEx") + std::to_string(i));
        return n;
    }();
    std::vector<NamedConstant> ex;
    // Starts just above the five named low bits: index 0 gives 32 and index 24 gives 0x20000000,
    // bit 29. A further name would give 0x40000000 and collide with _HitCheckFlag_Reverse.
    for (size_t i = 0; i < names.size(); ++i) ex.push_back({names[i].c_str(), int32_t(32u << i)});
    RegisterConstants(vm, ex);
}
