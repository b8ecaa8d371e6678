/*
 * Draws and measures lines of text that mix characters with %...% icon tags and replacement words
 * starting with '<'. The font-number calls look up the font, set its scales for the length of the
 * call and enter a recursive walker, which queues quads into the key-guide sink; measuring uses a
 * second walker that has to read tags and words the same way. Icons are cut from the button sheet
 * or shown as rows of key caps, depending on the current phase. The tag switch, fixed offset,
 * key-cap sheet and sinks are file-wide state, so they must be set before the text is drawn.
 */
#include "code/scene_sub/keyguidetext.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "code/padinput/keyboardbuttons.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sysgrpfont/languagetables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// icon is an index into kButtonIcons; several tags may share one, as %OK% and %CROSS% do.
struct TagRow {
    const char* text;
    int icon;
};
// Tested in this order at every position: the first tag the text continues with wins.
constexpr TagRow kTags[kKeyGuideTagCount] = {
    {"%DPAD_OFF%", 0}, {"%DPAD_ON%", 1},  {"%DPAD_V%", 2},   {"%DPAD_H%", 3},    {"%CIRCLE%", 4},
    {"%CROSS%", 5},    {"%TRIANGLE%", 6}, {"%SQUARE%", 7},   {"%L1%", 8},        {"%L2%", 9},
    {"%L3%", 10},      {"%R1%", 11},      {"%R2%", 12},      {"%R3%", 13},       {"%START%", 14},
    {"%SELECT%", 15},  {"%L%", 16},       {"%R%", 17},       {"%REG%", 18},      {"%TM%", 19},
    {"%DPAD_U%", 21},  {"%DPAD_D%", 22},  {"%DPAD_L%", 23},  {"%DPAD_R%", 24},   {"%MARK_WIN%", 25},
    {"%MARK_LOSE%", 26}, {"%OK%", 5},     {"%CANCEL%", 4},
};

// Indexed by icon number, so the order must stay in step with kTags and with the numbers tested in
// IsSheetOnlyIcon and ParseKeyGuideTag.
constexpr ButtonIconRect kButtonIcons[kButtonIconCount] = {
    {40, 46, 128, 0},  {40, 46, 176, 0},  {40, 46, 128, 48}, {40, 46, 176, 48}, {32, 32, 0, 0},
    {32, 32, 32, 0},   {32, 32, 64, 0},   {32, 32, 96, 0},   {44, 32, 0, 32},   {44, 32, 48, 32},
    {48, 32, 0, 128},  {44, 32, 0, 64},   {44, 32, 48, 64},  {48, 32, 0, 160},  {36, 32, 4, 96},
    {36, 32, 52, 96},  {32, 32, 224, 0},  {32, 32, 224, 32}, {20, 32, 230, 64}, {21, 32, 229, 128},
    {18, 32, 226, 224}, {40, 46, 128, 128}, {40, 46, 176, 128}, {40, 46, 128, 176}, {40, 46, 176, 176},
    {18, 18, 231, 168}, {18, 18, 231, 200},
};

constexpr int kLineAdvance = 24;
// A replacement that names itself, directly or through others, ends here instead of recursing on.
constexpr int kMaxReplaceDepth = 8;
// The four diagonal neighbours, one pixel away, at which an outlined icon is queued again.
constexpr int kOutline[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

uint8_t g_tagsDisabled = 0;
CDrawList* g_keyGuideList = nullptr;
uint8_t g_fixedOffsetOn = 0;
int32_t g_fixedOffset = 0;
D3DTEX_ST* g_keyCapSheet = nullptr;
// While set, it takes the quads of both the key-guide and the window sink; ScopedScreenPartSink
// sets and restores it.
IBMGlyphSink* g_sinkOverride = nullptr;

class DefaultListSink : public IBMGlyphSink {
public:
    explicit DefaultListSink(bool keyGuide) : keyGuide_(keyGuide) {}
    void DrawGlyphQuad(const BMGlyphQuad& quad) override
    {
        // The list is looked up for each quad, so SetKeyGuideDrawList takes effect at once
        // although the sink objects are static. The window sink passes null whatever that list is.
        CDrawListGlyphSink(keyGuide_ ? g_keyGuideList : nullptr).DrawGlyphQuad(quad);
    }

private:
    bool keyGuide_;
};
DefaultListSink g_keyGuideSink{true};
DefaultListSink g_windowSink{false};

// Icons that come from the button sheet whatever the icon style.
bool IsSheetOnlyIcon(int icon)
{
    return icon == 18 || icon == 19 || icon == 25 || icon == 26;
}

// Code page types 0 to 4 are treated as double-byte; values outside that range are single-byte.
bool IsSingleByteFont(const CBMFont& font)
{
    return font.codePageType < 0 || font.codePageType > 4;
}

// The number of bytes of the character at p: one for printable ASCII and for every byte of a
// single-byte font, else two, but never past the text's terminating NUL.
int CharacterBytes(const CBMFont& font, const char* p)
{
    const auto b = static_cast<uint8_t>(*p);
    if ((b >= 0x20 && b <= 0x7E) || IsSingleByteFont(font) || p[1] == '\0') return 1;
    return 2;
}

int CharacterWidth(CBMFont& font, const char* p, int bytes)
{
    // The character is copied out because the font measures a NUL-terminated string, not a
    // position within a longer text.
    char one[3] = {p[0], bytes == 2 ? p[1] : '\0', '\0'};
    return int(font.GetTextWidth(one));
}

const char* FindReplaceWord(const char* p, int& length)
{
    // A switch value of 1 turns replacement off, and the word is then drawn as it is written.
    // Otherwise the key guide's own words win over the global ones.
    if (GetReplaceWordSwitch() == 1) return nullptr;
    if (const char* r = GetKeyGuideReplaceWords().ReplaceAt(p, length)) return r;
    return GetGlobalReplaceWords().ReplaceAt(p, length);
}

KeyGuideIcons KeyCapsFor(int icon, int player)
{
    return GetKeyGuideIcons(icon, player);
}

// Adds up the widths of an icon's key caps and takes the tallest height. The first negative entry
// ends the row, so an icon without caps gives 0 by 0.
void KeyCapRowSize(int icon, int player, int& width, int& height)
{
    width = 0;
    height = 0;
    const KeyGuideIcons caps = KeyCapsFor(icon, player);
    for (int entry : caps.icons) {
        if (entry < 0) break;
        width += GetKeyIconWidth(entry);
        height = std::max(height, GetKeyIconHeight(entry));
    }
}

void QueueWithOutline(IBMGlyphSink& sink, D3DTEX_ST* sheet, int x, int y, int w, int h, int sx, int sy,
                      uint32_t colour, int layer, int outline)
{
    QueueSheetRect(sink, sheet, x, y, w, h, sx, sy, w, h, colour, layer);
    if (!outline) return;
    for (const auto& d : kOutline) QueueSheetRect(sink, sheet, x + d[0], y + d[1], w, h, sx, sy, w, h, 0, layer);
}

// What the text being drawn shows, glyph by glyph ("[#]" for a button icon or key cap), handed to
// the fonts' drawn-text watcher as one piece once the whole text is drawn.
thread_local std::string* g_shownText = nullptr;

// Does nothing unless DrawKeyGuideText is collecting; nested replacement words append to the same
// string.
void NoteShown(const char* piece)
{
    if (g_shownText != nullptr) *g_shownText += piece;
}

// Walks the text and tries, at each position, a tag, a line break, a replacement word, a space and
// last a plain character. The scales are only handed on to nested calls; the font must already
// carry the ones wanted. On return outWidth holds the advance of the last line, since a break puts
// x back to the start.
void DrawTextAt(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer, CBMFont* font,
                int* outWidth, int outline, int xScale, int yScale, int fontNumber, int depth)
{
    // Zeroed before the early return, so a caller gets width 0 when the font or the text is
    // missing.
    if (outWidth) *outWidth = 0;
    if (!font || !text) return;
    IBMGlyphSink& sink = GetKeyGuideSink();
    int offset = g_fixedOffset;
    if (!g_fixedOffsetOn) {
        const CBMFont* lineFont = GetKeyGuideFont(fontNumber);
        // Centres the font's line in the 24-pixel row: a line height of 18 moves the glyphs down
        // by 3, one of 32 moves them up by 4. Icons don't use this offset; they are centred on y +
        // 12 by their own height.
        offset = (kLineAdvance - (lineFont ? lineFont->lineHeight : font->lineHeight)) / 2;
    }
    const int style = KeyGuidePhase();
    const int startX = x;
    const char* p = text;
    while (*p) {
        int length = 0;
        const int icon = ParseKeyGuideTag(font->codePageType, p, &length);
        if (icon >= 0) {
            if (style == 0 || IsSheetOnlyIcon(icon)) {
                // Without a sheet the icon takes no room either, yet the tag is still consumed
                // below.
                if (sheet) {
                    const ButtonIconRect r = kButtonIcons[icon];
                    QueueWithOutline(sink, sheet, x, y + 12 - r.height / 2, r.width, r.height, r.srcX, r.srcY,
                                     colour, layer, outline);
                    x += r.width;
                }
            } else if (g_keyCapSheet) {
                // Phase 2 shows the key caps of player 1, other non-zero phases those of player 0.
                const KeyGuideIcons caps = KeyCapsFor(icon, style == 2 ? 1 : 0);
                for (int entry : caps.icons) {
                    if (entry < 0) break;
                    const int w = GetKeyIconWidth(entry);
                    const int h = GetKeyIconHeight(entry);
                    // An entry past the key-cap table is not drawn but still moves x on by its
                    // width.
                    if (entry < kKeyIconCount)
                        QueueWithOutline(sink, g_keyCapSheet, x, y + 12 - h / 2, w, h, GetKeyIconX(entry),
                                         GetKeyIconY(entry), colour, layer, outline);
                    x += w;
                }
            }
            NoteShown("[#]");
            p += length;
            continue;
        }
        // A carriage return counts as a break only together with the line feed after it, and the
        // pair is one break.
        if (*p == '\n' || (*p == '\r' && p[1] == '\n')) {
            NoteShown("\n");
            p += *p == '\r' ? 2 : 1;
            x = startX;
            y += kLineAdvance;
            continue;
        }
        if (*p == '<' && depth < kMaxReplaceDepth) {
            int wordLength = 0;
            if (const char* replacement = FindReplaceWord(p, wordLength)) {
                int nested = 0;
                // The word is drawn by the same walker, so it may hold tags and further words. Its
                // advance comes back through nested, and p skips the word in the outer text.
                DrawTextAt(x, y, replacement, sheet, colour, layer, font, &nested, outline, xScale, yScale,
                           fontNumber, depth + 1);
                x += nested;
                p += wordLength;
                continue;
            }
        }
        if (*p == ' ') {
            NoteShown(" ");
            // A space only moves x; no quad is queued for it.
            x += int(font->GetTextWidth(" "));
            ++p;
            continue;
        }
        const int bytes = CharacterBytes(*font, p);
        char one[3] = {p[0], bytes == 2 ? p[1] : '\0', '\0'};
        NoteShown(one);
        x += int(font->DrawText(sink, x, y + offset, one, colour, layer));
        p += bytes;
    }
    if (outWidth) *outWidth = x - startX;
}

// Measures without drawing. Tags and replacement words must be recognised as in DrawTextAt, or
// right-aligned and centred texts would shift.
int MeasureWith(CBMFont& font, const char* text, int xScale, int yScale, int fontNumber, int depth)
{
    int sum = 0;
    const char* p = text;
    while (*p) {
        int length = 0;
        const int icon = ParseKeyGuideTag(font.codePageType, p, &length);
        if (icon >= 0) {
            // Takes the widest of the sheet icon and both players' key caps, so an aligned text
            // keeps its place when the phase changes. The measured width can therefore exceed the
            // drawn one.
            sum += std::max(GetButtonIconWidth(icon), GetKeyCapRowWidth(icon));
            p += length;
            continue;
        }
        if (*p == ' ') {
            sum += int(font.GetTextWidth(" "));
            ++p;
            continue;
        }
        if (*p == '<' && depth < kMaxReplaceDepth) {
            int wordLength = 0;
            if (const char* replacement = FindReplaceWord(p, wordLength)) {
                sum += MeasureWith(font, replacement, xScale, yScale, fontNumber, depth + 1);
                p += wordLength;
                continue;
            }
        }
        const int bytes = CharacterBytes(font, p);
        sum += CharacterWidth(font, p, bytes);
        p += bytes;
    }
    return sum;
}

// Sets a font's scales for the length of a call (-1 = 100) and puts the previous ones back.
class ScopedFontScale {
public:
    // The old scales are copied before the body overwrites them; the font must outlive this
    // object, which holds only a reference.
    ScopedFontScale(CBMFont& font, int xScale, int yScale) : font_(font), x_(font.scaleA), y_(font.scaleC)
    {
        font.scaleA = xScale == -1 ? 100 : xScale;
        font.scaleC = yScale == -1 ? 100 : yScale;
    }
    ~ScopedFontScale()
    {
        font_.scaleA = x_;
        font_.scaleC = y_;
    }
    ScopedFontScale(const ScopedFontScale&) = delete;
    ScopedFontScale& operator=(const ScopedFontScale&) = delete;

private:
    CBMFont& font_;
    int x_, y_;
};

}  // namespace

// Returns the icon number of the tag at the start of text, or -1. length is written only on a
// match, so callers may use it only when the result is not negative. With tags disabled nothing
// matches, and the callers treat the tag as ordinary text.
int ParseKeyGuideTag(int language, const char* text, int* length)
{
    if (g_tagsDisabled || !text) return -1;
    for (const TagRow& tag : kTags) {
        const std::size_t n = std::strlen(tag.text);
        if (std::strncmp(text, tag.text, n) != 0) continue;
        if (length) *length = int(n);
        // Language codes 5 to 8 get their own picture for %TM%, icon 20, which no row of kTags
        // names directly.
        if (tag.icon == 19 && language >= 5 && language <= 8) return 20;
        return tag.icon;
    }
    return -1;
}

const char* GetKeyGuideTagText(int row)
{
    return row >= 0 && row < kKeyGuideTagCount ? kTags[row].text : "";
}

ButtonIconRect GetButtonIconRect(int icon)
{
    // An icon number outside the table yields an empty rectangle, so its width is 0.
    return icon >= 0 && icon < kButtonIconCount ? kButtonIcons[icon] : ButtonIconRect{0, 0, 0, 0};
}

int GetButtonIconWidth(int icon)
{
    return GetButtonIconRect(icon).width;
}

// Takes the wider of the two players' rows, which lets MeasureWith reserve enough room for either.
int GetKeyCapRowWidth(int icon)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    KeyCapRowSize(icon, 0, w0, h0);
    KeyCapRowSize(icon, 1, w1, h1);
    return std::max(w0, w1);
}

int GetKeyCapRowHeight(int icon)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    KeyCapRowSize(icon, 0, w0, h0);
    KeyCapRowSize(icon, 1, w1, h1);
    return std::max(h0, h1);
}

void SetKeyGuideTagsDisabled(uint8_t disabled) { g_tagsDisabled = disabled; }
uint8_t GetKeyGuideTagsDisabled() { return g_tagsDisabled; }
void SetKeyGuideDrawList(CDrawList* list) { g_keyGuideList = list; }

void SetKeyGuideFixedOffset(uint8_t on, int32_t value)
{
    g_fixedOffsetOn = on;
    g_fixedOffset = value;
}

void SetKeyCapSheet(D3DTEX_ST* sheet) { g_keyCapSheet = sheet; }
D3DTEX_ST* GetKeyCapSheet() { return g_keyCapSheet; }

IBMGlyphSink& GetKeyGuideSink()
{
    return g_sinkOverride ? *g_sinkOverride : g_keyGuideSink;
}

IBMGlyphSink& GetWindowSink()
{
    return g_sinkOverride ? *g_sinkOverride : g_windowSink;
}

// Remembers the sink in force before, so scopes can be nested as long as they end in reverse
// order. Only the address is kept: the sink must live until the scope ends.
ScopedScreenPartSink::ScopedScreenPartSink(IBMGlyphSink& sink) : previous_(g_sinkOverride)
{
    g_sinkOverride = &sink;
}

ScopedScreenPartSink::~ScopedScreenPartSink()
{
    g_sinkOverride = previous_;
}

void QueueSheetRect(IBMGlyphSink& sink, D3DTEX_ST* sheet, int x, int y, int width, int height, int srcX,
                    int srcY, int srcWidth, int srcHeight, uint32_t colour, int layer, int filterMode)
{
    // With a null sheet nothing is queued, so callers need not test for a sheet that has not been
    // set.
    if (!sheet) return;
    BMGlyphQuad quad;
    quad.texture = sheet;
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.srcX = srcX;
    quad.srcY = srcY;
    quad.srcWidth = srcWidth;
    quad.srcHeight = srcHeight;
    quad.color = colour;
    quad.layer = layer;
    quad.filterMode = filterMode;
    sink.DrawGlyphQuad(quad);
}

void DrawKeyGuideText(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                      CBMFont* font, int* outWidth, int outline, int xScale, int yScale, int fontNumber)
{
    std::string shown;
    {
        // pieces lives only while the glyphs are drawn; it is gone before NoteDrawnText below
        // reports the whole text once.
        CDrawnTextPieces pieces;
        g_shownText = &shown;
        DrawTextAt(x, y, text, sheet, colour, layer, font, outWidth, outline, xScale, yScale, fontNumber, 0);
        // Cleared because shown is a local string; a pointer left behind would dangle after the
        // return.
        g_shownText = nullptr;
    }
    if (font != nullptr && text != nullptr) NoteDrawnText(shown.c_str());
}

CBMFont* GetKeyGuideFont(int fontNumber)
{
    // -1 stands for the current font slot. A font that exists but is not loaded is reported as
    // null, so callers have one test to make.
    CBMFont* font = GetBMFont(fontNumber == -1 ? GetBMFontCurrentSlot() : fontNumber);
    return font && font->loaded() ? font : nullptr;
}

// Gives 0 for a missing font and for a null or empty text. The scales are in force only during the
// measuring, so a draw call that follows must set them again.
int MeasureKeyGuideText(int xScale, const char* text, int yScale, int fontNumber)
{
    CBMFont* font = GetKeyGuideFont(fontNumber);
    if (!font || !text || !*text) return 0;
    ScopedFontScale scale(*font, xScale, yScale);
    return MeasureWith(*font, text, xScale, yScale, fontNumber, 0);
}

void DrawFontText(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer, int outline,
                  int xScale, int yScale, int fontNumber)
{
    CBMFont* font = GetKeyGuideFont(fontNumber);
    // Falls back to font 0 when the wanted one is not loaded, and draws nothing if that is missing
    // too.
    if (!font) font = GetKeyGuideFont(0);
    if (!font) return;
    ScopedFontScale scale(*font, xScale, yScale);
    DrawKeyGuideText(x, y, text, sheet, colour, layer, font, nullptr, outline, xScale, yScale, fontNumber);
}

void DrawFontTextRight(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                       int outline, int xScale, int yScale, int fontNumber)
{
    if (!text) return;
    const int width = MeasureKeyGuideText(xScale, text, yScale, fontNumber);
    // x is the right edge: a measured width of 120 at x 640 starts the text at 520.
    DrawFontText(x - width, y, text, sheet, colour, layer, outline, xScale, yScale, fontNumber);
}

void DrawFontTextCentred(int x, int y, const char* text, D3DTEX_ST* sheet, uint32_t colour, int layer,
                         int outline, int xScale, int yScale, int fontNumber)
{
    if (!text) return;
    const int width = MeasureKeyGuideText(xScale, text, yScale, fontNumber);
    // Half the width is rounded down: 101 pixels centred on 640 start at 590.
    DrawFontText(x - int(unsigned(width) / 2u), y, text, sheet, colour, layer, outline, xScale, yScale,
                 fontNumber);
}

void DrawButtonIconCentred(int icon, int x, int y, D3DTEX_ST* sheet, uint32_t colour, int layer)
{
    if (icon < 0 || icon >= kButtonIconCount) return;
    const ButtonIconRect r = kButtonIcons[icon];
    // Here x and y name the icon's middle, unlike in the text calls: a 32 x 32 icon at 100, 100 is
    // queued from 84, 84. The button sheet is used whatever the phase.
    QueueSheetRect(GetKeyGuideSink(), sheet, x - r.width / 2, y - r.height / 2, r.width, r.height, r.srcX, r.srcY,
                   r.width, r.height, colour, layer);
}

void DrawKeyCapCentred(int entry, int x, int y, D3DTEX_ST* keyCapSheet, uint32_t colour, int layer)
{
    // Stops entries outside the key-cap table before their size and position are looked up.
    if (entry < 0 || entry >= kKeyIconCount) return;
    const int w = GetKeyIconWidth(entry);
    const int h = GetKeyIconHeight(entry);
    QueueSheetRect(GetKeyGuideSink(), keyCapSheet, x - w / 2, y - h / 2, w, h, GetKeyIconX(entry),
                   GetKeyIconY(entry), w, h, colour, layer);
}
