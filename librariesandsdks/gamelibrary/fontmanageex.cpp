/*
 * Adds markup to the base class's text layout: ruby, emphasis marks, inline images and tags
 * handled by a callback. DrawText resets the per-message state and hands over to the base layout,
 * whose hooks here read and change the shared layout cursor. Ruby comes in two orders: tags give
 * the ruby text before its base, inline markers give the base first, and both meet in
 * RunRubyDrawTag. Collected ruby glyphs wait in ruby_ until the extent of the base is known, while
 * emphasis marks are drawn glyph by glyph. Tag parameters are read through CMarkupTagCursor, which
 * steps by whole characters where a trail byte could be mistaken for markup.
 */
#include "librariesandsdks/gamelibrary/fontmanageex.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// These types use three-byte "#>n" markers, and their emphasis mark is tripled in size and
// shifted.
bool IsEuropean(int type) { return type >= 5 && type <= 8; }

// The inline markers of the double-byte code pages: literal, ruby start, emphasis start (the mark,
// followed by the ruby-text bracket), ruby text, ruby draw / emphasis end.
struct MarkerSet {
    int literal, rubyStart, emphasis, rubyText, rubyDraw;
};

// Returns null for types without double-byte markers; RunSpecialChar then treats the character as
// ordinary.
const MarkerSet* MarkersFor(int type)
{
    static const MarkerSet shiftJis{0x8190, 0x8173, 0x819C, 0x8183, 0x8184};
    static const MarkerSet big5{0xA243, 0xA16D, 0xA1B4, 0xA1D5, 0xA1D6};
    static const MarkerSet gbk{0xA1E7, 0xA1B6, 0xA1F1, 0xA3BC, 0xA3BE};
    static const MarkerSet uhc{0xA3A4, 0xA1B6, 0xA1DC, 0xA3BC, 0xA3BE};
    switch (type) {
    case 0: case 1: return &shiftJis;
    case 2: return &big5;
    case 3: return &gbk;
    case 4: return &uhc;
    default: return nullptr;
    }
}

// Lead byte first: 0x81 0x73 gives 0x8173. The casts keep bytes above 0x7F from turning negative.
// Both bytes must be readable.
int CodeAt(const char* p) { return static_cast<uint8_t>(p[0]) * 256 + static_cast<uint8_t>(p[1]); }

constexpr std::size_t kMaxIntText = 255;
constexpr std::size_t kMaxMarkText = 64;

}  // namespace

// ---- CMarkupTagCursor ----

void CMarkupTagCursor::StepChar()
{
    // A lead byte directly before the terminator counts as one byte, so the cursor stops on the
    // terminator instead of jumping over it. Callers make sure they are not already there.
    if (IsLeadByte(static_cast<uint8_t>(*position_), language_) && position_[1])
        position_ += 2;
    else
        ++position_;
}

// Returns 1 after stepping over a comma, 0 at ">" (which is left in place) and -1 at the end of
// the text or without a text.
int CMarkupTagCursor::NextParam()
{
    if (!position_) return -1;
    while (*position_) {
        if (*position_ == ',') {
            ++position_;
            return 1;
        }
        if (*position_ == '>') return 0;
        StepChar();
    }
    return -1;
}

// With step, the result tells whether another parameter follows, not whether a number was read:
// for "12>" value becomes 12 and the result is 0. Without step the cursor stays on the delimiter.
// An empty parameter sets value to 0, so a caller's default does not survive it.
int CMarkupTagCursor::ReadInt(int& value, bool step)
{
    if (!position_) return 0;
    char digits[kMaxIntText + 1];
    std::size_t n = 0;
    while (*position_ && *position_ != ',' && *position_ != '>') {
        // Blanks are dropped wherever they stand, so "1 2" reads as 12. Characters beyond the
        // buffer are passed over but not stored.
        if (*position_ != ' ' && n < kMaxIntText) digits[n++] = *position_;
        ++position_;
    }
    digits[n] = '\0';
    value = std::atoi(digits);
    return step ? (NextParam() == 1 ? 1 : 0) : 1;
}

// Commas and ">" inside the quotes belong to the argument. An argument without quotes leaves an
// empty string and length 0. The result follows the same rule as ReadInt.
int CMarkupTagCursor::ReadQuotedArg(char* buffer, std::size_t capacity, bool step, int& length)
{
    if (!position_) return 0;
    if (buffer && capacity) buffer[0] = '\0';
    length = 0;
    if (!IsAtParamEnd()) {
        while (*position_ && *position_ != '"' && *position_ != ',' && *position_ != '>') StepChar();
        if (*position_ == '"') {
            ++position_;
            std::size_t n = 0;
            bool full = !buffer;
            while (*position_ && *position_ != '"') {
                const char* start = position_;
                StepChar();
                const std::size_t bytes = static_cast<std::size_t>(position_ - start);
                // The argument is cut to the buffer, never in the middle of a character.
                if (!full && n + bytes < capacity) {
                    std::memcpy(buffer + n, start, bytes);
                    n += bytes;
                } else {
                    // Once a character does not fit, nothing later is stored, even if it is
                    // shorter. With 8 bytes, "abcdef" leaves room for one byte and the terminator,
                    // so a double-byte character ends the copy and the "g" after it is not added.
                    full = true;
                }
            }
            if (*position_ == '"') ++position_;
            if (buffer && capacity) buffer[n] = '\0';
            length = static_cast<int>(n);
        }
    }
    return step ? (NextParam() == 1 ? 1 : 0) : 1;
}

int CMarkupTagCursor::SkipPastChar(char byte)
{
    if (!position_) return 0;
    const char* found = std::strchr(position_, byte);
    // strchr finds the terminator when asked for '\0'; stepping past that would leave the string,
    // so it counts as not found.
    if (!found || byte == '\0') {
        SkipToEnd();
        return 0;
    }
    position_ = found + 1;
    return 1;
}

int CMarkupTagCursor::SkipPastText(const char* text)
{
    if (!position_ || !text) return 0;
    const char* found = std::strstr(position_, text);
    if (!found) {
        SkipToEnd();
        return 0;
    }
    position_ = found + std::strlen(text);
    return 1;
}

int CMarkupTagCursor::SkipLt()
{
    if (position_ && *position_ == '<') {
        ++position_;
        return 1;
    }
    return 0;
}

bool CMarkupTagCursor::MatchText(const char* text) const
{
    return position_ && text && std::strncmp(position_, text, std::strlen(text)) == 0;
}

void CMarkupTagCursor::SkipToEnd()
{
    if (position_) position_ += std::strlen(position_);
}

// ---- CG image font data ----

bool CD3DXFontManageCgImageFontData::Load(int width, int height)
{
    // Releases the earlier texture first, so loading again does not leak it. If loading fails, the
    // cell sizes stay 0, which keeps @CG_IMAGE@ from drawing.
    Unload();
    texture = LoadTextureFile("BattleRes/win_mes/cg/cg_image_font");
    if (!texture) return false;
    cellWidth = width;
    cellHeight = height;
    return true;
}

void CD3DXFontManageCgImageFontData::Unload()
{
    if (texture) ReleaseTexture(texture);
    texture = nullptr;
    cellWidth = cellHeight = 0;
}

// ---- CD3DXFontManageEx ----

CD3DXFontManageEx::CD3DXFontManageEx() { ResetMarkupState(); }

CD3DXFontManageEx::CD3DXFontManageEx(const FONT_CREATE_DESC& desc) : CD3DXFontManage(desc)
{
    ResetMarkupState();
}

// Clears the pointers to the image data and the callback without releasing anything. The ruby_ and
// base_ arrays keep their old contents; their counts of 0 mark them as empty.
void CD3DXFontManageEx::ResetMarkupState()
{
    rubyBaseX_ = rubyBaseY_ = rubyDx_ = rubyDy_ = 0;
    savedCollecting_ = recording_ = false;
    baseCount_ = 0;
    widestWidth_ = widestRight_ = 0;
    rubyStyle_.Init();
    emphasisStyle_.Init();
    emphasisDesc_ = FONT_CREATE_DESC();
    emphasisFontHeight_ = emphasisPosition_ = 0;
    rubyCount_ = rubyWidth_ = 0;
    emphasisOn_ = false;
    emphasisCode_ = emphasisOffset_ = 0;
    autoRuby_ = autoEmphasis_ = false;
    cgImage_ = nullptr;
    callback_ = nullptr;
    callbackUser_ = nullptr;
}

void CD3DXFontManageEx::SetRubyFont(const FONT_CREATE_DESC& desc, int fontSlot)
{
    rubyStyle_.size = desc.font.Height;
    rubyStyle_.fontSlot = fontSlot;
}

void CD3DXFontManageEx::SetEmphasisFont(const FONT_CREATE_DESC& desc, int fontSlot, int positionParameter)
{
    emphasisDesc_ = desc;
    // Kept apart from emphasisDesc_, whose height StartEmphasis overwrites. Read back from there,
    // a tripled European size would grow again with each passage: 10, 30, 90.
    emphasisFontHeight_ = desc.font.Height;
    emphasisStyle_.fontSlot = fontSlot;
    emphasisPosition_ = positionParameter;
}

void CD3DXFontManageEx::BeginMessage()
{
    EndAutoRuby();
    widestWidth_ = widestRight_ = 0;
}

int CD3DXFontManageEx::DrawText(int x, int y, const char* text, uint32_t color, uint32_t flags)
{
    // Must come before savedCollecting_ is cleared, because closing an open automatic ruby
    // restores collecting_ from it. Emphasis is not reset, so a passage left open carries on into
    // the next call.
    BeginMessage();
    savedCollecting_ = false;
    rubyCount_ = 0;
    rubyStyle_.color = color;
    return CD3DXFontManage::DrawText(x, y, text, color, flags);
}

void CD3DXFontManageEx::OnControlChar(FONT_LAYOUT_CURSOR& c)
{
    const char* at = c.text + c.offset;
    if (*at == '$') {
        if (c.offset + 1 < c.length && at[1]) {
            // "$" makes the next byte the character, so "$\" draws a backslash.
            c.code = static_cast<signed char>(at[1]);
            c.consumed = 2;
            c.copyCount = 2;
        }
        return;  // a "$" at the end of the text is drawn and not copied
    }
    c.copyCount = 1;
}

// ---- ruby ----

void CD3DXFontManageEx::SetRubyBaseToPen()
{
    if (!cursor_) return;
    rubyBaseX_ = cursor_->penX;
    rubyBaseY_ = cursor_->penY;
}

void CD3DXFontManageEx::StartBaseRecording()
{
    recording_ = true;
    baseCount_ = 0;
}

// Glyphs go to CollectGlyph while collecting_ is set; the old value is saved for the end of the
// ruby text.
void CD3DXFontManageEx::BeginRubyText()
{
    savedCollecting_ = collecting_;
    collecting_ = true;
    rubyCount_ = 0;
    rubyWidth_ = 0;
}

// Automatic ruby records the base glyphs first, explicit ruby collects its text first. The pen
// marks the start of the base either way, since collected glyphs do not move it.
void CD3DXFontManageEx::RunRubyStartTag(bool automatic)
{
    if (automatic) {
        autoRuby_ = true;
        StartBaseRecording();
        SetRubyBaseToPen();
    } else {
        BeginRubyText();
        SetRubyBaseToPen();
    }
    OnRubyStart();
}

// The point between the two halves: automatic ruby goes from base to ruby text, explicit ruby from
// ruby text to base.
void CD3DXFontManageEx::RunRubyEndTag()
{
    if (autoRuby_) {
        StopBaseRecording();
        BeginRubyText();
    } else {
        collecting_ = savedCollecting_;
        StartBaseRecording();
    }
    OnRubyEnd();
}

// Does nothing for ruby from explicit tags. For automatic ruby it ends collecting, drops the
// collected glyphs and moves the ruby base to the pen.
void CD3DXFontManageEx::EndAutoRuby()
{
    if (!autoRuby_) return;
    autoRuby_ = false;
    collecting_ = savedCollecting_;
    SetRubyBaseToPen();
    rubyDx_ = rubyDy_ = 0;
    rubyCount_ = baseCount_ = 0;
    recording_ = false;
}

int CD3DXFontManageEx::CollectGlyph()
{
    if (rubyCount_ < kMaxRuby && cursor_) {
        const int width = MeasureStyleGlyph(rubyStyle_, cursor_->code);
        // The main colour is stored per glyph, so a colour change within the ruby text shows when
        // it is drawn later. Glyphs beyond kMaxRuby are dropped, though OnRubyChar still sees
        // them.
        ruby_[rubyCount_++] = {cursor_->code, mainStyle_.color, width};
        rubyWidth_ += width;
    }
    if (cursor_) OnRubyChar(*cursor_);
    return 0;
}

namespace {
int RubyOffsetOf(const FONT_STYLE& style)
{
    // A slot of -1 stands for the current font slot. Without a font there the offset is 0.
    const int slot = style.fontSlot == -1 ? GetBMFontCurrentSlot() : style.fontSlot;
    const CBMFont* font = GetBMFont(slot);
    return font ? font->rubyOffset : 0;
}
}  // namespace

// widestRight_ is a position in the target, widestWidth_ a distance from the line start. Ruby
// counts too, so a line can be wider than its base glyphs.
void CD3DXFontManageEx::UpdateTextExtents(int penX, int advance)
{
    const int right = penX + advance;
    widestRight_ = std::max(widestRight_, right);
    if (cursor_) widestWidth_ = std::max(widestWidth_, right - cursor_->lineStartX);
}

// Draws ruby wider than its base as one centred run, kept inside the target. With the pen at 90, a
// 42-pixel base and 44 pixels of ruby, x starts at 89, is raised to the line start 90, and in a
// 100-pixel target ends at 56.
void CD3DXFontManageEx::DrawRubyWide(int mode, int n)
{
    const int penX = cursor_ ? cursor_->penX : rubyBaseX_;
    const int w = penX - rubyBaseX_;
    const int s = rubyStyle_.size;
    int x = rubyBaseX_ + (w - rubyWidth_) / 2 + rubyDx_;
    if (mode == 1) x += n * (s / 2);
    int y = rubyBaseY_ + rubyDy_ + RubyOffsetOf(rubyStyle_) - s;
    const int lineStartX = cursor_ ? cursor_->lineStartX : 0;
    const int lineStartY = cursor_ ? cursor_->lineStartY : 0;
    // Mode 2 lets the ruby rise at most one ruby size above the line start: with the line at 30
    // and size 10, y is at least 20. Other modes stop at the top of the target.
    const int lowerY = mode == 2 ? std::max(0, lineStartY - s) : 0;
    y = std::max(y, lowerY);
    if (targetHeight_ > 0 && y + s > targetHeight_) y = targetHeight_ - s;
    x = std::max(x, lineStartX);
    // Applied last, so the right edge wins over the line start. A target size of 0 turns this
    // limit off.
    if (targetWidth_ > 0 && x + rubyWidth_ > targetWidth_) x = targetWidth_ - rubyWidth_;
    for (int i = 0; i < rubyCount_; ++i) {
        rubyStyle_.color = ruby_[i].color;
        const int advance = DrawStyleGlyph(rubyStyle_, ruby_[i].code, x, y);
        UpdateTextExtents(x, advance);
        x += advance;
    }
}

// Gives each ruby glyph an equal slot of the base and centres it there: two 11-pixel glyphs over
// 42 pixels get slots of 21 and land at 5 and 26. rubyCount_ must not be 0, as it is the divisor;
// RunRubyDrawTag checks that.
void CD3DXFontManageEx::DrawRubyOverBase()
{
    const int penX = cursor_ ? cursor_->penX : rubyBaseX_;
    const int w = penX - rubyBaseX_;
    const int slot = w / rubyCount_;
    const int rest = w % rubyCount_;
    const int firstX = baseCount_ > 0 ? base_[0].x : rubyBaseX_;
    const int y = rubyBaseY_ + rubyDy_ + RubyOffsetOf(rubyStyle_) - rubyStyle_.size;
    for (int i = 0; i < rubyCount_; ++i) {
        // rest / 2 splits the pixels left over by the division between both ends.
        const int x = firstX + i * slot + (slot - ruby_[i].width) / 2 + rest / 2 + rubyDx_;
        rubyStyle_.color = ruby_[i].color;
        const int advance = DrawStyleGlyph(rubyStyle_, ruby_[i].code, x, y);
        UpdateTextExtents(x, advance);
    }
}

void CD3DXFontManageEx::RunRubyDrawTag(int mode, int n)
{
    StopBaseRecording();
    OnRubyDraw();
    if (rubyCount_ > 0) {
        const int penX = cursor_ ? cursor_->penX : rubyBaseX_;
        // Equal widths go to the slots: over a 42-pixel base, 44 pixels of ruby are drawn wide and
        // 42 are not.
        if (rubyWidth_ > penX - rubyBaseX_) DrawRubyWide(mode, n);
        else DrawRubyOverBase();
    }
    // Comes after the drawing because it clears the counts and offsets the drawing uses.
    EndAutoRuby();
}

// ---- emphasis ----

bool CD3DXFontManageEx::StartEmphasis(CMarkupTagCursor* params, const char* markerMark)
{
    // Parameters come as kind, then size and offset for kind 3 alone, then the quoted mark. Inline
    // markers bring none and use kind 2, the values given to SetEmphasisFont.
    int kind = 2;
    if (params) {
        // A kind without a following comma is refused before anything changes, so earlier emphasis
        // stays as it was.
        if (params->ReadInt(kind, false) != 1 || *params->position() != ',') return false;
        params->NextParam();
    }
    int size = 8;
    // For kind 3, size and offset are read from the same cursor, so this switch must stay ahead of
    // the one for the offset.
    switch (kind) {
    case 0: size = rubyStyle_.size; break;
    case 1: size = mainStyle_.size; break;
    case 2: size = emphasisFontHeight_; break;
    case 3:
        if (params) params->ReadInt(size, true);
        break;
    default: break;
    }
    const bool european = IsEuropean(MarkupType());
    if (european) size *= 3;
    emphasisDesc_.font.Height = size;
    emphasisStyle_.size = size;
    emphasisStyle_.color = mainStyle_.color;
    int offset = 0;
    switch (kind) {
    case 0: offset = 1; break;
    // Four tenths of the main size: 20 gives 8.
    case 1: offset = mainStyle_.size * 4 / 10; break;
    case 2: {
        const int rubyType = StyleCodePageType(rubyStyle_);
        // Ruby fonts of types 2 to 4 use a fixed 2 in place of the position parameter.
        offset = (rubyType >= 2 && rubyType <= 4) ? 2 : emphasisPosition_;
        break;
    }
    case 3:
        if (params) params->ReadInt(offset, true);
        break;
    default: break;
    }
    emphasisOffset_ = offset;
    char mark[kMaxMarkText] = {};
    if (params) {
        int length = 0;
        params->ReadQuotedArg(mark, sizeof(mark), false, length);
    } else if (markerMark) {
        // Two bytes hold the longest character, and the zeroed buffer keeps the mark terminated.
        std::strncpy(mark, markerMark, 2);
    }
    const auto first = static_cast<uint8_t>(mark[0]);
    emphasisCode_ = (IsStyleLeadByte(rubyStyle_, first) && mark[1]) ? CodeAt(mark) : first;
    emphasisOn_ = true;
    // Remembers that a marker opened the passage. The closing marker ends just such a passage; one
    // opened by @TXE_S@ needs @TXE_E@.
    autoEmphasis_ = params == nullptr;
    return true;
}

void CD3DXFontManageEx::StopEmphasis()
{
    emphasisOn_ = false;
    autoEmphasis_ = false;
}

// Relies on penX still being the left edge of the glyph. A 10-pixel mark over a 21-pixel advance
// goes 5 pixels to the right; a European mark of 30 goes (21 - 30) / 2 + 5 = 1.
void CD3DXFontManageEx::AfterGlyph()
{
    if (!cursor_) return;
    const FONT_LAYOUT_CURSOR& c = *cursor_;
    if (recording_ && c.draw && baseCount_ < kMaxBase) base_[baseCount_++] = {c.penX, c.advance};
    // A blank gets no mark but is still recorded as base and counted in the extents.
    if (emphasisOn_ && c.draw && c.code != ' ') {
        const bool european = IsEuropean(MarkupType());
        const int markSize = emphasisStyle_.size;
        const int x = c.penX + (c.advance - markSize) / 2 + (european ? 5 : 0);
        const int y = c.penY + emphasisOffset_ - markSize + (european ? 2 : 0);
        DrawStyleGlyph(emphasisStyle_, emphasisCode_, x, y);
    }
    UpdateTextExtents(c.penX, c.advance);
}

// ---- images ----

void CD3DXFontManageEx::DrawImageCell(D3DTEX_ST* texture, int srcX, int srcY, int srcWidth,
                                      int srcHeight, int x, int y, int size)
{
    // With a sink set, the quad is handed over and no draw list or draw state is touched.
    if (glyphSink_) {
        BMGlyphQuad quad;
        quad.texture = texture;
        quad.x = x;
        quad.y = y;
        quad.width = quad.height = size;
        quad.srcX = srcX;
        quad.srcY = srcY;
        quad.srcWidth = srcWidth;
        quad.srcHeight = srcHeight;
        quad.color = mainStyle_.color;
        quad.filterMode = 2;
        glyphSink_->DrawGlyphQuad(quad);
        return;
    }
    CDrawList list;
    InitDrawList(&list, 1, 1);
    // The filter mode is restored at the end; the blend mode is left at 1, whatever it was on
    // entry.
    const uint8_t savedFilter = GetDrawFilterMode();
    SetDrawBlendMode(5);
    SetDrawFilterMode(2);
    DrawTextureRect(&list, texture, x, y, size, size, srcX, srcY, srcWidth, srcHeight, mainStyle_.color, 0, 0,
                    true);
    FlushDrawList(&list);
    ReleaseDrawList(&list);
    SetDrawFilterMode(savedFilter);
    SetDrawBlendMode(1);
}

const char* CD3DXFontManageEx::RunEscape(int& penX, int& penY, int lineStartX, int lineStartY,
                                         const char* text, FONT_LAYOUT_CURSOR& cursor)
{
    // "\sf" and three bytes read as a number (atoi: blanks, a sign, digits up to the first other
    // byte): image glyph n of the image glyph sets, size x size at the pen. A text that ends
    // within the three bytes is read and consumed only up to its end.
    if (text[0] != 's' || text[1] != 'f') return text;
    char number[4] = {};
    std::size_t taken = 0;
    while (taken < 3 && text[2 + taken] != '\0') {
        number[taken] = text[2 + taken];
        ++taken;
    }
    const int n = std::atoi(number);
    // Without an image set nothing is drawn and the pen stays, yet the escape is consumed all the
    // same.
    if (CImageFontSet* set = GetUsedImageFontSet()) {
        const int size = mainStyle_.size;
        int cx = 0, cy = 0, cw = 0, ch = 0;
        D3DTEX_ST* page = set->FindGlyph(n, size, cx, cy, cw, ch);
        DrawImageCell(page, cx, cy, cw, ch, penX, penY, size);
        // No letter spacing is added: from 21, a size of 20 leads to 41.
        penX += size;
        cursor.copyCount = 3 + static_cast<int>(taken);  // the backslash, "sf" and the number
    }
    return text + 2 + taken;
}

// ---- tags ----

const char* CD3DXFontManageEx::RunCommandTag(int& penX, int& penY, int lineStartX, int lineStartY,
                                             const char* text, FONT_LAYOUT_CURSOR& cursor)
{
    // text points at the "@" after the backslash. Returning text unchanged means the tag was not
    // handled, and it is then drawn as ordinary text.
    CMarkupTagCursor params;
    params.Set(MarkupType(), text);
    auto finish = [&](const char* tag) {
        // The extra byte is the backslash: "@RUBY_S@" gives 9. Parameters are not copied.
        cursor.copyCount = static_cast<int>(std::strlen(tag)) + 1;
        // Skips to the next ">" even when no "<" followed the tag, so text in between is
        // swallowed; without any ">" the rest of the text goes.
        params.SkipPastGt();
        return params.position();
    };
    auto openParams = [&](const char* tag) {
        params.Set(MarkupType(), text + std::strlen(tag));
        return params.SkipLt() == 1;
    };
    if (params.MatchText("@RUBY_S@")) {
        if (openParams("@RUBY_S@")) {
            int dx = 0, dy = 0;
            // dy is read when a comma follows dx, so "<5>" gives 5 and 0.
            if (params.ReadInt(dx, true)) params.ReadInt(dy, false);
            rubyDx_ = dx;
            rubyDy_ = dy;
        } else {
            rubyDx_ = rubyDy_ = 0;
        }
        RunRubyStartTag(false);
        return finish("@RUBY_S@");
    }
    if (params.MatchText("@RUBY_E@")) {
        openParams("@RUBY_E@");
        RunRubyEndTag();
        return finish("@RUBY_E@");
    }
    if (params.MatchText("@RUBY_D@")) {
        int mode = 0, n = 0;
        if (openParams("@RUBY_D@") && *params.position() != '>') {
            const bool more = params.ReadInt(mode, true);
            if (mode == 1 && more) params.ReadInt(n, false);
            if (mode != 1 && mode != 2) mode = 0;
        }
        StopBaseRecording();
        RunRubyDrawTag(mode, n);
        return finish("@RUBY_D@");
    }
    if (params.MatchText("@TXE_S@")) {
        if (openParams("@TXE_S@")) StartEmphasis(&params, nullptr);
        return finish("@TXE_S@");
    }
    if (params.MatchText("@TXE_E@")) {
        if (openParams("@TXE_E@")) StopEmphasis();
        return finish("@TXE_E@");
    }
    if (params.MatchText("@CG_IMAGE@")) {
        int first = -1, n = 0;
        if (openParams("@CG_IMAGE@")) {
            const bool second = params.ReadInt(first, true);
            // Draws when the first parameter is 0, a second follows and the image data has cell
            // sizes; otherwise the tag is consumed without effect.
            if (first == 0 && second && params.ReadInt(n, false) && cgImage_ && cgImage_->cellWidth > 0 &&
                cgImage_->cellHeight > 0) {
                const int width = cgImage_->texture ? GetTextureUsedWidth(cgImage_->texture) : 0;
                // At least one column, so a missing texture or one narrower than a cell does not
                // cause a division by zero. A width of 256 with 64-pixel cells gives 4 columns,
                // and n = 6 is column 2, row 1.
                const int columns = std::max(1, width / cgImage_->cellWidth);
                const int size = mainStyle_.size;
                DrawImageCell(cgImage_->texture, cgImage_->cellWidth * (n % columns),
                              cgImage_->cellHeight * (n / columns), cgImage_->cellWidth,
                              cgImage_->cellHeight, penX, penY, size);
                penX += size;
            }
        }
        return finish("@CG_IMAGE@");
    }
    // Asked after the tags above, which it therefore cannot replace, but before the warning tags,
    // which it can. Pen changes remain even if it does not return 1.
    if (callback_) {
        const char* position = text;
        if (callback_(callbackUser_, this, &penX, &penY, lineStartX, lineStartY, &position) == 1 && position)
            return position;
    }
    if (params.MatchText("@WARNING@")) {
        // Without an end tag the cursor goes to the end of the text, hiding the rest.
        params.SkipPastText("@WARNING_END@");
        return params.position();
    }
    if (params.MatchText("@WARNING_END@")) return text + std::strlen("@WARNING_END@");
    return text;
}

// ---- inline markers ----

int CD3DXFontManageEx::RunSpecialChar(int& penX, int& penY, int lineStartX, int lineStartY,
                                      const char* text, int code, FONT_LAYOUT_CURSOR& cursor)
{
    // Returns the bytes a marker takes up, or 0 to have cursor.code drawn as a glyph.
    const int type = MarkupType();
    int marker = 0;  // 1 literal, 2 ruby start, 3 emphasis start, 4 ruby text, 5 ruby draw
    int length = 2;
    bool emphasisFollows = false;
    if (IsEuropean(type)) {
        // At least one byte must follow the marker, so a text that ends in "#>1" draws those three
        // characters.
        if (cursor.offset + 3 >= cursor.length || text[0] != '#' || text[1] != '>') return 0;
        if (text[2] < '0' || text[2] > '4') return 0;
        marker = text[2] - '0' + 1;
        length = 3;
        // Needs six bytes in all, "#>2#>3", and they may end exactly at the end of the text.
        emphasisFollows = marker == 3 && cursor.offset + 6 < cursor.length + 1 &&
                          std::strncmp(text + 3, "#>3", 3) == 0;
    } else if (const MarkerSet* set = MarkersFor(type); set && code > 255) {
        if (code == set->literal) marker = 1;
        else if (code == set->rubyStart) marker = 2;
        else if (code == set->emphasis) marker = 3;
        else if (code == set->rubyText) marker = 4;
        else if (code == set->rubyDraw) marker = 5;
        emphasisFollows = marker == 3 && cursor.offset + 3 < cursor.length && CodeAt(text + 2) == set->rubyText;
    }
    switch (marker) {
    case 1:
        if (IsEuropean(type)) {
            // The European literal marker takes the next byte as an ordinary character.
            cursor.copyCount = 3;
            return 3;
        }
        // Swaps the marker for the double-byte character after it and returns 0, so 0x8190 0x8173
        // draws 0x8173 instead of starting ruby. Before a single byte the marker itself is drawn.
        if (cursor.offset + 3 < cursor.length &&
            IsLeadByte(static_cast<uint8_t>(text[2]), type)) {
            cursor.code = CodeAt(text + 2);
            cursor.consumed += 2;
            cursor.copyCount += 2;
        }
        return 0;
    case 2:
        RunRubyStartTag(true);
        break;
    case 3: {
        if (!emphasisFollows) return 0;
        char mark[3] = {};
        // European passages use a full stop as the mark; the others use the marker character
        // itself.
        if (IsEuropean(type)) mark[0] = '.';
        else std::memcpy(mark, text, 2);
        StartEmphasis(nullptr, mark);
        cursor.copyCount = length * 2;
        // Takes the bracket along with the marker, so it is not seen again as a ruby-text marker.
        return length * 2;
    }
    case 4:
        if (!autoRuby_) return 0;
        RunRubyEndTag();
        break;
    case 5:
        // Ruby and emphasis share this closing marker, and open ruby is closed first. With neither
        // open it is an ordinary character.
        if (autoRuby_) RunRubyDrawTag(0, 0);
        else if (autoEmphasis_) StopEmphasis();
        else return 0;
        break;
    default:
        return 0;
    }
    cursor.copyCount = length;
    return length;
}
