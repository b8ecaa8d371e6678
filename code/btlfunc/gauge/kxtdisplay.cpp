// The round-state bar at the bottom centre: both sides' blocks on the shared zigzag of 12 slots,
// the frame plates, each side's break or lock indicator, the marks of slots a break took away and
// the judge dial whose centre shows the last judge's winner.
#include <algorithm>
#include <cmath>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/gauge/battlehud.h"

namespace {

constexpr int32_t kKxtDisplayLayer = 706;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The helpers add nothing to y themselves; callers add the slide offset s to each y they pass, so
// a new sprite that leaves it out would stay put while the bar slides.
struct KXT_DRAW {
    CBattleCockpit& cockpit;
    int32_t s;

    void Sprite(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t srcW,
                int32_t srcH, uint32_t colour, uint32_t additive, int32_t layer, int32_t turns = 0) const
    {
        HUD_SPRITE sprite{tex, x, y, w, h, srcX, srcY, srcW, srcH, colour, additive, layer};
        sprite.turns = turns;
        QueueHudSprite(sprite, tex == HUD_SPRITE::kNoTexture ? nullptr : cockpit.Texture(tex));
    }
    void Sized(int32_t tex, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h, uint32_t colour,
               int32_t layer = kKxtDisplayLayer) const
    {
        Sprite(tex, x, y, w, h, srcX, srcY, w, h, colour, 0, layer);
    }
};

// A triangle wave between 0 and 1 that repeats every n + 1 frames. With n = 6, frames 0 to 6 give
// 1, 2/3, 1/3, 0, 1/3, 2/3, 1. The double remainder keeps m in range for a negative frameCount; n
// must not be 0.
float KxtDisplayPulse(const KXT_GAUGE& g, int32_t n)
{
    const int32_t m = ((g.frameCount % (n + 1)) + (n + 1)) % (n + 1);
    return std::fabs(2.0f * float(m) / float(n) - 1.0f);
}

void DrawBlock(const KXT_DRAW& d, int side, int32_t k, float fill, int32_t kind, float blend)
{
    // k counts from the side's own end, so block 0 is slot 0 for side 0 and slot 11 for side 1.
    const int slot = side == 0 ? k : 11 - k;
    int32_t x = 640 + KxtSlotX(slot);
    int32_t y = 656 + d.s + KxtSlotY(slot);
    uint32_t colour = kWhite;
    // Multiplying by 0x010101 copies one byte into red, green and blue: a blend of 0.65 gives 165,
    // the grey 0xFFA5A5A5.
    if (kind == 2) colour = 0xFF000000u + uint32_t(int32_t(blend * 255.0f)) * 0x010101u;
    if (fill >= 1.0f) {
        const uint32_t additive = kind == 1 ? uint32_t(int32_t(blend * 130.0f)) * 0x010101u : 0u;
        d.Sprite(0, x, y, 32, 18, side == 0 ? 84 : 124, 139, 32, 18, colour, additive, kKxtDisplayLayer);
        return;
    }
    // A partial block is cut to whole pixels: 5000 points give a fill of 0.5 and 16 of 32 pixels.
    // Side 1 moves both the target and the source by the missing 16, so its block grows from the
    // right edge without the picture shifting.
    const int32_t width = int32_t(32.0f * fill);
    int32_t srcX = 341;
    x += 1;
    y += 1;
    if (side == 1) {
        x += 32 - width;
        srcX += 32 - width;
    }
    d.Sprite(2, x, y, width, 18, srcX, side == 0 ? 309 : 332, width, 18, colour, 0, kKxtDisplayLayer);
}

void DrawIndicator(const KXT_DRAW& d, const KXT_GAUGE& g, int side, int32_t kind)
{
    const int32_t s = d.s;
    const uint32_t p = uint32_t(int32_t(KxtDisplayPulse(g, 6) * 255.0f));
    // Equality is tested first, so a length of 0 with a timer of 0 counts as full, and the second
    // test keeps a zero length out of the division.
    const float ratio = g.breakTimer == g.breakLength ? 1.0f
                        : g.breakLength == 0          ? 0.0f
                                                      : float(g.breakTimer) / float(g.breakLength);
    // The time bar is 86 pixels long at full time; 150 of 300 ticks leave 43.
    const int32_t t = int32_t(ratio * 86.0f);
    if (g.breakState == KXT_GAUGE::kLocked) {
        if (side == 0) {
            d.Sized(0, 413, 669 + s, 424, 272, t, 16, kWhite);
            d.Sized(0, 406, 669 + s, 304, 272, 104, 16, kWhite);
            d.Sized(2, 406, 661 + s, 0, 304, 128, 32, p << 24 | 0xFFFFFFu);
        } else {
            // Side 1 keeps its right edge at 867 and the matching source edge at 504: with t = 43
            // it draws from x 824 and source 461.
            d.Sized(0, 867 - t, 669 + s, 504 - t, 288, t, 16, kWhite);
            d.Sized(0, 766, 669 + s, 304, 288, 112, 16, kWhite);
            d.Sized(2, 746, 661 + s, 0, 336, 128, 32, p << 24 | 0xFFFFFFu);
        }
        return;
    }
    if (g.breakState != 0) {
        // The inner ends stay at 512 and 768, so both break bars shrink towards the centre.
        d.Sprite(HUD_SPRITE::kNoTexture, side == 0 ? 512 - t : 768, 673 + s, t, 8, 0, 0, 0, 0, 0xFFC8C8C8u, 0, kKxtDisplayLayer);
        d.Sized(0, side == 0 ? 418 : 750, 669 + s, 304, side == 0 ? 272 : 288, 112, 16, 0xFF404040u);
        d.Sized(2, side == 0 ? 416 : 617, 652 + s, side == 0 ? 0 : 248, 256, 248, 48, p << 24, 704);
        return;
    }
    d.Sized(0, side == 0 ? 406 : 761, 669 + s, 192, side == 0 ? 272 : 288, 112, 16, kWhite);
    if (kind == 1) {
        d.Sized(2, side == 0 ? 416 : 617, 652 + s, side == 0 ? 0 : 248, 256, 248, 48,
                p << 24 | (side == 0 ? 0xE130C8u : 0x1999FFu), 705);
    }
}

void DrawDial(const KXT_DRAW& d, const KXT_JUDGE& j)
{
    // The counter is 0 right after a judge, so the dial and its centre disc are both left out
    // until it moves again.
    if (j.judgeCounter <= 0) return;
    // The dial has 128 steps, 32 for each quadrant. A threshold of 0 or less shows it full instead
    // of dividing by it.
    const int32_t n = j.judgeThreshold <= 0 ? 128
                                            : int32_t(float(j.judgeCounter) / float(j.judgeThreshold) * 128.0f);
    static constexpr int32_t kQuadrant[4][2] = {{640, 640}, {640, 672}, {608, 672}, {608, 640}};
    for (int q = 0; q < 4; ++q) {
        // For n = 70 the first two quadrants are full, the third uses cell 6 and the fourth is not
        // drawn. Cells lie 16 to a row, so c = 20 is read from column 4 of the second row.
        const int32_t rest = n - 32 * q;
        if (rest < 0) break;
        const int32_t c = std::min(rest, 31);
        d.Sprite(2, kQuadrant[q][0], kQuadrant[q][1] + d.s, 32, 32, (c % 16) * 32, 448 + (c / 16) * 32, 32, 32, kWhite,
                 0, kKxtDisplayLayer, q);
    }
    // The disc stays black when neither side won or drew, for example when both were out.
    uint32_t disc = 0xFF000000u;
    if (j.gauges[0].judgeResult == 3 || j.gauges[1].judgeResult == 3) {
        disc = 0xFF808080u;
    } else if (j.gauges[1].judgeResult == 1) {
        disc = 0xFF0094FFu;
    } else if (j.gauges[0].judgeResult == 1) {
        disc = 0xFFFF007Cu;
    }
    d.Sized(0, 592, 624 + d.s, 416, 64, 96, 96, disc, 703);
}

}  // namespace

void PrepareKxtDraw()
{
    const CBattleCockpit* c = GetBattleCockpit();
    if (!c) return;
    KXT_JUDGE& j = KxtJudge();
    // The offset is kept in the judge record because UpdateKxtGauges places the animations with
    // the same value that the bar is drawn with.
    j.slideOffset = c->GetSlideOffset();
    for (KXT_GAUGE& g : j.gauges) ++g.drawCount;
    ++j.drawFrames;
}

void DrawKxtGauges()
{
    CBattleCockpit* c = GetBattleCockpit();
    if (!c || !c->active || c->viewMode != 0) return;
    BATTLE_HUD& hud = BattleHud(Battle());
    const KXT_JUDGE& j = hud.kxt;
    const KXT_DRAW d{*c, j.slideOffset};
    hud.kxtAnimes.Render();
    for (int side = 0; side < 2; ++side) {
        const KXT_GAUGE& g = j.gauges[size_t(side)];
        int32_t kind = 0;
        float blend = 0.0f;
        // Broken is tested before the judge result, so a broken gauge is grey and never blinks. A
        // locked gauge is not broken in this sense and is drawn plain unless its result is 1 or 3.
        if (g.IsBroken()) {
            kind = 2;
            blend = 0.65f;
        } else if (g.judgeResult == 1 || g.judgeResult == 3) {
            kind = 1;
            // Over five frames the blend runs 1, 0.5, 0, 0.5, 1.
            blend = std::fabs(float(((j.blinkFrames % 5) + 5) % 5) * 0.25f * 2.0f - 1.0f);
        }
        // Blocks come from the shown amount, which trails the real one; the partial block takes
        // the slot after the last whole one and is skipped when all 12 are full.
        for (int32_t k = 0; k < g.shownBlocks && k < 12; ++k) DrawBlock(d, side, k, 1.0f, kind, blend);
        if (g.shownPartial > 0 && g.shownBlocks < 12) {
            DrawBlock(d, side, g.shownBlocks, float(g.shownPartial) / 10000.0f, kind, blend);
        }
        DrawIndicator(d, g, side, kind);
    }
    for (int slot = 0; slot < 12; ++slot) {
        if (j.slotMarks[size_t(slot)] == 0) continue;
        const bool low = KxtSlotY(slot) == 12;
        d.Sprite(0, 640 + KxtSlotX(slot), 656 + d.s + KxtSlotY(slot), 32, 18, low ? 164 : 204, 139, 32, 18, kWhite,
                 0x969696u, 707);
    }
    d.Sized(0, 616, 650 + d.s, 464, 256, 48, 16, kWhite);
    for (int side = 0; side < 2; ++side) {
        d.Sprite(0, side == 0 ? 504 : 640, 656 + d.s, 136, 48, side == 0 ? 0 : 136, 160, 136, 48,
                 j.gauges[size_t(side)].IsBroken() ? 0xFF404040u : kWhite, 0, kKxtDisplayLayer);
    }
    DrawDial(d, j);
}

CPaniData_Anime* FindKxtAnimation(CBattleWorld& w, const char* name) { return BattleHud(w).FindKxtAnimation(name); }

void StartKxtAnimation(CBattleWorld& w, const char* name) { BattleHud(w).StartKxtAnimation(name); }

void StepKxtAnimations(CBattleWorld& w, int32_t slideOffset) { BattleHud(w).StepKxtAnimations(slideOffset); }
