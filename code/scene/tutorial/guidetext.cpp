/*
 * Walks a guide text once, placing characters, button icons, image glyphs and labels, and returns
 * the summed width of its characters and icons. Drawing and measuring share this walk: a colour of
 * 0 draws nothing but still moves the position, and an optional sink is told of each character and
 * icon. Backslash codes change colour, break lines or start notation, and words in angle brackets
 * can be replaced from the global table. DrawGuideTextFitted uses the walk twice, first to measure
 * and then to draw with a narrower font scale.
 */
#include "code/scene/tutorial/guidetext.h"

#include <cstring>
#include <string>
#include <string_view>

#include "code/scene/tutorial/guidetextwalk.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/commandtext.h"
#include "code/scene_sub/syswindow.h"
#include "code/sysgrpfont/languagetables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// Line height at a font scale of 100. It is shared by all walks, and each walk reads it once at
// its start.
int32_t g_lineHeight = 28;

// Dims the three colour channels and keeps alpha. A channel of 200 at brightness 128 becomes 200 *
// 128 / 255 = 100.
uint32_t Scale(uint32_t colour, int32_t brightness)
{
    if (brightness == 255) return colour;
    auto channel = [&](int shift) { return ((colour >> shift & 0xffu) * uint32_t(brightness & 0xff) / 255u) << shift; };
    return (colour & 0xff000000u) | channel(16) | channel(8) | channel(0);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character counts as digit 0, so it still takes a place in a colour code.
    return 0;
}

// Source rectangles of the command icons 100 to 107 on the system window sheet.
struct IconRect {
    int32_t x, y, w;
};
constexpr IconRect kWideIcons[8] = {{384, 80, 32},  {416, 80, 32},  {448, 80, 48},  {384, 112, 64},
                                    {448, 112, 48}, {384, 144, 64}, {384, 176, 80}, {384, 208, 80}};

// The font walk over one text: drawing (or measuring) characters, notation and labels.
class Walker {
public:
    Walker(CBMFont* font, const GUIDE_TEXT_ARGS& a, IGuideTextSink* sink) : font_(font), a_(a), sink_(sink) {}

    int32_t Run(const char* text);

private:
    struct Cursor {
        const char* p;
        const char* end;
    };

    int32_t CharWidth(std::string_view ch)
    {
        // Without a font each byte counts as 10 wide, so a two-byte character measures 20.
        if (font_ == nullptr) return int32_t(ch.size()) * 10;
        const std::string s(ch);
        return int32_t(font_->GetTextWidth(s.c_str()));
    }
    void PutChar(std::string_view ch, int32_t x, int32_t y, uint32_t colour, int32_t layer)
    {
        if (sink_) sink_->Char(ch, x, y, colour, layer);
        // Tests the colour of the arguments and not the one passed in, because a colour code in
        // the text may have changed the latter during a measuring walk. The sink has been told by
        // then.
        if (a_.colour == 0 || font_ == nullptr) return;
        const std::string s(ch);
        font_->DrawText(nullptr, x, y, s.c_str(), colour, layer);
    }
    void NewLine()
    {
        x_ = a_.x;
        y_ += lineHeight_;
    }
    // The width of the blank and the word after it (up to the next blank, "\n" or the end).
    int32_t NextWordWidth(const char* p, const char* end)
    {
        int32_t w = 0;
        bool first = true;
        while (p < end) {
            // The first character is exempt, so the blank the caller stands on is counted instead
            // of ending the word at once.
            if (!first && *p == ' ') break;
            if (*p == '\\' && p + 1 < end && p[1] == 'n') break;
            const int n = (font_ && font_->IsLeadByte(uint8_t(*p)) && p + 1 < end) ? 2 : 1;
            w += CharWidth(std::string_view(p, size_t(n)));
            p += n;
            first = false;
        }
        return w;
    }
    bool IsLineStartBanned(std::string_view ch) const
    {
        if (ch.size() != 2) return false;
        const char* list = GetSysString(118);
        if (list == nullptr) return false;
        const std::string_view l(list);
        // The list is a row of two-byte characters. Stepping by two keeps a match from starting in
        // the middle of one.
        for (size_t i = 0; i + 1 < l.size(); i += 2) {
            if (l.substr(i, 2) == ch) return true;
        }
        return false;
    }

    CBMFont* font_;
    GUIDE_TEXT_ARGS a_;
    IGuideTextSink* sink_;
    int32_t x_ = 0, y_ = 0, lineHeight_ = 28;
    int32_t total_ = 0;
    // True from an automatic wrap until the next character or explicit break. A break in that
    // state adds no second line.
    bool justWrapped_ = false;
    // Where the line before the automatic wrap ended, for a character that must not start the new
    // line.
    int32_t wrappedX_ = 0;
};

int32_t Walker::Run(const char* text)
{
    x_ = a_.x;
    y_ = a_.y;
    const int32_t scale = font_ ? font_->scaleC : 100;
    // The height follows the font's scaleC: 28 at a scale of 50 gives 14.
    lineHeight_ = scale * g_lineHeight / 100;
    uint32_t colour = Scale(a_.colour, a_.brightness);
    const uint32_t alpha = a_.colour & 0xff000000u;
    // Notation is white at the text's alpha, so colour codes in the text don't tint it.
    const uint32_t notation = Scale(alpha | 0xffffffu, a_.brightness);
    const uint32_t second = Scale(alpha | (a_.second & 0xffffffu), a_.brightness);
    const bool wrap = a_.wrapWidth >= 1;
    const int32_t limit = a_.x + a_.wrapWidth;
    // The width of the Shift-JIS full-width blank, kept free at the line end so that one more
    // full-width character would fit.
    const int32_t ideographic = CharWidth("\x81\x40");
    // The position where the open label's text starts; -1 while no label is open.
    int32_t labelStart = -1;

    Cursor cur{text, text + std::strlen(text)};
    // Where to go on after a replacement word. Null also means that the walk is in the original
    // text.
    Cursor resume{nullptr, nullptr};
    // The cursor points into this string while a replacement is walked, so it must outlive the
    // loop step that fills it.
    std::string replacement;

    // Notation wraps after the element that reaches the limit, without the reserve that plain
    // characters keep.
    auto afterElement = [&]() {
        if (wrap && x_ >= limit) {
            wrappedX_ = x_;
            NewLine();
            justWrapped_ = true;
        }
    };

    for (;;) {
        if (cur.p >= cur.end) {
            // The end of a replacement continues the original text; the end of the original text
            // finishes the walk.
            if (resume.p == nullptr) break;
            cur = resume;
            resume = {nullptr, nullptr};
            continue;
        }
        const char c = *cur.p;
        if (c == '\\' && cur.p + 1 < cur.end) {
            const char n = cur.p[1];
            if (n == 'n') {
                if (!justWrapped_) NewLine();
                justWrapped_ = false;
                cur.p += 2;
                continue;
            }
            if (n == 'c') {
                cur.p += 2;
                if (cur.p < cur.end && (*cur.p == 'X' || *cur.p == 'x')) {
                    // This form sets white, not the colour the walk started with.
                    colour = Scale(alpha | 0xffffffu, a_.brightness);
                    ++cur.p;
                } else {
                    uint32_t rgb = 0;
                    int digits = 0;
                    for (; digits < 6 && cur.p < cur.end; ++digits, ++cur.p) rgb = rgb << 4 | uint32_t(HexDigit(*cur.p));
                    // Fewer than six digits happen when the text ends early; the shift fills the
                    // missing low places with 0. "FF" becomes 0xFF0000.
                    colour = Scale(alpha | (rgb << (4 * (6 - digits))), a_.brightness);
                }
                continue;
            }
            if (n == '@') {
                cur.p += 2;
                while (cur.p < cur.end && *cur.p != '@') {
                    const char k = *cur.p;
                    int32_t icon = -1;
                    // Digits give 0 to 9 and A to F give 10 to 15, while S to Z count down: S is
                    // 107 and Z is 100.
                    if (k >= '0' && k <= '9') icon = k - '0';
                    else if (k >= 'A' && k <= 'F') icon = k - 'A' + 10;
                    else if (k >= 'S' && k <= 'Z') icon = 107 - (k - 'S');
                    if (icon >= 0) {
                        const bool wide = icon >= 100;
                        const int32_t w = wide ? kWideIcons[icon - 100].w : 25;
                        if (sink_) sink_->Icon(icon, x_, y_, a_.layer + 1);
                        if (a_.colour != 0) {
                            if (wide) {
                                const IconRect& r = kWideIcons[icon - 100];
                                DrawTextureRect(nullptr, GetSystemSheet(kSheetWindowIcons), x_, y_ - 4, r.w, 32, r.x, r.y, r.w, 32,
                                                notation, 0, a_.layer + 1, true);
                            } else {
                                // The narrow icons sit in rows of ten, 25 apart. Icon 12 is taken
                                // from x 50, y 25.
                                DrawTextureRect(nullptr, GetSystemSheet(kSheetCommandListIcons), x_, y_, 25, 25, (icon % 10) * 25,
                                                icon < 10 ? 0 : 25, 25, 25, notation, 0, a_.layer + 1, true);
                            }
                        }
                        x_ += w;
                        total_ += w;
                        ++cur.p;
                    } else {
                        // Anything that is not an icon letter is drawn as text inside the
                        // notation, 4 lower than the icons.
                        const int len = (font_ && font_->IsLeadByte(uint8_t(k)) && cur.p + 1 < cur.end) ? 2 : 1;
                        const std::string_view ch(cur.p, size_t(len));
                        PutChar(ch, x_, y_ + 4, notation, a_.layer + 1);
                        const int32_t w = CharWidth(ch);
                        x_ += w;
                        total_ += w;
                        cur.p += len;
                    }
                    afterElement();
                }
                if (cur.p < cur.end) ++cur.p;  // the closing "@"
                continue;
            }
            // Must be tested before the plain "\s" further down, which would skip two characters
            // and leave the rest to be drawn as text.
            if (n == 's' && cur.p + 2 < cur.end && cur.p[2] == 'f') {
                // An image glyph: up to three digits (fewer when the text ends).
                cur.p += 3;
                int32_t number = 0;
                for (int d = 0; d < 3 && cur.p < cur.end; ++d, ++cur.p) number = number * 10 + (*cur.p - '0');
                // The offset of 1000 lets the sink tell image glyphs from the notation icons,
                // which stay below 108.
                if (sink_) sink_->Icon(1000 + number, x_, y_, a_.layer);
                // The glyph moves the position by its cell width but is not counted in the total.
                if (a_.colour != 0 && a_.second != 0) DrawImageGlyph18(number, x_ + 2, y_ + 2, second, a_.layer, true);
                // Called when measuring too, with layer -1, because its return value is the
                // advance.
                x_ += DrawImageGlyph18(number, x_, y_, colour, a_.colour != 0 ? a_.layer : -1, true);
                continue;
            }
            if (n == 'w') {
                cur.p += 2;
                // The first "\w" opens a label and the next one closes it, each adding 16 for an
                // end cap. Opened at x 100 with text 60 wide, the text runs from 116 to 176 and
                // the frame from 100 to 192, with a middle piece of 60. The total leaves these
                // caps out.
                if (labelStart < 0) {
                    x_ += 16;
                    labelStart = x_;
                } else {
                    if (a_.colour != 0) {
                        const int32_t left = labelStart - 16, right = x_ + 16;
                        D3DTEX_ST* sheet = GetSystemSheet(kSheetWindowIcons);
                        DrawTextureRect(nullptr, sheet, left, y_ - 5, 16, 32, 0, 48, 16, 32, colour, 0, a_.layer, true);
                        DrawTextureRect(nullptr, sheet, left + 16, y_ - 5, right - left - 32, 32, 16, 48, 192, 32, colour, 0, a_.layer,
                                        true);
                        DrawTextureRect(nullptr, sheet, right - 16, y_ - 5, 16, 32, 208, 48, 16, 32, colour, 0, a_.layer, true);
                    }
                    labelStart = -1;
                    x_ += 16;
                }
                continue;
            }
            if (n == 's') {
                // A plain "\s" is dropped. Other unknown codes fall through, and their backslash
                // is drawn like any character.
                cur.p += 2;
                continue;
            }
        }
        if (c == '\r' && cur.p + 1 < cur.end && cur.p[1] == '\n') {
            if (!justWrapped_) NewLine();
            justWrapped_ = false;
            cur.p += 2;
            continue;
        }
        // A lone carriage return or line feed is skipped; the pair handled above breaks the line.
        if (c == '\r' || c == '\n') {
            ++cur.p;
            continue;
        }
        // Replacements are not searched for further words, so one that contains its own name can't
        // loop.
        if (c == '<' && resume.p == nullptr) {
            const char* close = static_cast<const char*>(std::memchr(cur.p, '>', size_t(cur.end - cur.p)));
            if (close != nullptr) {
                const std::string word(cur.p + 1, close);
                // A word without a replacement stays in the text, brackets included.
                if (const char* r = GetGlobalReplaceWords().FindReplacement(word.c_str())) {
                    replacement = r;
                    resume = {close + 1, cur.end};
                    cur = {replacement.c_str(), replacement.c_str() + replacement.size()};
                    continue;
                }
            }
        }
        // A lead byte at the very end has no second byte and is taken alone, which keeps the walk
        // inside the text.
        const int len = (font_ && font_->IsLeadByte(uint8_t(c)) && cur.p + 1 < cur.end) ? 2 : 1;
        const std::string_view ch(cur.p, size_t(len));
        if (justWrapped_ && IsLineStartBanned(ch)) {
            // The line-start rule: back to the end of the previous line.
            y_ -= lineHeight_;
            x_ = wrappedX_;
        }
        justWrapped_ = false;
        PutChar(ch, x_, y_ + 3, colour, a_.layer);
        const int32_t w = CharWidth(ch);
        x_ += w;
        total_ += w;
        cur.p += len;
        if (wrap) {
            bool wrapNow = false;
            if (cur.p < cur.end && *cur.p == ' ') {
                // The wrap is decided at the blank, for the whole word after it. With the limit at
                // 300, x at 200, blank and word 80 wide and a reserve of 24, 304 passes the limit
                // and the word moves down.
                if (x_ + NextWordWidth(cur.p, cur.end) + ideographic >= limit) {
                    wrapNow = true;
                    ++cur.p;  // the blank is skipped
                }
            } else if (x_ + ideographic >= limit) {
                // Where no blank follows, the line may break between any two characters, as text
                // without blanks needs.
                wrapNow = true;
            }
            if (wrapNow) {
                wrappedX_ = x_;
                NewLine();
                justWrapped_ = true;
            }
        }
    }
    // The sum over all lines, not the width of the widest one.
    return total_;
}

}  // namespace

// Returned by reference, so a caller can change the height for the walks that follow.
int32_t& GuideTextLineHeight() { return g_lineHeight; }

// Turns a missing string into an empty one, so callers can use the result without a null check.
const char* LessonSysString(int32_t id)
{
    const char* s = GetSysString(id);
    return s ? s : "";
}

int32_t WalkGuideText(const GUIDE_TEXT_ARGS& args, const char* text, IGuideTextSink* sink)
{
    if (text == nullptr) return 0;
    Walker walker(GetBMFont(0), args, sink);
    return walker.Run(text);
}

int32_t DrawGuideText(int32_t x, int32_t y, int32_t wrapWidth, const char* text, uint32_t colour, uint32_t second,
                      int32_t brightness, int32_t layer)
{
    return WalkGuideText({x, y, wrapWidth, colour, second, brightness, layer}, text, nullptr);
}

// Measures the text unwrapped, then draws it with scaleA reduced if it is wider than the fit. A
// width of 300 and a fit of 200 give a scale of 66, rounded down. A fit of 0 or less turns this
// off.
void DrawGuideTextFitted(int32_t x, int32_t y, int32_t wrapWidth, int32_t fit, const char* text, uint32_t colour, int32_t layer)
{
    if (text == nullptr) return;
    CBMFont* font = GetBMFont(0);
    const int32_t width = DrawGuideText(0, 0, 0, text, 0, 0, 255, layer);
    const int32_t keptScale = font ? font->scaleA : 100;
    if (font && fit > 0 && width > fit) font->scaleA = fit * 100 / width;
    DrawGuideText(x, y, wrapWidth, text, colour, 0, 255, layer);
    // The font is shared, so its scale has to be put back for other text.
    if (font) font->scaleA = keptScale;
}
