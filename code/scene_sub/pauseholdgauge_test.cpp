#include "code/scene_sub/pauseholdgauge.h"

#include <gtest/gtest.h>

#include <vector>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The screen quads the gauge queued, as the alpha of each.
std::vector<uint32_t> GaugeQuadAlphas(int32_t player, int32_t frames, int32_t needed)
{
    if (GetDefaultDrawList()->layerCount == 0) InitDefaultDrawList();
    ResetDrawList(GetDefaultDrawList());
    DrawPauseHoldGauge(player, frames, needed);
    std::vector<uint32_t> alphas;
    for (const DRAW_PRIM* prim : CollectDrawPrims(GetDefaultDrawList()))
        if (prim->kind == DPK_SCREEN_QUAD) alphas.push_back(prim->screen[0].diffuse >> 24);
    ResetDrawList(GetDefaultDrawList());
    return alphas;
}

}  // namespace

// The gauge shows from the fourth held frame to the end of the hold, fading in as the hold goes on:
// its bar, the bar's frame and the back, all three with the same alpha.
TEST(PauseHoldGauge, ShowsFromTheFourthFrameToTheEndOfTheHoldAndFadesIn)
{
    const struct {
        int32_t frames, needed;
        size_t quads;
        uint32_t alpha;
    } cases[] = {{3, 20, 0, 0}, {4, 20, 3, 51}, {10, 20, 3, 128}, {20, 20, 3, 255}, {21, 20, 0, 0}, {10, 3, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<uint32_t> alphas = GaugeQuadAlphas(-1, c.frames, c.needed);
        ASSERT_EQ(alphas.size(), c.quads) << c.frames << " of " << c.needed;
        for (const uint32_t alpha : alphas) EXPECT_EQ(alpha, c.alpha) << c.frames << " of " << c.needed;
    }
}
