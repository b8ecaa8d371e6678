/*
 * Holds the shared window textures and draws the system windows, key guide bars, arrows and scroll
 * bars from them. Load fills the sheet table once and Release empties it; the drawing functions
 * look their sheets up at each call. Windows are cut into rows and columns whose edges keep a set
 * size while the middle stretches, and Piece queues each part into the current window sink. Guide
 * texts are measured first, then placed, and scrolled when they do not fit the screen.
 */
#include "code/scene_sub/syswindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// The position in this list is the sheet number, so the order has to match the kSheet constants
// used for drawing.
constexpr const char* kSheetNames[kSystemSheetCount] = {
    "grpdat/System/sys_pausewin00",
    "grpdat/System/sys_win00",
    "grpdat/System/sys_win01",
    "grpdat/System/sys_win_icon00",
    "grpdat/System/sys_win_title00",
    "grpdat/System/sys_win_title01",
    "grpdat/System/sys_win_title02",
    "grpdat/System/sys_win_title0s_steam",
    "grpdat/System/sys_win_title10",
    "grpdat/System/system_button00_steam_type1",
    "grpdat/System/system_button00_steam_keycap",
    "grpdat/System/system_button00_steam_type2",
    "grpdat/System/sys_win_training00",
    "grpdat/System/tutorial00",
    "grpdat/System/tutorial01",
    "grpdat/System/comlist_icon00",
};

// Filled and cleared through SetSystemSheet, which also passes the key cap sheet on; writing an
// entry directly would skip that.
std::array<D3DTEX_ST*, kSystemSheetCount> g_sheets{};
std::unique_ptr<CPaniData> g_cursorData;
bool g_loaded = false;
constexpr int32_t kMenuTextScale = 100;

constexpr int32_t kScreenWidth = 1280;
// The screen width less the 64-pixel end piece that closes a full bar.
constexpr int32_t kBarFullWidth = 1216;
constexpr int32_t kScrollHold = 120;

void Piece(int32_t sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
           uint32_t colour, int32_t layer)
{
    // Collapsed parts are skipped here, so callers may pass a middle that has shrunk to zero or
    // below.
    if (w <= 0 || h <= 0) return;
    QueueSheetRect(GetWindowSink(), g_sheets[std::size_t(sheet)], x, y, w, h, sx, sy, sw, sh, colour, layer);
}

void ColourRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t layer)
{
    // No texture or source rectangle is set, so these fields keep the quad's defaults.
    BMGlyphQuad quad;
    quad.x = x;
    quad.y = y;
    quad.width = w;
    quad.height = h;
    quad.color = colour;
    quad.layer = layer;
    GetWindowSink().DrawGlyphQuad(quad);
}

// One row of a window cut in three columns: left and right keep their width, the middle stretches.
struct ColumnSplit {
    // Brace initialisers rely on this order: three widths on screen, three source positions, then
    // three source widths.
    int32_t leftWidth, middleWidth, rightWidth;
    int32_t leftSrc, middleSrc, rightSrc;
    int32_t leftSrcWidth, middleSrcWidth, rightSrcWidth;
};

void ThreeColumnRow(int32_t sheet, const ColumnSplit& c, int32_t x, int32_t y, int32_t h, int32_t sy, int32_t sh,
                    uint32_t colour, int32_t layer)
{
    Piece(sheet, x, y, c.leftWidth, h, c.leftSrc, sy, c.leftSrcWidth, sh, colour, layer);
    Piece(sheet, x + c.leftWidth, y, c.middleWidth, h, c.middleSrc, sy, c.middleSrcWidth, sh, colour, layer);
    Piece(sheet, x + c.leftWidth + c.middleWidth, y, c.rightWidth, h, c.rightSrc, sy, c.rightSrcWidth, sh, colour,
          layer);
}

// The nine-part window of sheet B: rows of 80, the inner height and 80 pixels.
void NinePartRows(const ColumnSplit& columns, int32_t x, int32_t y, int32_t innerHeight, uint32_t colour, int32_t layer)
{
    // y is the top of the stretching middle, not of the window: the frame reaches 80 pixels above
    // it and 80 below the inner height.
    ThreeColumnRow(kSheetWindowB, columns, x, y - 80, 80, 64, 80, colour, layer);
    ThreeColumnRow(kSheetWindowB, columns, x, y, innerHeight, 144, 32, colour, layer);
    ThreeColumnRow(kSheetWindowB, columns, x, y + innerHeight, 80, 176, 48, colour, layer);
}

// The title band of the menu and pause windows, with the banner of the title kind above it.
void TitleBand(int32_t ox, int32_t oy, int32_t width, uint32_t colour, int32_t layer)
{
    // The centre keeps its 448 pixels and the sides share the rest: a width of 1024 gives 288 on
    // each side, stretched from 32.
    const int32_t side = (width - 448) / 2;
    Piece(kSheetWindowB, ox, oy + 48, side, 48, 0, 0, 32, 48, colour, layer);
    Piece(kSheetWindowB, ox + side, oy + 48, 448, 48, 32, 0, 448, 48, colour, layer);
    Piece(kSheetWindowB, ox + side + 448, oy + 48, side, 48, 480, 0, 32, 48, colour, layer);
}

void Banner(int32_t sheet, int32_t centreX, int32_t centreY, int32_t row, uint32_t colour, int32_t layer)
{
    Piece(sheet, centreX - 128, centreY - 16, 256, 32, 0, row, 256, 32, colour, layer);
}

void MenuFrame(const CSceneWindowFrame& f, int32_t ox, int32_t oy, uint32_t colour)
{
    const int32_t w = f.width;
    Piece(kSheetWindowA, ox, oy, w, 64, 0, 0, 1024, 64, colour, f.layer);
    Piece(kSheetWindowA, ox, oy + 64, w, f.height - 180, 0, 64, 1024, 32, colour, f.layer);
    // The rows add up to the frame's height: 64, height - 180, 108 and 8. This row therefore
    // starts where the stretched one ends, at 64 + height - 180.
    const int32_t lower = oy + f.height - 116;
    Piece(kSheetWindowA, ox, lower, w, 108, 0, 96, 1024, 32, colour, f.layer);
    Piece(kSheetWindowA, ox + 80, lower + 4, 104, 64, 544, 448, 104, 64, colour, f.layer);
    Piece(kSheetWindowA, ox + 184, lower + 4, 8, 96, 648, 448, 8, 64, colour, f.layer);
    Piece(kSheetWindowA, ox, lower + 108, w, 8, 0, 128, 1024, 8, colour, f.layer);
}

// Sets a font to 100 percent for the length of a bar's text.
int32_t MeasureAt100(const char* text, int font)
{
    return MeasureKeyGuideText(100, text, 100, font);
}

}  // namespace

const char* GetSystemSheetName(int32_t sheet)
{
    return sheet >= 0 && sheet < kSystemSheetCount ? kSheetNames[sheet] : "";
}

D3DTEX_ST* GetSystemSheet(int32_t sheet)
{
    return sheet >= 0 && sheet < kSystemSheetCount ? g_sheets[std::size_t(sheet)] : nullptr;
}

// Title numbers are not sheet numbers; one without a sheet gives null.
D3DTEX_ST* GetTitleSheet(int32_t number)
{
    switch (number) {
    case 0: return GetSystemSheet(kSheetTitle0);
    case 1: return GetSystemSheet(kSheetTitle1);
    case 2: return GetSystemSheet(kSheetTitle2);
    case 3: return GetSystemSheet(kSheetTitleStorefront);
    case 10: return GetSystemSheet(kSheetTitle10);
    default: return nullptr;
    }
}

// The key guide text code has its own reference to the key cap sheet, and passing it on here keeps
// both the same, also when the entry is set to null.
void SetSystemSheet(int32_t sheet, D3DTEX_ST* texture)
{
    if (sheet < 0 || sheet >= kSystemSheetCount) return;
    g_sheets[std::size_t(sheet)] = texture;
    if (sheet == kSheetKeyCap) SetKeyCapSheet(texture);
}

CPaniData* GetCursorAnimeData()
{
    return g_cursorData.get();
}

int LoadSystemWindowResources()
{
    // Later calls return 1 without loading again, so one release undoes any number of loads.
    if (g_loaded) return 1;
    for (int32_t i = 0; i < kSystemSheetCount; ++i) SetSystemSheet(i, LoadTextureFile(kSheetNames[i]));
    g_cursorData = std::make_unique<CPaniData>();
    if (g_cursorData->Load("grpdat/System/cursor_ef00.pat")) g_cursorData->SetPosition(0, 0);
    LoadSystemStrings();
    g_loaded = true;
    return 1;
}

void ReleaseSystemWindowResources()
{
    if (!g_loaded) return;
    for (int32_t i = 0; i < kSystemSheetCount; ++i) {
        // The texture is released before its entry is cleared, since the entry is the only handle
        // this table has to it. Clearing through SetSystemSheet drops the key cap reference as
        // well.
        ReleaseTexture(g_sheets[std::size_t(i)]);
        SetSystemSheet(i, nullptr);
    }
    g_cursorData.reset();
    FreeSysStrings();
    g_loaded = false;
}

bool AreSystemWindowResourcesLoaded()
{
    return g_loaded;
}

void ReleaseSharedWindowTextures()
{
    ReleaseSystemWindowResources();
}

D3DTEX_ST* GetKeyGuideButtonSheet()
{
    // The second button sheet needs both pad type 1 and icon style 0; with any other style the
    // first sheet is used.
    const bool type2 = GetKeyGuidePadType() == 1 && KeyGuidePhase() == 0;
    return g_sheets[type2 ? kSheetButtonType2 : kSheetButtonType1];
}

// Font 3 is preferred, with font 0 standing in while slot 3 is empty or not loaded.
int GetKeyGuideBarFont()
{
    const CBMFont* font = GetBMFont(3);
    return font && font->loaded() ? 3 : 0;
}

// x and y are the centre, and the sizes cover only the stretching part: an inner width of 400
// gives a window 784 wide, with 192 more on each side.
void DrawNinePatchWindow(int32_t x, int32_t y, int32_t innerWidth, int32_t innerHeight, uint32_t colour, int32_t layer)
{
    const ColumnSplit columns{192, innerWidth, 192, 0, 192, 320, 192, 128, 192};
    NinePartRows(columns, x - innerWidth / 2 - 192, y - innerHeight / 2, innerHeight, colour, layer);
}

void CSceneWindowFrame::DrawTitledWindow() const
{
    if (titleText) {
        if (CBMFont* font = GetKeyGuideFont(-1)) font->DrawTextCentered(GetWindowSink(), x, y - 48, titleText, colour, layer);
    }
    // Here the width is the whole window, edges included: 600 splits into 196, 208 and 196. In
    // contrast to DrawNinePatchWindow, y is the top of the inner part and not its centre.
    const ColumnSplit columns{196, width - 392, 196, 0, 192, 320, 192, 128, 192};
    NinePartRows(columns, x - width / 2, y, height, colour, layer);
}

// The vertical position comes first in the parameters. The frame reaches 32 pixels past the given
// width on each side, and its rows always add up to the height plus 80, starting 40 above the top.
// Height 100 gives rows of 128 and 52; height 300 gives 128, 124 and 128.
void DrawBalloonWindow(int32_t top, int32_t left, int32_t width, int32_t height, uint32_t colour, int32_t layer)
{
    const ColumnSplit columns{128, std::max(width - 192, 0), 128, 368, 496, 528, 128, 32, 128};
    const int32_t x = left - 32;
    int32_t y = top - 40;
    const int32_t topRow = std::min(height + 60, 128);
    ThreeColumnRow(kSheetWindowA, columns, x, y, topRow, 144, topRow, colour, layer);
    y += topRow;
    if (height - 48 > 128) {
        ThreeColumnRow(kSheetWindowA, columns, x, y, height - 176, 272, 32, colour, layer);
        y += height - 176;
    }
    // Up to a height of 68 the top row takes height + 60 and the bottom a fixed 20; above that the
    // bottom takes what is left, at most 128. Its source is counted back from 432, so a short row
    // still shows the lower edge.
    const int32_t bottomRow = height + 60 > 128 ? std::min(height - 48, 128) : 20;
    if (bottomRow > 0) ThreeColumnRow(kSheetWindowA, columns, x, y, bottomRow, 432 - bottomRow, bottomRow, colour, layer);
}

void DrawTitledWindowEx(const CSceneWindowFrame& f)
{
    const int32_t h = static_cast<int32_t>(static_cast<float>(f.height) * f.scale);
    const uint32_t colour = f.dim ? DimColour(f.colour) : f.colour;
    const int32_t right = f.x + f.width / 2;
    const int32_t bottom = f.y + h / 2;
    const char* texts[2] = {f.text, f.secondText};
    const int32_t above[2] = {32, 6};
    for (int i = 0; i < 2; ++i) {
        if (!texts[i]) continue;
        // Layer -1 only measures, which gives the width needed to align the text to the right edge
        // before it is drawn.
        const int32_t width = DrawKeyGuideLabel(texts[i], colour, -1, 0, 0);
        DrawKeyGuideLabel(texts[i], colour, f.layer, right - width, bottom - above[i]);
    }
    // Only the texts are dimmed; the window itself keeps the full colour.
    DrawBalloonWindow(f.y - h / 2, f.x - f.width / 2, f.width, h, f.colour, f.layer);
}

void CSceneWindowFrame::DrawMenuWindow() const
{
    const int32_t h = static_cast<int32_t>(static_cast<float>(height) * scale);
    const int32_t ox = x - width / 2;
    const int32_t oy = y - h / 2;
    TitleBand(ox, oy, width, colour, layer);
    // The banner rows are 32 pixels high, so title kind 1 takes the second one and any other kind
    // the first.
    Banner(kSheetTitle1, x, oy + 16, titleKind == 1 ? 32 : 0, colour, layer);
    MenuFrame(*this, ox, oy, colour);
}

void DrawMenuWindowPlain(const CSceneWindowFrame& f)
{
    const int32_t h = static_cast<int32_t>(static_cast<float>(f.height) * f.scale);
    MenuFrame(f, f.x - f.width / 2, f.y - h / 2, f.colour);
}

void CSceneWindowFrame::DrawPauseWindow() const
{
    const int32_t h = static_cast<int32_t>(static_cast<float>(height) * scale);
    const int32_t ox = x - width / 2;
    const int32_t oy = y - h / 2;
    if (helpBand == 1) {
        // The band's top and bottom are offsets from the window's centre and are scaled like the
        // height, so the band grows with the window.
        const int32_t bandTop = y + static_cast<int32_t>(static_cast<float>(helpBandTop) * scale);
        const int32_t bandBottom = y + static_cast<int32_t>(static_cast<float>(helpBandBottom) * scale);
        Piece(kSheetWindowB, ox, bandTop, width, bandBottom - bandTop, 256, 144, 112, 64, colour, layer);
    }
    if (!noTopBand) TitleBand(ox, oy, width, colour, layer);
    struct BannerRow {
        int32_t kind, sheet, row;
    };
    static constexpr BannerRow kBanners[] = {
        {0, kSheetTitle1, 0}, {1, kSheetTitle1, 32}, {13, kSheetTitle1, 96}, {14, kSheetTitle1, 128},
        {17, kSheetTitle1, 224}, {100, kSheetTitle2, 0},
    };
    // A title kind that is not in the table gets no banner.
    for (const BannerRow& b : kBanners)
        if (b.kind == titleKind) Banner(b.sheet, x, oy + 16, b.row, colour, layer);
    const int32_t bottomSection = noBottomSection ? 0 : 72;
    // The 72 taken off here are the 64 of the top edge and the 8 of the bottom edge. Height 400
    // with a bottom section gives 64 + 256 + 72 + 8. The clamp stops the middle from going
    // negative while the window is still small, so that the lower rows are not drawn over the top
    // edge.
    const int32_t middle = std::max(h - 72 - bottomSection, 0);
    Piece(kSheetWindowA, ox, oy, width, 64, 0, 0, 1024, 64, colour, layer);
    Piece(kSheetWindowA, ox, oy + 64, width, middle, 0, 64, 1024, 32, colour, layer);
    int32_t edge = oy + 64 + middle;
    if (bottomSection) {
        Piece(kSheetWindowA, ox, edge, width, 72, 0, 96, 1024, 32, colour, layer);
        Piece(kSheetWindowA, ox + 80, edge + 4, 120, 64, 544, 448, 120, 64, colour, layer);
        edge += 72;
    }
    Piece(kSheetWindowA, ox, edge, width, 8, 0, 128, 1024, 8, colour, layer);
}

void CSceneWindowFrame::DrawGuideWindow() const
{
    const int32_t h = static_cast<int32_t>(static_cast<float>(height) * scale);
    // The guide text appears only above a scale of 0.9, so it stays hidden for most of a zoom from
    // 0 to 1. It is right-aligned to the screen edge, on the bottom 32 pixels of a 720-pixel
    // screen.
    if (text && scale > 0.9f) DrawKeyGuideBar(kScreenWidth, 688, 1, text, dim ? DimColour(colour) : colour, layer, 0);
    DrawInfoWindow(x - width / 2, y - h / 2, width, h, layer);
}

void DrawInfoWindow(int32_t left, int32_t top, int32_t width, int32_t height, int32_t layer)
{
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    Piece(kSheetWindowA, left, top, width, 64, 0, 0, 1024, 64, kWhite, layer);
    Piece(kSheetWindowA, left, top + 64, width, height - 104, 0, 64, 1024, 32, kWhite, layer);
    // This row starts 40 pixels above the given height and is 74 high, so with the 8-pixel edge
    // the window ends 42 pixels below the height passed in.
    Piece(kSheetWindowA, left, top + height - 40, width, 74, 0, 96, 1024, 32, kWhite, layer);
    // The mark sits at a fixed x of 64, whatever the window's left side, and one layer higher than
    // the frame.
    Piece(kSheetWindowA, 64, top + height - 35, 112, 64, 544, 448, 112, 64, kWhite, layer + 1);
    Piece(kSheetWindowA, left, top + height + 34, width, 8, 0, 128, 1024, 8, kWhite, layer);
}

void DrawMenuBandWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer)
{
    if (width <= 0 || height <= 0) return;
    const int32_t left = x - width / 2;
    const int32_t top = y - height / 2;
    // While the band opens it is shorter than its two edges: they share its height.
    const int32_t topEdge = std::min(64, height * 8 / 9);
    // At height 45 the top edge takes 40, the bottom 5 and the middle nothing; from 72 on, both
    // edges have their full 64 and 8.
    const int32_t bottomEdge = std::min(8, height - topEdge);
    const int32_t middle = height - topEdge - bottomEdge;
    Piece(kSheetPauseWindow, left, top, width, topEdge, 0, 0, 1024, 64, colour, layer);
    Piece(kSheetPauseWindow, left, top + topEdge, width, middle, 0, 64, 1024, 32, colour, layer);
    Piece(kSheetPauseWindow, left, top + height - bottomEdge, width, bottomEdge, 0, 128, 1024, 8, colour, layer);
    // The mark starts 72 pixels above the bottom, so below a height of 136 it would run into the
    // 64-pixel top edge.
    if (height >= 136) Piece(kSheetPauseWindow, left + 80, top + height - 72, 104, 64, 544, 448, 104, 64, colour, layer);
}

void CSceneWindowFrame::DrawHelpPanel() const
{
    // Both forms end at the same place: 550 + 16 + 114 and 568 + 16 + 96 are both 680, where the
    // bottom row starts. The tall form only begins 18 pixels higher.
    const bool tall = titleKind == 1;
    const ColumnSplit columns{16, width - 240, 224, 0, 16, 32, 16, 16, 224};
    const int32_t topY = tall ? 550 : 568;
    const int32_t middleY = tall ? 566 : 584;
    const int32_t middleH = tall ? 114 : 96;
    ThreeColumnRow(kSheetWindowA, columns, 328, topY, 16, 192, 16, colour, layer);
    ThreeColumnRow(kSheetWindowA, columns, 328, middleY, middleH, 208, 96, colour, layer);
    ThreeColumnRow(kSheetWindowA, columns, 328, 680, 16, 304, 16, colour, layer);
}

void DrawSidePanelWindow(const CSceneWindowFrame& f, int32_t kind)
{
    Piece(kSheetWindowA, 0, 0, kScreenWidth, 48, 0, 146, 256, 48, f.colour, f.layer);
    Piece(kSheetWindowA, 0, 62, 368, 16, 0, 320, 368, 16, f.colour, f.layer);
    Piece(kSheetTitle10, 96, 8, 256, 32, 0, kind == 1 ? 64 : 32, 256, 32, f.colour, f.layer);
    Piece(kSheetWindowIcons, 8, 0, 80, 80, kind == 1 ? 160 : 80, 0, 80, 80, f.colour, f.layer);
    // The three columns add up to the width less 100, so moving left by half of that centres the
    // panel on x.
    const int32_t left = f.x - (f.width - 100) / 2;
    const ColumnSplit columns{320, f.width - 436, 16, 656, 976, 1008, 320, 32, 16};
    ThreeColumnRow(kSheetWindowA, columns, left, 0, 720, 144, 368, f.colour, f.layer);
}

// Gives the text's x for a frame: it holds at 40 for 120 frames, moves left one pixel per frame
// for the span, holds again and jumps back. A width of 1300 has a span of 124 and a cycle of 364
// frames, and stops at -84, where the text ends at 1216. Widths up to 1200 stay at 40.
int32_t KeyGuideBarScrollX(int32_t textWidth, int32_t scrollCounter)
{
    if (textWidth + 40 <= 1240) return 40;
    int32_t span = std::abs(1176 - textWidth);
    if (textWidth <= kScreenWidth) span += 40;
    const int32_t cycle = span + 2 * kScrollHold;
    int32_t t = scrollCounter % cycle;
    // The remainder of a negative counter is negative in C++, so it is moved back into the cycle.
    if (t < 0) t += cycle;
    if (t < kScrollHold) return 40;
    return 40 - std::min(t - kScrollHold, span);
}

bool CalcKeyGuideScroll(int32_t anchorX, int32_t alignment, const char* text, int32_t scrollCounter, int32_t xScale,
                        int32_t yScale, int32_t fontNumber, int32_t* outX, int32_t* outWidth)
{
    const int32_t width = text != nullptr ? MeasureKeyGuideText(xScale, text, yScale, fontNumber) : 0;
    // Alignment 0 puts the anchor at the bar's left end, 1 at its right end, and other values at
    // the text's middle. The 32 and 64 leave room for the end pieces that DrawGuideBarPiece adds
    // around the text.
    int32_t textX = alignment == 0 ? anchorX + 32 : alignment == 1 ? anchorX - (width + 64) : anchorX - width / 2;
    // Only the left margin decides: a width of 1200 right-aligned at 1280 would start at 16, so it
    // counts as not fitting and is placed at 40 instead.
    const bool fits = textX >= 40;
    if (!fits) textX = KeyGuideBarScrollX(width, scrollCounter);
    if (outX != nullptr) *outX = textX;
    if (outWidth != nullptr) *outWidth = width;
    return fits;
}

void DrawKeyGuideFullStrip(D3DTEX_ST* sheet, int32_t y, uint32_t colour, int32_t layer)
{
    QueueSheetRect(GetWindowSink(), sheet, 0, y, kBarFullWidth, 32, 128, 96, 64, 32, colour, layer);
    QueueSheetRect(GetWindowSink(), sheet, kBarFullWidth, y, 64, 32, 192, 96, 64, 32, colour, layer);
}

void DrawKeyGuideBar(int32_t x, int32_t y, int32_t alignment, const char* text, uint32_t colour, int32_t layer,
                     int32_t scrollCounter)
{
    if (!text) return;
    const int font = GetKeyGuideBarFont();
    int32_t textX = 0, width = 0;
    // The result also picks the background: a bar as wide as its text when it fits, else a strip
    // across the whole screen that stays still while the text scrolls.
    const bool fits = CalcKeyGuideScroll(x, alignment, text, scrollCounter, 100, 100, font, &textX, &width);
    D3DTEX_ST* sheet = GetKeyGuideButtonSheet();
    if (fits)
        DrawGuideBarPiece(sheet, textX, y, width, colour, layer);
    else
        DrawKeyGuideFullStrip(sheet, y, colour, layer);
    DrawFontText(textX, y + 4, text, sheet, colour, layer + 1, 0, 100, 100, font);
}

// x is where the text starts, not the bar: the bar covers x - 32 to x + width + 64.
void DrawGuideBarPiece(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t layer)
{
    IBMGlyphSink& sink = GetWindowSink();
    QueueSheetRect(sink, sheet, x - 32, y, 32, 32, 96, 96, 32, 32, colour, layer);
    QueueSheetRect(sink, sheet, x, y, width, 32, 128, 96, 64, 32, colour, layer);
    QueueSheetRect(sink, sheet, x + width, y, 64, 32, 192, 96, 64, 32, colour, layer);
}

// Returns the width in any case and draws only for a layer of 0 or more, with the text one layer
// above the given one.
int32_t DrawKeyGuideLabel(const char* text, uint32_t colour, int32_t layer, int32_t x, int32_t y)
{
    const int font = GetKeyGuideBarFont();
    const int32_t width = MeasureAt100(text, font);
    if (layer >= 0) DrawFontText(x, y, text, GetKeyGuideButtonSheet(), colour, layer + 1, 0, 100, 100, font);
    return width;
}

// Text goes on exactly the given layer here, where the label functions add one.
void DrawSheetText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale)
{
    DrawFontText(x, y, text, GetKeyGuideButtonSheet(), colour, layer, 0, xScale, yScale, GetKeyGuideBarFont());
}

int32_t DrawScaledGuideText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    const int32_t width = MeasureKeyGuideText(kMenuTextScale, text, kMenuTextScale, -1);
    if (layer >= 0)
        DrawFontText(x, y, text, GetKeyGuideButtonSheet(), colour, layer + 1, 0, kMenuTextScale, kMenuTextScale, -1);
    return width;
}

void DrawRightArrowIcon(int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    Piece(kSheetWindowA, x, y - 16, 32, 32, 512, 448, 32, 32, colour, layer);
}

// x is the arrow's right edge here, but the left edge in DrawRightArrowIcon; in both, y is the
// middle.
void DrawLeftArrowIcon(int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    Piece(kSheetWindowA, x - 32, y - 16, 32, 32, 480, 448, 32, 32, colour, layer);
}

// The sign of limit says which end has been reached: negative leaves only the right arrow,
// positive only the left, and 0 shows both. A colour of 0 draws nothing.
void DrawValueArrows(int32_t x, int32_t y, int32_t width, int32_t limit, uint32_t colour, int32_t layer)
{
    if (!colour) return;
    if (limit >= 0) DrawLeftArrowIcon(x - 34, y, colour, layer);
    if (limit <= 0) DrawRightArrowIcon(x + width + 2, y, colour, layer);
}

namespace {
void DrawPageIcon(const char* tag, int icon, int32_t x, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale)
{
    int32_t dx = 0, dy = 0;
    if (KeyGuidePhase() != 0) {
        // Key caps differ in size, so the icon is centred in a width of 44 and lifted: a cap of 30
        // by 24 moves 7 to the right and 14 up. With icon style 0 there is no shift.
        dx = (44 - GetKeyCapRowWidth(icon)) / 2;
        dy = -2 * ((32 - GetKeyCapRowHeight(icon)) / 2) - 6;
    }
    DrawFontText(x + dx, 88 + dy, tag, GetKeyGuideButtonSheet(), colour, layer, 0, xScale, yScale, GetKeyGuideBarFont());
}
}  // namespace

void DrawPageIconR1(int32_t x, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale)
{
    DrawPageIcon("%R1%", 11, x, colour, layer, xScale, yScale);
}

void DrawPageIconL1(int32_t x, uint32_t colour, int32_t layer, int32_t xScale, int32_t yScale)
{
    DrawPageIcon("%L1%", 8, x, colour, layer, xScale, yScale);
}

// With 10 of 40 rows visible, first row 5 and height 200, the thumb is 50 long at offset 25. The
// products are made in 64 bits so that large counts cannot overflow.
ScrollThumb ScrollBarThumb(int32_t first, int32_t visible, int32_t total, int32_t height)
{
    if (visible < total && total > 0) {
        // On the last page the offset is taken from the bottom, because rounding could leave a
        // gap: 3 of 7 rows at height 100 give a length of 42, and first row 4 would give 57
        // instead of 58.
        const int32_t length = static_cast<int32_t>(int64_t(visible) * height / total);
        const int32_t offset = first + visible >= total ? height - length
                                                        : static_cast<int32_t>(int64_t(first) * height / total);
        return {offset, length};
    }
    return {first, height};
}

// A cosine wave over 120 frames between 128 and 255: counter 0 lands on phase 60 and gives 255,
// counter 60 on phase 0 and gives 128.
int32_t ScrollBarPulse(int32_t frameCounter)
{
    int32_t phase = (frameCounter + 60) % 120;
    if (phase < 0) phase += 120;
    return 255 - static_cast<int32_t>((std::cos(static_cast<double>(phase) / 60.0 * 3.14159) + 1.0) * 0.5 * 127.0);
}

void DrawScrollBar(int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t height, uint32_t alpha,
                   int32_t frameCounter, int32_t layer)
{
    if (height < 0) return;
    const uint32_t g = uint32_t(ScrollBarPulse(frameCounter));
    const ScrollThumb thumb = ScrollBarThumb(first, visible, total, height);
    // alpha is a plain 0 to 255 value here and not yet a colour, so it is shifted into the top
    // byte once for all three rectangles.
    const uint32_t a = alpha << 24;
    ColourRect(x, y + thumb.offset, 4, thumb.length, a | g << 16 | g << 8 | g, layer);
    // The track reaches one pixel beyond the bar at each end, and the light rectangle after it
    // two.
    ColourRect(x, y - 1, 4, height + 2, a, layer);
    ColourRect(x, y - 2, 4, height + 4, a | 0xE6E6E6u, layer);
}

uint32_t DimColour(uint32_t colour)
{
    // Each channel is cut to 40 percent in place, so 255 becomes 102 and 0xFFFFFFFF becomes
    // 0xFF666666; the alpha byte is carried over unchanged.
    const auto part = [colour](int shift) { return ((colour >> shift & 0xFFu) * 40u / 100u) << shift; };
    return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}
