/*
 * Both functions draw one tag as key-guide text in font 0 at full scale, without outline, so the
 * icon follows the input device.
 */
#include "code/scene_sub/keyicons.h"

#include "code/scene_sub/keyguidetext.h"

namespace {
constexpr int32_t kKeyIconLine = 88;
}  // namespace

void DrawL1KeyIcon(int32_t x, uint32_t colour, int32_t layer)
{
    DrawFontText(x, kKeyIconLine, "%L1%", GetKeyGuideButtonSheet(), colour, layer, 0, 100, 100, 0);
}

void DrawR1KeyIcon(int32_t x, uint32_t colour, int32_t layer)
{
    DrawFontText(x, kKeyIconLine, "%R1%", GetKeyGuideButtonSheet(), colour, layer, 0, 100, 100, 0);
}
