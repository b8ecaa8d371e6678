/*
 * Draws marked-up text into a texture, one character at a time. Rendering is bracketed:
 * BeginRender saves the device's targets and binds the texture, DrawText runs the layout, and
 * EndRender restores the targets. DrawText copies the text into work_ and lets StepCharacter
 * decode, draw and advance through a shared cursor, calling the virtual operations on the way. The
 * plain text that was laid out gathers in laidOut_ until the next BeginRender or ClearLaidOutText.
 * Glyphs pass through one shared draw list, which InitGlyphDrawList must have set up before they
 * can appear, unless a glyph sink is set.
 */
#include "librariesandsdks/gamelibrary/fontmanage.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

CDrawList g_glyphList;
bool g_glyphListCreated = false;

}  // namespace

void InitGlyphDrawList()
{
    if (g_glyphListCreated) ReleaseDrawList(&g_glyphList);
    InitDrawList(&g_glyphList, 2, 16);
    g_glyphListCreated = true;
}

void ReleaseGlyphDrawList()
{
    if (!g_glyphListCreated) return;
    ReleaseDrawList(&g_glyphList);
    g_glyphListCreated = false;
}

CDrawList* GetGlyphDrawList() { return g_glyphListCreated ? &g_glyphList : nullptr; }

void InitFontCreateDesc(FONT_CREATE_DESC& desc, const char* faceName, int height, bool bold)
{
    desc = FONT_CREATE_DESC();
    desc.device = GetD3DDevice();
    desc.format = 21;
    desc.font.Height = height;
    desc.font.Width = 0;
    desc.font.Weight = bold ? 700 : 400;
    desc.font.MipLevels = 1;
    desc.font.Italic = 0;
    desc.font.CharSet = 128;
    desc.font.OutputPrecision = 0;
    desc.font.Quality = 4;
    desc.font.PitchAndFamily = 0x30;
    // The record was reset to zeros above, so copying at most 31 characters leaves the name
    // terminated.
    if (faceName) std::strncpy(desc.font.FaceName, faceName, sizeof(desc.font.FaceName) - 1);
}

// ---- construction and targets ----

CD3DXFontManage::CD3DXFontManage() { mainStyle_.Init(); }

CD3DXFontManage::CD3DXFontManage(const FONT_CREATE_DESC& desc)
{
    mainStyle_.Init();
    Setup(desc);
}

CD3DXFontManage::~CD3DXFontManage() { ReleaseTargets(); }

void CD3DXFontManage::ReleaseSavedSurfaces()
{
    for (IDirect3DSurface9*& s : savedTargets_) {
        if (s) s->Release();
        s = nullptr;
    }
    if (savedDepth_) savedDepth_->Release();
    savedDepth_ = nullptr;
}

void CD3DXFontManage::ReleaseTargets()
{
    // A borrowed texture still belongs to the caller and is only forgotten. The intermediate is
    // created by this class and so is released whenever there is one.
    if (target_ && !borrowed_) ReleaseTexture(target_);
    target_ = nullptr;
    borrowed_ = false;
    if (intermediate_) ReleaseTexture(intermediate_);
    intermediate_ = nullptr;
    targetWidth_ = targetHeight_ = 0;
    ReleaseSavedSurfaces();
}

void CD3DXFontManage::Setup(const FONT_CREATE_DESC& desc)
{
    device_ = desc.device;
    ReleaseTargets();
    if (desc.width && desc.height) {
        if (D3DTEX_ST* own = CreateRenderTargetTexture(desc.width, desc.height, D3DFMT_A8R8G8B8)) {
            FillTextureZero(GetTextureD3D(own));
            SetRenderTexture(own);
            // SetRenderTexture marks what it is given as borrowed. Clearing the flag afterwards
            // hands this texture to the manager, so that ReleaseTargets frees it.
            borrowed_ = false;
        }
    }
    mainStyle_.size = desc.font.Height;
}

void CD3DXFontManage::SetRenderTexture(D3DTEX_ST* texture)
{
    // The old target goes first, so passing null simply detaches the manager from its texture.
    ReleaseTargets();
    if (!texture || !texture->tex) return;
    if (!device_) device_ = GetD3DDevice();
    target_ = texture;
    borrowed_ = true;
    targetWidth_ = static_cast<int>(texture->tex->desc.Width);
    targetHeight_ = static_cast<int>(texture->tex->desc.Height);
    // A texture without render-target usage cannot be bound for drawing. Glyphs then go to an
    // intermediate of the same size and format, and EndRender copies it over.
    if (!(texture->tex->desc.Usage & D3DUSAGE_RENDERTARGET)) {
        intermediate_ = CreateRenderTargetTexture(targetWidth_, targetHeight_, texture->tex->desc.Format);
        if (intermediate_) FillTextureZero(GetTextureD3D(intermediate_));
    }
}

void CD3DXFontManage::BeginRender()
{
    laidOut_.clear();
    // A second call while rendering changes no targets; otherwise the manager's own target would
    // be saved over the ones to be restored.
    if (!target_ || !device_ || rendering_) return;
    IDirect3DSurface9* level = GetTextureSurface(intermediate_ ? intermediate_ : target_);
    if (!level) return;
    for (uint32_t i = 0; i < 3; ++i) savedTargets_[i] = GetDeviceRenderTarget(i);
    savedDepth_ = GetDeviceDepthStencil();
    SetDeviceRenderTarget(0, level);
    SetDeviceRenderTarget(1, nullptr);
    SetDeviceRenderTarget(2, nullptr);
    SetDeviceDepthStencil(nullptr);
    rendering_ = true;
}

// Call it once for each BeginRender. The terminator is added to laidOut_ even when nothing was
// being rendered, and it counts in GetLaidOutTextLength: after "ab" the length is 3.
int CD3DXFontManage::EndRender()
{
    laidOut_.push_back('\0');
    if (!target_ || !rendering_) return 0;
    rendering_ = false;
    for (uint32_t i = 0; i < 3; ++i) {
        // Direct3D 9 does not accept a null render target in slot 0, so that slot is set only if a
        // surface was saved. Slots 1 and 2 may be emptied.
        if (savedTargets_[i] || i > 0) SetDeviceRenderTarget(i, savedTargets_[i]);
    }
    SetDeviceDepthStencil(savedDepth_);
    ReleaseSavedSurfaces();
    if (intermediate_) {
        CopySurfaceContents(target_->tex, intermediate_->tex);
        // Emptied after the copy, so that the next pass starts without this pass's glyphs.
        FillTextureZero(GetTextureD3D(intermediate_));
    }
    return 0;
}

void CD3DXFontManage::ClearTarget()
{
    if (target_) FillTextureZero(GetTextureD3D(target_));
}

void CD3DXFontManage::CopyLaidOutText(char* buffer, int size) const
{
    if (!buffer || size <= 1) return;
    const std::size_t n = std::min(laidOut_.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, laidOut_.data(), n);
    // A terminator is written only if the text ends before the last byte. With size 4 and "abcd"
    // laid out, "abc" is copied and buffer[3] keeps its old value, so the caller must have zeroed
    // it.
    if (n < static_cast<std::size_t>(size - 1)) buffer[n] = '\0';
}

// ---- glyphs ----

int CD3DXFontManage::StyleCodePageType(const FONT_STYLE& style) const
{
    const int slot = style.fontSlot == -1 ? GetBMFontCurrentSlot() : style.fontSlot;
    const CBMFont* font = GetBMFont(slot);
    return font ? font->codePageType : -1;
}

bool CD3DXFontManage::IsStyleLeadByte(const FONT_STYLE& style, uint8_t b) const
{
    return ::IsLeadByte(b, StyleCodePageType(style)) != 0;
}

namespace {

// Simplified Chinese fonts in slots 0-9 follow the line height of a partner font in slot + 10.
void GetFontSizeAdjust(int slot, const CBMFont& font, int& heightDifference, int& yOffset)
{
    heightDifference = 0;
    yOffset = 0;
    if (font.codePageType != 3 || slot < 0 || slot > 9) return;
    const CBMFont* partner = GetBMFont(slot + 10);
    if (!partner) return;
    // Subtracting this difference from the font's own line height gives the partner's. With line
    // heights 40 and 36 and bases 32 and 30, the difference is 4 and the offset is 2 - 4 = -2.
    heightDifference = font.lineHeight - partner->lineHeight;
    yOffset = (font.base - partner->base) - heightDifference;
}

}  // namespace

// Shared by drawing and measuring, so both get the same advance. The scale and spacing are set on
// the font object from the font table, which other users share, and are put back before returning.
// An empty font slot gives an advance of 0.
int CD3DXFontManage::StyleGlyph(const FONT_STYLE& style, int code, int x, int y, bool draw)
{
    const int slot = style.fontSlot == -1 ? GetBMFontCurrentSlot() : style.fontSlot;
    CBMFont* font = GetBMFont(slot);
    if (!font) return 0;
    char text[3] = {};
    if (code > 255) {
        text[0] = static_cast<char>((code >> 8) & 0xFF);
        text[1] = static_cast<char>(code & 0xFF);
    } else {
        // StepCharacter passes single bytes from 0x80 up as negative codes; the mask recovers the
        // byte, for example -79 becomes 0xB1.
        text[0] = static_cast<char>(code & 0xFF);
    }
    int heightDifference = 0, yOffset = 0;
    GetFontSizeAdjust(slot, *font, heightDifference, yOffset);
    // This is the line height that corresponds to 100 percent. Size 24 at scale 100 over a height
    // of 32 gives 2400 / 32 = 75 percent; fractions are cut off.
    const int denominator = font->lineHeight - heightDifference;
    // A font without a usable line height is drawn unscaled rather than divided by zero.
    const unsigned vertical =
        denominator > 0 ? static_cast<unsigned>(style.yScale * style.size) / static_cast<unsigned>(denominator) : 100;
    const unsigned horizontal =
        denominator > 0 ? static_cast<unsigned>(style.xScale * style.size) / static_cast<unsigned>(denominator) : 100;
    font->sizeB = static_cast<int>(horizontal);
    font->sizeD = static_cast<int>(vertical);
    const int savedSpacing = font->letterSpacing;
    font->letterSpacing += code > 255 ? style.extraDouble : style.extraSingle;
    const int advance = static_cast<int>(font->GetTextWidth(text));
    if (draw) {
        if (glyphSink_) {
            font->DrawText(*glyphSink_, x, y + yOffset, text, style.color, 0);
        } else if (CDrawList* list = GetGlyphDrawList()) {
            SetDrawBlendMode(5);
            ResetDrawList(list);
            font->DrawText(list, x, y + yOffset, text, style.color, 0);
        }
    }
    font->letterSpacing = savedSpacing;
    font->sizeB = font->sizeD = 100;
    if (draw && !glyphSink_) {
        if (CDrawList* list = GetGlyphDrawList()) FlushDrawList(list);
        // Leaves mode 1 set, whatever mode was active before the glyph.
        SetDrawBlendMode(1);
    }
    return advance;
}

int CD3DXFontManage::DrawStyleGlyph(const FONT_STYLE& style, int code, int x, int y)
{
    return StyleGlyph(style, code, x, y, true);
}

int CD3DXFontManage::MeasureStyleGlyph(const FONT_STYLE& style, int code)
{
    return StyleGlyph(style, code, 0, 0, false);
}

// Gives the width of the first line only, stopping at a backslash followed by n. Command tags up
// to their '>' add no width, and a tag that is never closed swallows the rest of the text.
int CD3DXFontManage::MeasureStyleText(const FONT_STYLE& style, const char* text)
{
    if (!text) return 0;
    int width = 0;
    const char* p = text;
    while (*p) {
        const auto b = static_cast<uint8_t>(*p);
        if (b == '\\') {
            if (p[1] == 'n') break;
            if (p[1] == '@') {
                const char* close = std::strchr(p + 2, '>');
                p = close ? close + 1 : p + std::strlen(p);
                continue;
            }
            p += p[1] ? 2 : 1;
            continue;
        }
        // Both bytes are taken together, so a second byte of 0x5C is not mistaken for a backslash.
        // A lead byte right before the terminator is measured as a single byte.
        if (IsStyleLeadByte(style, b) && p[1]) {
            width += MeasureStyleGlyph(style, b * 256 + static_cast<uint8_t>(p[1]));
            p += 2;
        } else {
            width += MeasureStyleGlyph(style, b);
            ++p;
        }
    }
    return width;
}

// ---- layout ----

void CD3DXFontManage::OnControlChar(FONT_LAYOUT_CURSOR& cursor) { cursor.copyCount = 1; }

// The returned pointer is where the layout goes on. Only the pen moves: at size 24 a penY of 100
// becomes 124.
const char* CD3DXFontManage::NewLine(int& penX, int& penY, int lineStartX, int lineStartY,
                                     const char* text)
{
    penX = lineStartX;
    penY += mainStyle_.size;
    return text;
}

// Expects the text just after "@COLOR@". The numbers are red, green, blue, alpha, so
// "<255,128,0,255>" gives 0xFFFF8000. Numbers left out stay 0, which makes a colour without its
// fourth number fully transparent in alpha. The colour lasts until the next tag or DrawText call.
const char* CD3DXFontManage::RunColorTag(int& penX, int& penY, int lineStartX, int lineStartY,
                                         const char* text)
{
    if (*text == '<') {
        int values[4] = {};
        const char* p = text + 1;
        for (int i = 0; i < 4; ++i) {
            const std::size_t n = std::strcspn(p, ",>");
            if (n == 0) break;
            values[i] = std::atoi(std::string(p, n).c_str());
            p += n;
            if (*p != ',') break;
            ++p;
        }
        mainStyle_.color = (static_cast<uint32_t>(values[3]) << 24) | (static_cast<uint32_t>(values[0] & 0xFF) << 16) |
                           (static_cast<uint32_t>(values[1] & 0xFF) << 8) | static_cast<uint32_t>(values[2] & 0xFF);
    }
    // Runs even without an opening '<': the colour is then unchanged, but the text is still
    // skipped past the next '>', or to its end.
    const char* close = std::strchr(text, '>');
    return close ? close + 1 : text + std::strlen(text);
}

// Returning the position unchanged consumes just the backslash, so without an override the '@' and
// what follows are laid out as ordinary text.
const char* CD3DXFontManage::RunCommandTag(int&, int&, int, int, const char* text, FONT_LAYOUT_CURSOR&)
{
    return text;
}

const char* CD3DXFontManage::RunEscape(int&, int&, int, int, const char* text, FONT_LAYOUT_CURSOR&)
{
    return text;
}

// Returns the bytes consumed, counted from the backslash, so a line break gives 2. A backslash at
// the very end is harmless to read past, since the work copy ends in a zero, and gives 1 in the
// base class.
int CD3DXFontManage::RunBackslash(int& penX, int& penY, int lineStartX, int lineStartY, char* text,
                                  FONT_LAYOUT_CURSOR& cursor)
{
    char* next = text + 1;
    const char* end = nullptr;
    if (*next == 'n') {
        end = NewLine(penX, penY, lineStartX, lineStartY, next + 1);
        // The step copies nothing for a backslash sequence, so the line break has to be added to
        // the laid-out text here.
        laidOut_.push_back('\n');
    } else if (std::strncmp(next, "@COLOR@", 7) == 0) {
        // Must be tested before the general '@' case, which would also match it.
        end = RunColorTag(penX, penY, lineStartX, lineStartY, next + 7);
    } else if (*next == '@') {
        end = RunCommandTag(penX, penY, lineStartX, lineStartY, next, cursor);
    } else if (*next == '\'') {
        // A dash between apostrophes becomes the double-byte horizontal bar, drawn by the next
        // step. `text` is the manager's copy, never the caller's.
        if (next[1] == '-' && next[2] == '\'') {
            next[1] = static_cast<char>(0x81);
            next[2] = static_cast<char>(0x5C);
            // Consumes the backslash and first apostrophe, 2 bytes, so that the next step starts
            // at the pair just written over the dash and second apostrophe.
            end = next + 1;
        } else {
            end = next;
        }
    } else {
        end = RunEscape(penX, penY, lineStartX, lineStartY, next, cursor);
    }
    return static_cast<int>(end - text);
}

void CD3DXFontManage::StepCharacter(FONT_LAYOUT_CURSOR& c)
{
    char* at = c.text + c.offset;
    const auto b = static_cast<uint8_t>(*at);
    // Sign-extended on purpose of the cast: bytes from 0x80 up reach RunSpecialChar as negative
    // codes unless they begin a double-byte character.
    c.code = static_cast<signed char>(*at);
    c.advance = 0;
    c.consumed = 1;
    c.draw = true;
    c.copyCount = 0;
    if (IsStyleLeadByte(mainStyle_, b) && c.offset + 1 < c.length) {
        c.code = b * 256 + static_cast<uint8_t>(at[1]);
        c.consumed = 2;
        // Set before the call, so a handled double-byte character still enters the laid-out text
        // unless the handler changes copyCount. A handled single byte starts from 0 instead.
        c.copyCount = 2;
        if (const int handled = RunSpecialChar(c.penX, c.penY, c.lineStartX, c.lineStartY, at, c.code, c)) {
            c.consumed = handled;
            c.draw = false;
        }
    } else {
        const int handled = RunSpecialChar(c.penX, c.penY, c.lineStartX, c.lineStartY, at, c.code, c);
        if (handled) {
            c.consumed = handled;
            c.draw = false;
        } else if (b != '\\') {
            // Despite its name, this runs for every single byte that was not handled and is not a
            // backslash; the base version marks it for copying.
            OnControlChar(c);
        } else {
            c.draw = false;
            c.consumed = RunBackslash(c.penX, c.penY, c.lineStartX, c.lineStartY, at, c);
        }
    }
    // Every step moves on and never past the end of the text.
    const int remaining = c.length - c.offset;
    // An operation that reports 0 bytes still moves on by one, which keeps RunLayout from looping
    // forever.
    c.consumed = std::clamp(c.consumed, 1, std::max(1, remaining));
    laidOut_.append(at, static_cast<std::size_t>(std::clamp(c.copyCount, 0, remaining)));
    // BeforeGlyph and AfterGlyph also run for steps that draw nothing, such as tags.
    // BeforeDrawGlyph runs only ahead of a direct draw and may still change the code or pen.
    BeforeGlyph();
    if (c.draw) {
        if (collecting_) {
            c.advance = CollectGlyph();
        } else {
            BeforeDrawGlyph(c);
            c.advance = DrawStyleGlyph(mainStyle_, c.code, c.penX, c.penY);
        }
    }
    AfterGlyph();
    c.penX += c.advance;
    c.offset += c.consumed;
}

void CD3DXFontManage::RunLayout(FONT_LAYOUT_CURSOR& cursor)
{
    while (cursor.offset < cursor.length && cursor.text[cursor.offset] != '\0') StepCharacter(cursor);
}

int CD3DXFontManage::DrawText(int x, int y, const char* text, uint32_t color, uint32_t flags)
{
    if (!text) return 0;
    // Here x is the field's width: 640 with a text 200 wide starts at 220. Text wider than the
    // field gets a negative start. Later lines begin at the same x, as only the first line is
    // measured.
    if (flags & 1) x = (x - MeasureStyleText(mainStyle_, text)) / 2;
    mainStyle_.SetColor(color);
    const std::size_t length = std::strlen(text);
    work_.assign(text, text + length);
    work_.push_back('\0');
    FONT_LAYOUT_CURSOR cursor;
    // The cursor points into work_, so an overriding operation must not resize that buffer while
    // the layout runs.
    cursor.text = work_.data();
    cursor.length = static_cast<int>(length);
    cursor.lineStartX = cursor.penX = x;
    cursor.lineStartY = cursor.penY = y;
    collecting_ = false;
    // Called before the rendering check, so an override runs even when no glyph will be laid out.
    BeginText(cursor);
    if (!rendering_) return 0;
    RunLayout(cursor);
    return 0;
}
