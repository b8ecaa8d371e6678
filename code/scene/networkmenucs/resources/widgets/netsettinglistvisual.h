// The look of a framed list of settings: a titled window, one row per setting with its label and
// value between arrows (and an optional value icon), a scroll bar when not every row fits, the
// dialog cursor on the highlighted row and a key guide of its own. The window fades in and out.
// The owner decides the rows and their texts: it opens the list, calls Update, UpdateCursor and the
// draw operations every frame, and Close when it leaves.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/scenedlgbase.h"

struct NetworkConfigRowText;

enum class SettingListVisualState : int32_t { kIdle, kOpening, kShown, kClosing, kClosed };
enum class SettingListFade : int32_t { kFadingIn, kFadingOut, kSteady };

class CNetworkSettingListVisual {
public:
    using enum SettingListVisualState;
    using enum SettingListFade;
    SettingListVisualState state = kIdle;
    // 0 plain, 1 with a label column (wider frame), 2 with the scroll bar 46 pixels further right.
    int32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t compact = 0;
    int32_t labelOffset = 0;
    int32_t frameXOffset = 0;
    int32_t spare = 0;
    int32_t layer = 0;
    float scale = 0.0f;
    CSceneDlgCursor cursor;
    int32_t cursorTargetRow = 0;
    int32_t cursorRow = 0;
    uint8_t labelColumn = 0;
    CNetworkMenuHelpBar guideBar;
    int32_t guideMessage = 0;
    SettingListFade fadeState = kSteady;
    float fade = 0.0f;
    int32_t leftArrowOffset = 0;
    int32_t rightArrowOffset = 0;

    CNetworkSettingListVisual() { Reset(); }
    CNetworkSettingListVisual(const CNetworkSettingListVisual&) = delete;
    CNetworkSettingListVisual& operator=(const CNetworkSettingListVisual&) = delete;

    void Reset();
    void Open(int32_t listStyle, int32_t atX, int32_t atY, int32_t spareValue, int32_t drawLayer, float drawScale,
              int32_t message, bool compactLabels);
    void Update();
    void Close();
    void Clear() { Reset(); }
    void SetCursorRow(int32_t row) { cursorTargetRow = cursorRow = row; }
    void UpdateCursor();
    struct Place {
        int32_t x, y, layer;
    };
    [[nodiscard]] Place GetCursorPlace(int32_t row) const;
    [[nodiscard]] static Place GetFramePlace(int32_t rows) { return {80, 40 * rows - 4, 80}; }
    void ShowGuide(int32_t message);
    void ReopenGuide() { ShowGuide(guideMessage); }
    void CloseGuide() { guideBar.Close(); }
    void DrawGuide() { guideBar.Draw(); }
    void SetArrowOffsets(int32_t left, int32_t right)
    {
        leftArrowOffset = left;
        rightArrowOffset = right;
    }
    // The list's width: 880 with the label column, 840 without.
    [[nodiscard]] int32_t Width() const { return labelColumn != 0 ? 880 : 840; }
    void DrawFrame(int32_t rows, const char* title) const;
    void DrawRow(int32_t row, const NetworkConfigRowText& text);
    void DrawScrollBar(int32_t first, int32_t visible, int32_t total) const;

private:
    void StepFade();
};
