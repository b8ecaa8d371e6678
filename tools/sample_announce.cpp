/*
 * Turns lists of frame numbers into named patterns for the battle's calls. AddFamily and
 * AddSuffixed build a name per number and ask CallPattern for the pattern, which takes size and
 * opacity from Envelope and sets three emblem parts with Place. A running index passed by
 * reference keeps the patterns of one file consecutive. The patterns refer to parts by number, so
 * the file must hold them: the two files made here call AddEmblemParts, while
 * AddAnnounceCallPatterns leaves that to its caller.
 */
#include "tools/sample_announce.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/patwriter.h"
#include "tools/sampledata.h"

namespace {

// One call's frames: `base` is the name up to the number, and `colour` is plain RGB, since the
// alpha comes from the frame number.
struct Family {
    const char* base;
    std::vector<int> numbers;
    uint32_t colour;
};

// Both ends are included and `more` is appended as given: Range(0, 2, {100}) yields 0, 1, 2, 100.
std::vector<int> Range(int first, int last, std::vector<int> more = {})
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// `slot` is the position in the pattern's list and `priority` a separate value; the pattern takes
// ownership of the new placement.
void Place(CPaniPattern& p, int slot, int32_t part, int32_t priority, int32_t x, int32_t y, float zoomX, float zoomY,
           float angle, uint32_t colour, uint8_t blend)
{
    auto pl = std::make_unique<CPaniPlacement>();
    pl->partId = part;
    pl->priority = priority;
    pl->x = x, pl->y = y;
    pl->zoomX = zoomX, pl->zoomY = zoomY;
    pl->angleZ = angle;
    pl->colour = colour;
    pl->blend = blend;
    pl->filter = 1;
    p.placements[size_t(slot)] = std::move(pl);
}

// Frames below 100 grow in, 100-199 hold and shrink, 200 and above fade away.
void Envelope(int n, float& zoom, uint32_t& alpha)
{
    zoom = 1.0f;
    alpha = 255;
    if (n < 100) {
        // Frame 0 starts at 0.3, frame 4 is at 0.65, and full size is reached at 8 and kept.
        zoom = 0.3f + 0.7f * float(n < 8 ? n : 8) / 8.0f;
    } else if (n < 200) {
        // Frame 101 gives 0.88 and 105, the highest used here, 0.4; from 109 on the zoom would be
        // negative.
        zoom = 1.0f - 0.12f * float(n - 100);
    } else {
        // 200 is opaque, 201 gives 205, and from 204 on it stays at 55.
        alpha = uint32_t(255 - 50 * (n - 200 < 4 ? n - 200 : 4));
    }
}

CPaniPattern CallPattern(const std::string& name, int n, uint32_t colour, int32_t x, int32_t y, float width)
{
    CPaniPattern p;
    p.name = name;
    float zoom = 1.0f;
    uint32_t alpha = 255;
    Envelope(n, zoom, alpha);
    const uint32_t c = alpha << 24 | (colour & 0x00FFFFFFu);
    // `width` stretches the bar alone; the disc and the diamond keep their proportions.
    Place(p, 0, 1, 2, x, y, width * zoom, zoom, 0.0f, c, 0);
    // The angle repeats every eight frames in steps of 0.125, so frame 100 gets 0.5.
    Place(p, 1, 0, 1, x, y, zoom * 0.6f, zoom * 0.6f, float(n % 8) / 8.0f, c, 0);
    Place(p, 2, 2, 0, x, y, zoom * 0.5f, zoom * 0.5f, 0.0f, alpha << 24 | 0xFFFFFFu, 1);
    return p;
}

void AddFamily(CPatWriter& w, int32_t& index, const Family& f, int32_t x, int32_t y, float width)
{
    for (int n : f.numbers) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%03d", f.base, n);
        w.AddPattern(index++, CallPattern(name, n, f.colour, x, y, width));
    }
}

// Lesson results use "<name>_<suffix>".
void AddSuffixed(CPatWriter& w, int32_t& index, const char* base, uint32_t colour)
{
    for (int n : {0, 1, 2, 100, 101, 200, 201}) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s_%03d", base, n);
        w.AddPattern(index++, CallPattern(name, n, colour, 0, 0, 2.0f));
    }
}

// The emblem parts' page: a disc, a bar and a diamond (as the announcement file has them).
void AddEmblemParts(CPatWriter& w)
{
    std::vector<uint32_t> px(256 * 256, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Centre (64, 64) with radius 62 leaves a clear margin inside the 128-pixel cell.
            const int dx = x - 64, dy = y - 64;
            if (dx * dx + dy * dy < 62 * 62) px[size_t(y * 256 + x)] = 0xFFFFFFFFu;
        }
    for (int y = 128; y < 160; ++y)
        for (int x = 0; x < 256; ++x) px[size_t(y * 256 + x)] = 0xFFFFFFFFu;
    for (int y = 0; y < 64; ++y)
        for (int x = 128; x < 192; ++x)
            if ((x > 160 ? x - 160 : 160 - x) + (y > 32 ? y - 32 : 32 - y) < 30) px[size_t(y * 256 + x)] = 0xFFFFFFFFu;
    w.AddDefaultRectShape();
    w.AddPage(0, "call", 0, 256, 256, px);
    auto part = [](const char* name, int32_t u, int32_t v, int32_t wd, int32_t h) {
        CPaniPart p;
        p.name = name;
        p.u = u, p.v = v, p.width = wd, p.height = h;
        p.centreX = wd / 2, p.centreY = h / 2;
        p.sizeX = wd, p.sizeY = h;
        return p;
    };
    // These numbers are the ones CallPattern passes to Place.
    w.AddPart(0, part("disc", 0, 0, 128, 128));
    w.AddPart(1, part("bar", 0, 128, 256, 32));
    w.AddPart(2, part("diamond", 128, 0, 64, 64));
}

}  // namespace

int32_t AddAnnounceCallPatterns(CPatWriter& w, int32_t first)
{
    int32_t index = first;
    const std::vector<int> call = Range(0, 9, {100, 101, 102, 103});
    const std::vector<int> winner = Range(0, 5, {100, 101, 102});
    const Family families[] = {
        {"dv_divide", call, 0xFFE040},         {"dv_blackbase", Range(0, 3, {100, 101, 102, 103}), 0x202020},
        {"dv_down", call, 0xFF4020},           {"dv_break", call, 0xFF8020},
        {"dv_dko", call, 0xC040FF},            {"dv_timeup", call, 0x40C0FF},
        {"winner_1p_", winner, 0xFF6060},      {"winner_2p_", winner, 0x6060FF},
        {"perfect_1p_", winner, 0xFFD060},     {"perfect_2p_", winner, 0xFFD060},
        {"draw_", winner, 0xC0C0C0},           {"B_line", Range(0, 2, {100, 200, 201, 202, 203}), 0xFFFFFF},
        {"recurring_l_", Range(0, 11, {100, 101, 102, 103, 104}), 0xE0E0FF},
        {"recurring_t_", Range(0, 11, {100}), 0xFFFFE0},
        {"clause_base", Range(0, 11), 0x303050}, {"clause_redef", Range(0, 2, {100}), 0xFFC040},
        {"clause_r00_", Range(0, 6), 0xFFFFFF},  {"clause_r01_", Range(0, 6), 0xFFFFFF},
        {"clause_r02_", Range(0, 6), 0xFFFFFF},  {"clause_r03_", Range(0, 6), 0xFFFFFF},
        {"clause_r04_", Range(0, 6), 0xFFFFFF},  {"clause_r10_", Range(0, 6), 0xFFA0A0},
        {"clause_r20_", Range(0, 6), 0xA0FFA0},
    };
    // The second letter picks out B_line, the only base here with an underscore there, for a bar 5
    // wide instead of 2.
    for (const Family& f : families) AddFamily(w, index, f, 0, 0, f.base[1] == '_' ? 5.0f : 2.0f);
    AddSuffixed(w, index, "SUCCESS", 0x60FF60);
    AddSuffixed(w, index, "FAILED", 0xFF6060);
    return index;
}

void AddAnnounceSampleData(CSampleDataBuilder& data)
{
    // The sample character's winner name plate, one row under the winner call.
    CPatWriter plate;
    AddEmblemParts(plate);
    // Numbering starts at 0 in each file: the 1p frames take 0 to 8, the 2p frames 9 to 17.
    int32_t index = 0;
    const std::vector<int> frames = Range(0, 5, {100, 101, 102});
    AddFamily(plate, index, {"rc_cname_1p_", frames, 0xFF9090}, 0, 120, 1.5f);
    AddFamily(plate, index, {"rc_cname_2p_", frames, 0x9090FF}, 0, 120, 1.5f);
    data.AddLoose("grpdat/Announce/rc_cname/rc_cname_sample.pat", plate.Finish());

    // The cut-in background (full screen, centred on the screen) and the special finish.
    CPatWriter cutin;
    AddEmblemParts(cutin);
    index = 0;
    // One frame at index 0; cut_bg_k then takes 1 to 10 and ifw_finish 11 to 30.
    AddFamily(cutin, index, {"cut_bg_S", {0}, 0x402060}, 640, 360, 6.0f);
    AddFamily(cutin, index, {"cut_bg_k", Range(0, 9), 0x603080}, 640, 360, 6.0f);
    AddFamily(cutin, index, {"ifw_finish", Range(0, 9, {100, 101, 102, 103, 104, 105, 200, 201, 202, 203}), 0xFFFFFF},
              640, 360, 3.0f);
    data.AddLoose("grpdat/cutinBG/cutinBG00.pat", cutin.Finish());
}
