/*
 * Draws the highlight bar of a list row as a plain black rectangle whose alpha is a fraction of
 * the owner's opacity.
 */
#include "code/scene/networkmenucs/resources/widgets/netlistcursorbar.h"

#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kCursorBarX = 225;
constexpr int32_t kCursorBarWidth = 830;
constexpr int32_t kCursorBarHeight = 56;
constexpr int32_t kCursorBarLayer = 106;

}  // namespace

int32_t ListCursorBarAlpha(int32_t ownerValue)
{
    // The cast drops the fraction: 255 gives 66.3 and so 66, 128 gives 33.
    return int32_t(float(ownerValue) * 0.26f);
}

void DrawListCursorBar(int32_t ownerValue, int32_t row)
{
    // The sheet is only tested for being loaded; the bar takes no pixels from it.
    if (GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kIcons0) == nullptr) return;
    const uint32_t colour = uint32_t(ListCursorBarAlpha(ownerValue) & 0xFF) << 24;
    DrawColorRectSolid(nullptr, kCursorBarX, GetRankingRowCentreY(row) - kCursorBarHeight / 2, kCursorBarWidth, kCursorBarHeight, colour, kCursorBarLayer, true);
}
