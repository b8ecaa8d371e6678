// Bitmap fonts: a ".fnt" file (binary version 3 of the bitmap font generator) describes the
// glyphs, page textures hold their images, and a text is drawn glyph by glyph as textured
// rectangles. Fonts live in a table of 128 slots; a slot may share another slot's font.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct D3DTEX_ST;
class CDrawList;

// One glyph rectangle as the font queues it.
struct BMGlyphQuad {
    D3DTEX_ST* texture = nullptr;  // null: the page has no texture (drawn untextured)
    int x = 0, y = 0, width = 0, height = 0;              // destination
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // texels of the page
    std::uint32_t color = 0;
    int layer = 0;
    bool scaled = true;              // screen-scale flag
    const float* uvOffset = nullptr; // four texture-coordinate offsets, or null
    int filterMode = 0;              // 2 (linear) for scaled or rotated text; 0 keeps the caller's
};

// Where a font's glyphs go: a draw list in the game, a recorder in tests.
class IBMGlyphSink {
public:
    virtual ~IBMGlyphSink() = default;
    virtual void DrawGlyphQuad(const BMGlyphQuad& quad) = 0;
};

// Queues glyph quads into a draw list with DrawTextureRect (DrawTextureRectUV with an offset
// record), under the quad's filter mode (the current one when the quad names none).
class CDrawListGlyphSink : public IBMGlyphSink {
public:
    explicit CDrawListGlyphSink(CDrawList* list) : list_(list) {}
    void DrawGlyphQuad(const BMGlyphQuad& quad) override;

private:
    CDrawList* list_;
};

// The list of words written between "<" and ">" in texts and their replacements.
class CReplaceWordListBase {
public:
    virtual ~CReplaceWordListBase() = default;
    // The replacement of a word, or null.
    virtual const char* FindReplacement(const char* word) const = 0;
    // `text` points at "<": the replacement of the word up to the next ">" and, through `length`,
    // the bytes the word takes with its brackets; null when there is none.
    virtual const char* ReplaceAt(const char* text, int& length) const;
    // The list bitmap-font texts use (null: none).
    static void Register(const CReplaceWordListBase* list);
};
const CReplaceWordListBase* GetReplaceWordList();

// While a watcher is set, every text a font draws is handed to it as one piece, so that a test can
// read what the screens show. A drawer that lays a text out glyph by glyph holds the fonts' own
// notes back for that time (`CDrawnTextPieces`) and hands over the whole text it drew instead.
using DrawnTextWatcher = void (*)(const char* text);
void SetDrawnTextWatcher(DrawnTextWatcher watcher);
void NoteDrawnText(const char* text);
// Where a font drew a text: the box its glyph quads cover, with their layer and colour, so that a
// test can find two texts of one screen drawn over each other.
struct DrawnTextPlace {
    int left = 0, top = 0, right = 0, bottom = 0;
    int layer = 0;
    std::uint32_t colour = 0;
};
using DrawnTextPlaceWatcher = void (*)(const char* text, const DrawnTextPlace& place);
void SetDrawnTextPlaceWatcher(DrawnTextPlaceWatcher watcher);
// Passes each quad on to `sink` and, while a place watcher is set, hands the box of all of them to
// it with `text` when it goes out of scope.
class CDrawnTextPlaceSink : public IBMGlyphSink {
public:
    CDrawnTextPlaceSink(IBMGlyphSink& sink, const char* text) : sink_(sink), text_(text) {}
    ~CDrawnTextPlaceSink() override;
    CDrawnTextPlaceSink(const CDrawnTextPlaceSink&) = delete;
    CDrawnTextPlaceSink& operator=(const CDrawnTextPlaceSink&) = delete;
    void DrawGlyphQuad(const BMGlyphQuad& quad) override;

private:
    IBMGlyphSink& sink_;
    const char* text_;
    DrawnTextPlace place_;
    bool any_ = false;
};
class CDrawnTextPieces {
public:
    CDrawnTextPieces();
    ~CDrawnTextPieces();
    CDrawnTextPieces(const CDrawnTextPieces&) = delete;
    CDrawnTextPieces& operator=(const CDrawnTextPieces&) = delete;
};

// Page textures are loaded by name (the loader adds the extension) and released through these;
// the defaults are the texture layer's LoadTextureFile and ReleaseTexture.
using BMFontTextureLoader = D3DTEX_ST* (*)(const char* name);
using BMFontTextureRelease = void (*)(D3DTEX_ST* texture);

// The character code of a Unicode value in the code page of a font's code-page type: a double-byte
// code as lead x 256 + trail, a single-byte kana as its byte, anything else unchanged.
std::uint32_t BMFontCharCodeFromUnicode(int codePageType, std::uint32_t value);


struct BMGlyph {
    std::uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0, channel = 0;
};

class CBMFont {
public:
    static constexpr int kMaxPages = 32;
    static constexpr std::uint16_t kNoGlyph = 0xFFFF;

    CBMFont();
    virtual ~CBMFont();
    CBMFont(const CBMFont&) = delete;
    CBMFont& operator=(const CBMFont&) = delete;

    virtual void Unload();
    virtual bool Load(const char* path);
    // The character code of a Unicode value in the font's code page.
    virtual std::uint32_t CharCodeFromUnicode(std::uint32_t value) const;

    // Parses a whole ".fnt" file; false (and a reason) for a wrong signature or a block that is
    // cut short, too small or runs past the data.
    bool ParseFontData(std::span<const std::uint8_t> data);
    const std::string& GetParseError() const { return parseError_; }

    // Width in pixels; nothing is drawn and 0 returned for an unloaded font or a null text.
    // Queues into the list (null: the default list); ends with the filter mode 1 (point).
    unsigned DrawText(CDrawList* list, int x, int y, const char* text, std::uint32_t color, int layer);
    void DrawTextRightAligned(CDrawList* list, int x, int y, const char* text, std::uint32_t color,
                              int layer);
    void DrawTextCentered(CDrawList* list, int x, int y, const char* text, std::uint32_t color,
                          int layer);
    // The same walk into any sink.
    unsigned DrawText(IBMGlyphSink& sink, int x, int y, const char* text, std::uint32_t color,
                      int layer);
    void DrawTextRightAligned(IBMGlyphSink& sink, int x, int y, const char* text,
                              std::uint32_t color, int layer);
    void DrawTextCentered(IBMGlyphSink& sink, int x, int y, const char* text, std::uint32_t color,
                          int layer);
    unsigned GetTextWidth(const char* text);
    unsigned GetTextWidthAtScale(const char* text, int percentage);

    int SetPixelHeight(int pixels);
    int PercentForHeight(int pixels) const;
    int GetScaledLineHeight() const;
    void SetVerticalOffset(int pixels) { verticalOffset_ = pixels; companion_ = 0; }
    int GetVerticalOffset() const { return verticalOffset_; }
    void SetSpacingOne() { letterSpacing = 1; }
    int GetGlyphIndex(std::uint32_t code) const { return code < table_.size() ? table_[code] : kNoGlyph; }
    bool GetGlyph(int index, BMGlyph& glyph) const;
    // Horizontal and vertical offsets of a glyph at the current scales.
    void GlyphOffset(const BMGlyph& glyph, int& dx, int& dy) const;
    bool IsLatinCodePage() const { return codePageType >= 5 && codePageType <= 8; }
    bool IsLeadByte(std::uint8_t b) const;

    bool loaded() const { return loaded_; }
    int codePageType = -1;  // set by the loader before Load
    int ownerSlot = -1;     // slot of the font table that owns the font; -1 none

    // Scale percentages: effective horizontal A x B / 100, vertical C x D / 100.
    int scaleA = 100, sizeB = 100, scaleC = 100, sizeD = 100;
    int letterSpacing = 1;
    bool fixedAdvance = true;
    int rotation = 0;
    bool noScreenScale = false;
    const float* uvOffset = nullptr;
    int rubyOffset = 0;
    bool alternativeRounding = false;

    // From the info and common blocks.
    int fontSize = 0, stretchH = 0, paddingUp = 0, paddingRight = 0, paddingDown = 0,
        paddingLeft = 0, spacingH = 0, spacingV = 0, outline = 0;
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pageCount = 0;
    std::string fontName;
    std::vector<std::string> pageNames;
    std::array<D3DTEX_ST*, kMaxPages> pages{};

private:
    // Walks a text as drawing and measuring do; draws when a sink is given.
    float WalkText(IBMGlyphSink* sink, float x, int y, const char* text, std::uint32_t color,
                   int layer);
    void ReleasePages();

    bool loaded_ = false;
    int verticalOffset_ = 0;
    int companion_ = 0;
    std::vector<BMGlyph> glyphs_;
    std::vector<std::uint16_t> table_;
    std::string parseError_;
};

// ---- the 128-slot font table ----

constexpr int kBMFontSlotCount = 128;
CBMFont* GetBMFont(int slot);
int GetBMFontCurrentSlot();
void SetBMFontCurrentSlot(int slot);
// Constructs a font into an empty slot, sets its type and owner slot and loads it; 1.
int LoadBMFontSlot(const char* path, int codePageType, int slot, int ownerSlot);
void ShareBMFontSlot(int slot, int fromSlot);
void ReleaseBMFontSlot(int slot);
void ReleaseAllBMFontSlots();
void FitBMFontToLineHeight(int slot, int lineHeight);
void RaiseBMFont0(int pixels);
int GetBMFont0VerticalOffset();
CBMFont* GetBMFontOwnedBySlot20();
