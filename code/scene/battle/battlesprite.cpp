/*
 * Works out a battle sprite's world matrix, draw layers, shake offset and visibility from the
 * passed values alone, keeping nothing between calls. The matrix starts as identity plus draw
 * offset, then is scaled, positioned and, given a projection record, projected, in that order.
 */
#include "code/scene/battle/battlesprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Row 3 is included, so a translation already stored is scaled or mirrored too.
void ScaleColumn(SPRITE_MATRIX& m, int column, float factor)
{
    for (auto& row : m) row[size_t(column)] *= factor;
}

void TurnAboutX(SPRITE_MATRIX& m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (auto& row : m) {
        // Both old values are kept because the second result still needs the overwritten y.
        const float y = row[1], z = row[2];
        row[1] = y * c - z * s;
        row[2] = y * s + z * c;
    }
}

} // namespace

SPRITE_MATRIX BuildSpriteWorldMatrix(const SPRITE_PLACEMENT& p, const SPRITE_PROJECTION* projection, bool talkFloorView)
{
    SPRITE_MATRIX m{};
    for (int i = 0; i < 4; ++i) m[size_t(i)][size_t(i)] = 1.0f;
    m[3] = {p.drawOffset[0], p.drawOffset[1], p.drawOffset[2], 1.0f};
    // The shift rounds down: 192 gives 1, -64 gives -1.
    const float x = float((p.positionX >> 7) + p.shakeOffset);
    const float y = float(p.positionY >> 7);
    ScaleColumn(m, 0, p.facing ? -p.cameraScaleX : p.cameraScaleX);
    ScaleColumn(m, 1, -p.cameraScaleY);
    // Position joins after mirroring, so facing flips only the offset: x 296, scale 2, offset 3
    // gives 598, or 586 mirrored.
    m[3][0] = x * p.cameraScaleX + m[3][0];
    m[3][1] = -y * p.cameraScaleY + m[3][1];
    if (projection) {
        if (projection->mirror) {
            ScaleColumn(m, 1, -1.0f);
        } else if (!talkFloorView) {
            // Scaling must precede the turn, which mixes y into z.
            ScaleColumn(m, 1, projection->yFactor);
            TurnAboutX(m, 0.75f * 2.0f * std::numbers::pi_v<float>);
        } else {
            ScaleColumn(m, 1, 0.24f);
            TurnAboutX(m, std::numbers::pi_v<float>);
        }
    }
    return m;
}

SPRITE_LAYERS SetObjectLayers(int32_t layer, bool hasParent)
{
    SPRITE_LAYERS out;
    out.layer = layer + 256;
    // Layer 2 gives 256 as its last word; layer 1 would fall below that base.
    if (!hasParent && layer >= 2) out.extra = {403, 338, layer + 258, layer + 254};
    return out;
}

int32_t GetCharaShakeOffset(uint8_t shake, uint8_t facing)
{
    if ((shake & 1) == 0) return 0;
    const int32_t offset = std::clamp(int32_t(shake), 4, 20);
    return facing == 1 ? offset : -offset;
}

bool IsObjectDrawn(const OBJECT_DRAW_TEST& o)
{
    // Two empty texts still pass.
    if (o.firstTextEmpty && !o.secondTextEmpty) return false;
    if (o.flags & kObjectHidden) return false;
    if (o.effect) {
        if ((o.flags & kObjectHiddenWhileDimmed) && o.cutInDimLevel >= 1.0f) return false;
        if (o.cutInFocusActive && (o.flags & kObjectFocusedSideOnly)) {
            // With no focused side (-1), every effect carrying this flag is hidden.
            return o.focusedSide != -1 && o.focusedSide == o.side &&
                   (!(o.flags & kObjectHiddenForFocusKind1) || o.focusKind != 1);
        }
        return true;
    }
    return (o.rootStateFlags & 2u) == 0;
}
