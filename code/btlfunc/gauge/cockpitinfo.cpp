/*
 * Shows the remaining time and the round label, and makes the digits flash when time runs low.
 * SetTime switches the flash on and off, Update moves its brightness, and Draw adds that
 * brightness to the digits. SetRound puts the flash and the notice counters back to their start
 * when the label changes. Draw reads the live fields here, without the one-draw delay.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include "code/btlfunc/gauge/cockpitpart.h"

// ---- timer and round label --------------------------------------------------------------------

void CBCockpit_Info::Update()
{
    ++noticeFrames;
    if (!flashOn) return;
    // The level swings between 0 and 255. With a step of 16 it takes 16 updates each way: the last
    // one reaches 256, is held at 255 and turns the step round.
    flashLevel += flashStep;
    if (flashLevel >= 255) {
        flashLevel = 255;
        flashStep = -flashStep;
    } else if (flashLevel <= 0) {
        flashLevel = 0;
        flashStep = -flashStep;
    }
}

void CBCockpit_Info::SetTime(float t)
{
    time = t;
    // A negative time is stored, and Draw shows a fixed picture for it, but the flash stays as it
    // was.
    if (t < 0.0f) return;
    // Draw cuts off the fraction, so the flash starts as the display reaches 10. Testing flashOn
    // keeps later calls from starting it over.
    if (!flashOn && t < 11.0f) {
        flashOn = 1;
        flashLevel = 0;
        flashStep = 16;
    } else if (flashOn && t >= 11.0f) {
        flashOn = 0;
        flashLevel = 0;
    }
}

void CBCockpit_Info::SetRound(int32_t n)
{
    // Setting the same label again must not restart the flash or the notice counters.
    if (n == roundLabel) return;
    flashOn = flashLevel = 0;
    flashStep = 16;
    noticeState = noticeFrames = spare = 0;
    noticeExtra = -1;
    roundLabel = n;
}

void CBCockpit_Info::Draw()
{
    if (owner_->cockpitMode == 2) return;
    const int32_t s = owner_->GetSlideOffset();
    const int32_t layer = owner_->layerBase + 1;
    // Copies the level into three colour bytes, 16 giving 0x101010. Update's limit of 255 keeps
    // one byte from spilling into the next.
    const uint32_t g = uint32_t(flashLevel) * 0x010101u;
    DrawTexture(0, 624, 36 - s, 384, 232, 32, 16, 1);
    if (time < 0.0f) {
        DrawTexture(0, 608, 48 - s, 320, 208, 64, 40, 1);
    } else if (time >= 100.0f) {
        const std::string digits = cockpit_part::Format("%03d", int32_t(time));
        for (size_t i = 0; i < 3; ++i) {
            HUD_SPRITE d{0, 596 + 28 * int32_t(i), 48 - s, 32, 40, (digits[i] - '0') * 32, 208, 32, 40, 0xFFFFFFFFu, g,
                         layer};
            d.filter = 2;
            Queue(d);
        }
    } else {
        const std::string digits = cockpit_part::Format("%02d", int32_t(time));
        for (size_t i = 0; i < 2; ++i) {
            DrawTextureFaded(0, 610 + 28 * int32_t(i), 48 - s, (digits[i] - '0') * 32, 208, 32, 40, g, 1);
        }
    }
    const int32_t y = 88 - s;
    if (roundLabel >= 0 && roundLabel <= 8) {
        // Labels 3 to 8 share one second piece: label 5 takes its first piece from x 352 and its
        // second from x 448. Label 9 draws nothing.
        const int32_t k = std::min(roundLabel, 3);
        DrawTexture(0, 600, y, 16 * (roundLabel + 17), 304, 16, 16, 1);
        DrawTexture(0, 610, y, 32 * (11 + k), 192, 32, 16, 1);
        DrawTexture(0, 626, y, 192, 304, 64, 16, 1);
    } else if (roundLabel == 10) {
        DrawTexture(0, 583, y, 352, 176, 114, 16, 1);
    }
}

size_t CBCockpit_Info::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(practice);
    out.i32be(roundLabel);
    cockpit_part::PutFloat(out, time);
    for (int32_t v : {timeLimit, flashOn, flashLevel, flashStep, spare}) out.i32be(v);
    out.u8(noticeByte);
    out.i32be(noticeFrames);
    out.i32be(noticeState);
    out.i32be(side_);
    return out.size() - start;
}

size_t CBCockpit_Info::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    practice = in.i32be();
    roundLabel = in.i32be();
    time = in.f32le();
    for (int32_t* v : {&timeLimit, &flashOn, &flashLevel, &flashStep, &spare}) *v = in.i32be();
    noticeByte = cockpit_part::Flag(in.u8());
    noticeFrames = in.i32be();
    noticeState = in.i32be();
    side_ = in.i32be();
    return in.ok() ? in.position() - start : 0;
}
