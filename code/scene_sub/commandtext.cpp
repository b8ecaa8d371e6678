/*
 * Draws a text with inline markup for colours, command icons, labels, image glyphs, ruby and line
 * breaks. A layout object walks the record's bytes; each item draws itself at a cursor, moves the
 * cursor by the advance it gets back and reports how many bytes it used. The drawing functions
 * below return that advance and also work on their own, where a negative layer measures without
 * drawing. Icon codes under 100 need the icon sheet to be set first.
 */
#include "code/scene_sub/commandtext.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/battle/commandlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"

namespace {

// While this is null, icon codes below 100 draw nothing and have no width.
D3DTEX_ST* g_iconSheet = nullptr;

struct WideIcon {
    int32_t srcX, srcY, width;
};
// Indexed by icon code minus 100.
constexpr WideIcon kWideIcons[8] = {
    {384, 80, 32}, {416, 80, 32}, {448, 80, 48}, {384, 112, 64},
    {448, 112, 48}, {384, 144, 64}, {384, 176, 80}, {384, 208, 80},
};

// The advance is separate from the width: label 0 is 16 wide but moves the cursor by 20. Its shift
// of -8 makes up for being 32 high instead of 24, so its bottom edge lines up with the others.
struct Label {
    int32_t srcX, srcY, width, height, advance, yShift;
};
// Values 1 and 6 on have no label.
constexpr Label kLabels[6] = {
    {112, 0, 16, 32, 20, -8}, {0, 0, 0, 0, 0, 0}, {48, 0, 64, 24, 64, 0},
    {0, 0, 48, 24, 48, 0},    {0, 24, 48, 24, 48, 0}, {48, 24, 64, 24, 64, 0},
};

constexpr int32_t kRubyPercent = 75;
constexpr int32_t kRubyRaise = 18;
constexpr int32_t kTabWidth = 24;

// Replaces the alpha byte and keeps the RGB part. Only the low 8 bits of alpha count, so 256 would
// become 0.
uint32_t CommandTextWithAlpha(uint32_t colour, int32_t alpha) { return (colour & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24); }

// A font that is not loaded counts as no font; the layout then skips glyphs but still processes
// the markup.
CBMFont* CommandTextCurrentFont()
{
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    return font && font->loaded() ? font : nullptr;
}

// The layout of one text: where the next item goes and what it is drawn with.
class CommandTextLayout {
public:
    // The text must not be null, because its length is taken here. A negative layer forces alpha
    // to 0.
    explicit CommandTextLayout(CommandTextRecord& r)
        : r_(r), text_(r.text), length_(std::strlen(r.text)), font_(CommandTextCurrentFont()),
          alpha_(r.layer < 0 ? 0 : r.alpha)
    {
        x_ = startX_ = r.x + r.offsetX1 + r.offsetX2;
        y_ = r.y + r.offsetY1 + r.offsetY2;
        colour_ = CommandTextWithAlpha(r.colour, alpha_);
    }

    void Run()
    {
        r_.lines = 1;
        // Ends because an item uses at least one byte, and truncated markup reports no more than
        // the bytes left.
        for (size_t p = 0; p < length_;) p += Item(p);
    }

private:
    bool Drawing() const { return r_.layer >= 0 && alpha_ > 0; }
    size_t Left(size_t p) const { return length_ - p; }
    // Keeps the x of the first thing drawn, as the left limit for ruby that is wider than its
    // base.
    void Note(int32_t x)
    {
        if (!haveLeft_) leftLimit_ = x, haveLeft_ = true;
    }

    // Draws `count` bytes as font glyphs at the cursor and advances past them.
    void Glyphs(const char* bytes, size_t count, uint32_t colour)
    {
        if (!Drawing() || !font_ || count == 0) return;
        const std::string text(bytes, count);
        Note(x_);
        x_ += int32_t(font_->DrawText(GetWindowSink(), x_, y_, text.c_str(), colour, r_.layer));
    }

    // Returns the bytes used. Two-byte characters are tested first, so that a trail byte equal to
    // a markup character is not taken for markup. Icon mode comes next, so a slash inside it is a
    // plain glyph and starts no escape.
    size_t Item(size_t p)
    {
        const char c = text_[p];
        if (font_ && font_->IsLeadByte(uint8_t(c))) {
            // A lead byte at the very end has no trail byte: the text ends there.
            if (Left(p) < 2) return 1;
            Glyphs(text_ + p, 2, colour_);
            return 2;
        }
        if (iconMode_) {
            const int32_t icon = CommandCharToIcon(c, false);
            if (icon >= 0) {
                if (Drawing()) {
                    Note(x_);
                    x_ += DrawCommandIcon(icon, x_, y_ - 4, CommandTextWithAlpha(0xFFFFFF, alpha_), r_.layer);
                }
            } else if (c == '*' || c == '@') {
                // Either character ends icon mode and is used up alone. In "@6*3" the 6 is an
                // icon, the star closes the mode and the 3 is plain text, not a colour number.
                iconMode_ = false;
                colour_ = CommandTextWithAlpha(r_.colour, alpha_);
            } else {
                Glyphs(text_ + p, 1, colour_);
            }
            return 1;
        }
        if (c == '*') {
            // A star with a digit picks that palette colour; a star alone goes back to the
            // record's colour.
            if (Left(p) >= 2 && text_[p + 1] >= '0' && text_[p + 1] <= '9') {
                colour_ = GetPaletteColour(text_[p + 1] - '0', uint32_t(alpha_ & 0xFF));
                return 2;
            }
            colour_ = CommandTextWithAlpha(r_.colour, alpha_);
            return 1;
        }
        if (c == '@') {
            iconMode_ = true;
            return 1;
        }
        if (c == '/') return Escape(p);
        Glyphs(text_ + p, 1, colour_);
        return 1;
    }

    // A slash at the very end is dropped, and an unknown escape uses up its two bytes without
    // drawing.
    size_t Escape(size_t p)
    {
        if (Left(p) < 2) return 1;
        const char kind = text_[p + 1];
        switch (kind) {
        case '<': return Ruby(p);
        case 'n':
            // The current colour carries over to the new line.
            y_ += r_.lineHeight;
            x_ = startX_;
            ++r_.lines;
            colour_ = CommandTextWithAlpha(colour_, alpha_);
            return 2;
        case 't': x_ += kTabWidth; return 2;
        case 'l':
            Glyphs("/", 1, colour_);
            return Left(p) >= 3 ? 3 : 2;
        case 's': return Spaces(p);
        case 'x': {
            if (Left(p) < 4) return Left(p);
            int32_t value = 0;
            for (size_t i = 2; i < 4; ++i) {
                const char d = text_[p + i];
                // A non-digit counts as 0 in its place: "/x05" gives 5 and "/x2a" gives 20.
                if (d >= '0' && d <= '9') value += (d - '0') * (i == 2 ? 10 : 1);
            }
            if (Drawing()) {
                Note(x_);
                // The range check guards the table lookup, as two digits can reach 99.
                const int32_t shift = value >= 0 && value < 6 ? kLabels[value].yShift : 0;
                x_ += DrawCommandLabel(value, x_, y_ - 4 + shift, CommandTextWithAlpha(0xFFFFFF, alpha_), r_.layer);
            }
            return 4;
        }
        default: return 2;
        }
    }

    // "/s3" draws three spaces, while "/sf012" draws image glyph 12. An "/sf" with fewer than
    // three characters after it swallows the rest of the text.
    size_t Spaces(size_t p)
    {
        if (Left(p) < 3) return 2;
        const char c = text_[p + 2];
        if (c == 'f') {
            if (Left(p) < 6) return Left(p);
            int32_t glyph = -1;
            ParseThreeDigits(glyph, text_ + p + 3);
            if (Drawing()) {
                Note(x_);
                x_ += DrawImageGlyph18(glyph, x_, y_, colour_, r_.layer);
            }
            return 6;
        }
        for (int32_t n = c - '0'; n > 0; --n) Glyphs(" ", 1, colour_);
        return 3;
    }

    // Handles "/<base|ruby>". Without a bar only "/<" is skipped and the rest is read as ordinary
    // text; without the closing bracket the ruby runs to the end of the text. The ruby does not
    // move the cursor.
    size_t Ruby(size_t p)
    {
        const char* base = text_ + p + 2;
        const char* bar = std::strchr(base, '|');
        if (!bar) return 2;
        const char* ruby = bar + 1;
        const char* close = std::strchr(ruby, '>');
        const size_t consumed = close ? size_t(close + 1 - (text_ + p)) : Left(p);
        const int32_t baseX = x_;
        // The base is drawn first because the cursor's movement gives its width.
        Glyphs(base, size_t(bar - base), colour_);
        if (Drawing() && font_) {
            const std::string rubyText(ruby, close ? size_t(close - ruby) : std::strlen(ruby));
            const int32_t baseWidth = x_ - baseX;
            const int32_t rubyWidth = int32_t(font_->GetTextWidthAtScale(rubyText.c_str(), kRubyPercent));
            // Centres the ruby: a base of 40 with a ruby of 24 starts it 8 to the right, a ruby of
            // 60 starts it 10 to the left, where the limit below may hold it back.
            int32_t rx = baseX + (baseWidth - rubyWidth) / 2;
            if (haveLeft_ && rx < leftLimit_) rx = leftLimit_;
            // The font object is shared with other text, so its sizes are saved and put back after
            // the small draw.
            const int32_t sizeB = font_->sizeB, sizeD = font_->sizeD;
            font_->sizeB = font_->sizeD = kRubyPercent;
            font_->DrawText(GetWindowSink(), rx, y_ - kRubyRaise, rubyText.c_str(), colour_, r_.layer);
            font_->sizeB = sizeB;
            font_->sizeD = sizeD;
        }
        return consumed;
    }

    CommandTextRecord& r_;
    const char* text_;
    size_t length_;
    CBMFont* font_;
    int32_t alpha_;
    int32_t x_ = 0, y_ = 0, startX_ = 0;
    uint32_t colour_ = 0;
    bool iconMode_ = false;
    bool haveLeft_ = false;
    int32_t leftLimit_ = 0;
};

} // namespace

// Keeps only the pointer, so the sheet must stay alive while icons are drawn.
void SetCommandIconSheet(D3DTEX_ST* sheet) { g_iconSheet = sheet; }

// Digits map to themselves, A-F to 10-15, and S-Z run downwards from 107 to 100. Mirroring swaps 1
// with 3, 4 with 6 and 7 with 9, and leaves letters alone.
int32_t CommandCharToIcon(char c, bool mirrored)
{
    static constexpr int32_t kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
    if (c >= '0' && c <= '9') return mirrored ? kMirror[c - '0'] : c - '0';
    if (c >= 'A' && c <= 'F') return 10 + (c - 'A');
    if (c >= 'S' && c <= 'Z') return 107 - (c - 'S');
    return -1;
}

// Returns the characters used. Null or fewer than three characters give -1; a non-digit counts as
// 0, so "1x5" gives 105.
int32_t ParseThreeDigits(int32_t& out, const char* text)
{
    const size_t length = text ? strnlen(text, 3) : 0;
    if (length < 3) {
        out = -1;
        return int32_t(length);
    }
    out = 0;
    for (size_t i = 0; i < 3; ++i) {
        const char d = text[i];
        out = out * 10 + (d >= '0' && d <= '9' ? d - '0' : 0);
    }
    return 3;
}

int32_t DrawCommandIcon(int32_t code, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (code >= 0 && code < 100) {
        if (!g_iconSheet) return 0;
        if (layer >= 0 && colour != 0 && code < 16) {
            // Codes 10-15 sit in the second row: code 12 is read from x 50, y 25. Codes 16-99 draw
            // nothing but still advance 25.
            const int32_t sx = code < 10 ? 25 * code : 25 * code - 250, sy = code < 10 ? 0 : 25;
            QueueSheetRect(GetWindowSink(), g_iconSheet, x, y, 25, 25, sx, sy, 25, 25, colour, layer);
        }
        return 25;
    }
    if (code >= 100 && code <= 107) {
        const WideIcon& icon = kWideIcons[code - 100];
        if (layer >= 0) {
            // Lifted 4 pixels, about half the difference between 32 and the 25 of the small icons.
            QueueSheetRect(GetWindowSink(), GetSystemSheet(kSheetTutorial0), x, y - 4, icon.width, 32, icon.srcX,
                           icon.srcY, icon.width, 32, colour, layer);
        }
        return icon.width;
    }
    return 0;
}

// A negative value takes up 25 without drawing; values without a label take up nothing.
int32_t DrawCommandLabel(int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (value < 0) return 25;
    if (value >= 6 || kLabels[value].advance == 0) return 0;
    const Label& l = kLabels[value];
    if (layer >= 0) {
        QueueSheetRect(GetWindowSink(), GetSystemSheet(kSheetCommandListIcons), x, y, l.width, l.height, l.srcX, l.srcY,
                       l.width, l.height, colour, layer);
    }
    return l.advance;
}

// Returns the width of the cell, or 18 when the glyph cannot be found, so a gap stays in the text.
int32_t DrawImageGlyph18(int32_t glyph, int32_t x, int32_t y, uint32_t colour, int32_t layer, bool smoothOffSize)
{
    constexpr int32_t kSize = 18;
    if (glyph < 0) return kSize;
    const CImageFontSet* set = GetUsedImageFontSet();
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    D3DTEX_ST* page = set ? set->FindGlyph(glyph, kSize, cellX, cellY, cellWidth, cellHeight) : nullptr;
    if (!page) return kSize;
    if (layer >= 0) {
        // A cell of another size is scaled to 18: point sampling would drop or double its texels.
        constexpr int kLinearFilter = 2;
        const bool smooth = smoothOffSize && (std::abs(cellWidth - kSize) >= 2 || std::abs(cellHeight - kSize) >= 2);
        const uint8_t callerFilter = GetDrawFilterMode();
        // Drawn 18 wide but centred in the cell's advance: a cell of 24 shifts it by 3.
        QueueSheetRect(GetWindowSink(), page, x + (cellWidth - kSize) / 2, y + (cellHeight - kSize) / 2, kSize, kSize,
                       cellX, cellY, cellWidth, cellHeight, colour, layer, smooth ? kLinearFilter : 0);
        // Keeps linear filtering from carrying over to the caller's later draws.
        if (smooth) SetDrawFilterMode(callerFilter);
    }
    return cellWidth;
}

void DrawCommandText(CommandTextRecord& record)
{
    if (!record.text) return;
    CommandTextLayout(record).Run();
}
