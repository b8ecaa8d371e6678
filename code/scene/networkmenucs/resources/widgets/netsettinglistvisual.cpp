/*
 * Fades a framed settings list in and out and places its parts. Open fixes the offsets for the
 * chosen style and starts the fade and the guide bar together; Update steps both and moves the
 * state on only when both have finished, and Close runs the same pair the other way. Cursor,
 * frame, rows and scroll bar all take their places from x, y, layer and the style set in Open.
 */
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"

#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kSettingListGuideLayer = 700;
constexpr float kSettingListFadeStep = 0.1f;

}  // namespace

// Leaves state, scale, the cursor rows and the arrow offsets as they were; Open sets the first
// two, the owner the rest.
void CNetworkSettingListVisual::Reset()
{
    style = x = y = 0;
    compact = 0;
    labelOffset = frameXOffset = spare = layer = 0;
    labelColumn = 0;
    guideBar.Clear();
    guideMessage = 0;
    fade = 0.0f;
    fadeState = kSteady;
    cursor.SetStyle(2);
}

void CNetworkSettingListVisual::Open(int32_t listStyle, int32_t atX, int32_t atY, int32_t spareValue, int32_t drawLayer,
                                     float drawScale, int32_t message, bool compactLabels)
{
    cursor.animations.Finalize();
    Reset();
    style = listStyle;
    x = atX;
    y = atY;
    spare = spareValue;
    layer = drawLayer;
    scale = drawScale;
    guideMessage = message;
    compact = compactLabels ? 1 : 0;
    cursor.visible = 1;
    // The frame's offset nearly cancels the shift of x: it stands at atX - 29 + 28 = atX - 1, or
    // at atX when compact, while rows and cursor move right by 28 or 16.
    if (style == 1) {
        labelColumn = 1;
        labelOffset = compact != 0 ? -40 : -58;
        frameXOffset = compact != 0 ? -16 : -29;
        x += compact != 0 ? 16 : 28;
    } else {
        labelColumn = compact;
    }
    fadeState = kFadingIn;
    fade = 0.0f;
    guideBar.OpenWithIcon(guideMessage, kSettingListGuideLayer);
    state = kOpening;
}

void CNetworkSettingListVisual::StepFade()
{
    // One step a frame, the clamp taking a frame of its own: 11 frames either way.
    if (fadeState == kFadingIn) {
        if (fade <= 1.0f) {
            fade += kSettingListFadeStep;
        } else {
            fade = 1.0f;
            fadeState = kSteady;
        }
    } else if (fadeState == kFadingOut) {
        if (fade >= 0.0f) {
            fade -= kSettingListFadeStep;
        } else {
            fade = 0.0f;
            fadeState = kSteady;
        }
    }
}

void CNetworkSettingListVisual::Update()
{
    guideBar.Update();
    if (state == kOpening) {
        StepFade();
        guideBar.Update();
        if (fadeState == kSteady && guideBar.state == NetworkPanelPhase::kShown) state = kShown;
    } else if (state == kClosing) {
        StepFade();
        if (fadeState == kSteady && guideBar.state == NetworkPanelPhase::kClosed) state = kClosed;
    }
}

// The fade runs down from its present value, so a list closed while opening does not jump to full
// first. Call it once: a call after kClosed puts the state back to kClosing.
void CNetworkSettingListVisual::Close()
{
    fadeState = kFadingOut;
    guideBar.Close();
    state = kClosing;
}

CNetworkSettingListVisual::Place CNetworkSettingListVisual::GetCursorPlace(int32_t row) const
{
    // Same height as the row's arrows (y + 40 * row + 73), on a layer between the frame and the
    // row texts at layer + 3.
    return {x - (style == 1 ? 34 : 2), y + 40 * row + 73, layer + 2};
}

void CNetworkSettingListVisual::UpdateCursor()
{
    const Place place = GetCursorPlace(cursorRow);
    cursor.x = place.x;
    cursor.y = place.y;
    cursor.layer = place.layer;
    cursor.Update();
}

// Does not store the message, so ReopenGuide brings back the one given to Open.
void CNetworkSettingListVisual::ShowGuide(int32_t message)
{
    guideBar.OpenWithIcon(message, kSettingListGuideLayer);
}

void CNetworkSettingListVisual::DrawFrame(int32_t rows, const char* title) const
{
    CSceneWindowFrame frame;
    frame.x = frameXOffset + x;
    frame.y = y + 48;
    frame.width = style == 1 ? Width() + labelOffset + 48 : Width();
    frame.height = 40 * rows - 4;
    // The cast drops the tiny overshoot the fade can have past 0 or 1 before its clamp; a fade of
    // 0.5 gives alpha 127.
    frame.colour = (uint32_t(int32_t(fade * 255.0f) & 0xFF) << 24) | 0xFFFFFFu;
    frame.layer = layer;
    frame.titleText = title;
    frame.DrawTitledWindow();
}

void CNetworkSettingListVisual::DrawRow(int32_t row, const NetworkConfigRowText& text)
{
    // Rows have no fade of their own: they appear once the window is fully in and vanish as soon
    // as it starts to close.
    if (fadeState != kSteady) return;
    // The cursor stands where UpdateCursor last put it from cursorRow, not at this row, so the
    // active row and cursorRow must agree.
    if (text.active) cursor.Render();
    const int32_t left = x - Width() / 2;
    NetworkSettingRowLayout layout;
    layout.labelX = left + 55 + (style == 1 ? 16 : 0);
    layout.labelY = layout.textY = y + 40 * row + 62;
    layout.iconY = y + 40 * row + 57;
    layout.arrowY = y + 40 * row + 73;
    layout.layer = layer + 3;
    layout.alpha = 255;
    layout.iconTable = false;
    layout.valueColour = SettingListValueColour(text.colourKind);
    layout.labelColour = layout.valueColour;
    const bool hasValue = (text.value != nullptr && text.value[0] != '\0') || text.iconKind >= 2;
    if (hasValue) {
        // The value is centred between its arrows: (475 + 715) / 2 = 595. The owner's arrow
        // offsets apply only to rows without a value.
        layout.leftArrowX = left + 475;
        layout.rightArrowX = left + 715;
        layout.valueCentreX = left + 595;
        DrawSettingRowWithValue(layout, text);
        return;
    }
    layout.leftArrowX = left + 130 + leftArrowOffset;
    layout.rightArrowX = left + 270 + rightArrowOffset;
    layout.labelCentreX = left + 390;
    SettingLabelPlace place = SettingLabelPlace::kWithRange;
    if (text.arrowMode == kArrowsNone) place = text.font == 1 ? SettingLabelPlace::kCentred : SettingLabelPlace::kAtLabel;
    DrawSettingRowWithoutValue(layout, text, place);
}

void CNetworkSettingListVisual::DrawScrollBar(int32_t first, int32_t visible, int32_t total) const
{
    // Style 1 always has the label column, so its bar stands 790 + 32 = 822 pixels from the list's
    // left edge.
    int32_t barX = x - Width() / 2 + (labelColumn != 0 ? 790 : 750);
    if (style == 1) barX += 32;
    if (style == 2) barX += 46;
    ::DrawScrollBar(barX, y + 66, first, visible, total, 40 * visible - 20, 255u, NextNetworkScrollBarFrame(), layer);
}
