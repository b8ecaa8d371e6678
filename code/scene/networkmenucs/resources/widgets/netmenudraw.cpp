/*
 * Draws the small pictures of the online menus by choosing a source rectangle and a sheet for each
 * and handing both to NetRect. NetRect drops the call when the sheet is missing and otherwise adds
 * a textured rectangle to the given draw list or, without one, to the window sink. Numbered
 * sprites come from a table built at compile time, while icons laid out in a grid compute their
 * cell directly. The L1 and R1 glyphs take another path, through the key-guide text and its font.
 * Some functions return where the caller continues its layout.
 */
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"

#include <algorithm>
#include <array>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

using Res = CNetworkMenuResourceData;

constexpr std::array<NetworkSpriteRect, kNetworkSpriteCount> kNetSprites = [] {
    // The grid fills every entry first and the assignments after it overwrite the special ones, so
    // the grid loop has to stay in front. In the grid, sprite 33 is the cell at (32, 32).
    std::array<NetworkSpriteRect, kNetworkSpriteCount> s{};
    // Rows no drawing function names cut a regular 32-pixel grid of their sheet.
    for (int32_t n = 0; n < kNetworkSpriteCount; ++n) s[size_t(n)] = {(n % 32) * 32, (n / 32) * 32, 32, 32};
    // A 3 x 3 frame: 128-wide corners, a 32-wide middle column.
    constexpr int32_t xs[3] = {368, 496, 528}, ws[3] = {128, 32, 128};
    constexpr int32_t ys[3] = {144, 192, 384}, hs[3] = {48, 192, 48};
    // Sprites 0 to 8 run row by row from the top left; sprite 4, the centre, becomes {496, 192,
    // 32, 192}.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) s[size_t(r * 3 + c)] = {xs[c], ys[r], ws[c], hs[r]};
    s[52] = {0, 96, 32, 32};
    s[53] = {32, 96, 32, 32};
    s[54] = {64, 96, 32, 32};
    s[170] = {0, 0, 1024, 64};
    s[171] = {0, 64, 1024, 32};
    s[172] = {0, 128, 1024, 8};
    // Eleven cells, eight to a row, starting at y 32: sprite 178 is at (0, 32) and sprite 186
    // wraps to (0, 64).
    for (int32_t n = 178; n <= 188; ++n) {
        const int32_t k = n - 178;
        s[size_t(n)] = {(k % 8) * 32, 32 + (k / 8) * 32, 32, 32};
    }
    s[189] = {0, 0, 16, 32};
    // The lobby menu's eight item cells, one under the other in the lower half of the list sheet:
    // each 240 x 32, the mode's icon and its name, so a row reads as what it opens.
    for (int32_t n = 102; n <= 109; ++n) s[size_t(n)] = {0, 256 + (n - 102) * 32, 240, 32};
    // The replay information's pictures on the list sheet: the marker of the highlighted player
    // (side 1 above, side 2 below) and the versus picture between the two players.
    s[kReplayMarkerSprite] = {256, 64, 128, 64};
    s[kReplayMarkerSprite + 1] = {256, 128, 128, 64};
    s[kReplayVersusSprite] = {384, 64, 92, 80};
    return s;
}();

D3DTEX_ST* HolderTexture(Res::Texture t)
{
    return GetNetworkMenuResourceData().GetTexture(t);
}

uint32_t NetAlphaWhite(int32_t alpha)
{
    // Clamping comes before the shift, since an alpha of 256 would otherwise lose its only set bit
    // and turn invisible instead of opaque.
    return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
}

void NetRect(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
          int32_t sh, uint32_t colour, int32_t priority)
{
    if (texture == nullptr) return;
    if (list != nullptr) {
        DrawTextureRect(list, texture, x, y, w, h, sx, sy, sw, sh, colour, 0, priority, true);
        return;
    }
    QueueSheetRect(GetWindowSink(), texture, x, y, w, h, sx, sy, sw, sh, colour, priority);
}

void NetRect(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
          uint32_t colour, int32_t priority)
{
    NetRect(nullptr, texture, x, y, w, h, sx, sy, sw, sh, colour, priority);
}

void NetSprite(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t sprite, int32_t w, int32_t h, uint32_t colour, int32_t priority)
{
    // The table supplies only the source; w and h are the drawn size, so a sprite can be
    // stretched.
    const NetworkSpriteRect r = GetNetworkSpriteRect(sprite);
    NetRect(texture, x, y, w, h, r.x, r.y, r.width, r.height, colour, priority);
}

// Kinds 0-6 to icons 1, 2, 3, 4, 5, 0 and none (-1).
int32_t NetIconOfKind(int32_t kind)
{
    constexpr int32_t kIcons[7] = {1, 2, 3, 4, 5, 0, -1};
    return kind >= 0 && kind < 7 ? kIcons[kind] : -1;
}

// The pair's value mapping: 1..5 to kinds 0..4, 6 to 6, `minusOne` for -1, others 5.
int32_t NetPairKind(int32_t value, int32_t minusOne)
{
    if (value >= 1 && value <= 5) return value - 1;
    if (value == 6) return 6;
    // A negative `minusOne` switches this mapping off, and a value of -1 then ends as kind 5 like
    // other unknown values.
    if (value == -1 && minusOne >= 0) return minusOne;
    return 5;
}

void DrawNetButtonGlyph(int32_t x, int32_t y, const char* token, int32_t a, int32_t b)
{
    CBMFont* font = GetBMFont(0);
    if (font == nullptr) return;
    // The glyph keeps its size whatever scale the caller's text uses.
    const int xScale = font->scaleA, yScale = font->scaleC;
    font->scaleA = font->scaleC = 100;
    DrawKeyGuideText(x, y, token, nullptr, uint32_t(a), b, font, nullptr, 0, 100, 100, 0);
    // The font object also serves the caller's text, so its scale is put back after the glyph.
    font->scaleA = xScale;
    font->scaleC = yScale;
}

}  // namespace

NetworkSpriteRect GetNetworkSpriteRect(int32_t sprite)
{
    // Checked before the cast to size_t, which would turn a negative number into a huge index.
    if (sprite < 0 || sprite >= kNetworkSpriteCount) return {0, 0, 0, 0};
    return kNetSprites[size_t(sprite)];
}

void DrawRankIcon(CDrawList* list, int32_t x, int32_t y, int32_t grade, int32_t step, uint32_t colour, int32_t priority)
{
    if (grade < 0 || grade > 9 || step < 0 || step > 3) return;
    // Four steps per grade, eight cells per sheet row: grade 2 step 3 is cell 11, at source (96,
    // 32). The highest cell is 39.
    const int32_t cell = grade * 4 + step;
    NetRect(list, HolderTexture(Res::kNewIcons1), x, y, 32, 32, (cell % 8) * 32, (cell / 8) * 32, 32, 32, colour, priority);
}

void DrawRankIconNoStep(int32_t x, int32_t y, int32_t grade, int32_t priority)
{
    DrawRankIcon(nullptr, x, y, grade, -1, 0xFFFFFFFFu, priority);
}

int32_t DrawFpsLevelIcon(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t priority)
{
    const int32_t icon = NetIconOfKind(kind);
    if (icon >= 0) {
        // The sheet holds icons 0 to 3 in its first row and 4 and 5 in the row at y 32. Kind 3
        // means icon 4, so its source is (0, 32).
        const int32_t sx = icon < 4 ? icon * 16 : (icon - 4) * 16, sy = icon < 4 ? 0 : 32;
        NetRect(HolderTexture(Res::kFpsLevelIcons), x, y, 16, 32, sx, sy, 16, 32, colour, priority);
    }
    // Advances even when no icon was drawn, which keeps whatever follows in the same column.
    return x + 16;
}

int32_t DrawStatusIcon32(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t priority)
{
    const int32_t icon = NetIconOfKind(kind);
    if (icon >= 0) NetRect(HolderTexture(Res::kNewIcons0), x, y, 32, 32, icon * 32, 0, 32, 32, colour, priority);
    return x + 32;
}

int32_t DrawStatusIconPair(int32_t x, int32_t y, int32_t second, uint32_t colour, int32_t priority, int32_t first, bool shift)
{
    // With x 100 and `shift` set, the level icon is drawn at 98, the status icon at 106, and 138
    // is returned. The level icon is 16 wide, so their cells overlap by 8 pixels.
    const int32_t x2 = shift ? x + 6 : x;
    DrawFpsLevelIcon(x2 - 8, y, NetPairKind(first, -1), colour, priority);
    // A `second` of -1 becomes kind 7, which has no icon, so the place stays empty. A `first` of
    // -1 instead becomes kind 5 and draws icon 0.
    DrawStatusIcon32(x2, y, NetPairKind(second, 7), colour, priority);
    return x2 + 32;
}

void DrawChatSoundMarker(int32_t x, int32_t y, int32_t priority, uint32_t colour)
{
    NetRect(HolderTexture(Res::kNewIcons0), x, y, 32, 32, 192, 96, 32, 32, colour, priority);
}

void DrawListStateIcon(int32_t x, int32_t y, int32_t row, uint32_t colour, int32_t priority)
{
    // Entry 0 is a filler that lets the row number index the array directly; the check below
    // rejects row 0.
    constexpr int32_t kSpriteOfRow[4] = {-1, 53, 52, 54};
    if (row < 1 || row > 3) return;
    NetSprite(HolderTexture(Res::kNewIcons0), x, y, kSpriteOfRow[row], 32, 32, colour, priority);
}

void DrawListStateIcon(int32_t x, int32_t y, int32_t row, int32_t priority)
{
    DrawListStateIcon(x, y, row, 0xFFFFFFFFu, priority);
}

void DrawNetworkSprite(int32_t x, int32_t y, D3DTEX_ST* texture, int32_t sprite, uint32_t colour, int32_t priority)
{
    const NetworkSpriteRect r = GetNetworkSpriteRect(sprite);
    NetSprite(texture, x, y, sprite, r.width, r.height, colour, priority);
}

void DrawReplayMarker(int32_t x, int32_t y, int32_t side, int32_t priority)
{
    // Side 2 would otherwise select sprite 112, which is the versus picture.
    if (side < 0 || side > 1) return;
    DrawNetworkSprite(x, y, HolderTexture(Res::kList), kReplayMarkerSprite + side, 0xFFFFFFFFu, priority);
}

void DrawReplayVersusPicture(int32_t x, int32_t y, int32_t priority)
{
    DrawNetworkSprite(x, y, HolderTexture(Res::kList), kReplayVersusSprite, 0xFFFFFFFFu, priority);
}

void DrawNetworkIconTwice(int32_t x, int32_t y, int32_t icon, uint32_t colour, int32_t priority)
{
    // Icons 0 to 10 reach the cells 178 to 188; 11 would already select sprite 189, which is only
    // 16 wide.
    for (int copy = 0; copy < 2; ++copy) DrawNetworkSprite(x, y, HolderTexture(Res::kNewIcons0), 178 + icon, colour, priority);
}

void DrawNetworkBar(int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t priority)
{
    D3DTEX_ST* texture = HolderTexture(Res::kNewIcons0);
    // The 256-pixel source is first stretched to the full width, then its left part is covered by
    // an unstretched copy. That copy has a fixed size, so the bar is at least 256 wide.
    NetRect(texture, x, y, width, 8, 0, 160, 256, 8, colour, priority);
    NetRect(texture, x, y, 256, 8, 0, 160, 256, 8, colour, priority);
}

void DrawNetworkListSeparator(int32_t x, int32_t y, uint32_t colour)
{
    constexpr int32_t kSeparatorPriority = 102;
    D3DTEX_ST* texture = HolderTexture(Res::kIcons0);
    // Built like the bar above: the 224-pixel source stretched to 502, then an unstretched copy
    // over its left end.
    NetRect(texture, x, y, 502, 8, 0, 504, 224, 8, colour, kSeparatorPriority);
    NetRect(texture, x, y, 224, 8, 0, 504, 224, 8, colour, kSeparatorPriority);
}

void DrawNetworkSeparatorLine(int32_t centreX, int32_t y, int32_t priority)
{
    // Both coordinates name the middle of the line, so a centre of 640 covers x 0 to 1280 and y is
    // the middle of its 8 pixels.
    NetRect(GetSystemSheet(kSheetWindowA), centreX - 640, y - 4, 1280, 8, 384, 440, 272, 8, 0xFFFFFFFFu, priority);
}

void DrawNetworkWindowTopStrip(int32_t top, uint32_t colour, int32_t priority)
{
    NetRect(GetSystemSheet(kSheetWindowA), 512, top, 256, 32, 768, 800, 256, 32, colour, priority);
}

void ReleaseNetworkDialogCursor(CSceneDlgCursor& cursor)
{
    cursor.animations.animes.clear();
    cursor.animations.names.clear();
    cursor.visible = 0;
}

void DrawNetworkWideWindow(int32_t height, int32_t alpha, int32_t priority)
{
    const uint32_t colour = NetAlphaWhite(alpha);
    const int32_t top = 360 - height / 2;
    D3DTEX_ST* window = GetSystemSheet(kSheetWindowA);
    NetRect(window, 0, top, 1280, 64, 0, 0, 1024, 64, colour, priority);
    // The middle takes what the 64-pixel top and 8-pixel bottom leave: a height of 400 puts the
    // top at 160 and makes the middle 328. Heights below 72 would make it negative.
    NetRect(window, 0, top + 64, 1280, height - 72, 0, 64, 1024, 32, colour, priority);
    NetRect(window, 0, top + height - 8, 1280, 8, 0, 128, 1024, 8, colour, priority);
    // The title and the band go one layer above the window they lie on.
    NetRect(GetSystemSheet(kSheetTitle1), 512, top + 16, 256, 32, 0, 128, 256, 32, colour, priority + 1);
    DrawNetworkBand48(top + 48, alpha, priority + 1);
}

int32_t DrawNetworkBand48(int32_t y, int32_t alpha, int32_t priority)
{
    const uint32_t colour = NetAlphaWhite(alpha);
    D3DTEX_ST* band = GetSystemSheet(kSheetWindowB);
    // The two 32-pixel ends are stretched to 416 each around the unstretched 448 centre, which
    // adds up to 1280.
    NetRect(band, 0, y, 416, 48, 0, 0, 32, 48, colour, priority);
    NetRect(band, 416, y, 448, 48, 32, 0, 448, 48, colour, priority);
    NetRect(band, 864, y, 416, 48, 480, 0, 32, 48, colour, priority);
    return 48;
}

void DrawNinePieceBox(int32_t y, int32_t width, int32_t height, D3DTEX_ST* texture, const int32_t (&pieces)[9], uint32_t colour)
{
    constexpr int32_t kBoxPriority = 798;
    NetworkSpriteRect p[9];
    for (int i = 0; i < 9; ++i) p[i] = GetNetworkSpriteRect(pieces[i]);
    // With 128-wide corners, a width of 400 leaves 144 for the middle. A box smaller than its
    // corners is clamped to 0 here, so the corners keep their size and the box comes out larger
    // than asked.
    const int32_t innerW = std::max(0, width - p[0].width - p[2].width);
    const int32_t innerH = std::max(0, height - p[0].height - p[6].height);
    const auto piece = [&](int i, int32_t px, int32_t py, int32_t w, int32_t h) {
        NetRect(texture, px, py, w, h, p[i].x, p[i].y, p[i].width, p[i].height, colour, kBoxPriority);
    };
    // Middle pieces stretch to the inner size, or keep their own width when there is none.
    const auto middleWidth = [&](int i) { return innerW > 0 ? innerW : p[i].width; };
    int32_t rowY = y;
    // Top row.
    piece(0, 0, rowY, p[0].width, p[0].height);
    piece(1, p[0].width, rowY, middleWidth(1), p[1].height);
    // The right column starts right after the inner width. When that is 0, this piece is queued
    // over the middle one, which keeps its own width.
    piece(2, p[0].width + innerW, rowY, p[2].width, p[2].height);
    // Steps down by the right corner's height while innerH was computed from the left one's, so
    // the top corners need equal heights for the box to end at y + height.
    rowY += p[2].height;
    // Without inner height the middle row is left out and the bottom row follows the top one
    // directly.
    if (innerH > 0) {
        piece(3, 0, rowY, p[3].width, innerH);
        piece(4, p[0].width, rowY, middleWidth(4), innerH);
        piece(5, p[0].width + innerW, rowY, p[5].width, innerH);
        rowY += innerH;
    }
    piece(6, 0, rowY, p[6].width, p[6].height);
    piece(7, p[0].width, rowY, middleWidth(7), p[7].height);
    piece(8, p[0].width + innerW, rowY, p[8].width, p[8].height);
}

void DrawR1ButtonGlyph(int32_t x, int32_t y, int32_t a, int32_t b)
{
    DrawNetButtonGlyph(x, y, "%R1%", a, b);
}

void DrawL1ButtonGlyph(int32_t x, int32_t y, int32_t a, int32_t b)
{
    DrawNetButtonGlyph(x, y, "%L1%", a, b);
}
