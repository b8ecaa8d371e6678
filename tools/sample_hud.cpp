#include "tools/sample_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/font_raster.h"
#include "tools/fntbuilder.h"
#include "tools/patwriter.h"
#include "tools/pixelcanvas.h"
#include "tools/sampledata.h"

namespace {

// The combo data's pictures lie on three pages of 256 x 256 pixels (a part addresses its page in
// 256ths, so on these pages a part's rectangle is in pixels): the text glyphs, the counter digits
// with the labels, and the splash frames.
constexpr int kPage = 256;
constexpr int kCell = 24;        // text glyph cells: 10 per row from the blank on
constexpr int kCellsPerRow = 10;
constexpr int kDigitW = 40;      // combo counter digits, 5 per row, on the second page
constexpr int kDigitH = 48;
constexpr int kDigitsPerRow = 5;
constexpr int kLabelRow = 2 * kDigitH + 4;  // "HITS", then "DAMAGE", "BASIC", "BONUS" below it
constexpr int kSplash = 80;      // six 80 x 80 splash frames, 3 per row, on the third page
constexpr int kSplashesPerRow = 3;
constexpr uint32_t kRed = 0xFFFF4040u;

class Page {
public:
    Page() : px_(size_t(kPage * kPage), 0x00FFFFFFu) {}
    std::vector<uint32_t>& pixels() { return px_; }

    // Renders `text` with its top-left at (x, y), white with the glyphs' coverage as alpha.
    void Text(host::FontRasterizer& font, const std::string& text, int x, int y)
    {
        int pen = x;
        for (char ch : text) {
            host::GlyphBitmap g;
            if (!font.Render(uint32_t(uint8_t(ch)), g)) continue;
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                    Put(pen + g.left + gx, y + font.ascender() - g.top + gy, g.coverage[size_t(gy * g.width + gx)]);
            pen += g.advance;
        }
    }
    // A burst of `rays` spikes inside a cell, its reach growing with `grow` (0..1).
    void Burst(int cx, int cy, float grow)
    {
        const int rays = 10;
        for (int y = -kSplash / 2; y < kSplash / 2; ++y)
            for (int x = -kSplash / 2; x < kSplash / 2; ++x) {
                const float r = std::sqrt(float(x * x + y * y));
                const float a = std::atan2(float(y), float(x));
                const float spike = 0.55f + 0.45f * std::fabs(std::cos(a * float(rays) / 2.0f));
                const float reach = (8.0f + 30.0f * grow) * spike;
                if (r > reach) continue;
                Put(cx + x, cy + y, uint8_t(255.0f * (1.0f - 0.6f * r / (reach + 1.0f))));
            }
    }

private:
    void Put(int x, int y, uint8_t alpha)
    {
        if (x < 0 || y < 0 || x >= kPage || y >= kPage) return;
        uint32_t& p = px_[size_t(y * kPage + x)];
        if (alpha > (p >> 24)) p = uint32_t(alpha) << 24 | 0x00FFFFFFu;
    }
    std::vector<uint32_t> px_;
};

class ComboFile {
public:
    // Parts address a page of `pageWidth` x `pageHeight` pixels.
    explicit ComboFile(int pageWidth = kPage, int pageHeight = kPage) : pageWidth_(pageWidth), pageHeight_(pageHeight)
    {
        writer_.AddDefaultRectShape();
    }
    // A part of page `page` at the pixel rectangle (u, v, w, h), drawn w x h pixels; its pivot is
    // its top-left corner, or its centre when `centred`. A part addresses its page in 256ths of
    // the page's width and height whatever the page's size.
    int32_t AddPart(const std::string& name, int u, int v, int w, int h, bool centred = false, int page = 0)
    {
        const auto across = [](int pixels, int extent) { return int32_t(int64_t(pixels) * 256 / extent); };
        CPaniPart p;
        p.name = name;
        p.page = page;
        p.u = across(u, pageWidth_), p.v = across(v, pageHeight_);
        p.width = across(w, pageWidth_), p.height = across(h, pageHeight_);
        p.centreX = centred ? w / 2 : 0;
        p.centreY = centred ? h / 2 : 0;
        p.sizeX = w, p.sizeY = h;
        writer_.AddPart(parts_, p);
        return parts_++;
    }
    // The next pattern: one placement of `part` in `colour`.
    void AddPattern(const std::string& name, int32_t part, uint32_t colour = 0xFFFFFFFFu)
    {
        CPaniPattern p;
        p.name = name;
        auto pl = std::make_unique<CPaniPlacement>();
        pl->partId = part;
        pl->colour = colour;
        pl->filter = 1;
        p.placements[0] = std::move(pl);
        writer_.AddPattern(patterns_++, p);
    }
    CPatWriter& writer() { return writer_; }

private:
    CPatWriter writer_;
    int pageWidth_, pageHeight_;
    int32_t parts_ = 0;
    int32_t patterns_ = 0;
};

std::string Name(const char* format, auto... values)
{
    char text[48];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::vector<uint8_t> HudComboPatFile()
{
    Page glyphs, counter, splash;
    const std::string ttf = host::FindSystemJapaneseFont();
    host::FontRasterizer small, big, label;
    const bool fonts = !ttf.empty() && small.Open(ttf, kCell - 4) && big.Open(ttf, kDigitH - 6) &&
                       label.Open(ttf, 30);
    const auto cellX = [](int c) { return (c - 32) % kCellsPerRow * kCell; };
    const auto cellY = [](int c) { return (c - 32) / kCellsPerRow * kCell; };
    const auto digitX = [](int d) { return d % kDigitsPerRow * kDigitW; };
    const auto digitY = [](int d) { return d / kDigitsPerRow * kDigitH; };
    if (fonts) {
        for (int c = 32; c < 127; ++c) glyphs.Text(small, std::string(1, char(c)), cellX(c) + 2, cellY(c) + 1);
        for (int d = 0; d < 10; ++d) counter.Text(big, std::to_string(d), digitX(d) + 4, digitY(d));
        counter.Text(label, "HITS", 0, kLabelRow);
        counter.Text(small, "DAMAGE", 0, kLabelRow + 44);
        counter.Text(small, "BASIC", 128, kLabelRow + 44);
        counter.Text(small, "BONUS", 0, kLabelRow + 72);
    }
    for (int f = 0; f < 6; ++f)
        splash.Burst(f % kSplashesPerRow * kSplash + kSplash / 2, f / kSplashesPerRow * kSplash + kSplash / 2, float(f) / 5.0f);

    ComboFile file;
    file.writer().AddPage(0, "sys_combo00", 0, kPage, kPage, glyphs.pixels());
    file.writer().AddPage(1, "sys_combo01", 0, kPage, kPage, counter.pixels());
    file.writer().AddPage(2, "sys_combo02", 0, kPage, kPage, splash.pixels());
    // The text log's glyphs, by character code.
    std::vector<int32_t> glyph(128, -1);
    for (int c = 32; c < 127; ++c) glyph[size_t(c)] = file.AddPart(Name("chr%03d", c), cellX(c), cellY(c), kCell - 6, kCell);
    for (int c = 32; c < 127; ++c) file.AddPattern(Name("chr_%03d", c), glyph[size_t(c)]);
    // The combo counter: plain and invalid style.
    for (int d = 0; d < 10; ++d) {
        const int32_t part = file.AddPart(Name("combo%d", d), digitX(d), digitY(d), kDigitW, kDigitH, false, 1);
        file.AddPattern(Name("combo_%d_10", d), part);
        file.AddPattern(Name("combo_r%d_10", d), part, kRed);
    }
    const int32_t hits = file.AddPart("hits", 0, kLabelRow, 96, 40, false, 1);
    file.AddPattern("combo_hit_10", hits);
    file.AddPattern("combo_rhit_10", hits, kRed);
    const int32_t damage = file.AddPart("damage", 0, kLabelRow + 44, 96, kCell, false, 1);
    file.AddPattern("damage_damage01", damage);
    file.AddPattern("invalid_damage_01", damage, kRed);
    file.AddPattern("basicDM001", file.AddPart("basic", 128, kLabelRow + 44, 96, kCell, false, 1));
    file.AddPattern("KXTSBonus001", file.AddPart("bonus", 0, kLabelRow + 72, 96, kCell, false, 1), 0xFF60A0FFu);
    // The damage digit blocks: digit d at base + 6d, "-" at base + 60, "+" at base + 66.
    const struct {
        const char* prefix;
        uint32_t colour;
    } blocks[] = {{"wh_dm", 0xFFFFFFFFu}, {"bl_dm", 0xFF60A0FFu}, {"rd_dm", kRed}, {"damage_", 0xFFFFE080u}, {"invalid_", kRed}};
    for (const auto& b : blocks) {
        for (int i = 0; i <= 66; ++i) {
            const int d = i / 6;
            const char c = i == 66 ? '+' : d < 10 ? char('0' + d) : '-';
            const std::string name = i % 6 == 0 && d < 10 ? Name("%s%d_10", b.prefix, d)
                                     : i == 60              ? Name("%s-_10", b.prefix)
                                     : i == 66              ? Name("%s+_10", b.prefix)
                                                            : Name("%s%c_1%d", b.prefix, c, i % 6);
            file.AddPattern(name, glyph[size_t(uint8_t(c))], b.colour);
        }
    }
    // The splash frames, centred where they are drawn.
    for (int f = 0; f < 6; ++f) {
        const int32_t part = file.AddPart(Name("blood%d", f), f % kSplashesPerRow * kSplash, f / kSplashesPerRow * kSplash,
                                          kSplash, kSplash, true, 2);
        file.AddPattern(Name("hit_blood%03d", f), part, 0xFFFFC040u);
        file.AddPattern(Name("hit_blood_r%03d", f), part, kRed);
    }
    return file.writer().Finish();
}

namespace {

// A sheet of the cockpit: filled rectangles, outlines and text at the rectangles the cockpit
// draws from.
class Sheet {
public:
    Sheet(int w, int h, host::FontRasterizer* font) : w_(w), h_(h), font_(font), px_(size_t(w * h), 0) {}
    void Fill(int x, int y, int w, int h, uint32_t argb)
    {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) Put(xx, yy, argb);
    }
    // A panel: dark inside, a light edge of `edge` pixels.
    void Panel(int x, int y, int w, int h, uint32_t inside, uint32_t edge = 0xFFE0E0E0u)
    {
        Fill(x, y, w, h, edge);
        Fill(x + 2, y + 2, w - 4, h - 4, inside);
    }
    // A bar whose brightness falls off from its middle row.
    void Bar(int x, int y, int w, int h, uint32_t rgb)
    {
        for (int yy = 0; yy < h; ++yy) {
            const float k = 1.0f - 0.5f * std::fabs(float(yy) - float(h) / 2.0f) / (float(h) / 2.0f);
            const auto ch = [&](int shift) { return uint32_t(float((rgb >> shift) & 0xFF) * k) << shift; };
            Fill(x, y + yy, w, 1, 0xFF000000u | ch(16) | ch(8) | ch(0));
        }
    }
    void Disc(int cx, int cy, int r, uint32_t argb)
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) Put(cx + x, cy + y, argb);
    }
    // White text, its top-left at (x, y), clipped to the box (x, y, w, h).
    void Text(const std::string& text, int x, int y, int w, int h)
    {
        if (!font_) return;
        int pen = x;
        for (char ch : text) {
            host::GlyphBitmap g;
            if (!font_->Render(uint32_t(uint8_t(ch)), g)) continue;
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    const int px = pen + g.left + gx, py = y + font_->ascender() - g.top + gy;
                    const uint8_t a = g.coverage[size_t(gy * g.width + gx)];
                    if (a != 0 && px >= x && px < x + w && py >= y && py < y + h) Put(px, py, uint32_t(a) << 24 | 0xFFFFFFu);
                }
            pen += g.advance;
        }
    }
    // A seven-segment digit in the box (x, y, w, h): drawn without a font, so it is there on
    // every machine.
    void Digit(int x, int y, int w, int h, int digit, uint32_t argb)
    {
        PixelCanvas cell(w, h);
        cell.SevenSegmentDigit(0, 0, w, h, std::max(2, w / 6), digit, argb);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                if (const uint32_t c = cell.px[size_t(yy * w + xx)]) Put(x + xx, y + yy, c);
    }
    std::vector<uint8_t> Tga() const { return WriteTga32(w_, h_, px_); }

private:
    void Put(int x, int y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y * w_ + x)] = argb;
    }
    int w_, h_;
    host::FontRasterizer* font_;
    std::vector<uint32_t> px_;
};

constexpr uint32_t kPanel = 0xC0202830u;

// "gauge_00": frames, dividers, plates, the timer's and the special gauge's digits, round
// labels, the Mantle-off badge and the win marks.
std::vector<uint8_t> CockpitSheet(host::FontRasterizer* font)
{
    Sheet s(1024, 512, font);
    // The round timer's digits: digit d in the 32 x 40 cell at (32 d, 208).
    for (int d = 0; d < 10; ++d) s.Digit(32 * d + 6, 212, 20, 32, d, 0xFFFFFFFFu);
    s.Panel(0, 0, 480, 32, kPanel);
    s.Panel(0, 32, 480, 32, kPanel);
    s.Panel(0, 64, 320, 32, kPanel);
    s.Panel(96, 96, 320, 32, kPanel);
    s.Fill(3, 128, 2, 32, 0xFFFFFFFFu);
    s.Fill(11, 128, 2, 32, 0xFFFFFFFFu);
    // The round label "<n><suffix> ROUND": the suffix cells "st", "nd", "rd", "th" (their glyphs
    // at the cell's left, as the cell is drawn 10 pixels after the digit's), the digits after.
    const char* const kSuffixes[4] = {"st", "nd", "rd", "th"};
    for (int k = 0; k < 4; ++k) s.Text(kSuffixes[k], 32 * (11 + k) + 6, 192, 14, 16);
    for (int k = 4; k < 10; ++k) s.Text(std::to_string(k), 32 * (11 + k) + 8, 192, 32, 16);
    s.Text("FINAL ROUND", 352, 176, 114, 16);
    s.Panel(384, 208, 48, 24, kPanel);
    s.Panel(320, 208, 64, 40, kPanel);
    s.Panel(384, 232, 32, 16, kPanel);
    s.Text("ROUND", 192 + 8, 304, 56, 16);
    // The round label's number: cell n shows round n + 1.
    for (int n = 0; n < 12; ++n) s.Text(std::to_string((n + 1) % 10), 16 * (n + 17) + 4, 304, 12, 16);
    const char kReactor[] = "0123456789.%";
    for (int i = 0; i < 12; ++i) {
        s.Text(std::string(1, kReactor[i]), 24 * i + 6, 400, 24, 32);
        s.Text(std::string(1, kReactor[i]), 24 * i + 6, 432, 24, 24);
    }
    s.Panel(336, 408, 152, 32, 0xE0803010u);
    s.Text("MANTLE OFF", 344, 414, 144, 24);
    s.Panel(336, 440, 152, 32, 0xE0A04020u);
    s.Text("MANTLE OFF", 344, 446, 144, 24);
    // Win marks: an empty ring, then one colour per kind of win.
    s.Disc(12, 484, 10, 0xFF808080u);
    s.Disc(12, 484, 7, 0x00000000u);
    const uint32_t kMarks[] = {0xFFFFD040u, 0xFFFF6040u, 0xFF40C0FFu, 0xFF60FF60u, 0xFFE060FFu, 0xFFFFFFFFu, 0xFFC0C0C0u};
    for (int k = 0; k < 7; ++k) s.Disc(24 * (k + 1) + 12, 484, 10, kMarks[k]);
    return s.Tga();
}

// "gauge_02": the health bar rows (full, hurt, the second colour), the damage trail, the special
// gauge bar and the shine strip that scrolls over the health.
std::vector<uint8_t> BarSheet()
{
    Sheet s(512, 256, nullptr);
    s.Bar(0, 0, 448, 16, 0xF0E040);
    s.Bar(0, 16, 448, 16, 0x40E060);
    s.Bar(0, 32, 448, 16, 0x40A0F0);
    s.Bar(0, 48, 448, 16, 0xE03020);
    s.Bar(0, 96, 336, 16, 0x3080FF);
    for (int x = 0; x < 512; ++x) {
        const uint32_t a = uint32_t(40 + 40 * std::sin(float(x) * 0.0491f));
        s.Fill(x, 160, 1, 40, a << 24 | 0xFFFFFFu);
    }
    return s.Tga();
}

// "gauge_03": the side plates behind the bars.
std::vector<uint8_t> PlateSheet()
{
    Sheet s(512, 352, nullptr);
    s.Panel(0, 0, 512, 112, 0x90101820u, 0xFF606870u);
    s.Panel(0, 128, 512, 112, 0x90101820u, 0xFF606870u);
    s.Panel(0, 240, 512, 56, 0x90182030u, 0xFF8090A0u);
    s.Panel(0, 296, 512, 56, 0x90182030u, 0xFF8090A0u);
    return s.Tga();
}

// "chara/gauge_chr000": the sample character's faces (one per side), name plates, the extra
// gauge's pips (spent, lit, highlighted) and its special-gauge icon.
std::vector<uint8_t> FaceSheet(host::FontRasterizer* font)
{
    Sheet s(256, 256, font);
    for (int side = 0; side < 2; ++side) {
        const int y = 112 * side;
        s.Fill(0, y, 256, 112, 0x60203040u);
        s.Disc(side == 0 ? 160 : 96, y + 60, 40, 0xFFD0A080u);
        s.Fill(side == 0 ? 120 : 56, y + 90, 80, 22, 0xFF3050A0u);
    }
    s.Panel(0, 224, 128, 16, kPanel);
    s.Text("SAMPLE", 8, 224, 120, 16);
    s.Panel(128, 224, 128, 16, kPanel);
    s.Text("SAMPLE", 136, 224, 120, 16);
    s.Fill(0, 240, 6, 16, 0xFF404040u);
    s.Fill(8, 240, 6, 16, 0xFF40C0FFu);
    s.Fill(16, 240, 6, 16, 0xFFFFE060u);
    s.Panel(64, 240, 32, 16, 0xFF3080FFu);
    return s.Tga();
}

}  // namespace

namespace {

// One frame of an effect animation: a generated shape in a 64 x 64 cell, tinted by its pattern.
enum class FrameShape { Ring, Disc, Diamond, Burst };
struct EFFECT_FRAME {
    std::string name;
    FrameShape shape;
    float t;  // 0..1 through the animation
    uint32_t colour;
};

// Frames of `count` steps named by `format` (with the step, or the side number and the step).
void AddFrames(std::vector<EFFECT_FRAME>& out, const std::string& format, int count, FrameShape shape, uint32_t colour,
               int side = -1)
{
    for (int i = 0; i < count; ++i) {
        const std::string name = side < 0 ? Name(format.c_str(), i) : Name(format.c_str(), side, i);
        out.push_back({name, shape, count > 1 ? float(i) / float(count - 1) : 1.0f, colour});
    }
}

std::vector<uint8_t> EffectPatFile(const std::string& pageName, const std::vector<EFFECT_FRAME>& frames)
{
    constexpr int kCellSize = 64, kPerRow = 16;
    const int rows = (int(frames.size()) + kPerRow - 1) / kPerRow;
    const int height = std::max(64, 1 << int(std::ceil(std::log2(double(rows * kCellSize)))));
    std::vector<uint32_t> px(size_t(1024 * height), 0x00FFFFFFu);
    const auto put = [&](int x, int y, float a) {
        if (x < 0 || y < 0 || x >= 1024 || y >= height || a <= 0.0f) return;
        uint32_t& p = px[size_t(y * 1024 + x)];
        const uint32_t v = uint32_t(std::min(a, 1.0f) * 255.0f);
        if (v > (p >> 24)) p = v << 24 | 0x00FFFFFFu;
    };
    ComboFile file(1024, height);
    for (size_t i = 0; i < frames.size(); ++i) {
        const EFFECT_FRAME& f = frames[i];
        const int u = int(i) % kPerRow * kCellSize, v = int(i) / kPerRow * kCellSize;
        const float fade = 1.0f - 0.7f * f.t;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                float a = 0.0f;
                switch (f.shape) {
                case FrameShape::Ring: {
                    const float radius = 8.0f + 22.0f * f.t;
                    a = (1.0f - std::fabs(r - radius) / 3.0f) * fade;
                    break;
                }
                case FrameShape::Disc: a = (r < 10.0f + 16.0f * f.t ? 0.8f : 0.0f) * (0.6f + 0.4f * std::cos(f.t * 6.28f)); break;
                case FrameShape::Diamond: a = (std::fabs(dx) + std::fabs(dy) < 28.0f * (1.0f - 0.6f * f.t) ? 0.9f : 0.0f); break;
                case FrameShape::Burst: {
                    const float spike = 0.5f + 0.5f * std::fabs(std::cos(std::atan2(dy, dx) * 4.0f));
                    a = (r < (6.0f + 24.0f * f.t) * spike ? 1.0f : 0.0f) * fade;
                    break;
                }
                }
                put(u + x, v + y, a);
            }
        file.AddPattern(f.name, file.AddPart(f.name, u, v, kCellSize, kCellSize, true), f.colour);
    }
    file.writer().AddPage(0, pageName, 0, 1024, height, px);
    return file.writer().Finish();
}

// "gauge_ef01.pat": the cockpit's win marks, Mantle-off and full-stock effects.
std::vector<uint8_t> CockpitEffectFile()
{
    std::vector<EFFECT_FRAME> f;
    AddFrames(f, "win_n%03d", 8, FrameShape::Ring, 0xFFFFE080u);
    AddFrames(f, "win_c%03d", 8, FrameShape::Burst, 0xFFFF8040u);
    for (int side = 1; side <= 2; ++side) {
        AddFrames(f, "mantle_off_%dp%03d", 8, FrameShape::Burst, 0xFFFF6020u, side);
        AddFrames(f, "mantle_off_%dp%03d_g", 8, FrameShape::Disc, 0xC0FF8040u, side);
        AddFrames(f, "zdo_off_%dp%03d_g", 8, FrameShape::Disc, 0xC060A0FFu, side);
        AddFrames(f, "spx_%dpmax_%03d", 8, FrameShape::Ring, 0xFF60C0FFu, side);
    }
    return EffectPatFile("gauge_ef01", f);
}

// "gauge_ef00.pat": the round-state judge's results, the block flashes, the break bursts and
// the Sunder marks.
std::vector<uint8_t> RoundStateEffectFile()
{
    std::vector<EFFECT_FRAME> f;
    for (int side = 1; side <= 2; ++side) {
        AddFrames(f, "kxt_%dpwin%03d", 9, FrameShape::Burst, side == 1 ? 0xFFFF6040u : 0xFF4080FFu, side);
        AddFrames(f, "rhombic_%dp%03d", 5, FrameShape::Diamond, 0xFFFFFFFFu, side);
        AddFrames(f, "empsn_%dp%03d", 5, FrameShape::Disc, side == 1 ? 0xC0FF4040u : 0xC04060FFu, side);
    }
    AddFrames(f, "kxt_draw%03d", 6, FrameShape::Ring, 0xFFE0E0E0u);
    AddFrames(f, "break_a%03d", 4, FrameShape::Burst, 0xFFFFC040u);
    AddFrames(f, "break_b%03d", 4, FrameShape::Burst, 0xFFFFE0A0u);
    return EffectPatFile("gauge_ef00", f);
}

}  // namespace

namespace {

// The sample character's colour bars: a name and three colours (light, middle, dark) per colour.
std::string ColourBarScript()
{
    static const struct {
        const char* name;
        int r, g, b;
    } kColours[] = {{"Ember", 220, 60, 40},   {"Tide", 40, 110, 220}, {"Moss", 60, 170, 70},
                    {"Dusk", 150, 70, 190},   {"Sand", 210, 180, 110}, {"Ash", 140, 140, 150},
                    {"Rust", 170, 90, 40},    {"Frost", 170, 220, 240}, {"Night", 40, 40, 70},
                    {"Bloom", 240, 120, 170}, {"Brass", 200, 160, 50}, {"Ink", 20, 20, 20}};
    std::string text = "// Colour bars of the sample character: name, then light, middle and dark colours.\n"
                       "Color <- [\n";
    for (const auto& c : kColours) {
        const auto shade = [](int v, int k) { return std::min(255, v * k / 100); };
        text += Name("  { name = \"%s\", rgb = [", c.name);
        text += Name("[%d, %d, %d], ", shade(c.r, 130), shade(c.g, 130), shade(c.b, 130));
        text += Name("[%d, %d, %d], ", c.r, c.g, c.b);
        text += Name("[%d, %d, %d]] },\n", c.r / 2, c.g / 2, c.b / 2);
    }
    return text + "];\n";
}

}  // namespace

void AddHudSampleData(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/System/sys_combo00.pat", HudComboPatFile());
    const std::string ttf = host::FindSystemJapaneseFont();
    host::FontRasterizer font;
    host::FontRasterizer* text = !ttf.empty() && font.Open(ttf, 14) ? &font : nullptr;
    data.AddLoose("grpdat/Cockpit/gauge_00.tga", CockpitSheet(text));
    data.AddLoose("grpdat/Cockpit/gauge_02.tga", BarSheet());
    data.AddLoose("grpdat/Cockpit/gauge_03.tga", PlateSheet());
    data.AddLoose("grpdat/Cockpit/chara/gauge_chr000.tga", FaceSheet(text));
    data.AddLoose("grpdat/Cockpit/gauge_ef01.pat", CockpitEffectFile());
    data.AddLoose("grpdat/Cockpit/gauge_ef00.pat", RoundStateEffectFile());
    data.AddLooseText("grpdat/CharaColorBar/cb_sample.txt", ColourBarScript());
}
