/*
 * Runs a text box as a small state machine: Show measures the text and places the box, Step moves
 * it or counts its hold, and Draw paints it where Step left it. Time is counted in calls to Step.
 */
#include "code/talk/talknotice.h"

#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// The notice speaks in the system bitmap font; without one loaded, in the system graphic font.
CBMFont* NoticeFont()
{
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    return font != nullptr && font->loaded() ? font : nullptr;
}

int32_t NoticeTextWidth(const std::string& text)
{
    CBMFont* font = NoticeFont();
    return font != nullptr ? int32_t(font->GetTextWidth(text.c_str())) : GetSysFontTextWidth(text.c_str());
}

}  // namespace

void CTalkNotice::Show(const std::string& shown)
{
    text = shown;
    width = NoticeTextWidth(text) + 40;
    // Restarts the slide from whatever state the box was in.
    x = -width;
    hold = 0;
    state = SlidingIn;
}

void CTalkNotice::Hide()
{
    // A box still sliding in turns back from where it stands.
    if (state == SlidingIn || state == Shown) state = SlidingOut;
}

void CTalkNotice::Step()
{
    constexpr int32_t kSlide = 20, kShownX = 20, kHoldFrames = 600;
    switch (state) {
    case SlidingIn:
        x += kSlide;
        // Reaching 20 exactly is not enough: from -140 the eighth step gives 20, and the ninth
        // gives 40, which is clamped and starts the hold.
        if (x > kShownX) {
            x = kShownX;
            hold = 0;
            state = Shown;
        }
        return;
    case Shown:
        if (++hold >= kHoldFrames) state = SlidingOut;
        return;
    case SlidingOut:
        x -= kSlide;
        if (x + width < 0) state = Hidden;
        return;
    default: return;
    }
}

void CTalkNotice::Draw() const
{
    if (state == Hidden) return;
    constexpr int32_t kBoxY = 20, kBoxHeight = 100, kTextY = 60, kBoxLayer = 785, kTextLayer = 786;
    DrawColorRectSolid(nullptr, x, kBoxY, width, kBoxHeight, 0xC8000000u, kBoxLayer, true);
    // Measured with the current font, which may differ from the one Show used; if unchanged, 20
    // pixels remain each side.
    const int32_t textX = x + (width - NoticeTextWidth(text)) / 2;
    if (CBMFont* font = NoticeFont()) font->DrawText(nullptr, textX, kTextY, text.c_str(), 0xFFFFFFFFu, kTextLayer);
    else DrawSysFontText(textX, kTextY, text.c_str(), kTextLayer);
}
