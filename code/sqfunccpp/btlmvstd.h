// The standard battle script's bound and guard functions ("BtlMvStd"): the knock-back a hit asks
// for takes effect when the reaction move calls SetBoundStatus (or SetGuardStatus for a guard
// push), and the finalize functions pick the move that follows from the vector status's
// "Finalize_Hit" / "Finalize_Guard" names. The rows are the vector statuses of
// "data/VectorTable.txt".
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/sqrat/sqrat.h"

namespace BtlMvStdFunc {

// A text member that reads null when there is no text (a bound without a table row).
struct OptionalText {
    bool present = false;
    std::string text;
};

struct MvBoundStatus {
    int16_t isDone = 0, isCapture = 0, isBound = 0, pendingBound = 0, down = 0, Num = 0, VecCount = 0, VecMuki = 0,
            AirUkemi = 0, WallCount = 0;
    OptionalText Name;
    int16_t Power = 0, BoundTime = 0, BoundTimeAll = 0, BoundFlag = 0, countMax = 0, countMaxTrue = 0, countNow = 0,
            airUkemiNow = 0, airUkemiMax = 0;
    int32_t vecX = 0, vecY = 0;

    int IsDone() const { return isDone; }
    int IsCapture() const { return isCapture; }
    int IsBound() const { return isBound; }
    int GetNum() const { return Num; }
    int GetVecCount() const { return VecCount; }
    int GetVecMuki() const { return VecMuki; }
    int GetAirUkemi() const { return AirUkemi; }
    int GetWallCount() const { return WallCount; }
    OptionalText GetName() const { return Name; }
    int GetPower() const { return Power; }
    int GetBoundTime() const { return BoundTime; }
    int GetBoundTimeAll() const { return BoundTimeAll; }
    int GetBoundFlag() const { return BoundFlag; }
    int GetCountMax() const { return countMax; }
    int GetCountMaxTrue() const { return countMaxTrue; }
    int GetCountNow() const { return countNow; }
    int GetAirUkemiTimeNow() const { return airUkemiNow; }
    int GetAirUkemiTimeMax() const { return airUkemiMax; }
    int GetVecX() const { return vecX; }
    int GetVecY() const { return vecY; }
    int IsDown() const { return down; }
};

struct MvBoundVectorStatus {
    int16_t done = 0, vectime = 0, ukemiFailedTime = 0, ukemiNum = 0, power = 0;
    int IsDone() const { return done; }
    int GetVectime() const { return vectime; }
    int GetUkemifailedtime() const { return ukemiFailedTime; }
    int GetUkeminum_g() const { return ukemiNum; }
    int GetPower() const { return power; }
};

}  // namespace BtlMvStdFunc

namespace Sqrat {
template <>
struct Var<BtlMvStdFunc::OptionalText> {
    static BtlMvStdFunc::OptionalText Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        const Object o = Var<Object>::Get(vm, idx, argTop);
        if (o.GetType() != OT_STRING) return {};
        return {true, o.Cast<std::string>()};
    }
    static void Push(HSQUIRRELVM vm, const BtlMvStdFunc::OptionalText& value)
    {
        if (value.present) Var<std::string>::Push(vm, value.text);
        else sq_pushnull(vm);
    }
};
}  // namespace Sqrat

// Binds the "BtlMvStd" table with its two classes into the root table; 0 for a null VM, else 1.
int RegisterMoveStdScriptApi(HSQUIRRELVM vm);
