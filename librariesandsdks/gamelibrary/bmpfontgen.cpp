/*
 * Reads bitmap font files, then measures and draws text with them, and keeps the loaded fonts in a
 * table of slots. Loading parses the glyph records into a list and fills a table from 16-bit
 * character codes to positions in it. Drawing and measuring share one walk over the text, which
 * expands replaceable words, looks glyphs up and moves a pen; with a sink it also emits a quad per
 * glyph. Watchers can be told of drawn text and its place. Slots may share a font, and its owner
 * slot decides when it is deleted.
 */
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

#include "host/text_codepage.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const CReplaceWordListBase* g_replaceWordList = nullptr;
BMFontTextureLoader g_loadTexture = LoadTextureFile;
BMFontTextureRelease g_releaseTexture = ReleaseTexture;

// A replacement that starts with a replaceable word is replaced again, but only this deep: a word
// whose replacement starts with the word itself would otherwise be replaced forever.
constexpr int kMaxReplaceDepth = 4;
constexpr std::size_t kMaxReplaceWord = 1023;

// Maps a font's type to the code page its character codes are converted to: 950 and 936 are
// Chinese, 949 Korean, 28605 and 28591 Latin, and 932 Japanese. Types 0 and 1 take the default.
int WindowsCodePage(int type)
{
    switch (type) {
    case 2: return 950;
    case 3: return 936;
    case 4: return 949;
    case 5: return 28605;
    case 6: case 7: case 8: return 28591;
    default: return 932;
    }
}

}  // namespace

// ---- replace words ----

const char* CReplaceWordListBase::ReplaceAt(const char* text, int& length) const
{
    if (GetReplaceWordSwitch() == 1 || !text || text[0] != '<') return nullptr;
    const char* close = std::strchr(text + 1, '>');
    // An empty pair "<>" names no word and stays text, as does a "<" without a closing ">".
    if (!close || close == text + 1) return nullptr;
    const std::size_t wordLength = static_cast<std::size_t>(close - (text + 1));
    // Longer words stay text.
    if (wordLength > kMaxReplaceWord) return nullptr;
    const std::string word(text + 1, wordLength);
    const char* replacement = FindReplacement(word.c_str());
    if (!replacement) return nullptr;
    // The length covers the word and both brackets, so "<abc>" gives 3 + 2 = 5 and the caller
    // resumes just behind ">".
    length = static_cast<int>(wordLength) + 2;
    return replacement;
}

// The pointer is kept without taking ownership, so the list must stay alive while it is
// registered.
void CReplaceWordListBase::Register(const CReplaceWordListBase* list) { g_replaceWordList = list; }
const CReplaceWordListBase* GetReplaceWordList() { return g_replaceWordList; }

// ---- drawn-text watcher ----

namespace {
DrawnTextWatcher g_drawnTextWatcher = nullptr;
// Per thread: a drawer holds back only the notes of its own glyphs.
thread_local int g_drawnTextHeld = 0;
}  // namespace

void SetDrawnTextWatcher(DrawnTextWatcher watcher) { g_drawnTextWatcher = watcher; }

namespace {
DrawnTextPlaceWatcher g_drawnTextPlaceWatcher = nullptr;
}  // namespace

void SetDrawnTextPlaceWatcher(DrawnTextPlaceWatcher watcher) { g_drawnTextPlaceWatcher = watcher; }

void CDrawnTextPlaceSink::DrawGlyphQuad(const BMGlyphQuad& quad)
{
    sink_.DrawGlyphQuad(quad);
    // The quad has already been passed on, so watching doesn't affect drawing. Quads without an
    // area are left out of the box because they show nothing.
    if (g_drawnTextPlaceWatcher == nullptr || quad.width <= 0 || quad.height <= 0) return;
    // The first visible quad seeds the box; taking minimums against a zeroed box would stretch it
    // to the origin. Layer and colour also stay those of this quad.
    if (!any_) {
        place_ = DrawnTextPlace{quad.x, quad.y, quad.x + quad.width, quad.y + quad.height, quad.layer, quad.color};
        any_ = true;
        return;
    }
    place_.left = std::min(place_.left, quad.x);
    place_.top = std::min(place_.top, quad.y);
    place_.right = std::max(place_.right, quad.x + quad.width);
    place_.bottom = std::max(place_.bottom, quad.y + quad.height);
}

// Reporting waits for destruction because the box is complete only after the last glyph. Text
// without a visible quad is not reported.
CDrawnTextPlaceSink::~CDrawnTextPlaceSink()
{
    if (any_ && g_drawnTextPlaceWatcher != nullptr && g_drawnTextHeld == 0 && text_ != nullptr)
        g_drawnTextPlaceWatcher(text_, place_);
}

void NoteDrawnText(const char* text)
{
    if (g_drawnTextWatcher && g_drawnTextHeld == 0 && text) g_drawnTextWatcher(text);
}

// A counter instead of a flag lets these objects nest: notes resume when the outermost one on the
// thread is gone.
CDrawnTextPieces::CDrawnTextPieces() { ++g_drawnTextHeld; }
CDrawnTextPieces::~CDrawnTextPieces() { --g_drawnTextHeld; }

// ---- CBMFont ----

CBMFont::CBMFont() : table_(65536, kNoGlyph) {}

CBMFont::~CBMFont() { Unload(); }

void CBMFont::ReleasePages()
{
    for (D3DTEX_ST*& page : pages) {
        if (page && g_releaseTexture) g_releaseTexture(page);
        // Clearing the pointer makes a second release harmless, as when Load unloads and the
        // destructor does so again.
        page = nullptr;
    }
}

// The code page type and owner slot are left as they are. LoadBMFontSlot sets both before Load,
// which begins with this call and still needs the type to fill the glyph table.
void CBMFont::Unload()
{
    ReleasePages();
    glyphs_.clear();
    std::fill(table_.begin(), table_.end(), kNoGlyph);
    pageNames.clear();
    fontName.clear();
    lineHeight = base = scaleW = scaleH = pageCount = 0;
    scaleA = sizeB = scaleC = sizeD = 100;
    fixedAdvance = true;
    uvOffset = nullptr;
    rotation = 0;
    noScreenScale = false;
    loaded_ = false;
}

bool CBMFont::IsLeadByte(std::uint8_t b) const
{
    return ::IsLeadByte(b, codePageType) != 0;
}

std::uint32_t BMFontCharCodeFromUnicode(int type, std::uint32_t value)
{
    if (type < 0 || type > 8) return value;
    const std::string bytes = host::UnicodeUnitToCodePage(value, WindowsCodePage(type));
    if (bytes.empty()) return value;
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    // Two-byte characters use the first byte as the high half: U+3042 is 0x82 0xA0 in code page
    // 932 and gives 0x82A0, provided 0x82 is a lead byte for the type. WalkText builds its codes
    // from text bytes in the same way.
    if (bytes.size() == 2 && ::IsLeadByte(first, type)) return first * 256u + static_cast<std::uint8_t>(bytes[1]);
    const bool singleByteKana = type <= 1 || type >= 5;
    // Single bytes from 0xA0 to 0xDF replace the Unicode value, so half-width U+FF71 becomes 0xB1
    // in code page 932. Types 2 to 4 are excluded, and other single bytes keep the value given.
    if (bytes.size() == 1 && singleByteKana && first >= 0xA0 && first <= 0xDF) return first;
    return value;
}

std::uint32_t CBMFont::CharCodeFromUnicode(std::uint32_t value) const
{
    return BMFontCharCodeFromUnicode(codePageType, value);
}

bool CBMFont::ParseFontData(std::span<const std::uint8_t> data)
{
    // Old glyphs and names go first, so nothing of an earlier font mixes with the new one. A
    // failed parse can leave fields half filled, which Load clears by unloading.
    parseError_.clear();
    glyphs_.clear();
    pageNames.clear();
    std::fill(table_.begin(), table_.end(), kNoGlyph);
    bytes::ByteReader file(data);
    std::uint8_t signature[4] = {};
    if (!file.bytes(signature, 4) || std::memcmp(signature, "BMF\3", 4) != 0) {
        parseError_ = "not a version 3 bitmap font";
        return false;
    }
    // The four blocks are taken in order (info, common, pages, chars), each right after the
    // previous one's content; a block whose type byte is above 5 is skipped unread.
    bytes::ByteReader blocks[4];
    bool present[4] = {};
    static const char* const kNames[4] = {"info", "common", "pages", "chars"};
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t type = file.u8();
        const std::uint32_t size = file.u32le();
        // The size is checked against the bytes left before the block is cut out, so a false
        // length ends the parse instead of reading past the data.
        if (!file.ok() || !file.has(size)) {
            parseError_ = std::string(kNames[i]) + " block missing or cut short";
            return false;
        }
        blocks[i] = file.sub(size);
        present[i] = type <= 5;
    }
    if (present[0]) {
        bytes::ByteReader& r = blocks[0];
        fontSize = r.u16le();
        r.u8();  // bit field
        r.u8();  // character set
        stretchH = r.u16le();
        r.u8();  // antialiasing
        paddingUp = r.u8();
        paddingRight = r.u8();
        paddingDown = r.u8();
        paddingLeft = r.u8();
        spacingH = r.u8();
        spacingV = r.u8();
        outline = r.u8();
        if (!r.ok()) {
            parseError_ = "info block too small";
            return false;
        }
        // The font name takes what remains behind the fixed fields, up to its terminator or the
        // end of the block.
        const auto rest = r.span(r.remaining());
        fontName.assign(reinterpret_cast<const char*>(rest.data()),
                        bytes::FieldLength(rest.data(), rest.size()));
    }
    if (present[1]) {
        bytes::ByteReader& r = blocks[1];
        lineHeight = r.u16le();
        base = r.u16le();
        scaleW = r.u16le();
        scaleH = r.u16le();
        pageCount = r.u16le();
        if (!r.ok()) {
            parseError_ = "common block too small";
            return false;
        }
    }
    if (present[2]) {
        bytes::ByteReader& r = blocks[2];
        while (r.remaining() > 0 && static_cast<int>(pageNames.size()) < kMaxPages) {
            const auto rest = r.data().subspan(r.position());
            const std::size_t n = bytes::FieldLength(rest.data(), rest.size());
            pageNames.emplace_back(reinterpret_cast<const char*>(rest.data()), n);
            // Steps over the name and its zero byte; the minimum covers a last name that has no
            // terminator.
            r.skip(std::min(rest.size(), n + 1));
        }
    }
    if (present[3]) {
        bytes::ByteReader& r = blocks[3];
        // One record takes 20 bytes: 4 for the id, 14 for seven 16-bit fields and 2 for page and
        // channel. Left-over bytes are ignored, so 50 bytes give 2 glyphs.
        const std::size_t count = r.size() / 20;
        glyphs_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            BMGlyph g;
            g.id = r.u32le();
            g.x = r.u16le();
            g.y = r.u16le();
            g.width = r.u16le();
            g.height = r.u16le();
            // Offsets and advance are signed: a stored 0xFFFF must become -1, not 65535.
            g.xOffset = static_cast<std::int16_t>(r.u16le());
            g.yOffset = static_cast<std::int16_t>(r.u16le());
            g.xAdvance = static_cast<std::int16_t>(r.u16le());
            g.page = r.u8();
            g.channel = r.u8();
            glyphs_.push_back(g);
        }
        // The glyph table indexes 16 bits: fonts with more glyphs keep the first 65,535.
        for (std::size_t i = 0; i < glyphs_.size() && i < kNoGlyph; ++i) {
            const std::uint32_t code = CharCodeFromUnicode(glyphs_[i].id);
            // When two glyphs map to the same code, the later one wins. Codes above 16 bits get no
            // entry and are drawn through the fallback glyph.
            if (code <= 0xFFFF) table_[code] = static_cast<std::uint16_t>(i);
        }
    }
    return true;
}

bool CBMFont::Load(const char* path)
{
    Unload();
    const auto file = ReadWholeFile(path);
    if (!file || !ParseFontData(file->bytes())) {
        Unload();
        return false;
    }
    std::string folder;
    GetDriveAndDir(folder, path);
    // The declared page count and the names actually read may differ; the smaller one bounds the
    // loop.
    const int pagesToLoad = std::min<int>(pageCount, static_cast<int>(pageNames.size()));
    for (int i = 0; i < pagesToLoad && i < kMaxPages; ++i) {
        std::string name = pageNames[i];
        const std::size_t dot = name.find_last_of('.');
        const std::size_t slash = name.find_last_of("/\\");
        // Cuts the extension only if the dot belongs to the file name: "font_0.tga" becomes
        // "font_0", while "a.b/font" is kept whole.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
        if (g_loadTexture) pages[i] = g_loadTexture((folder + name).c_str());
    }
    // Loading counts as done once the data is parsed, whatever the texture loader returned for the
    // pages.
    loaded_ = true;
    return true;
}

bool CBMFont::GetGlyph(int index, BMGlyph& glyph) const
{
    // An index past the end gives false, which FitBMFontToLineHeight uses to end its loop. The
    // caller receives a copy, so the enlargement below does not build up in the stored glyph.
    if (index < 0 || static_cast<std::size_t>(index) >= glyphs_.size()) return false;
    glyph = glyphs_[index];
    // Glyph quads are one texel larger than the stored box, to the right and down.
    if (glyph.width) ++glyph.width;
    if (glyph.height) ++glyph.height;
    return true;
}

void CBMFont::GlyphOffset(const BMGlyph& glyph, int& dx, int& dy) const
{
    const int sx = MulWrap32(scaleA, sizeB) / 100;
    const int sy = MulWrap32(scaleC, sizeD) / 100;
    // Letter spacing enters the offset only when the font is shrunk. At 50 percent, offset 4 and
    // spacing 2 give (2 + 4) * 50 / 100 = 3; at 100 percent the offset stays 4.
    dx = sx >= 100 ? MulWrap32(glyph.xOffset, sx) / 100
                   : MulWrap32(letterSpacing + glyph.xOffset, sx) / 100;
    // Shrunk text rounds to the nearest pixel instead of cutting off: offset 3 at 50 percent is
    // 1.5 and becomes 2, where integer division would give 1.
    dy = sy < 100 ? static_cast<int>(std::lround(MulWrap32(glyph.yOffset, sy) / 100.0))
                  : MulWrap32(glyph.yOffset, sy) / 100;
}

float CBMFont::WalkText(IBMGlyphSink* sink, float x, int y, const char* text, std::uint32_t color,
                        int layer)
{
    // Two percentages combine into one per direction: 100 and 75 give 7500 / 100 = 75.
    // Multiplication wraps at 32 bits instead of overflowing.
    const int sx = MulWrap32(scaleA, sizeB) / 100;
    const int sy = MulWrap32(scaleC, sizeD) / 100;
    const int scaleProduct = MulWrap32(scaleA, sizeB);
    const int scaleProductV = MulWrap32(scaleC, sizeD);
    // Products from 10000 to 10099 all divide down to 100 percent and count as unscaled; anything
    // else, or a rotation, asks for filter mode 2.
    const bool linear = scaleProduct < 10000 || scaleProduct > 10099 || scaleProductV < 10000 ||
                        scaleProductV > 10099 || rotation != 0;
    if (sink && codePageType == 3 && lineHeight == 33) y -= 5;

    struct Saved {
        const char* text;
    };
    // Holds the places to resume at once a replacement has been walked. When four are in use, a
    // further "<" is handled as an ordinary character, which ends a word that replaces itself.
    Saved stack[kMaxReplaceDepth];
    int depth = 0;
    const char* p = text;
    float pen = x;
    for (;;) {
        if (*p == '\0') {
            if (depth == 0) break;
            // The end of a replacement is not the end of the text: the walk returns to the place
            // behind the word it stood for.
            p = stack[--depth].text;
            continue;
        }
        if (*p == '<' && GetReplaceWordSwitch() != 1 && g_replaceWordList && depth < kMaxReplaceDepth) {
            int length = 0;
            if (const char* replacement = g_replaceWordList->ReplaceAt(p, length)) {
                // With "w" standing for "xy", the text "a<w>b" is walked as a, x, y, b. The
                // replacement is read in place, so its text must stay valid during the walk.
                stack[depth++] = {p + length};
                p = replacement;
                continue;
            }
        }
        const auto lead = static_cast<std::uint8_t>(*p);
        int bytesUsed = 1;
        std::uint32_t code = lead;
        // A lead byte directly before the terminator is taken alone; pairing them would carry the
        // pointer past the end of the string.
        if (IsLeadByte(lead) && p[1] != '\0') {
            code = lead * 256u + static_cast<std::uint8_t>(p[1]);
            bytesUsed = 2;
        }
        int index = table_[code];
        // Characters the font lacks are shown as an asterisk. If that is missing too, nothing is
        // drawn and the pen moves by the letter spacing alone.
        if (index == kNoGlyph) index = table_['*'];
        int advance = 0;
        BMGlyph glyph;
        if (index != kNoGlyph && GetGlyph(index, glyph)) {
            if (fixedAdvance) {
                advance = glyph.xAdvance;
            } else {
                // The width here already includes the extra texel from GetGlyph. Stored widths 2,
                // 3 and 4 become 3, 4 and 5, and each of them advances by 5, so narrow glyphs
                // don't crowd together.
                advance = glyph.width;
                if (glyph.width <= 3) advance += 2;
                else if (glyph.width <= 4) advance += 1;
            }
            if (sink) {
                int dx = 0, dy = 0;
                GlyphOffset(glyph, dx, dy);
                BMGlyphQuad quad;
                // A page number outside the array must not index it. The quad still goes to the
                // sink, with a null texture.
                const bool pageOk = glyph.page >= 0 && glyph.page < kMaxPages;
                quad.texture = pageOk ? pages[glyph.page] : nullptr;
                quad.x = SaturateToInt32(pen + static_cast<float>(dx));
                quad.y = AddWrap32(AddWrap32(y, dy), verticalOffset_);
                quad.width = MulWrap32(sx, glyph.width) / 100;
                quad.height = MulWrap32(sy, glyph.height) / 100;
                quad.srcX = glyph.x;
                quad.srcY = glyph.y;
                quad.srcWidth = glyph.width;
                quad.srcHeight = glyph.height;
                quad.color = color;
                quad.layer = layer;
                quad.scaled = !noScreenScale;
                quad.uvOffset = uvOffset;
                quad.filterMode = linear ? 2 : 0;  // unscaled glyphs keep the caller's filter
                sink->DrawGlyphQuad(quad);
            }
        }
        const float next = pen + static_cast<float>(letterSpacing) +
                           static_cast<float>(sx) * static_cast<float>(advance) / 100.0f;
        const float whole = std::floor(next);
        // The pen moves to whole pixels, rounding up. From 10, an advance of 9 at 75 percent gives
        // 16.75 and then 17; a fraction up to 0.001 is treated as float noise and dropped.
        pen = (next - whole > 0.001f) ? whole + 1.0f : std::trunc(next);
        p += bytesUsed;
    }
    return pen;
}

unsigned CBMFont::DrawText(IBMGlyphSink& sink, int x, int y, const char* text, std::uint32_t color,
                           int layer)
{
    if (!loaded_ || !text) return 0;
    NoteDrawnText(text);
    // The wrapper forwards the quads to the sink and reports the text's box when it goes out of
    // scope at the return.
    CDrawnTextPlaceSink placed(sink, text);
    const float pen = WalkText(&placed, static_cast<float>(x), y, text, color, layer);
    // Going through a 64-bit integer keeps a negative width defined: it wraps in the unsigned
    // result, while a direct conversion from a negative float would be undefined.
    return static_cast<unsigned>(static_cast<long long>(pen - static_cast<float>(x)));
}

unsigned CBMFont::GetTextWidth(const char* text)
{
    if (!loaded_ || !text) return 0;
    // The same walk without a sink measures the text, so replacement words, fallback glyphs and
    // rounding count exactly as in drawing.
    return static_cast<unsigned>(static_cast<long long>(WalkText(nullptr, 0.0f, 0, text, 0, 0)));
}

unsigned CBMFont::GetTextWidthAtScale(const char* text, int percentage)
{
    const int savedB = sizeB, savedD = sizeD;
    // Measuring reads the scale from the fields, so the percentage is put in for one call and
    // taken out again. It takes the place of sizeB, while scaleA still applies.
    sizeB = percentage;
    const unsigned width = GetTextWidth(text);
    sizeB = savedB;
    sizeD = savedD;
    return width;
}

void CBMFont::DrawTextRightAligned(IBMGlyphSink& sink, int x, int y, const char* text,
                                   std::uint32_t color, int layer)
{
    // In 32 bits, wrapping: a width from a font with negative advances can exceed the int range.
    DrawText(sink, static_cast<int>(static_cast<unsigned>(x) - GetTextWidth(text)), y, text, color,
             layer);
}

void CBMFont::DrawTextCentered(IBMGlyphSink& sink, int x, int y, const char* text,
                               std::uint32_t color, int layer)
{
    // Half an odd width is rounded down: a width of 101 around x = 200 starts at 150.
    DrawText(sink, static_cast<int>(static_cast<unsigned>(x) - GetTextWidth(text) / 2), y, text,
             color, layer);
}

// A font without a line height (a file without its common block) keeps its scale.
int CBMFont::PercentForHeight(int pixels) const
{
    // The percentage is rounded down: 24 pixels for a line height of 33 give 2400 / 33 = 72, from
    // which GetScaledLineHeight returns 72 * 33 / 100 = 23.
    return lineHeight ? MulWrap32(pixels, 100) / lineHeight : 100;
}

int CBMFont::SetPixelHeight(int pixels)
{
    const int percent = PercentForHeight(pixels);
    sizeB = sizeD = percent;
    return percent;
}

int CBMFont::GetScaledLineHeight() const { return MulWrap32(sizeD, lineHeight) / 100; }

// ---- the font table ----

namespace {

// Several slots may hold the same pointer. The font's ownerSlot tells which slot's release deletes
// it; with -1 the font is not shared through ShareBMFontSlot.
std::array<CBMFont*, kBMFontSlotCount> g_fontTable{};
int g_currentSlot = 0;

bool ValidSlot(int slot) { return slot >= 0 && slot < kBMFontSlotCount; }

}  // namespace

CBMFont* GetBMFont(int slot) { return ValidSlot(slot) ? g_fontTable[slot] : nullptr; }
int GetBMFontCurrentSlot() { return g_currentSlot; }
// The number is stored unchecked; GetBMFont checks the range on use and gives null for a slot
// outside the table.
void SetBMFontCurrentSlot(int slot) { g_currentSlot = slot; }

int LoadBMFontSlot(const char* path, int codePageType, int slot, int ownerSlot)
{
    if (!ValidSlot(slot)) return 0;
    // An existing font object is loaded anew instead of replaced, so slots that share it see the
    // new font and their pointers stay valid.
    if (!g_fontTable[slot]) g_fontTable[slot] = new CBMFont();
    CBMFont* font = g_fontTable[slot];
    font->codePageType = codePageType;
    font->ownerSlot = ownerSlot;
    font->Load(path);
    // The 1 says that the slot number was valid. If the file fails to load, the slot holds an
    // empty font that draws nothing and measures 0.
    return 1;
}

void ShareBMFontSlot(int slot, int fromSlot)
{
    if (!ValidSlot(slot) || !ValidSlot(fromSlot)) return;
    CBMFont* font = g_fontTable[fromSlot];
    // An occupied slot is never overwritten, since its font could then no longer be released
    // through it.
    if (font && font->ownerSlot != -1 && !g_fontTable[slot]) g_fontTable[slot] = font;
}

void ReleaseBMFontSlot(int slot)
{
    if (!ValidSlot(slot)) return;
    CBMFont* font = g_fontTable[slot];
    g_fontTable[slot] = nullptr;
    // A slot that merely borrows the font just forgets it. With a font owned by slot 3 and shared
    // with 5, releasing 5 empties 5, while releasing 3 empties both and deletes the font.
    if (!font || (font->ownerSlot != -1 && font->ownerSlot != slot)) return;
    // Clear every slot that still refers to the font before it goes.
    for (CBMFont*& other : g_fontTable) {
        if (other == font) other = nullptr;
    }
    font->Unload();
    delete font;
}

void ReleaseAllBMFontSlots()
{
    // The order doesn't matter for shared fonts: the owner's release empties the borrowing slots,
    // so a later turn finds null there and nothing is deleted twice.
    for (int slot = 0; slot < kBMFontSlotCount; ++slot) ReleaseBMFontSlot(slot);
}

void FitBMFontToLineHeight(int slot, int h)
{
    CBMFont* font = GetBMFont(slot);
    if (!font || font->lineHeight >= 101) return;
    font->lineHeight = h;
    int counts[101] = {};
    BMGlyph glyph;
    for (int i = 0; font->GetGlyph(i, glyph); ++i) {
        int dx = 0, dy = 0;
        font->GlyphOffset(glyph, dx, dy);
        const int top = font->paddingUp + dy;
        // Counts, by top row, the glyphs that would reach below the line. With h = 20, padding 2
        // and offset 3 the top is 5; a height of 17 ends at 22, so row 5 gets a vote.
        if (top >= 0 && top <= 100 && top + glyph.height > h) ++counts[top];
    }
    int winner = 0;
    for (int top = 1; top <= 100; ++top) {
        // The comparison is strict, so the smaller row wins a tie, and without overflowing glyphs
        // the winner stays 0.
        if (counts[top] > counts[winner]) winner = top;
    }
    // Shifting up by the most common top row brings the largest group of overflowing glyphs to the
    // line's top. Latin fonts take the new line height but no shift.
    font->SetVerticalOffset(font->IsLatinCodePage() ? 0 : -winner);
}

void RaiseBMFont0(int pixels)
{
    // Sets the offset instead of adding to it, so raising by 3 twice still gives -3.
    if (CBMFont* font = GetBMFont(0)) font->SetVerticalOffset(-pixels);
}

int GetBMFont0VerticalOffset()
{
    const CBMFont* font = GetBMFont(0);
    return font ? font->GetVerticalOffset() : 0;
}

CBMFont* GetBMFontOwnedBySlot20()
{
    for (CBMFont* font : g_fontTable) {
        if (font && font->ownerSlot == 20) return font;
    }
    // When no font names slot 20 as its owner, the current slot's font is returned, which may be
    // null.
    return GetBMFont(g_currentSlot);
}
