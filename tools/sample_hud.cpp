#include "tools/sample_hud.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/font_raster.h"
#include "tools/patwriter.h"
#include "tools/sampledata.h"

namespace {

constexpr int kPage = 512;
constexpr int kCell = 24;        // text glyph cells: 16 per row from the blank on
constexpr int kDigitW = 40;      // combo counter digits
constexpr int kDigitH = 48;
constexpr int kDigitRow = 144;
constexpr int kLabelRow = 192;   // "HITS", "DAMAGE", "BASIC", "BONUS"
constexpr int kSplashRow = 272;  // six 80 x 80 splash frames
constexpr int kSplash = 80;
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
    ComboFile()
    {
        writer_.AddDefaultRectShape();
    }
    // A part of the page; its pivot is its top-left corner, or its centre when `centred`.
    int32_t AddPart(const std::string& name, int u, int v, int w, int h, bool centred = false)
    {
        CPaniPart p;
        p.name = name;
        p.u = u, p.v = v, p.width = w, p.height = h;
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
    Page page;
    const std::string ttf = host::FindSystemJapaneseFont();
    host::FontRasterizer small, big, label;
    const bool fonts = !ttf.empty() && small.Open(ttf, kCell - 4) && big.Open(ttf, kDigitH - 6) &&
                       label.Open(ttf, 30);
    if (fonts) {
        for (int c = 32; c < 127; ++c)
            page.Text(small, std::string(1, char(c)), (c - 32) % 16 * kCell + 2, (c - 32) / 16 * kCell + 1);
        for (int d = 0; d < 10; ++d) page.Text(big, std::to_string(d), d * kDigitW + 4, kDigitRow);
        page.Text(label, "HITS", 0, kLabelRow);
        page.Text(small, "DAMAGE", 0, kLabelRow + 48);
        page.Text(small, "BASIC", 128, kLabelRow + 48);
        page.Text(small, "BONUS", 256, kLabelRow + 48);
    }
    for (int f = 0; f < 6; ++f) page.Burst(f * kSplash + kSplash / 2, kSplashRow + kSplash / 2, float(f) / 5.0f);

    ComboFile file;
    file.writer().AddPage(0, "sys_combo00", 0, kPage, kPage, page.pixels());
    // The text log's glyphs, by character code.
    std::vector<int32_t> glyph(128, -1);
    for (int c = 32; c < 127; ++c)
        glyph[size_t(c)] = file.AddPart(Name("chr%03d", c), (c - 32) % 16 * kCell, (c - 32) / 16 * kCell, kCell - 6, kCell);
    for (int c = 32; c < 127; ++c) file.AddPattern(Name("chr_%03d", c), glyph[size_t(c)]);
    // The combo counter: plain and invalid style.
    for (int d = 0; d < 10; ++d) {
        const int32_t part = file.AddPart(Name("combo%d", d), d * kDigitW, kDigitRow, kDigitW, kDigitH);
        file.AddPattern(Name("combo_%d_10", d), part);
        file.AddPattern(Name("combo_r%d_10", d), part, kRed);
    }
    const int32_t hits = file.AddPart("hits", 0, kLabelRow, 96, 40);
    file.AddPattern("combo_hit_10", hits);
    file.AddPattern("combo_rhit_10", hits, kRed);
    const int32_t damage = file.AddPart("damage", 0, kLabelRow + 48, 96, kCell);
    file.AddPattern("damage_damage01", damage);
    file.AddPattern("invalid_damage_01", damage, kRed);
    file.AddPattern("basicDM001", file.AddPart("basic", 128, kLabelRow + 48, 96, kCell));
    file.AddPattern("KXTSBonus001", file.AddPart("bonus", 256, kLabelRow + 48, 96, kCell), 0xFF60A0FFu);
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
        const int32_t part = file.AddPart(Name("blood%d", f), f * kSplash, kSplashRow, kSplash, kSplash, true);
        file.AddPattern(Name("hit_blood%03d", f), part, 0xFFFFC040u);
        file.AddPattern(Name("hit_blood_r%03d", f), part, kRed);
    }
    return file.writer().Finish();
}

void AddHudSampleData(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/System/sys_combo00.pat", HudComboPatFile());
}
