#include "librariesandsdks/dxtools/formats/jud6files_player.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace {

// Adds a relative value as the 32-bit original did: wrapping, never signed overflow.
int32_t Offset(int32_t base, int32_t value, bool relative) {
  return relative ? AddWrap32(base, value) : value;
}

}  // namespace

const CJudraFrame* CJudraAnimPlayer::RestartFrameTimer() {
  ticks = 0;
  subStep = 0;
  const CJudraFrame* f = GetFrame();
  if (f && f->loopCount != 0) loopCounter = f->loopCount;
  return f;
}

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

// Inline: every step ends with it (and only the step asks for it).
inline void CJudraAnimPlayer::PredictNextFrame(const CJudraFrame* f, int32_t& outPattern, int32_t& outFrame) const {
  outPattern = pattern;
  outFrame = frame;
  if (!f) return;
  if (f->endCode == 1) {
    outFrame = Offset(frame, 1, true);
  } else if (f->endCode == 2) {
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
    frame = current.jumpPattern;
  }
  pendingFrame = -1;
  request.frameChanged = 1;
}

const CJudraFrame* CJudraAnimPlayer::EndPattern(CJudraAnimStep& request, const CJudraFrame& current) {
  if (!request.holdPattern) {
    pattern = Offset(pattern, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
    pendingPattern = -1;
    request.patternChanged = 1;
  }
  frame = 0;
  pendingFrame = -1;
  request.frameChanged = 1;
  request.patternEnded = 1;
  return RestartFrameTimer();
}

const CJudraFrame* CJudraAnimPlayer::EndNextFrame(CJudraAnimStep& request) {
  frame = Offset(frame, 1, true);
  pendingFrame = -1;
  request.frameChanged = 1;
  return RestartFrameTimer();
}

const CJudraFrame* CJudraAnimPlayer::EndLoop(CJudraAnimStep& request, const CJudraFrame& current) {
  if (loopCounter > 0) --loopCounter;
  if ((current.endFlags & kJudraEndLoopExit) && loopCounter == 0) {
    frame = Offset(frame, current.loopFrame, current.endFlags & kJudraEndLoopRelative);
  } else {
    frame = Offset(frame, current.jumpFrame, current.endFlags & kJudraEndJumpRelative);
  }
  pendingFrame = -1;
  request.frameChanged = 1;
  return RestartFrameTimer();
}

void CJudraAnimPlayer::RewindFrame(CJudraAnimStep& request) {
  if (request.holdPattern) {
    frame = 0;
    pendingFrame = -1;
    request.frameChanged = 1;
  }
  request.stopped = 1;
  ticks = -1;
  subStep = 0;
}

// A battle steps every object's player once or twice a frame: flattened, so the end-of-frame
// handlers and look-ups are made in place rather than called.
__attribute__((flatten)) int CJudraAnimPlayer::Step(CJudraAnimStep& request) {
  const CJudraFrame* current = GetFrame();
  if (!current) return 0;
  int result = 0;
  // The record of the frame the step ends on: an end of frame that restarts the timer has just
  // looked it up, so only the other changes look it up again.
  const CJudraFrame* ended = current;
  if (request.mode == 1) {
    JumpToTarget(request, *current);
    result = 1;
    ended = GetFrame();
  } else if (ticks != -1) {
    // Only a pending jump moves the player before the tick: the current frame is looked up
    // again only then.
    if (ApplyPendingJumps(request)) {
      result = 1;
      current = GetFrame();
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
        case 3:
          RewindFrame(request);
          ended = GetFrame();
          break;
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

// The image is written and read through a plain cursor: the caller hands a block of
// kJudraPlayerStateSize bytes, and a pattern player is saved with every object every frame. Its
// first eleven words, from the pattern to the next frame, lie in the player in image order and
// travel as one run.
namespace {
constexpr size_t kLeadingWords = 11;
static_assert(offsetof(CJudraAnimPlayer, nextFrame) == offsetof(CJudraAnimPlayer, pattern) + 4 * (kLeadingWords - 1),
              "the player's leading words lie in image order with nothing between");
}  // namespace

int CJudraAnimPlayer::SaveState(uint8_t* out) const {
  uint8_t* p = out;
  const auto word = [&p](int32_t v) {
    bytes::StoreU32BE(p, uint32_t(v));
    p += 4;
  };
  bytes::CopyWordsTurned(p, &pattern, kLeadingWords);
  p += 4 * kLeadingWords;
  // The progress keeps the machine's own byte order, as the snapshot format has it.
  std::memcpy(p, &progress, 4);
  p += 4;
  word(stepCount);
  word(reserved);
  *p++ = stepped ? 1 : 0;
  word(secondStepCount);
  word(int32_t(GetJudraDataId(data)));
  return static_cast<int>(p - out);
}

int CJudraAnimPlayer::LoadState(const uint8_t* in) {
  const uint8_t* p = in;
  const auto word = [&p] {
    const uint32_t v = bytes::LoadU32BE(p);
    p += 4;
    return int32_t(v);
  };
  bytes::CopyWordsTurned(&pattern, p, kLeadingWords);
  p += 4 * kLeadingWords;
  std::memcpy(&progress, p, 4);
  p += 4;
  stepCount = word();
  reserved = word();
  stepped = *p++ != 0;
  secondStepCount = word();
  data = FindJudraDataById(uint32_t(word()));
  return static_cast<int>(p - in);
}
