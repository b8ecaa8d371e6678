/*
 * Plays an animation as patterns of frames, moved along by calls to Step. Step adds speed to a
 * clock counted in 128ths of a tick, and once the frame's duration is passed, the frame's end code
 * picks the method that moves pattern and frame. Those methods report through flags in the
 * request, then restart the clock or, for end code 3, stop it by setting ticks to -1. Queued jumps
 * wait in pendingPattern and pendingFrame, where -1 means none. After any move Step refreshes the
 * predicted next frame, the duration and the progress.
 */
#include "librariesandsdks/dxtools/jud6files_player.h"

#include <bit>
#include <cstring>

#include "librariesandsdks/dxtools/bytestream.h"
#include "librariesandsdks/dxtools/int32wrap.h"

namespace {

// Adds a relative value as the 32-bit original did: wrapping, never signed overflow.
int32_t Offset(int32_t base, int32_t value, bool relative) {
  return relative ? AddWrap32(base, value) : value;
}

}  // namespace

// A negative number selects the current pattern or frame. The result is null without data, so
// callers test it before use.
const CJudraFrame* CJudraAnimPlayer::GetFrame(int patternNumber, int frameNumber) const {
  if (!data) return nullptr;
  return data->Frame(patternNumber < 0 ? pattern : patternNumber, frameNumber < 0 ? frame : frameNumber);
}

// A frame with loopCount 0 leaves loopCounter alone, so a countdown begun by an earlier frame
// survives the other frames of the loop.
void CJudraAnimPlayer::RestartFrameTimer() {
  ticks = 0;
  subStep = 0;
  if (const CJudraFrame* f = GetFrame(); f && f->loopCount != 0) loopCounter = f->loopCount;
}

// A pending pattern wins over a pending frame and discards it, because the new pattern starts at
// frame 0.
bool CJudraAnimPlayer::ApplyPendingJumps(CJudraAnimStep& request) {
  if (pendingPattern != -1) {
    pattern = pendingPattern;
    frame = 0;
    pendingPattern = -1;
    pendingFrame = -1;
    request.patternChanged = 1;
    request.frameChanged = 1;
  } else if (pendingFrame != -1) {
    frame = pendingFrame;
    pendingFrame = -1;
    request.frameChanged = 1;
  } else {
    return false;
  }
  RestartFrameTimer();
  return true;
}

int CJudraAnimPlayer::GetEndCode() const {
  const CJudraFrame* f = GetFrame();
  return f ? f->endCode : -1;
}

// Works from the current frame without moving the player. End codes other than 1 and 2 leave the
// outputs at the current pattern and frame.
void CJudraAnimPlayer::PredictNextFrame(int32_t& outPattern, int32_t& outFrame) const {
  outPattern = pattern;
  outFrame = frame;
  const CJudraFrame* f = GetFrame();
  if (!f) return;
  if (f->endCode == 1) {
    outFrame = Offset(frame, 1, true);
  } else if (f->endCode == 2) {
    // EndLoop decrements before it tests for 0, so a counter of 1 here means the coming end leaves
    // the loop.
    if ((f->endFlags & kJudraEndLoopExit) && loopCounter == 1) {
      outFrame = Offset(frame, f->loopFrame, f->endFlags & kJudraEndLoopRelative);
    } else {
      outFrame = Offset(frame, f->jumpFrame, f->endFlags & kJudraEndJumpRelative);
    }
  }
}

bool CJudraAnimPlayer::GetFrameFields(CJudraGraphics& out) const {
  const CJudraFrame* f = GetFrame();
  if (!f) return false;
  out = *f;
  return true;
}

void CJudraAnimPlayer::JumpToTargetPattern(CJudraAnimStep& request, const CJudraFrame& current) {
  if (!request.holdPattern) {
    pattern = current.jumpPattern;
    pendingPattern = -1;
    request.patternChanged = 1;
  }
  frame = 0;
}

void CJudraAnimPlayer::JumpToTarget(CJudraAnimStep& request, const CJudraFrame& current) {
  if (current.endFlags & kJudraEndJumpToPattern) {
    JumpToTargetPattern(request, current);
  } else {
    // Without the flag, jumpPattern is a frame number within the current pattern.
    frame = current.jumpPattern;
  }
  pendingFrame = -1;
  request.frameChanged = 1;
}

void CJudraAnimPlayer::EndPattern(CJudraAnimStep& request, const CJudraFrame& current) {
  if (!request.holdPattern) {
    // jumpFrame names a pattern here: in pattern 10 a value of 2 leads to 12 if relative, else to
    // 2. Under holdPattern the same pattern replays from frame 0 and a pending pattern stays
    // queued.
    pattern = Offset(pattern, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
    pendingPattern = -1;
    request.patternChanged = 1;
  }
  frame = 0;
  pendingFrame = -1;
  request.frameChanged = 1;
  request.patternEnded = 1;
  RestartFrameTimer();
}

void CJudraAnimPlayer::EndNextFrame(CJudraAnimStep& request) {
  frame = Offset(frame, 1, true);
  pendingFrame = -1;
  request.frameChanged = 1;
  RestartFrameTimer();
}

void CJudraAnimPlayer::EndLoop(CJudraAnimStep& request, const CJudraFrame& current) {
  // With the exit flag, a counter of 3 jumps back at 2 and at 1, then leaves through loopFrame at
  // 0.
  if (loopCounter > 0) --loopCounter;
  if ((current.endFlags & kJudraEndLoopExit) && loopCounter == 0) {
    frame = Offset(frame, current.loopFrame, current.endFlags & kJudraEndLoopRelative);
  } else {
    frame = Offset(frame, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
  }
  pendingFrame = -1;
  request.frameChanged = 1;
  RestartFrameTimer();
}

void CJudraAnimPlayer::RewindFrame(CJudraAnimStep& request) {
  if (request.holdPattern) {
    frame = 0;
    pendingFrame = -1;
    request.frameChanged = 1;
  }
  request.stopped = 1;
  // With ticks at -1, Step skips both the clock and the pending jumps.
  ticks = -1;
  subStep = 0;
}

int CJudraAnimPlayer::Step(CJudraAnimStep& request) {
  const CJudraFrame* current = GetFrame();
  if (!current) return 0;
  int result = 0;
  if (request.mode == 1) {
    JumpToTarget(request, *current);
    result = 1;
  } else if (ticks != -1) {
    if (ApplyPendingJumps(request)) result = 1;
    // An applied jump has changed pattern or frame, so the earlier pointer is out of date.
    current = GetFrame();

    // At most one tick per step, whatever the speed.
    int64_t sub = static_cast<int64_t>(subStep) + speed;
    // A speed of 300 from subStep 0 gives one tick and keeps 44; the other whole tick is dropped.
    if (sub >= 128) {
      sub %= 128;
      ticks = AddWrap32(ticks, 1);
      request.ticked = 1;
    }
    subStep = static_cast<int32_t>(sub);

    // Wraps as the 32-bit original did: a restored tick count may stand at the top of its range.
    const uint16_t counted = static_cast<uint16_t>(static_cast<uint32_t>(ticks) + (subStep > 0 ? 1u : 0u));
    // At speed 128 a duration of 4 ends on the fifth step after a restart, when counted reaches 5.
    if (current && current->duration < counted) {
      result = 1;
      switch (current->endCode) {
        case 0: EndPattern(request, *current); break;
        case 1: EndNextFrame(request); break;
        case 2: EndLoop(request, *current); break;
        case 3: RewindFrame(request); break;
        default: break;
      }
    }
  }

  PredictNextFrame(nextPattern, nextFrame);
  current = GetFrame();
  duration = current ? current->duration : 0;
  // Measured from the start of this step: at speed 128, tick 4 of a duration of 4 gives 384 / 512
  // = 0.75.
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

// Writes 65 bytes; LoadState must read the same fields in the same order. The data pointer is
// stored as an id, since an address means nothing in a later run.
int CJudraAnimPlayer::SaveState(uint8_t* out) const {
  bytes::SpanWriter w(std::span<uint8_t>(out, kJudraPlayerStateSize));
  for (int32_t v : {pattern, frame, duration, pendingPattern, pendingFrame, ticks, subStep, loopCounter,
                    speed, nextPattern, nextFrame}) {
    w.i32be(v);
  }
  // The progress keeps the machine's own byte order, as the snapshot format has it.
  uint8_t raw[4];
  std::memcpy(raw, &progress, 4);
  w.bytes(raw, 4);
  w.i32be(stepCount);
  w.i32be(reserved);
  w.u8(stepped ? 1 : 0);
  w.i32be(secondStepCount);
  w.u32be(GetJudraDataId(data));
  return static_cast<int>(w.position());
}

int CJudraAnimPlayer::LoadState(const uint8_t* in) {
  bytes::ByteReader r(in, kJudraPlayerStateSize);
  for (int32_t* v : {&pattern, &frame, &duration, &pendingPattern, &pendingFrame, &ticks, &subStep,
                     &loopCounter, &speed, &nextPattern, &nextFrame}) {
    *v = r.i32be();
  }
  uint8_t raw[4];
  r.bytes(raw, 4);
  std::memcpy(&progress, raw, 4);
  stepCount = r.i32be();
  reserved = r.i32be();
  stepped = r.u8() != 0;
  secondStepCount = r.i32be();
  data = FindJudraDataById(r.u32be());
  return static_cast<int>(r.position());
}
