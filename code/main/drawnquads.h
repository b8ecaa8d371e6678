// The quads of a frame's default draw list, each with its layer and screen rectangle, so that a
// scenario can tell which pictures a screen drew and where.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

struct DrawnQuad {
    int32_t layer, left, top, width, height;
    auto operator<=>(const DrawnQuad&) const = default;
};

// The draw list starts each layer with a head; the quads after it belong to that layer.
inline std::set<DrawnQuad> CollectDrawnQuads()
{
    std::set<DrawnQuad> drawn;
    const CDrawList* list = GetDefaultDrawList();
    if (list == nullptr || list->heads == nullptr) return drawn;
    int32_t layer = -1;
    for (const DRAW_PRIM* p = list->heads; p != nullptr; p = p->next) {
        if (p->kind == DPK_HEAD) {
            ++layer;
            continue;
        }
        const SCREEN_VERTEX* v = p->screen;
        const float left = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
        const float right = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
        const float top = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
        const float bottom = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
        drawn.insert({layer, int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)});
    }
    return drawn;
}

// Whether a quad at the layer matches the rectangle to within a pixel on each edge and size (an
// animation's pieces land on fractional positions).
inline bool HasQuadNear(const std::set<DrawnQuad>& drawn, const DrawnQuad& want)
{
    const auto near = [](int32_t a, int32_t b) { return a - b <= 1 && b - a <= 1; };
    return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnQuad& q) {
        return q.layer == want.layer && near(q.left, want.left) && near(q.top, want.top) && near(q.width, want.width) &&
               near(q.height, want.height);
    });
}
