// The pattern player of a character's hit-box data: the current pattern and frame, the frame's
// duration counted in ticks with a fractional speed, and the frame's end code (next frame, loop,
// jump to another pattern, stop). Its state is saved and restored big-endian for snapshots.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/formats/int32wrap.h"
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
  // The same with the current frame's record at hand.
  const CJudraFrame* RestartFrameTimerOn(const CJudraFrame* current);
  // The current frame's record after a move from `fromPattern` and `fromFrame`, whose record is
  // `before`: a move that stays where it was keeps it, any other looks it up.
  const CJudraFrame* FrameAfterMove(const CJudraFrame* before, int32_t fromPattern, int32_t fromFrame) const;
  bool ApplyPendingJumps(CJudraAnimStep& request);
  // The same; when it moves, `record` becomes the record of the frame it moved to.
  bool ApplyPendingJumps(CJudraAnimStep& request, const CJudraFrame*& record);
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

// The step and its end-of-frame handlers are defined here rather than in the source file: the
// battle steps every object's player once or twice a frame, and its per-object update (flattened)
// then makes the step in place instead of calling across libraries.

namespace judra_player {

// Adds a relative value as the 32-bit original did: wrapping, never signed overflow.
inline int32_t Offset(int32_t base, int32_t value, bool relative) {
  return relative ? AddWrap32(base, value) : value;
}

}  // namespace judra_player

inline const CJudraFrame* CJudraAnimPlayer::RestartFrameTimer() { return RestartFrameTimerOn(GetFrame()); }

inline const CJudraFrame* CJudraAnimPlayer::RestartFrameTimerOn(const CJudraFrame* f) {
  ticks = 0;
  subStep = 0;
  if (f && f->loopCount != 0) loopCounter = f->loopCount;
  return f;
}

inline const CJudraFrame* CJudraAnimPlayer::FrameAfterMove(const CJudraFrame* before, int32_t fromPattern,
                                                            int32_t fromFrame) const {
  return pattern == fromPattern && frame == fromFrame ? before : GetFrame();
}

inline bool CJudraAnimPlayer::ApplyPendingJumps(CJudraAnimStep& request) {
  const CJudraFrame* unused = nullptr;
  return ApplyPendingJumps(request, unused);
}

inline bool CJudraAnimPlayer::ApplyPendingJumps(CJudraAnimStep& request, const CJudraFrame*& record) {
  // Most steps have nothing pending.
  if (pendingPattern == -1 && pendingFrame == -1) [[likely]] return false;
  if (pendingPattern != -1) {
    pattern = pendingPattern;
    frame = 0;
    pendingPattern = -1;
    pendingFrame = -1;
    request.patternChanged = 1;
    request.frameChanged = 1;
  } else {
    frame = pendingFrame;
    pendingFrame = -1;
    request.frameChanged = 1;
  }
  record = RestartFrameTimer();
  return true;
}

inline void CJudraAnimPlayer::PredictNextFrame(const CJudraFrame* f, int32_t& outPattern, int32_t& outFrame) const {
  outPattern = pattern;
  outFrame = frame;
  if (!f) return;
  if (f->endCode == 1) {
    outFrame = judra_player::Offset(frame, 1, true);
  } else if (f->endCode == 2) {
    if ((f->endFlags & kJudraEndLoopExit) && loopCounter == 1) {
      outFrame = judra_player::Offset(frame, f->loopFrame, f->endFlags & kJudraEndLoopRelative);
    } else {
      outFrame = judra_player::Offset(frame, f->jumpFrame, f->endFlags & kJudraEndJumpRelative);
    }
  }
}

inline void CJudraAnimPlayer::JumpToTargetPattern(CJudraAnimStep& request, const CJudraFrame& current) {
  if (!request.holdPattern) {
    pattern = current.jumpPattern;
    pendingPattern = -1;
    request.patternChanged = 1;
  }
  frame = 0;
}

inline void CJudraAnimPlayer::JumpToTarget(CJudraAnimStep& request, const CJudraFrame& current) {
  if (current.endFlags & kJudraEndJumpToPattern) {
    JumpToTargetPattern(request, current);
  } else {
    frame = current.jumpPattern;
  }
  pendingFrame = -1;
  request.frameChanged = 1;
}

inline const CJudraFrame* CJudraAnimPlayer::EndPattern(CJudraAnimStep& request, const CJudraFrame& current) {
  const int32_t fromPattern = pattern;
  const int32_t fromFrame = frame;
  if (!request.holdPattern) {
    pattern = judra_player::Offset(pattern, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
    pendingPattern = -1;
    request.patternChanged = 1;
  }
  frame = 0;
  pendingFrame = -1;
  request.frameChanged = 1;
  request.patternEnded = 1;
  return RestartFrameTimerOn(FrameAfterMove(&current, fromPattern, fromFrame));
}

inline const CJudraFrame* CJudraAnimPlayer::EndNextFrame(CJudraAnimStep& request) {
  frame = judra_player::Offset(frame, 1, true);
  pendingFrame = -1;
  request.frameChanged = 1;
  return RestartFrameTimer();
}

inline const CJudraFrame* CJudraAnimPlayer::EndLoop(CJudraAnimStep& request, const CJudraFrame& current) {
  const int32_t fromFrame = frame;
  if (loopCounter > 0) --loopCounter;
  if ((current.endFlags & kJudraEndLoopExit) && loopCounter == 0) {
    frame = judra_player::Offset(frame, current.loopFrame, current.endFlags & kJudraEndLoopRelative);
  } else {
    frame = judra_player::Offset(frame, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
  }
  pendingFrame = -1;
  request.frameChanged = 1;
  return RestartFrameTimerOn(FrameAfterMove(&current, pattern, fromFrame));
}

inline void CJudraAnimPlayer::RewindFrame(CJudraAnimStep& request) {
  if (request.holdPattern) {
    frame = 0;
    pendingFrame = -1;
    request.frameChanged = 1;
  }
  request.stopped = 1;
  ticks = -1;
  subStep = 0;
}

// Flattened, so that a caller that does not inline the step still makes the end-of-frame
// handlers and look-ups in place rather than calling them.
__attribute__((flatten)) inline int CJudraAnimPlayer::Step(CJudraAnimStep& request) {
  const CJudraFrame* current = GetFrame();
  if (!current) return 0;
  int result = 0;
  // The record of the frame the step ends on. Every move below answers it: a move that stays on
  // the frame it left (an effect's loop onto itself) keeps the record at hand, and only a move
  // elsewhere looks it up again.
  const CJudraFrame* ended = current;
  if (request.mode == 1) [[unlikely]] {
    const int32_t fromPattern = pattern;
    const int32_t fromFrame = frame;
    JumpToTarget(request, *current);
    result = 1;
    ended = FrameAfterMove(current, fromPattern, fromFrame);
  } else if (ticks != -1) {
    // Only a pending jump moves the player before the tick.
    if (ApplyPendingJumps(request, current)) [[unlikely]] {
      result = 1;
      ended = current;
    }

    // At most one tick per step, whatever the speed.
    int64_t sub = static_cast<int64_t>(subStep) + speed;
    if (sub >= 128) {
      sub %= 128;
      ticks = AddWrap32(ticks, 1);
      request.ticked = 1;
    }
    subStep = static_cast<int32_t>(sub);

    // Wraps as the 32-bit original did: a restored tick count may stand at the top of its range.
    const uint16_t counted = static_cast<uint16_t>(static_cast<uint32_t>(ticks) + (subStep > 0 ? 1u : 0u));
    if (current && current->duration < counted) {
      result = 1;
      switch (current->endCode) {
        case 0: ended = EndPattern(request, *current); break;
        case 1: ended = EndNextFrame(request); break;
        case 2: ended = EndLoop(request, *current); break;
        case 3: {
          const int32_t fromFrame = frame;
          RewindFrame(request);
          ended = FrameAfterMove(current, pattern, fromFrame);
          break;
        }
        default: break;
      }
    }
  }

  current = ended;
  PredictNextFrame(current, nextPattern, nextFrame);
  duration = current ? current->duration : 0;
  const int64_t numerator = static_cast<int64_t>(ticks) * 128 + subStep - speed;
  // A frame of duration 0 has no position within it; the progress stays 0 rather than infinite.
  progress = numerator > 0 && duration > 0
                 ? static_cast<float>(numerator) / static_cast<float>(static_cast<int64_t>(duration) * 128)
                 : 0.0f;
  stepCount = AddWrap32(stepCount, 1);
  secondStepCount = AddWrap32(secondStepCount, 1);
  stepped = true;
  return result;
}
