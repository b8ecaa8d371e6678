/*
 * Runs a window's opening and closing and draws it in a chosen frame style. Open and Close only
 * set the state; Update then moves size and alpha together until the window is open or closed.
 * Draw never reads size: the band's height follows alpha, and the other styles just fade at full
 * size.
 */
#include "code/scene_sub/netwidgets/networkfadewindow.h"

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"

void CNetworkFadeWindow::Open()
{
    if (state != 0) return;
    state = 1;
    size = 0;
    alpha = 0.0f;
}

void CNetworkFadeWindow::Close()
{
    if (state == 0) return;
    state = 3;
    // The size stays as it is, so closing a half-open window shrinks from there while alpha jumps
    // to full.
    alpha = 1.0f;
}

void CNetworkFadeWindow::Update()
{
    const int32_t step = targetSize / 10;
    if (state == 1) {
        size += step;
        alpha += 0.1f;
        if (size >= targetSize) {
            state = 2;
            size = targetSize;
            alpha = 1.0f;
        }
    } else if (state == 3) {
        size -= step;
        alpha -= 0.1f;
        // Closing ends below 0, not at 0: from 100 in steps of 10 it takes eleven updates.
        if (size < 0) {
            size = 0;
            state = 0;
            alpha = 0.0f;
        }
    }
}

uint32_t CNetworkFadeWindow::Colour() const
{
    // Alpha can pass 1 before the size arrives, as with a target of 19 and a step of 1.
    const float clamped = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    return uint32_t(int32_t(clamped * 255.0f)) << 24 | 0x00FFFFFFu;
}

void CNetworkFadeWindow::Draw(const char* title, const char* text, int32_t style, int32_t width, int32_t height) const
{
    if (state == 0) return;
    const uint32_t colour = Colour();
    CSceneWindowFrame frame;
    frame.x = 640;
    frame.y = 360;
    frame.colour = colour;
    frame.layer = layer;
    frame.titleText = title != nullptr ? title : "";
    frame.scale = 1.0f;
    switch (style) {
    case 0:
        frame.width = 1280;
        frame.height = targetSize;
        frame.text = text;
        frame.DrawGuideWindow();
        break;
    case 1: {
        // At alpha 0.5 a target of 100 gives a band 50 high, with its text at y 381.
        const int32_t open = int32_t(float(targetSize) * alpha);
        if (text != nullptr) {
            DrawFontTextRight(1184, 356 + open / 2, text, GetKeyGuideButtonSheet(), colour, layer, 0, 100, 100, -1);
        }
        DrawNinePatchWindow(640, 360, 1280, open, colour, layer);
        break;
    }
    case 2:
    case 3:
        frame.width = width;
        frame.height = height;
        if (style == 2) frame.text = text;
        DrawTitledWindowEx(frame);
        if (style == 3 && text != nullptr) DrawKeyGuideBar(0, 688, 0, text, colour, layer, 0);
        break;
    case 4:
        frame.width = 800;
        frame.height = targetSize;
        frame.DrawTitledWindow();
        if (text != nullptr) DrawKeyGuideBar(0, 688, 0, text, colour, layer, 0);
        break;
    default: break;
    }
}
