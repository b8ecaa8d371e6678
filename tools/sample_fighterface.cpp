#include "tools/sample_fighterface.h"

#include <cstdint>

#include "tools/pixelcanvas.h"

namespace {

uint32_t Shaded(uint32_t argb, int shade)
{
    const auto channel = [&](int shift) { return ((argb >> shift & 0xFFu) * uint32_t(shade) / 255u) << shift; };
    return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

}  // namespace

void DrawSampleFighterFace(PixelCanvas& canvas, int x, int y, int size, bool facingLeft, int shade)
{
    // Proportions on a 100-unit square; `at` mirrors a horizontal position for a face turned left.
    const auto u = [size](int units) { return units * size / 100; };
    const auto at = [&](int units, int width) { return x + (facingLeft ? u(100 - units - width) : u(units)); };
    const uint32_t skin = Shaded(0xFFE0B090u, shade), hair = Shaded(0xFF302018u, shade);
    const uint32_t band = Shaded(0xFF2858D0u, shade), dark = Shaded(0xFF202020u, shade);
    // Shoulders in the fighter's blue, the neck, then the head with its hair on top.
    canvas.Fill(at(14, 72), y + u(84), u(72), u(16), band);
    canvas.Fill(at(42, 16), y + u(70), u(16), u(16), skin);
    canvas.Disc(x + u(50), y + u(46), u(30), skin);
    canvas.Disc(x + u(50), y + u(36), u(28), hair);
    canvas.Fill(at(22, 56), y + u(40), u(56), u(30), skin);
    canvas.Disc(x + u(50), y + u(56), u(26), skin);
    // The headband across the brow, its knot's tails behind the head.
    canvas.Fill(at(20, 60), y + u(34), u(60), u(8), band);
    canvas.Fill(at(8, 14), y + u(36), u(14), u(5), band);
    canvas.Fill(at(4, 10), y + u(42), u(10), u(5), band);
    // Eyes looking ahead, the nose and the mouth set for a fight.
    canvas.Fill(at(54, 10), y + u(48), u(10), u(5), dark);
    canvas.Fill(at(72, 8), y + u(48), u(8), u(5), dark);
    canvas.Fill(at(52, 12), y + u(44), u(12), u(2), hair);
    canvas.Fill(at(70, 10), y + u(44), u(10), u(2), hair);
    canvas.Fill(at(66, 4), y + u(54), u(4), u(8), Shaded(0xFFC09070u, shade));
    canvas.Fill(at(56, 16), y + u(66), u(16), u(3), Shaded(0xFF803030u, shade));
}

void DrawUnknownFighter(PixelCanvas& canvas, int x, int y, int size)
{
    const auto u = [size](int units) { return units * size / 100; };
    const uint32_t shadow = 0xFF383C48u;
    canvas.Fill(x + u(14), y + u(80), u(72), u(20), shadow);
    canvas.Disc(x + u(50), y + u(50), u(28), shadow);
    // The question mark: a hook, its stem and the dot.
    const uint32_t mark = 0xFF8890A8u;
    canvas.Fill(x + u(40), y + u(32), u(20), u(5), mark);
    canvas.Fill(x + u(56), y + u(32), u(5), u(16), mark);
    canvas.Fill(x + u(47), y + u(45), u(14), u(5), mark);
    canvas.Fill(x + u(47), y + u(45), u(5), u(12), mark);
    canvas.Fill(x + u(47), y + u(62), u(5), u(5), mark);
}
