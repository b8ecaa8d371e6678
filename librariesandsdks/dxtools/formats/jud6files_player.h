// The pattern player of a character's hit-box data: the current pattern and frame, the frame's
// duration counted in ticks with a fractional speed, and the frame's end code (next frame, loop,
// jump to another pattern, stop). Its state is saved and restored big-endian for snapshots.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/formats/jud6files.h"

// Request and result of one step. The results are set to 1 when they happen and otherwise
// left as the caller set them.
struct CJudraAnimStep {
  int32_t mode = 0;         // 1: take the frame's direct jump now; other: a normal step
  int32_t holdPattern = 0;  // non-zero: pattern changes that come from the frame data are not made
  int32_t patternChanged = 0;
  int32_t frameChanged = 0;
  int32_t ticked = 0;
  int32_t stopped = 0;
  int32_t patternEnded = 0;
};

// End-flag bits of a frame.
constexpr uint8_t kJudraEndJumpToPattern = 0x01;
constexpr uint8_t kJudraEndLoopExit = 0x02;
constexpr uint8_t kJudraEndJumpRelative = 0x04;
constexpr uint8_t kJudraEndLoopRelative = 0x08;

constexpr int kJudraPlayerStateSize = 65;

class CJudraAnimPlayer {
 public:
  int32_t pattern = 0;
  int32_t frame = 0;
  int32_t duration = 0;
  int32_t pendingPattern = -1;
  int32_t pendingFrame = -1;
  int32_t ticks = 0;        // -1: stopped
  int32_t subStep = 0;      // 1/128 of a tick
  int32_t loopCounter = 0;
  int32_t speed = 128;      // 128: one tick per step
  int32_t nextPattern = 0;
  int32_t nextFrame = 0;
  float progress = 0.0f;
  int32_t stepCount = 0;
  int32_t reserved = 0;
  const CJudraData* data = nullptr;
  bool stepped = false;
  int32_t secondStepCount = 0;

  // 1 when a jump, an end of frame or a pending change happened; 0 otherwise, also when the
  // current pattern and frame do not exist (nothing changes then).
  int Step(CJudraAnimStep& request);
  // Negative numbers stand for the current pattern or frame. Inline: a battle step looks the
  // current frame up several times for every object.
  const CJudraFrame* GetFrame(int patternNumber = -1, int frameNumber = -1) const {
    if (!data) return nullptr;
    return data->Frame(patternNumber < 0 ? pattern : patternNumber, frameNumber < 0 ? frame : frameNumber);
  }
  // Answers the current frame's record (null without one), which it looks up for the loop count.
  const CJudraFrame* RestartFrameTimer();
  bool ApplyPendingJumps(CJudraAnimStep& request);
  // End code of the current frame; -1 without one.
  int GetEndCode() const;
  // The pattern and frame after `current`, the current frame's record (null without one).
  void PredictNextFrame(const CJudraFrame* current, int32_t& pattern, int32_t& frame) const;
  bool GetFrameFields(CJudraGraphics& out) const;
  void CopyFrom(const CJudraAnimPlayer& other) { *this = other; }
  void ClearStepped() { stepped = false; }

  // The end-code actions, one by one, as `Step` applies them to the current frame. Those that
  // restart the frame timer answer the record of the frame they moved to (null without one).
  void JumpToTarget(CJudraAnimStep& request, const CJudraFrame& current);
  void JumpToTargetPattern(CJudraAnimStep& request, const CJudraFrame& current);
  const CJudraFrame* EndPattern(CJudraAnimStep& request, const CJudraFrame& current);
  const CJudraFrame* EndNextFrame(CJudraAnimStep& request);
  const CJudraFrame* EndLoop(CJudraAnimStep& request, const CJudraFrame& current);
  void RewindFrame(CJudraAnimStep& request);

  // 65-byte state block; the data set is written as its process-wide id.
  int SaveState(uint8_t* out) const;
  int LoadState(const uint8_t* in);
};
