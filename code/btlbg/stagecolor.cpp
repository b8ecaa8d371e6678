#include "code/btlbg/stagecolor.h"

#include "code/btlbg/stagedraw.h"

#include "base/bytestream.h"

namespace {

uint32_t BgColor = 0xFFFFFFFFu;
uint32_t BgSpecular = 0;
uint32_t CharaTint = 0xFFFFFFFFu;

}  // namespace

void SetStageBgColor(uint32_t argb) { BgColor = argb; }
uint32_t GetStageBgColor() { return BgColor; }
void SetStageBgSpecular(uint32_t rgb) { BgSpecular = rgb; }
uint32_t GetStageBgSpecular() { return BgSpecular; }
void ResetStageCharaTint() { CharaTint = 0xFFFFFFFFu; }
uint32_t GetStageCharaTint() { return CharaTint; }

void ResetStageColors()
{
    BgColor = 0xFFFFFFFFu;
    BgSpecular = 0;
    CharaTint = 0xFFFFFFFFu;
    if (const auto setRenderFlag = GetStageBlackoutHooks().setRenderFlag) setRenderFlag(1);
}

int32_t SaveStageColorState(std::span<uint8_t> out)
{
    if (out.size() < static_cast<size_t>(kStageColorStateBytes)) return 0;
    bytes::StoreU32BE(out.data(), CharaTint);
    bytes::StoreU32BE(out.data() + 4, BgColor);
    bytes::StoreU32BE(out.data() + 8, BgSpecular);
    return kStageColorStateBytes;
}

int32_t LoadStageColorState(std::span<const uint8_t> in)
{
    if (in.size() < static_cast<size_t>(kStageColorStateBytes)) return 0;
    CharaTint = bytes::LoadU32BE(in.data());
    BgColor = bytes::LoadU32BE(in.data() + 4);
    BgSpecular = bytes::LoadU32BE(in.data() + 8);
    return kStageColorStateBytes;
}
