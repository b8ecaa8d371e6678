// The move status of a battle object as its move scripts read it: the character, the move's call
// and frame counters, the pattern player's position and the current frame's ID and parameters.
// A fighter keeps a copy taken at its last move change, saved with it as eleven 32-bit words.
#pragma once

#include <array>
#include <cstdint>

struct CHARA_DATA;

struct MOVE_STATUS {
    int16_t CharaNo = 0, CallCount = 0, FrameCallCount = 0;
    int32_t MvCount = 0, MvCountFrame = 0;
    int16_t isUpdate = 0, isFrameUpdate = 0, DataPattern = 0, DataFrame = 0, isLanding = 0, DataDelayVal = 0,
            DataDelay = 0, flags = 0, FrameID = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0;

    // Each method returns one member as the member variable reads it (the scripts call them).
    int GetCharaNo() const { return CharaNo; }
    int GetCallCount() const { return CallCount; }
    int GetMvCount() const { return MvCount; }
    int GetMvCountFrame() const { return MvCountFrame; }
    int IsUpdate() const { return isUpdate; }
    int IsFrameUpdate() const { return isFrameUpdate; }
    int GetDataPattern() const { return DataPattern; }
    int GetDataFrame() const { return DataFrame; }
    int GetFrameID() const { return FrameID; }
    int IsLanding() const { return isLanding; }
    int GetDataDelayVal() const { return DataDelayVal; }
    int GetDataDelay() const { return DataDelay; }
    int GetFlags() const { return flags; }
    int GetParam0() const { return Param0; }
    int GetParam1() const { return Param1; }
    int GetParam2() const { return Param2; }
    int GetParam3() const { return Param3; }

    // The saved form: the two counters whole, the sixteen-bit members two to a word (low half
    // first), the last word 0.
    using Words = std::array<int32_t, 11>;
    [[nodiscard]] Words Pack() const;
    static MOVE_STATUS Unpack(const Words& words);
};

// The hit status scripts read, from the object's hit-status word and hit count, in the order
// Type, PosState, isDown, Count, isFirstUpdate, isCatchFlag, isMoveable.
using HIT_STATUS_WORDS = std::array<int16_t, 7>;
HIT_STATUS_WORDS ReadHitStatus(const CHARA_DATA& o);
