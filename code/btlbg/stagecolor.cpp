#include "code/btlbg/stagecolor.h"

#include "code/btlbg/stagedraw.h"
#include "code/btlfunc/world/btlglobals.h"

#include "base/bytestream.h"

namespace {

// The battle keeps the block, so a rollback or a training state load restores it with the rest.
STAGE_COLOR_WORDS& Colours() { return Battle().scriptWords.stageColours; }

}  // namespace

void SetStageBgColor(uint32_t argb) { Colours().bgColour = int32_t(argb); }
uint32_t GetStageBgColor() { return uint32_t(Colours().bgColour); }
void SetStageBgSpecular(uint32_t rgb) { Colours().bgSpecular = int32_t(rgb); }
uint32_t GetStageBgSpecular() { return uint32_t(Colours().bgSpecular); }
uint32_t GetStageCharaTint() { return uint32_t(Colours().charaTint); }

void ResetStageColors()
{
    Colours().Reset();
    if (const auto setRenderFlag = GetStageBlackoutHooks().setRenderFlag) setRenderFlag(1);
}

int32_t SaveStageColorState(std::span<uint8_t> out) { return int32_t(Colours().Save(out)); }

int32_t LoadStageColorState(std::span<const uint8_t> in) { return int32_t(Colours().Load(in)); }
