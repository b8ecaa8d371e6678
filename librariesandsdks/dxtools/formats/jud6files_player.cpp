#include "librariesandsdks/dxtools/formats/jud6files_player.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/bytestream.h"

int CJudraAnimPlayer::GetEndCode() const {
  const CJudraFrame* f = GetFrame();
  return f ? f->endCode : -1;
}

bool CJudraAnimPlayer::GetFrameFields(CJudraGraphics& out) const {
  const CJudraFrame* f = GetFrame();
  if (!f) return false;
  out = *f;
  return true;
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
