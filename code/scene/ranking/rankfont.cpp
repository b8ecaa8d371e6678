/*
 * Draws the ranking pages' text and numbers from one font texture and loads the pictures of a
 * character. The number functions format a value into a short string, then walk it with a pen
 * position and emit one cell per character, either from the character grid or from the digit
 * strip. All cells end in CRankFontResource::Cell, which draws or records them. LoadTexture must
 * have succeeded first, since nothing is drawn while loaded is 0. The character pictures are
 * independent of the font and are replaced as a set.
 */
#include "code/scene/ranking/rankfont.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/charaselect/playerplate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

// The digit pitch is 2 less than the cell width, so neighbouring digit cells overlap slightly.
constexpr int32_t kGlyphWidth = 48, kGlyphHeight = 40, kDigitWidth = 24, kDigitHeight = 32, kDigitPitch = 22;

D3DTEX_ST* LoadOrNull(const std::string& path)
{
    return LoadTextureFile(path.c_str());
}

// Takes the pointer by reference and clears it, so a repeated Release finds null and does not free
// the texture twice.
void Free(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

}  // namespace

CRankFontResource::~CRankFontResource()
{
    Release();
}

// The return value is 1 even when the file could not be loaded, so callers have to look at loaded.
int32_t CRankFontResource::LoadTexture()
{
    Free(texture);
    loaded = 1;
    texture = LoadOrNull(kTexturePath);
    if (texture == nullptr) loaded = 0;
    return 1;
}

void CRankFontResource::Release()
{
    Free(texture);
    loaded = 0;
}

// The loaded test comes before the recording branch, so recording also needs loaded to be set,
// though no texture is touched.
void CRankFontResource::Cell(const RankFontCell& cell) const
{
    if (loaded == 0) return;
    if (record != nullptr) {
        record->push_back(cell);
        return;
    }
    // Only cells drawn at another size than their source switch the filter mode; the rest are
    // drawn in whatever mode is current.
    const uint8_t before = cell.linear ? SetDrawFilterMode(2) : 0;
    DrawTextureRect(nullptr, texture, cell.x, cell.y, cell.width, cell.height, cell.srcX, cell.srcY, cell.srcWidth,
                    cell.srcHeight, colour, 0, layer, true);
    if (cell.linear) SetDrawFilterMode(before == 2 ? 1 : before);
}

void CRankFontResource::DrawGlyph(int32_t x, int32_t y, int32_t code) const
{
    DrawGlyphScaled(x, y, code, kGlyphWidth, kGlyphHeight);
}

// Codes below 32 have no cell and would give a negative source position. 'A' is 65, so n is 33:
// column 3, row 3, source 144, 120.
void CRankFontResource::DrawGlyphScaled(int32_t x, int32_t y, int32_t code, int32_t width, int32_t height) const
{
    if (code < 32) return;
    const int32_t n = code - 32;
    Cell({x, y, width, height, kGlyphWidth * (n % 10), kGlyphHeight * (n / 10), kGlyphWidth, kGlyphHeight,
          width != kGlyphWidth || height != kGlyphHeight});
}

// The pen moves in the loop header, so a code that draws nothing still takes its 40 pixels. The
// cast to unsigned char keeps bytes from 128 up, such as the ordinal suffixes, from turning
// negative and being dropped.
void CRankFontResource::DrawText(int32_t x, int32_t y, const char* text) const
{
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p, x += 40) DrawGlyph(x, y, static_cast<unsigned char>(*p));
}

// Only the advance is narrower; the glyphs keep their 48-pixel width and overlap by 20.
void CRankFontResource::DrawTextNarrow(int32_t x, int32_t y, const char* text) const
{
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p, x += 28) DrawGlyph(x, y, static_cast<unsigned char>(*p));
}

// The count label spans two cells, so it is read 48 texels wide from x 312 (13 * 24).
void CRankFontResource::DrawDigitCell(int32_t x, int32_t y, int32_t cell) const
{
    const int32_t width = cell == kCountLabelCell ? 2 * kDigitWidth : kDigitWidth;
    Cell({x, y, width, kDigitHeight, kDigitWidth * cell, kDigitStripY, width, kDigitHeight, false});
}

// The digit is '1' + rank, which holds only up to rank 8 ('9'). Rank 9 needs two digits and starts
// 16 further left, with its suffix 10 further right.
void CRankFontResource::DrawRankLabel(int32_t x, int32_t y, int32_t rank) const
{
    if (rank >= 0 && rank <= 8) {
        DrawGlyph(x + 16, y, '1' + rank);
        DrawGlyph(x + 54, y, rank == 0 ? kSuffixSt : rank == 1 ? kSuffixNd : rank == 2 ? kSuffixRd : kSuffixTh);
    } else if (rank == 9) {
        DrawGlyph(x, y, '1');
        DrawGlyph(x + 26, y, '0');
        DrawGlyph(x + 64, y, kSuffixTh);
    }
}

// Padding both halves to seven places keeps the leading zeros: 1234567 becomes 0000000 and
// 1234567. From 10^14 on the upper half is longer, and the cut drops digits at the low end.
void CRankFontResource::DrawScore14(int32_t x, int32_t y, uint64_t value) const
{
    char text[48];
    std::snprintf(text, sizeof text, "%07llu%07llu", static_cast<unsigned long long>(value / 10000000u),
                  static_cast<unsigned long long>(value % 10000000u));
    for (int i = 0; i < 14 && text[i] != '\0'; ++i) DrawDigitCell(x + kDigitPitch * i, y, text[i] - '0');
}

void CRankFontResource::DrawNumberRightAligned(int32_t x, int32_t y, uint64_t value) const
{
    const std::string text = std::to_string(value);
    int32_t pen = x;
    // The index is unsigned, so it is tested before it is lowered; the loop ends cleanly after
    // element 0.
    for (size_t i = text.size(); i-- > 0;) {
        pen -= kDigitPitch;
        DrawDigitCell(pen, y, text[i] - '0');
    }
}

// Padding blanks are skipped but keep their places, so the digits stay right-aligned. The label
// offset of 176 is the width of the eight-digit field, 8 * 22.
void CRankFontResource::DrawCount(int32_t x, int32_t y, uint32_t value) const
{
    char text[16];
    std::snprintf(text, sizeof text, "%8u", value);
    for (int i = 0; text[i] != '\0'; ++i)
        if (text[i] != ' ') DrawDigitCell(x + kDigitPitch * i, y, text[i] - '0');
    DrawDigitCell(x + 176, y, kCountLabelCell);
}

// The point is pulled 6 to the left and takes only 10 in all, against 22 for a digit. For 1234 at
// x 0 the digits 1 and 2 are at 22 and 44, the point at 60, 3 and 4 at 76 and 98, and the percent
// sign at 120. Six characters are enough up to 999.99.
void CRankFontResource::DrawPercent(int32_t x, int32_t y, int32_t value) const
{
    char text[32];
    std::snprintf(text, sizeof text, "%3d.%02d", value / 100, value % 100);
    int32_t pen = x;
    for (int i = 0; i < 6 && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '.') {
            pen -= 6;
            DrawDigitCell(pen, y, kPointCell);
            pen += 16;
        } else {
            if (c >= '0' && c <= '9') DrawDigitCell(pen, y, c - '0');
            pen += kDigitPitch;
        }
    }
    DrawDigitCell(pen, y, kPercentCell);
}

void CRankFontResource::DrawTime(int32_t x, int32_t y, uint32_t packed) const
{
    char text[16];
    // A packed value of 0 means that there is no time to show, so a time of exactly zero cannot be
    // told apart from it.
    if (packed == 0) {
        std::snprintf(text, sizeof text, "--'--\"--");
    } else {
        int32_t m = 0, s = 0, h = 0;
        UnpackTime(packed, &m, &s, &h);
        std::snprintf(text, sizeof text, "%02d'%02d\"%02d", m, s, h);
    }
    for (int i = 0; text[i] != '\0'; ++i) DrawGlyph(x + 28 * i, y, static_cast<unsigned char>(text[i]));
}

void CRankFontResource::DrawTenths(int32_t x, int32_t y, int32_t value) const
{
    char text[32];
    // std::abs keeps a second minus sign out of the tenths place: -15 gives " -1.5". Unlike in
    // DrawCount, leading blanks are drawn as glyph cells of code 32.
    std::snprintf(text, sizeof text, "%3d.%01d", value / 10, std::abs(value % 10));
    int32_t pen = x - 34;
    for (int i = 0; i < 5 && text[i] != '\0'; ++i) {
        const bool point = text[i] == '.';
        if (point) pen -= 4;
        DrawGlyphScaled(pen, y, static_cast<unsigned char>(text[i]), 24, 28);
        pen += point ? 12 : 14;
    }
}

// The sign is written separately from the magnitude because -5 / 10 is 0 and would lose it; -5
// comes out as "(-0.5)".
void CRankFontResource::DrawSignedTenths(int32_t x, int32_t y, int32_t value) const
{
    const int32_t magnitude = std::abs(value);
    char text[32];
    std::snprintf(text, sizeof text, "(%c%d.%d)", value < 0 ? '-' : '+', magnitude / 10, magnitude % 10);
    int32_t pen = x;
    for (int i = 0; text[i] != '\0'; ++i) {
        const bool point = text[i] == '.';
        if (point) pen -= 2;
        DrawGlyphScaled(pen, y, static_cast<unsigned char>(text[i]), 16, 20);
        pen += point ? 8 : 10;
    }
}

void CRankFontResource::DrawMatchupValue(int32_t x, int32_t y, int32_t value) const
{
    char text[16];
    int32_t advance = 20;
    bool tenths = false;
    // The limits are tested before the remainder, so 105 shows "10" and not a fraction. Whole
    // points drop their decimal: 50 shows "5", 55 shows "5.5".
    if (value < 0) std::snprintf(text, sizeof text, "--");
    else if (value > 99) std::snprintf(text, sizeof text, "10");
    else if (value % 10 != 0) {
        std::snprintf(text, sizeof text, "%1d.%01d", value / 10, value % 10);
        advance = 12;
        tenths = true;
    } else std::snprintf(text, sizeof text, "%01d", value / 10);
    const int32_t length = int32_t(std::string(text).size());
    // Half the text width is taken off the centre: "10" is 2 * 20 wide and starts 20 to the left
    // of x.
    int32_t pen = x - length * advance / 2;
    for (int i = 0; text[i] != '\0'; ++i) {
        if (tenths && text[i] == '.') pen -= 4;
        DrawGlyphScaled(pen, y, static_cast<unsigned char>(text[i]), 24, 28);
        pen += advance;
    }
}

// ---- character pictures ----------------------------------------------------------------------------

CRankCharaResource::~CRankCharaResource()
{
    Release();
}

// The old pictures are released before the new index is checked, so a failed call leaves the
// object empty with index -1, not with the previous character.
int32_t CRankCharaResource::Load(int32_t newIndex)
{
    if (index != -1) Release();
    const CBtlCharaTable& table = GetBtlCharaTable();
    if (newIndex < 0 || size_t(newIndex) >= table.GetEntryCount()) return 0;
    const BTL_CHARA_ENTRY* entry = table.GetValid(uint32_t(newIndex));
    if (entry == nullptr || entry->isAlive == 0 || entry->name_short.empty()) return 0;
    const std::string& name = entry->name_short;
    scoreFace = LoadOrNull("./grpdat/Ranking/score_face/score_face_" + name);
    cardFace = LoadOrNull("./grpdat/Ranking/rip_face/rip_face_" + name);
    diagramPlate = LoadOrNull("./grpdat/Ranking/diagram_face/diagram_" + name + "_00");
    diagramIcon = LoadOrNull("./grpdat/Ranking/diagram_face/diagram_" + name + "_01");
    // The index is set even when some or all of the picture files were missing, so each pointer
    // needs its own null test before use.
    index = newIndex;
    return 1;
}

void CRankCharaResource::Release()
{
    Free(scoreFace);
    Free(cardFace);
    Free(diagramPlate);
    Free(diagramIcon);
    index = -1;
}
