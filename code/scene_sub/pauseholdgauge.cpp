/*
 * Draws the hold-to-pause bar and its optional caption straight from the frame counts passed in,
 * keeping no state between calls.
 */
#include "code/scene_sub/pauseholdgauge.h"

#include <cstdio>

#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kGaugeLayer = 752;
constexpr int32_t kCaptionY = 130;
constexpr int32_t kScreenCentreX = 640;
constexpr int32_t kCaptionFontEntry = 1;

uint32_t WithAlpha(uint32_t rgb, int32_t alpha) { return (uint32_t(alpha) << 24) | (rgb & 0x00FFFFFFu); }

}  // namespace

void DrawPauseHoldGauge(int32_t player, int32_t frames, int32_t needed)
{
    // Also keeps `needed` above zero for the divisions below.
    if (needed < 4 || frames <= 3 || frames > needed) return;
    // Grows with the hold up to 255 at its end: 10 of 20 frames give -127 + 255 = 128, and 4 of 20
    // give 51.
    const int32_t alpha = (frames - needed) * 255 / needed + 255;
    if (player >= 0) {
        char caption[32];
        std::snprintf(caption, sizeof caption, "PLAYER %d PAUSE", int(player) + 1);
        const int32_t x = kScreenCentreX - GetSysFontTextWidth(caption) / 2;
        DrawSysFontEntryText(kCaptionFontEntry, x, kCaptionY, caption, -1, -1, WithAlpha(0xFFFFFFu, alpha), kGaugeLayer);
    }
    // The bar over its black frame over a white back.
    DrawColorRectSolid(nullptr, 590, 158, frames * 100 / needed, 6, WithAlpha(0xFFFFFFu, alpha), kGaugeLayer, true);
    // The frame leaves 2 pixels around the full 100-pixel bar, and the back 2 more around the
    // frame.
    DrawColorRectSolid(nullptr, 588, 156, 104, 10, WithAlpha(0x000000u, alpha), kGaugeLayer, true);
    DrawColorRectSolid(nullptr, 586, 154, 108, 14, WithAlpha(0xFFFFFFu, alpha), kGaugeLayer, true);
}
