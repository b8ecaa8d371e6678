/*
 * Gives scripts the `BtlMvStd` table, through which a move reads and steers the knock-back or
 * guard push of the object whose script is running. A pending record in `knockRequest` is moved to
 * `knockState` by the set functions, reported by `GetBoundStatus`, and dropped by the clear
 * functions. The finalize functions choose the next move from the row number in the running
 * record, so they have to be called before that record is cleared. Without a current object the
 * status is a default one and the actions do nothing.
 */
#include "code/sqfunccpp/btlmvstd.h"

#include <string>

#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

using BtlMvStdFunc::MvBoundStatus;
using BtlMvStdFunc::MvBoundVectorStatus;

namespace {

CHARA_DATA* MoveStdCurrent() { return BattleStatusStack().Current(); }

// `i` must be one of the `kBoundWord` indexes, as the index isn't checked here.
int32_t Word(const BOUND_RECORD& r, int i) { return r.words[size_t(i)]; }

constexpr uint32_t kAsFlagDamageEx = 0x100;
constexpr uint32_t kFrameAttackBoundFlag = 0x40000000;
// The two vector states after which a row without a finalize move returns to neutral.
constexpr int kVectorStateRanOut = 1;
constexpr int kVectorStateRunning = 2;

// The capture-state byte as scripts read it: 1 for any hold, with its kind bits moved into place.
int16_t CaptureBits(uint8_t held)
{
    if (held == 0) return 0;
    // Any hold sets bit 0, even when none of the four kind bits is present. For example 8 + 64
    // gives 1 | 2 | 0x40 = 0x43.
    int16_t v = 1;
    if (held & 8) v |= 2;
    if (held & 16) v |= 4;
    if (held & 64) v |= 0x40;
    if (held & 128) v |= 0x80;
    return v;
}

// Copies the state into a value the script can keep; later changes to the object don't show in it,
// so a script has to ask again each frame.
MvBoundStatus GetBoundStatus()
{
    MvBoundStatus s;
    const CHARA_DATA* o = MoveStdCurrent();
    if (o == nullptr) return s;
    const BOUND_RECORD& run = o->knockState;
    const bool bounding = chara::IsInKnockBack(*o);
    s.isCapture = CaptureBits(o->held);
    // 1 is a hit, 2 a guard push; `guardFlag` alone doesn't count unless the object is bounding.
    s.isBound = bounding ? (o->guardFlag != 0 ? 2 : 1) : 0;
    s.isDone = (s.isCapture != 0 || s.isBound != 0) ? 1 : 0;
    // A waiting request is reported just while no knock-back is running.
    if (!bounding) s.pendingBound = Word(o->knockRequest, kBoundWordRequestFlag) != 0 ? 1 : 0;
    s.down = int16_t(Word(run, kBoundWordDown));
    // Kept at full width for the table lookups below, while the script gets it cut to 16 bits.
    const uint32_t status = uint32_t(Word(run, kBoundWordStatus));
    s.Num = int16_t(status);
    s.VecCount = int16_t(Word(run, kBoundWordStep));
    s.VecMuki = Word(run, kBoundWordWallSide) == 1 ? 0 : 1;
    // A negative recovery time means there is no air recovery. With a time of 20 the answer is 0
    // at frame 19 and 1 from frame 20 on.
    s.AirUkemi = (o->airRecoveryTime >= 0 && o->vectorFrames[0] >= o->airRecoveryTime) ? 1 : 0;
    s.WallCount = o->wallCount;
    // Outside a knock-back the row number may be left over, so name and power keep their defaults.
    // A row without a name leaves the name unset.
    if (bounding) {
        if (const std::string* name = GetVectorStatusName(status)) s.Name = {true, *name};
        s.Power = int16_t(GetVectorStatusPower(status));
    }
    s.BoundTime = int16_t(Word(run, kBoundWordFramesLeft));
    s.BoundTimeAll = int16_t(Word(run, kBoundWordFramesInVector));
    // The frame and its attack data can both be missing, so each is tested before the flag is
    // read.
    const bool frameBound = o->currentFrame && o->currentFrame->attack &&
                            (o->currentFrame->attack->atf1 & kFrameAttackBoundFlag) != 0;
    const bool damageEx = o->overrides.asFlags.Active() && (o->overrides.asFlags.value & kAsFlagDamageEx) != 0;
    // Any one of three sources is enough: the timed override while it is active, the current
    // frame's attack, or the object's own flag.
    s.BoundFlag = (damageEx || frameBound || o->boundFlag != 0) ? 256 : 0;
    s.countMax = int16_t(Word(run, kBoundWordStepTime));
    s.countNow = int16_t(Word(run, kBoundWordFramesInStep));
    s.airUkemiNow = o->vectorFrames[0];
    // A negative time isn't passed on; the maximum then keeps its default.
    if (o->airRecoveryTime >= 0) s.airUkemiMax = o->airRecoveryTime;
    // The knock-back's speed as stored, without the object's own motion and without mirroring for
    // the facing.
    s.vecX = o->knockMotion.vx;
    s.vecY = o->knockMotion.vy;
    return s;
}

// Looks up one step (`col`) of a vector row, independent of any object. The result has `done` set
// to 1 when both the row and the step exist, and is a default one otherwise.
MvBoundVectorStatus GetBoundVectorStatus(int row, int col)
{
    MvBoundVectorStatus s;
    // Negative numbers must be refused before the casts, which would turn them into huge indexes.
    if (row < 0 || col < 0 || uint32_t(row) == kNoVectorStatus) return s;
    const BTLVECTORSTATUS* status = GetVectorStatus(uint32_t(row));
    const BTLVECTORSTEP* step = GetVectorStep(uint32_t(row), uint32_t(col));
    if (status == nullptr || step == nullptr) return s;
    s.done = 1;
    s.vectime = int16_t(step->vector_time);
    s.ukemiFailedTime = int16_t(step->ukemitime);
    s.ukemiNum = int16_t(step->ground_ukemi_num);
    s.power = int16_t(status->power);
    return s;
}

// The pending knock-back becomes the running one; the engine starts it (reaction pattern, motion,
// air-recovery time) unless the object is held, or always for a guard push.
void TakePendingBound(CHARA_DATA& o, bool guard)
{
    // The request is copied before it is reset; the reset keeps the same request from being taken
    // twice.
    o.knockState = o.knockRequest;
    o.knockRequest = BOUND_RECORD{};
    // Comes after the copy, since the knock-back to start is the one now in `knockState`. A held
    // object gets the record but no start, unless this is a guard push.
    if (guard || o.held == 0) chara::StartKnockBack(o);
    if (guard) o.guardFlag = 1;
}

int SetBoundStatus()
{
    if (CHARA_DATA* o = MoveStdCurrent()) TakePendingBound(*o, false);
    return 0;
}

int SetGuardStatus()
{
    if (CHARA_DATA* o = MoveStdCurrent()) TakePendingBound(*o, true);
    return 0;
}

// Removes the knock-back's motion along with its record and leaves the object's own motion alone,
// so no speed carries over, in the air or on the ground.
int ClearBound()
{
    if (CHARA_DATA* o = MoveStdCurrent()) {
        o->knockState = BOUND_RECORD{};
        o->knockMotion = BTLVECTOR{};
    }
    return 0;
}

// Ends a guard push; in the air the push's momentum carries over into the object's own motion.
int ClearGuard()
{
    CHARA_DATA* o = MoveStdCurrent();
    if (o == nullptr) return 0;
    o->knockState = BOUND_RECORD{};
    // Speed and acceleration are added before `knockMotion` is reset below, or the push would be
    // lost. An own speed of 100 with a push of -300 goes on at -200; on the ground the push simply
    // ends.
    if (chara::PositionStatus(*o) == 1) {
        o->ownMotion.vx += o->knockMotion.vx;
        o->ownMotion.ax += o->knockMotion.ax;
        o->ownMotion.vy += o->knockMotion.vy;
        o->ownMotion.ay += o->knockMotion.ay;
    }
    o->knockMotion = BTLVECTOR{};
    // Otherwise a later knock-back would be reported as a guard push.
    o->guardFlag = 0;
    o->guardCompanion = 0;
    return 0;
}

// The move after a bound or a guard push: the row's finalize move, else back to neutral when the
// vector ran out or still runs; a missing row changes nothing.
void Finalize(bool guard)
{
    CHARA_DATA* o = MoveStdCurrent();
    if (o == nullptr) return;
    const uint32_t row = uint32_t(Word(o->knockState, kBoundWordStatus));
    // The "no row" value is sorted out before the lookup.
    const BTLVECTORSTATUS* status = row == kNoVectorStatus ? nullptr : GetVectorStatus(row);
    if (status == nullptr) return;
    const std::string& name = guard ? status->Finalize_Guard : status->Finalize_Hit;
    const int32_t state = Word(o->knockState, kBoundWordVectorState);
    // A named finalize move is requested whatever the vector state; the state matters just for the
    // return to neutral, and with any other state no move is requested.
    if (!name.empty()) RequestNextMoveTable(*o, name);
    else if (state == kVectorStateRanOut || state == kVectorStateRunning) RequestNextMoveTable(*o, "Mv_Neutral");
}

int SetBoundFinalize()
{
    Finalize(false);
    return 0;
}

int SetGuardFinalize()
{
    Finalize(true);
    return 0;
}

// The null test comes first, so `FileExists` gets a real string; a null path answers 0 like a
// missing file.
int IsFileAlive(const char* path) { return path != nullptr && FileExists(path) ? 1 : 0; }
// Answers 0 for whatever object the script passes.
int CheckJud6Data(Sqrat::Object) { return 0; }

}  // namespace

// Returns 0 for a null VM and 1 once the table is in place. The quoted names are what scripts use,
// so changing one breaks the scripts that call it.
int RegisterMoveStdScriptApi(HSQUIRRELVM vm)
{
    if (vm == nullptr) return 0;
    using Sqrat::Class;
    Sqrat::Table t(vm);
    t.Func("GetBoundStatus", &GetBoundStatus)
        .Func("SetBoundStatus", &SetBoundStatus)
        .Func("SetBoundFinalize", &SetBoundFinalize)
        .Func("ClearBound", &ClearBound)
        .Func("SetGuardStatus", &SetGuardStatus)
        .Func("SetGuardFinalize", &SetGuardFinalize)
        .Func("ClearGuard", &ClearGuard)
        .Func("IsFileAlive", &IsFileAlive)
        .Func("CheckJud6Data", &CheckJud6Data)
        .Func("GetBoundVectorStatus", &GetBoundVectorStatus);
    // The class has to be bound for scripts to read the value `GetBoundStatus` returns. Many
    // entries can be reached both as a field and through a getter; others, such as the speeds and
    // the step counters, have just a getter.
    t.Bind("MvBoundStatus", Class<MvBoundStatus>(vm)
                                .Var("isDone", &MvBoundStatus::isDone)
                                .Var("isCapture", &MvBoundStatus::isCapture)
                                .Var("isBound", &MvBoundStatus::isBound)
                                .Var("Num", &MvBoundStatus::Num)
                                .Var("VecCount", &MvBoundStatus::VecCount)
                                .Var("WallCount", &MvBoundStatus::WallCount)
                                .Var("Name", &MvBoundStatus::Name)
                                .Var("Power", &MvBoundStatus::Power)
                                .Var("AirUkemi", &MvBoundStatus::AirUkemi)
                                .Var("VecMuki", &MvBoundStatus::VecMuki)
                                .Var("BoundTime", &MvBoundStatus::BoundTime)
                                .Var("BoundTimeAll", &MvBoundStatus::BoundTimeAll)
                                .Var("BoundFlag", &MvBoundStatus::BoundFlag)
                                .Func("IsDone", &MvBoundStatus::IsDone)
                                .Func("IsCapture", &MvBoundStatus::IsCapture)
                                .Func("IsBound", &MvBoundStatus::IsBound)
                                .Func("GetNum", &MvBoundStatus::GetNum)
                                .Func("GetVecCount", &MvBoundStatus::GetVecCount)
                                .Func("GetVecMuki", &MvBoundStatus::GetVecMuki)
                                .Func("GetAirUkemi", &MvBoundStatus::GetAirUkemi)
                                .Func("GetWallCount", &MvBoundStatus::GetWallCount)
                                .Func("GetName", &MvBoundStatus::GetName)
                                .Func("GetPower", &MvBoundStatus::GetPower)
                                .Func("GetBoundTime", &MvBoundStatus::GetBoundTime)
                                .Func("GetBoundTimeAll", &MvBoundStatus::GetBoundTimeAll)
                                .Func("GetBoundFlag", &MvBoundStatus::GetBoundFlag)
                                .Func("GetCountMax", &MvBoundStatus::GetCountMax)
                                .Func("GetCountMaxTrue", &MvBoundStatus::GetCountMaxTrue)
                                .Func("GetCountNow", &MvBoundStatus::GetCountNow)
                                .Func("GetAirUkemiTimeNow", &MvBoundStatus::GetAirUkemiTimeNow)
                                .Func("GetAirUkemiTimeMax", &MvBoundStatus::GetAirUkemiTimeMax)
                                .Func("GetVecX", &MvBoundStatus::GetVecX)
                                .Func("GetVecY", &MvBoundStatus::GetVecY)
                                .Func("IsDown", &MvBoundStatus::IsDown));
    // Bound with getters alone, so scripts can't change its fields directly.
    t.Bind("MvBoundVectorStatus", Class<MvBoundVectorStatus>(vm)
                                      .Func("IsDone", &MvBoundVectorStatus::IsDone)
                                      .Func("GetVectime", &MvBoundVectorStatus::GetVectime)
                                      .Func("GetUkemifailedtime", &MvBoundVectorStatus::GetUkemifailedtime)
                                      .Func("GetUkeminum_g", &MvBoundVectorStatus::GetUkeminum_g)
                                      .Func("GetPower", &MvBoundVectorStatus::GetPower));
    // Placed in the root table, so scripts reach the functions and both classes as
    // `BtlMvStd.<name>`.
    Sqrat::RootTable(vm).Bind("BtlMvStd", t);
    return 1;
}
