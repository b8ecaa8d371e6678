// The records that move scripts and the engine exchange as instances of bound classes, with the
// big-endian state images of MvStatus (40 bytes) and MvHitStatus (14 bytes). Members are in
// memory order; 16-bit members read sign-extended and store the low 16 bits of what is assigned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/objects/btlscripthost.h"
#include "librariesandsdks/sqrat/sqrat.h"

class CBtlStatusStack;

namespace BtlMvFunc {

struct CCharaVector {
    int32_t x = 0, y = 0, addx = 0, addy = 0;
};
struct CCharaPosition {
    int32_t x = 0, y = 0;
};
struct CCharaRect {
    int32_t sx = 0, sy = 0, ex = 0, ey = 0;
};
struct CCharaPoint4 {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// The battle's move status record, bound to the scripts as it is.
using MvStatus = MOVE_STATUS;

struct MvHitStatus {
    int16_t Type = 0, PosState = 0, isDown = 0, Count = 0, isFirstUpdate = 0, isCatchFlag = 0, isMoveable = 0;
    int IsDown() const { return isDown; }
};

// The battle's impact record, bound to the scripts as it is.
using MvHitImpactInfo = HIT_IMPACT_INFO;

struct MvHitEffectInfo {
    int32_t vectortype = 0;
};

struct MvInterruptInfo {
    int32_t type = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0;
};

struct MvRecoverStatus {
    int32_t Type = 0, Stick = 0;
};

struct MvRoundStatus {
    int16_t isKo = 0, isMyKo = 0, isWinRound = 0, isLoseRound = 0, isExtraRound = 0, isFirstLoseRound = 0, Time = 0,
            TimeUpdate = 0, Round = 0, WinType = 0, CharaMoveMode = 0;
};

struct MvNetworkInfo {
    int16_t spare = 0, NetworkVsMode = -1, NetworkVsControlType = -1;
};

// Single-play flag, local side, side 0's character, 0, side 1's character, 0.
struct MvStageStatus {
    std::array<int16_t, 6> words{};
    int IsStoryBattle() const;
    int IsTrainingBattle() const;
    int GetCpuChara() const;
    int GetPcChara() const;
    int GetStartSide() const;
};

}  // namespace BtlMvFunc

// Big-endian state images; writers return the bytes written (0 when `out` is too small), readers
// the bytes consumed (0 for a short input, which leaves the record unchanged).
constexpr std::size_t kMvStatusImageSize = 40;
constexpr std::size_t kMvHitStatusImageSize = 14;
std::size_t WriteMvStatus(const BtlMvFunc::MvStatus& s, std::span<uint8_t> out);
std::size_t ReadMvStatus(BtlMvFunc::MvStatus& s, std::span<const uint8_t> in);
std::size_t WriteMvHitStatus(const BtlMvFunc::MvHitStatus& s, std::span<uint8_t> out);
std::size_t ReadMvHitStatus(BtlMvFunc::MvHitStatus& s, std::span<const uint8_t> in);

// The status-stack record: u32 entry count, then per entry the object as a signed 64-bit value and
// the u32 add-command word. The object is written as its battle id (never an address) and read
// back through the battle's object table; an id that names no object reads as an empty entry.
// Reading replaces every entry; a short or oversized record is refused (0) and changes nothing.
std::size_t StatusStackImageSize(const CBtlStatusStack& stack);
std::size_t WriteStatusStack(const CBtlStatusStack& stack, std::span<uint8_t> out);
std::size_t ReadStatusStack(CBtlStatusStack& stack, std::span<const uint8_t> in);

// Binds the thirteen data classes into `table` (a BMvTbl under construction), in their order.
void RegisterMoveDataClasses(HSQUIRRELVM vm, Sqrat::Table& table);
