// The shared look of the menus: the system sheets the windows are cut from, the title banners,
// the cursor animation data, and the drawers that compose windows, key-guide bars, arrows, page
// icons and scroll bars from them. The resources are loaded once with the system strings and
// released and loaded again when the language changes.
#pragma once

#include <cstdint>

struct D3DTEX_ST;
class CPaniData;

// Loads every sheet, the cursor animation "grpdat/System/cursor_ef00.pat" and the system strings;
// does nothing while loaded. Returns 1.
int LoadSystemWindowResources();
void ReleaseSystemWindowResources();
bool AreSystemWindowResourcesLoaded();

enum SystemSheet : int32_t {
    kSheetPauseWindow,
    kSheetWindowA,
    kSheetWindowB,
    kSheetWindowIcons,
    kSheetTitle0,
    kSheetTitle1,
    kSheetTitle2,
    kSheetTitleStorefront,
    kSheetTitle10,
    kSheetButtonType1,
    kSheetKeyCap,
    kSheetButtonType2,
    kSheetTraining,
    kSheetTutorial0,
    kSheetTutorial1,
    kSheetCommandListIcons,
    kSystemSheetCount,
};
// The file name (without extension) of a sheet.
const char* GetSystemSheetName(int32_t sheet);
D3DTEX_ST* GetSystemSheet(int32_t sheet);
// The banner sheet of a title number: 0, 1 and 2 the numbered sheets, 3 the storefront sheet, 10
// the side-panel sheet; null for any other number.
D3DTEX_ST* GetTitleSheet(int32_t number);
CPaniData* GetCursorAnimeData();
// Tests and tools may put sheets in place without files.
void SetSystemSheet(int32_t sheet, D3DTEX_ST* texture);

// The button sheet of the key guides: type 2 while the pad type is 1 and pad icons show, else type 1.
D3DTEX_ST* GetKeyGuideButtonSheet();
// The font number the key-guide bars and labels use: 3, or 0 when font 3 is missing.
int GetKeyGuideBarFont();

struct CSceneWindowFrame {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t titleKind = 0;
    const char* titleText = nullptr;
    float scale = 0.0f;
    uint32_t colour = 0;
    int32_t layer = 0;
    const char* text = nullptr;
    const char* secondText = nullptr;
    int32_t noBottomSection = 0;
    int32_t dim = 0;
    int32_t noTopBand = 0;
    int32_t helpBand = 0;
    int32_t helpBandTop = 0, helpBandBottom = 0;

    void Init() { *this = CSceneWindowFrame{}; }
    void DrawTitledWindow() const;
    void DrawMenuWindow() const;
    void DrawPauseWindow() const;
    void DrawGuideWindow() const;
    void DrawHelpPanel() const;
};

void DrawNinePatchWindow(int32_t x, int32_t y, int32_t innerWidth, int32_t innerHeight, uint32_t colour, int32_t layer);
void DrawBalloonWindow(int32_t top, int32_t left, int32_t width, int32_t height, uint32_t colour, int32_t layer);
void DrawTitledWindowEx(const CSceneWindowFrame& frame);
void DrawMenuWindowPlain(const CSceneWindowFrame& frame);
void DrawInfoWindow(int32_t left, int32_t top, int32_t width, int32_t height, int32_t layer);
// The menu band of the battle menus: a window of the pause sheet `width` wide and `height` high
// centred on (x, y), its top and bottom edges kept and its middle stretched, with the ornament in
// its lower left corner once the band is tall enough to hold it.
void DrawMenuBandWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer);
void DrawSidePanelWindow(const CSceneWindowFrame& frame, int32_t kind);

// A one-line key-guide bar: alignment 0 starts the text at x + 32, 1 ends the bar at x, any other
// value centres it on x. A text too wide for a bar spans the screen and scrolls with the counter.
void DrawKeyGuideBar(int32_t x, int32_t y, int32_t alignment, const char* text, uint32_t colour, int32_t layer,
                     int32_t scrollCounter);
// The text's left edge in a key-guide bar at the scroll counter (40 when it does not scroll).
int32_t KeyGuideBarScrollX(int32_t textWidth, int32_t scrollCounter);
// The placement of a one-line key-guide text against an anchor x: alignment 0 at anchor + 32, 1
// ending 64 pixels before the anchor, any other centred on it; a text whose left edge falls left of
// x 40 is placed by the ticker (KeyGuideBarScrollX). The text is measured at the scales in the font
// of the number. Returns false for such a clamped text; the x and the width go to the outputs.
bool CalcKeyGuideScroll(int32_t anchorX, int32_t alignment, const char* text, int32_t scrollCounter, int32_t xScale,
                        int32_t yScale, int32_t fontNumber, int32_t* outX, int32_t* outWidth);
// The full-width guide strip (for texts that do not fit one bar) at y.
void DrawKeyGuideFullStrip(D3DTEX_ST* sheet, int32_t y, uint32_t colour, int32_t layer);
void DrawGuideBarPiece(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t layer);
int32_t DrawKeyGuideLabel(const char* text, uint32_t colour, int32_t layer, int32_t x, int32_t y);
void DrawSheetText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale);
int32_t DrawScaledGuideText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer);

void DrawRightArrowIcon(int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawLeftArrowIcon(int32_t x, int32_t y, uint32_t colour, int32_t layer);
// Left arrow when limit >= 0, right arrow when limit <= 0 (both at 0); nothing without a colour.
void DrawValueArrows(int32_t x, int32_t y, int32_t width, int32_t limit, uint32_t colour, int32_t layer);
void DrawPageIconR1(int32_t x, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale);
void DrawPageIconL1(int32_t x, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale);

struct ScrollThumb {
    int32_t offset;
    int32_t length;
};
ScrollThumb ScrollBarThumb(int32_t first, int32_t visible, int32_t total, int32_t height);
// The pulse grey level (128 to 255 over 120 frames).
int32_t ScrollBarPulse(int32_t frameCounter);
void DrawScrollBar(int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t height, uint32_t alpha,
                   int32_t frameCounter, int32_t layer);

// A colour at 40 percent brightness (alpha kept).
uint32_t DimColour(uint32_t colour);
