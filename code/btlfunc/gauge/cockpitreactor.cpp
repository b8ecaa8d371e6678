/*
 * Runs the special gauge at the bottom of the screen: a scrolling bar counted in stocks of 10000,
 * its number, the looping effects and a panel for states 1 to 3. Update passes value to the font,
 * shows or hides the effects and starts the panel's fade counter, so it must run before Draw for
 * the number to match the bar. In state 0 Draw shows stocks and number; in the other states it
 * shows the bar at its exact length. DrawSecond adds the fixed pieces of both sides in one call.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>

#include "code/btlfunc/gauge/cockpitpart.h"

// ---- special gauge panel ----------------------------------------------------------------------

CNumFont_BCReactor::CNumFont_BCReactor()
{
    // Twelve cells per size, 24 texels apart: 0 to 9 hold the digits, and cell 11 of the small row
    // is the point.
    for (size_t i = 0; i < 12; ++i) {
        largeX[i] = int32_t(i) * 24;
        largeY[i] = 400;
        smallX[i] = int32_t(i) * 24;
        smallY[i] = 432;
    }
}

void CNumFont_BCReactor::Draw(const IBCockpit_Interface& part, int32_t x, int32_t y, int32_t layer) const
{
    // Value is in hundredths, so 12345 reads 123.45.
    const std::string text = cockpit_part::Format("%03d.%02d", value / 100, value % 100);
    auto glyph = [&](int32_t k, int32_t px, int32_t py) {
        // Large glyphs are 1..12, small ones 14..25.
        const bool large = k <= 12;
        const size_t i = size_t(large ? k - 1 : k - 14);
        HUD_SPRITE s{0, px, py, large ? largeW : smallW, large ? largeH : smallH, large ? largeX[i] : smallX[i],
                     large ? largeY[i] : smallY[i], large ? largeW : smallW, large ? largeH : smallH, 0xFFFFFFFFu, 0,
                     layer};
        QueueHudSprite(s, part.GetOwner()->Texture(0));
    };
    int32_t pen = x;
    for (size_t i = 0; i < text.size() && i < 6; ++i) {
        const int32_t c = text[i];
        // The first digit can be skipped without moving the pen, since the second adds its own 15.
        // Skipping the second must move it, or the rest would shift left. The glyphs of 12345 land
        // at x, x+15, x+30, x+40, x+48 and x+60, and those of smaller values keep these places.
        if (i == 0 && value < 10000) continue;
        if (i == 1 && value < 1000) {
            pen += 15;
            continue;
        }
        if (c == '.') {
            pen += 10;
            glyph(25, pen, y + 8);
        } else if (i < 3) {
            if (i != 0) pen += 15;
            glyph(c - '0' + 1, pen, y);
        } else {
            if (i == 4) pen -= 4;
            pen += 12;
            glyph(c - '0' + 14, pen, y + 8);
        }
    }
}

void CNumFont_BCReactor::Save(bytes::ByteWriter& out) const
{
    for (size_t i = 0; i < 12; ++i) {
        for (int32_t v : {largeX[i], smallX[i], largeY[i], smallY[i]}) out.i32be(v);
    }
    for (int32_t v : {largeW, largeH, smallW, smallH, value}) out.i32be(v);
}

void CNumFont_BCReactor::Load(bytes::ByteReader& in)
{
    for (size_t i = 0; i < 12; ++i) {
        for (int32_t* v : {&largeX[i], &smallX[i], &largeY[i], &smallY[i]}) *v = in.i32be();
    }
    for (int32_t* v : {&largeW, &largeH, &smallW, &smallH, &value}) *v = in.i32be();
}

void CBCockpit_Reactor::Update()
{
    if (!owner_->active) return;
    font.value = value;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t x = side_ == 0 ? 260 : 1020;
    const auto place = [&](const char* pattern, bool shown) {
        CPaniData_Anime* a = owner_->FindEffect(cockpit_part::Format(pattern, side_).c_str());
        // The owner may have no such effect running, and then there is nothing to place.
        if (!a) return;
        a->SetView(shown ? 1 : 0);
        a->SetPrio(owner_->layerUpper - 10);
        if (shown) a->SetPosition(x, 676);
    };
    // The effects sit at a fixed height and do not slide, so they are hidden unless the cockpit is
    // fully in place.
    place("mantleoffc_g%d", state == 3 && s == 0);
    place("mantleoff_g%d", (state == 1 || state == 2) && s == 0);
    // Entering state 1, 2 or 3 from a different state sets the counter, also when going from 1 to
    // 2. previousState may be updated only after this test.
    if (state != previousState && state >= 1 && state <= 3) flashFrames = 16;
    previousState = state;
    if (flashFrames > 0) --flashFrames;
    clock += cockpit_part::kFrameSeconds;
}

void CBCockpit_Reactor::DrawTexture(int32_t texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                                    int32_t h, int32_t layerOffset)
{
    Queue({texture, x, y, w, h, srcX, srcY, w, h, 0xFFFFFFFFu, 0, owner_->layerUpper + layerOffset});
}

void CBCockpit_Reactor::Draw()
{
    if (!owner_->active) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerUpper + 1;
    const int32_t stocks = maximum / 10000;
    const int32_t have = value / 10000;
    // A gauge of no length (maximum 0) has no width and no dividers.
    const int32_t exact = (value == 0 || maximum == 0) ? 0 : int32_t(float(value) / float(maximum) * 296.0f);
    int32_t width = exact;
    // State 0 counts whole stocks: 2 of 3 give a width of 197, and the part up to 246 is drawn
    // separately below from another row.
    if (state == 0) width = (value == 0 || stocks == 0) ? 0 : int32_t(float(have) / float(stocks) * 296.0f);
    const int32_t base = side_ == 0 ? 114 : 870;
    // Adding the slide moves this gauge down, while the parts at the top subtract it and move up.
    const int32_t y = 670 + s;
    int32_t row = 80;
    if (state == 0) row = have == stocks ? 128 : 112;
    if (state == 1 || state == 2) row = 64;
    const float cycle = cockpit_part::Fraction(clock * (state == 0 ? 1.0f : 3.0f)) * 336.0f;
    const int32_t phase = int32_t(cycle);
    HUD_SPRITE bar{2, side_ == 0 ? base + 296 - width : base, y, width, 14, 0, row, width, 16, 0xFFFFFFFFu, 0, layer};
    // The two sides scroll in opposite ways, and leaving state 0 turns both round.
    const bool forward = (side_ == 0) == (state == 0);
    // QueueWrapped needs a start within 0 to 335, and -phase alone would be negative. Phase 100
    // with width 197 starts at 199, so 137 texels come before the wrap and 60 after it.
    bar.srcX = forward ? cockpit_part::PositiveMod(phase + 296 - width, 336) : cockpit_part::PositiveMod(-phase, 336);
    if (width > 0) cockpit_part::QueueWrapped(bar, 336, [this](const HUD_SPRITE& p) { Queue(p); });
    if (state == 0) {
        if (value % 10000 != 0) {
            Queue({2, side_ == 0 ? 114 + 296 - exact : 870, y, exact, 14, 0, 96, 336, 16, 0xFFFFFFFFu, 0, layer});
        }
        font.Draw(*this, side_ == 0 ? 110 : 1088, 640 + s, owner_->layerUpper);
        // Without a whole stock there is nothing to divide, and the step would divide by zero.
        if (stocks > 0) {
            const int32_t step = 296 / stocks - 4;
            for (int32_t i = 1; i < stocks; ++i) DrawTexture(0, base + step * i, 658 + s, side_ == 0 ? 0 : 8, 128, 8, 32, 2);
        }
    }
    // In states 1 to 3 the panel is fully visible and the counter has no effect on it. Back in
    // state 0, what is left of the 16 frames fades it out and slides it outward: 8 frames left
    // give alpha 127 and a shift of 12.
    if (flashFrames > 0 || (state >= 1 && state <= 3)) {
        const float scale = (state >= 1 && state <= 3) ? 1.0f : float(flashFrames) / 16.0f;
        const uint32_t alpha = uint32_t(std::min(255, int32_t(scale * 255.0f)));
        const int32_t slide = int32_t((1.0f - scale) * 24.0f);
        Queue({0, side_ == 0 ? 100 - slide : 1028 + slide, 640 + s, 152, 32, 336, state == 3 ? 440 : 408, 152, 32,
               alpha << 24 | 0xFFFFFFu, 0, layer});
    }
}

void CBCockpit_Reactor::DrawSecond()
{
    if (!owner_->active) return;
    const int32_t s = owner_->GetSlideOffset();
    DrawTexture(0, 98, 658 + s, 0, 64, 320, 32, 0);
    DrawTexture(0, 862, 658 + s, 96, 96, 320, 32, 0);
    DrawTexture(HUD_SPRITE::kCharaTexture + 0, 82, 669 + s, 64, 240, 32, 16, 0);
    DrawTexture(HUD_SPRITE::kCharaTexture + 1, 1168, 669 + s, 64, 240, 32, 16, 0);
}

void CBCockpit_Reactor::PlayEffect(const char* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // An effect is started just when the gauge is visible and at rest, because its position is
    // fixed from then on; otherwise the request is dropped, not kept for later.
    if (!owner_->active || owner_->effectHoldFrames != 0 || owner_->ScaleAlpha(255) == 0 ||
        owner_->GetSlideOffset() != 0) {
        return;
    }
    owner_->StartEffect(cockpit_part::Format(name, side_).c_str(), side_ == 0 ? x0 : x1, side_ == 0 ? y0 : y1);
}

// The x positions of the two sides mirror each other and add up to 1280.
void CBCockpit_Reactor::PlayChargeEffect() { PlayEffect("charge_%d", 262, 676, 1018, 676); }
void CBCockpit_Reactor::PlayMantleOffEffect() { PlayEffect("mantleoff_%d", 180, 652, 1100, 652); }

void CBCockpit_Reactor::Clear()
{
    // Clearing state and previousState together keeps the next Update from seeing a change. The
    // font keeps its old number until that Update copies value again.
    state = previousState = value = maximum = flashFrames = 0;
    clock = 0.0f;
}

size_t CBCockpit_Reactor::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    for (int32_t v : {state, previousState, value, maximum}) out.i32be(v);
    cockpit_part::PutFloat(out, clock);
    out.i32be(flashFrames);
    out.i32be(side_);
    font.Save(out);
    return out.size() - start;
}

size_t CBCockpit_Reactor::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    for (int32_t* v : {&state, &previousState, &value, &maximum}) *v = in.i32be();
    clock = in.f32le();
    flashFrames = in.i32be();
    side_ = in.i32be();
    // The font comes last in the record, with its glyph positions and sizes as well as its number,
    // so a load restores the layout too.
    font.Load(in);
    return in.ok() ? in.position() - start : 0;
}
