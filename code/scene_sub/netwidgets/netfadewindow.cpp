/*
 * Runs a four-state open and close animation and paints it through the shared window frame
 * helpers. Open and Close only switch the state and set starting values; each Update then moves
 * size and alpha until the state settles, and Draw reads the result without changing it. Size
 * decides when a movement ends, while what Draw shows follows from alpha and targetSize.
 */
#include "code/scene_sub/netwidgets/netfadewindow.h"

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kFadeWindowCentreX = 640;
constexpr int32_t kFadeWindowCentreY = 360;
constexpr int32_t kFadeWindowScreenWidth = 1280;
constexpr int32_t kFadeWindowBarY = 688;

}  // namespace

int32_t CNetworkFadeWindow::Step() const
{
    // A target below 10 pixels would give a step of 0 and the window would never finish.
    const int32_t step = targetSize / 10;
    return step < 1 ? 1 : step;
}

void CNetworkFadeWindow::Open()
{
    // A call while the window is still closing is ignored too, so an owner that wants it back has
    // to wait for kClosed.
    if (state != kClosed) return;
    state = kOpening;
    size = 0;
    alpha = 0.0f;
}

void CNetworkFadeWindow::Close()
{
    if (state == kClosed) return;
    state = kClosing;
    // Size stays where it is, so a window closed halfway through opening shrinks from that size
    // although its alpha starts again from 1.
    alpha = 1.0f;
}

void CNetworkFadeWindow::Update()
{
    if (state == kOpening) {
        size += Step();
        alpha += 0.1f;
        // Size ends the opening, not alpha. A target of 9 moves by 1 and opens on the ninth update
        // with alpha near 0.9, so both values are set to their exact ends here.
        if (size >= targetSize) {
            state = kOpen;
            size = targetSize;
            alpha = 1.0f;
        }
    } else if (state == kClosing) {
        size -= Step();
        alpha -= 0.1f;
        if (size < 0) {
            size = 0;
            state = kClosed;
            alpha = 0.0f;
        }
    }
}

void CNetworkFadeWindow::Draw(const char* title, const char* text, int32_t style, int32_t width, int32_t height) const
{
    if (state == kClosed) return;
    // Alpha fills the top byte over white: 0.5 gives 127, so 0x7FFFFFFF.
    const uint32_t colour = uint32_t(int32_t(alpha * 255.0f)) << 24 | 0xFFFFFFu;
    CSceneWindowFrame frame;
    frame.x = kFadeWindowCentreX;
    frame.y = kFadeWindowCentreY;
    frame.titleText = title != nullptr ? title : "";
    frame.colour = colour;
    frame.layer = layer;
    frame.scale = 1.0f;
    // With a target of 100 and alpha 0.5 this is 50, and the band covers y 335 to 385, staying
    // centred on 360 while it grows.
    const int32_t grown = int32_t(float(targetSize) * alpha);
    switch (style) {
    case kGuideWindow:
        frame.width = kFadeWindowScreenWidth;
        frame.height = targetSize;
        frame.text = text;
        frame.DrawGuideWindow();
        break;
    case kBand:
        if (text != nullptr) {
            const int32_t textWidth = GetNetworkMenuTextWidth(text);
            DrawNetworkMenuText(1184 - textWidth, 356 + grown / 2, text, layer);
        }
        DrawNinePatchWindow(kFadeWindowCentreX - kFadeWindowScreenWidth / 2, kFadeWindowCentreY - grown / 2,
                            kFadeWindowScreenWidth, grown, colour, layer);
        break;
    case kTitledWindow:
    case kTitledWithKeyGuide:
        frame.width = width;
        frame.height = height;
        if (style == kTitledWindow) frame.text = text;
        frame.scale = alpha;
        DrawTitledWindowEx(frame);
        if (style == kTitledWithKeyGuide && text != nullptr)
            DrawKeyGuideBar(kFadeWindowScreenWidth, kFadeWindowBarY, 1, text, colour, layer, 0);
        break;
    case kCaptionBox:
        frame.width = 800;
        frame.height = targetSize;
        frame.y = kFadeWindowCentreY - targetSize / 2;
        frame.DrawTitledWindow();
        if (text != nullptr) DrawKeyGuideBar(kFadeWindowScreenWidth, kFadeWindowBarY, 1, text, colour, layer, 0);
        break;
    default:
        break;
    }
}
