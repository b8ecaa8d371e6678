/*
 * Runs and draws one side's health bar together with a trail that shows the health just lost.
 * Update copies health to shownHealth at once and lets trail sink toward trailTarget; Draw turns
 * both into widths out of 440 pixels, reading the fields through GuardedDraw and so one draw late.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <algorithm>

#include "code/btlfunc/gauge/cockpitpart.h"

// ---- health bar -------------------------------------------------------------------------------

void CBCockpit_HP::Update()
{
    if (!owner_->active) return;
    shownHealth = health;
    // A step is 15% of the gap but at least 0.001: from 0.8 toward 0.6 the first step is 0.03. The
    // minimum can carry trail just past the target; the next line sets it level again, and also
    // makes it jump up at once when the target rises.
    if (trailTarget < trail) trail -= std::max((trail - trailTarget) * 0.15f, 0.001f);
    if (trailTarget > trail) trail = trailTarget;
    clock += cockpit_part::kFrameSeconds;
}

void CBCockpit_HP::Draw()
{
    if (!owner_->active || owner_->cockpitMode == 2) return;
    cockpit_part::GuardedDraw(*this, [this] {
        const int32_t s = owner_->GetSlideOffset();
        const int32_t layer = owner_->layerBase;
        const int32_t base = side_ == 0 ? 144 : 696;
        const int32_t y = 59 - s;
        const int32_t w = int32_t(shownHealth * 440.0f);
        // Side 0 keeps its right edge at 584 and side 1 its left edge at 696, so both bars empty
        // toward the centre. At half health w is 220 and side 0 starts at 364.
        const int32_t dstX = side_ == 0 ? base + 440 - w : 696;
        if (w > 0) {
            const int32_t phase = int32_t(cockpit_part::Fraction(clock * 0.04f) * 512.0f);
            HUD_SPRITE strip{2, dstX, y, w, 18, 0, 160, w, 40, 0xFFFFFFFFu, 0, layer, 2};
            // Adding 440 - w ties the pattern to the screen, so it does not jump when side 0's
            // left edge moves with the health.
            strip.srcX = side_ == 0 ? cockpit_part::PositiveMod(phase + 440 - w, 512)
                                    : cockpit_part::PositiveMod(-phase, 512);
            cockpit_part::QueueWrapped(strip, 512, [this](const HUD_SPRITE& p) { Queue(p); });
            const int32_t row = w == 440 ? 0 : (barColourFlag ? 32 : 16);
            Queue({2, dstX, y, w, 18, side_ == 0 ? w - 1 : 0, row, side_ == 0 ? -w : w, 16, 0xFFFFFFFFu, 0, layer});
        }
        // A trail of 0.75 behind a health of 0.5 gives 330 - 220 = 110 pixels past the fill.
        const int32_t t = int32_t(trail * 440.0f) - w;
        if (t > 0) Queue({2, side_ == 0 ? base + 440 - w - t : base + w, y, t, 18, 0, 48, 448, 16, 0xFFFFFFFFu, 0, layer});
        if (side_ == 0) {
            DrawTexture(0, 124, 54 - s, 0, 0, 480, 32, 0);
        } else {
            DrawTexture(0, 676, 54 - s, 0, 32, 480, 32, 0);
        }
    });
}

void CBCockpit_HP::DrawFrames()
{
    // One call draws the frames of both sides, whatever side_ is, and reads none of the recorded
    // fields, so it needs no guard.
    if (!owner_->active || owner_->cockpitMode == 2) return;
    const int32_t s = owner_->GetSlideOffset();
    DrawTexture(3, 0, 60 - s, 0, 240, 512, 56, 0);
    DrawTexture(3, 768, 60 - s, 0, 296, 512, 56, 0);
    DrawTexture(3, 0, -s, 0, 0, 512, 112, -1);
    DrawTexture(3, 768, -s, 0, 128, 512, 112, -1);
}

size_t CBCockpit_HP::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(barColourFlag);
    for (float f : {health, shownHealth, secondHealth, trailTarget, trail, clock}) cockpit_part::PutFloat(out, f);
    for (uint8_t b : {hitByte, spare0, spare1, playerFlag}) out.u8(b);
    out.i32be(side_);
    return out.size() - start;
}

size_t CBCockpit_HP::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    barColourFlag = in.i32be();
    for (float* f : {&health, &shownHealth, &secondHealth, &trailTarget, &trail, &clock}) *f = in.f32le();
    for (uint8_t* b : {&hitByte, &spare0, &spare1, &playerFlag}) *b = cockpit_part::Flag(in.u8());
    side_ = in.i32be();
    return in.ok() ? in.position() - start : 0;
}
