// The ranking screen's bitmap font and character pictures. All numbers, names and rank labels of
// the ranking pages are drawn from one texture, "./grpdat/Ranking/name_font00": character cells of
// 48 x 40 texels (ten per row, code 32 in the first), the ordinal suffixes at codes 127-130, and a
// strip of 24 x 32 digit cells at y 440 (digits, the point in cell 11, the percent sign in 12, the
// count label in 13). Each character has four pictures named after its short name.
#pragma once

#include <cstdint>
#include <vector>

struct D3DTEX_ST;

// One drawn cell: destination, texture source and whether it was drawn with linear filtering.
struct RankFontCell {
    int32_t x, y, width, height;
    int32_t srcX, srcY, srcWidth, srcHeight;
    bool linear;
};

class CRankFontResource {
public:
    static constexpr const char* kTexturePath = "./grpdat/Ranking/name_font00";
    static constexpr int32_t kDigitStripY = 440;
    static constexpr int32_t kPointCell = 11, kPercentCell = 12, kCountLabelCell = 13;
    static constexpr int32_t kSuffixSt = 127, kSuffixNd = 128, kSuffixRd = 129, kSuffixTh = 130;

    CRankFontResource() = default;
    virtual ~CRankFontResource();
    CRankFontResource(const CRankFontResource&) = delete;
    CRankFontResource& operator=(const CRankFontResource&) = delete;

    // Frees a present texture and loads the font; the loaded flag is cleared when that fails.
    // Returns 1.
    int32_t LoadTexture();
    void Release();

    void DrawGlyph(int32_t x, int32_t y, int32_t code) const;
    void DrawGlyphScaled(int32_t x, int32_t y, int32_t code, int32_t width, int32_t height) const;
    void DrawText(int32_t x, int32_t y, const char* text) const;
    void DrawTextNarrow(int32_t x, int32_t y, const char* text) const;
    void DrawDigitCell(int32_t x, int32_t y, int32_t cell) const;
    // Ordinal of a 0-based rank (0-9); other ranks draw nothing.
    void DrawRankLabel(int32_t x, int32_t y, int32_t rank) const;
    // Fourteen digit cells of "%07u%07u" (value / 10^7, value mod 10^7), cut at 14 characters.
    void DrawScore14(int32_t x, int32_t y, uint64_t value) const;
    // Digits drawn from the last leftwards, the last at x - 22.
    void DrawNumberRightAligned(int32_t x, int32_t y, uint64_t value) const;
    // "%8u" in digit cells, then the count label.
    void DrawCount(int32_t x, int32_t y, uint32_t value) const;
    // Hundredths of a percent as "%3d.%02d" and the percent sign.
    void DrawPercent(int32_t x, int32_t y, int32_t value) const;
    // Packed minutes << 16 | seconds << 8 | hundredths as mm'ss"hh; 0 as dashes.
    void DrawTime(int32_t x, int32_t y, uint32_t packed) const;
    // Tenths as "%3d.%01d" from x - 34.
    void DrawTenths(int32_t x, int32_t y, int32_t value) const;
    // Tenths as "(+w.t)" / "(-w.t)".
    void DrawSignedTenths(int32_t x, int32_t y, int32_t value) const;
    // A match-up rating in tenths on a ten-point scale, centred on x: "--" below 0, "10" above 99.
    void DrawMatchupValue(int32_t x, int32_t y, int32_t value) const;

    int32_t loaded = 0;
    D3DTEX_ST* texture = nullptr;
    int32_t layer = 100;
    uint32_t colour = 0xFFFFFFFFu;
    // When set, cells are recorded here instead of drawn (tests and measurements).
    std::vector<RankFontCell>* record = nullptr;

private:
    void Cell(const RankFontCell& cell) const;
};

class CRankCharaResource {
public:
    CRankCharaResource() = default;
    virtual ~CRankCharaResource();
    CRankCharaResource(const CRankCharaResource&) = delete;
    CRankCharaResource& operator=(const CRankCharaResource&) = delete;

    // 0 for an index outside the character table, an entry that is not valid or not alive, or one
    // without a short name; else loads the four pictures (a missing one stays null) and returns 1.
    int32_t Load(int32_t index);
    void Release();

    int32_t index = -1;
    D3DTEX_ST* scoreFace = nullptr;
    D3DTEX_ST* cardFace = nullptr;
    D3DTEX_ST* diagramPlate = nullptr;
    D3DTEX_ST* diagramIcon = nullptr;
};
