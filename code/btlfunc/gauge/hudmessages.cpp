/*
 * Runs the hit notice, the system window and the text log of each side as small state machines
 * that advance one step per Update. Init builds the notice and window tracks from the shared combo
 * data; starting a notice or opening the window then only chooses which track is visible. Log
 * entries instead carry their own state and timer, from which RenderLog works out position and
 * alpha without changing anything. Timers count updates, not real time, so saving the counters,
 * texts and tracks is enough to resume in mid-animation. The save and load pair must walk the
 * fields in the same order.
 */
#include "code/btlfunc/gauge/hudmessages.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "librariesandsdks/dxtools/formats/panifile.h"

namespace {

constexpr float kTick = 0.016666668f;       // one frame of track time
constexpr float kWindowFrame = 0.083333336f;  // 1/12 s
// 1000 frames of kTick.
constexpr float kWindowHold = 16.666668f;
constexpr int32_t kLayer = 320;
constexpr int32_t kLogShowFrames = 90;
constexpr int32_t kLogStepFrames = 6;
constexpr int kGlyphCodes = 128;

std::array<int32_t, kGlyphCodes>& GlyphMap()
{
    // Filled with -1 rather than 0, because 0 would pass as a valid pattern; a lookup made before
    // the data is loaded thus finds no glyph.
    static std::array<int32_t, kGlyphCodes> map = [] {
        std::array<int32_t, kGlyphCodes> m{};
        m.fill(-1);
        return m;
    }();
    return map;
}

std::string HudMessageFormat(const char* pattern, auto... values)
{
    // snprintf cuts a result longer than 95 characters instead of overrunning the buffer.
    char text[96];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

CPaniData_Anime* Track(CPaniData_AnimeManager& m, const char* name)
{
    const int32_t i = m.FindAnimeIndex(name);
    return i >= 0 && size_t(i) < m.animes.size() ? m.animes[size_t(i)].get() : nullptr;
}

void PutText(bytes::ByteWriter& out, const std::string& text)
{
    out.u32be(uint32_t(text.size()));
    out.bytes(text.data(), text.size());
}

// A text of the block; a length beyond what is left fails the stream.
std::string TakeText(bytes::ByteReader& in)
{
    const uint32_t n = in.u32be();
    if (!in.ok() || !in.has(n)) {
        // Marking the stream as failed lets LoadState read on and check once at the end, instead
        // of after each text.
        in.fail();
        return {};
    }
    const std::span<const uint8_t> bytes = in.span(n);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The glyph rectangle of a pattern: its first placed part.
struct GLYPH {
    D3DTEX_ST* texture = nullptr;
    int32_t u = 0, v = 0, w = 0, h = 0;
};

// Returns true even when the part's page is absent, leaving a null texture that QueueHudSprite
// then drops. On false, g is untouched.
bool FindGlyph(int32_t pattern, GLYPH& g)
{
    const CPaniFileData* f = HudComboData().fileData.get();
    const CPaniPattern* p = f ? f->GetPattern(pattern) : nullptr;
    if (!p) return false;
    for (const auto& placement : p->placements) {
        if (!placement) continue;
        const CPaniPart* part = f->GetPart(placement->partId);
        if (!part) continue;
        const CPaniTexPage* page = f->GetPage(part->page);
        g = {page ? page->texture : nullptr, part->u, part->v, part->width, part->height};
        return true;
    }
    return false;
}

}  // namespace

CPaniData& HudComboData()
{
    static CPaniData data;
    return data;
}

void LoadHudComboData()
{
    CPaniData& data = HudComboData();
    data.Load("./grpdat/System/sys_combo00.pat");
    // Names are looked up once here so that drawing a log line needs only an array read per
    // character. Code 65 looks for "chr_065"; without file data every entry is set back to -1.
    for (int code = 0; code < kGlyphCodes; ++code) {
        GlyphMap()[size_t(code)] = data.fileData ? data.FindPattern(HudMessageFormat("chr_%03d", code).c_str()) : -1;
    }
}

int32_t HudGlyphPattern(uint8_t code) { return code < kGlyphCodes ? GlyphMap()[code] : -1; }

// ---- notice and window ------------------------------------------------------------------------

void HUD_MESSAGE_ELEMENT::SaveWords(bytes::ByteWriter& out) const
{
    // This order is the saved layout, and LoadWords must list the same six words in the same
    // order.
    for (int32_t v : {active, side, kind, reserved0, counter, reserved1}) out.i32be(v);
}

void HUD_MESSAGE_ELEMENT::LoadWords(bytes::ByteReader& in)
{
    for (int32_t* v : {&active, &side, &kind, &reserved0, &counter, &reserved1}) *v = in.i32be();
}

void HUD_MESSAGE_ELEMENT::ShowOnly(const char* name)
{
    // A null name hides every track; testing it first also keeps the string comparison from
    // receiving a null pointer.
    for (size_t i = 0; i < animes.animes.size() && i < animes.names.size(); ++i) {
        if (animes.animes[i]) animes.animes[i]->SetView(name && animes.names[i] == name ? 1 : 0);
    }
    animes.Reset();
}

// A kind without a track still becomes active, so its counter runs while nothing is visible.
void HIT_NOTICE::Start(int32_t k)
{
    kind = k;
    counter = 0;
    active = 1;
    const char* track = nullptr;
    if (k == kCounter) track = "low_counter";
    if (k == kPunish) track = "punish";
    if (k == kKxtBreak) track = "kxtbreak";
    ShowOnly(track);
}

// Kind 1 shows the opening track and 2 the closing one; any other kind hides both. Update moves
// from 1 to 2 by itself.
void SYSTEM_WINDOW::Open(int32_t k)
{
    kind = k;
    counter = 0;
    active = 1;
    ShowOnly(k == 1 ? "open" : (k == 2 ? "close" : nullptr));
}

// ---- the message set --------------------------------------------------------------------------

void BTL_HUD_MESSAGES::Init(int32_t s)
{
    side = s;
    owner = &HudMessages()[0];
    CPaniData* data = &HudComboData();
    data->SetPosition(0, 0);

    notice.kind = -1;
    notice.side = s;
    notice.counter = notice.active = 0;
    // Drops the tracks of an earlier Init, so that calling it again does not add them twice.
    notice.animes.Finalize();
    static constexpr const char* kNotices[][2] = {
        {"low_counter", "C_Counter"}, {"punish", "C_Punish"}, {"kxtbreak", "C_KxtBreak"}};
    // Pairs of frame number and length in ticks. Frame 100 holds for 60 + 1 ticks, and the whole
    // track lasts 88, about 1.5 seconds.
    static constexpr std::pair<int, int> kFrames[] = {{0, 5},   {1, 5},   {2, 5},   {100, 60},
                                                      {100, 1}, {200, 4}, {201, 4}, {202, 4}};
    for (const auto& n : kNotices) {
        CPaniData_Anime* a = notice.animes.Add(data, n[0]);
        if (!a) continue;
        a->AddTranslation(s == 0 ? 0.0f : 1280.0f, 355.0f, 0.0f);
        for (const auto& [frame, ticks] : kFrames) {
            // Frame names count sides from 1: for side 0 the first punish frame is
            // "C_Punish_1p000".
            a->AddFrame(HudMessageFormat("%s_%dp%03d", n[1], s + 1, frame).c_str(), float(ticks) * kTick);
        }
        a->AddEnd(false);
        a->SetPrio(kLayer);
        a->SetView(0);
    }

    window.kind = -1;
    window.side = s;
    window.counter = window.active = 0;
    window.animes.Finalize();
    const int n = s + 1;
    if (CPaniData_Anime* open = window.animes.Add(data, "open")) {
        open->AddTranslation(640.0f, 320.0f, 0.0f);
        // Each opening frame lasts 1/12 s, or 5 ticks; frame 100 then holds the open window.
        for (int f = 0; f < 4; ++f) open->AddFrame(HudMessageFormat("syswin_%dp%03d", n, f).c_str(), kWindowFrame);
        open->AddFrame(HudMessageFormat("syswin_%dp100", n).c_str(), kWindowHold);
        open->AddEnd(true);
        open->SetPrio(kLayer);
        open->SetView(0);
    }
    if (CPaniData_Anime* close = window.animes.Add(data, "close")) {
        close->AddTranslation(640.0f, 320.0f, 0.0f);
        for (int f = 200; f < 203; ++f) close->AddFrame(HudMessageFormat("syswin_%dp%03d", n, f).c_str(), kWindowFrame);
        close->AddEnd(false);
        close->SetPrio(kLayer);
        close->SetView(0);
    }
    lines.reserve(16);
    log = {};
}

// Clears the log and the lines and hides the notice's tracks, but leaves the window and
// notice.active as they are; Release clears those too.
void BTL_HUD_MESSAGES::Reset()
{
    log = {};
    notice.kind = -1;
    notice.counter = 0;
    notice.ShowOnly(nullptr);
    lines.clear();
    reserved = {-1, 0, 0, 0, 0, 0};
}

// Init must run again before a notice or window can be seen, since the tracks are gone. The side
// number is kept.
void BTL_HUD_MESSAGES::Release()
{
    Reset();
    lines.shrink_to_fit();
    // Without their tracks the notice and the window go back to how they were built, so the next
    // battle's image does not depend on the last one.
    for (HUD_MESSAGE_ELEMENT* e : {static_cast<HUD_MESSAGE_ELEMENT*>(&notice), static_cast<HUD_MESSAGE_ELEMENT*>(&window)}) {
        e->animes.Finalize();
        e->active = e->counter = e->reserved0 = e->reserved1 = 0;
        e->kind = -1;
        e->side = side;
    }
}

void BTL_HUD_MESSAGES::StartKxtBreakNotice()
{
    notice.Start(HIT_NOTICE::kKxtBreak);
    // Set after Start, which does not touch this word. It stays -1 through later notices until
    // Release or a load replaces it.
    notice.reserved0 = -1;
}

void BTL_HUD_MESSAGES::Post(const std::string& text, int32_t colour)
{
    if (log.state != 0 && log.state != 1) return;
    if (log.state == 1) {
        // Runs from the bottom up so that each entry is copied down before the one above
        // overwrites it. Age moves along with the text: a line pushed down while fading slides
        // first, returns to state 1, and fades again at once because its age is already past the
        // limit.
        for (int n = TEXT_LOG::kEntries - 1; n >= 1; --n) {
            const TEXT_LOG_ENTRY& upper = log.entries[size_t(n - 1)];
            if (upper.state == 0) continue;
            TEXT_LOG_ENTRY& e = log.entries[size_t(n)];
            e.text = upper.text;
            e.age = upper.age;
            e.colour = upper.colour;
            // The entry reaching the last place fades while it moves, so no line comes to rest
            // there.
            e.state = n == TEXT_LOG::kEntries - 1 ? 4 : 3;
            e.timer = kLogStepFrames;
        }
    }
    log.state = 1;
    log.reserved = kLogShowFrames;
    // The new line starts at age 0 and takes 6 updates to slide in.
    log.entries[0] = {text, 2, kLogStepFrames, 0, colour};
}

void BTL_HUD_MESSAGES::UpdateLog()
{
    if (log.state == 0) return;
    bool live = false;
    for (TEXT_LOG_ENTRY& e : log.entries) {
        if (e.state == 0) continue;
        live = true;
        // A timer of 6 skips five updates and lets the sixth reach the switch. Shown entries have
        // timer 0, so they pass here every update and grow older. A line left alone lives 6 + 90 +
        // 6 = 102 updates.
        if (e.timer > 0 && --e.timer > 0) continue;
        switch (e.state) {
        case 1:
            if (++e.age >= kLogShowFrames) {
                e.state = 5;
                e.timer = kLogStepFrames;
            }
            break;
        case 2:
        case 3: e.state = 1; break;
        case 4:
        case 5: e.state = 0; break;
        default: break;
        }
    }
    // live was set before the states changed, so the log goes idle one update after its last entry
    // empties.
    if (log.state == 1 && !live) log.state = 0;
}

void BTL_HUD_MESSAGES::Update()
{
    UpdateLog();
    if (notice.active) {
        notice.animes.Update();
        ++notice.counter;
    }
    for (size_t i = 0; i < lines.size();) {
        WINDOW_LINE& l = lines[i];
        // An inactive line neither ages nor leaves the list, and so keeps the window from closing.
        if (l.active) {
            if (l.phase == -1) {
                l.phase = 0;
                l.alpha = 1.0f;
            } else if (l.phase == 0) {
                // A line starting at timer 0 begins to fade on its 101st update and is erased on
                // its 113th, when the timer reads 12.
                if (l.timer > 99) {
                    l.phase = 100;
                    l.timer = 0;
                }
            } else if (l.phase == 100) {
                l.alpha = 1.0f - float(l.timer) / 12.0f;
                if (l.timer > 11) {
                    lines.erase(lines.begin() + std::ptrdiff_t(i));
                    // The next line has moved into slot i, so the index must not advance.
                    continue;
                }
            }
            ++l.timer;
        }
        ++i;
    }
    // Checked after the loop so that closing starts in the same update that removes the last line.
    // A window opened without a line closes at the next Update. Kind becomes 2, so this does not
    // repeat.
    if (window.kind == 1 && lines.empty()) window.Open(2);
    if (window.active) {
        window.animes.Update();
        ++window.counter;
    }
    // Counts updates since the last Reset and is saved with the rest.
    ++reserved[1];
}

void BTL_HUD_MESSAGES::RenderLog()
{
    if (log.state == 0) return;
    for (int k = 0; k < TEXT_LOG::kEntries; ++k) {
        const TEXT_LOG_ENTRY& e = log.entries[size_t(k)];
        if (e.state == 0) continue;
        const int32_t t = e.timer;
        const int32_t length = int32_t(e.text.size());
        // Side 1 is right-aligned by character count: ten characters start at 1198 - 180 = 1018.
        int32_t x = side == 0 ? 64 : 1198 - 18 * length;
        int32_t y = 371 + 30 * k;
        int32_t a = 255;
        switch (e.state) {
        case 2:
            // Slides in from the outer edge. At t 6 the line is 64 pixels out with alpha 0; at t 3
            // it is 32 out with alpha 128.
            x += (side == 0 ? -1 : 1) * (t * 64 / 6);
            a = 255 - t * 255 / 6;
            break;
        // Starts 30 pixels up, exactly one row, so the line appears to leave its former place.
        case 3: y -= 5 * t; break;
        case 4:
            y -= 5 * t;
            a = t * 255 / 6;
            break;
        case 5: a = t * 255 / 6; break;
        default: break;
        }
        const uint32_t diffuse = uint32_t(a) << 24 | 0xFFFFFFu;
        int32_t glyphH = 24, glyphW = 18, pen = x;
        for (int32_t i = 0; i < length; ++i, pen += 18) {
            const int32_t pattern = HudGlyphPattern(uint8_t(e.text[size_t(i)]));
            GLYPH g;
            // The loop still advances pen, so a character without a glyph leaves an 18-pixel gap.
            if (pattern < 0 || !FindGlyph(pattern, g)) continue;
            HUD_SPRITE s{HUD_SPRITE::kGlyphTexture, pen, y, g.w, g.h, g.u, g.v, g.w, g.h, diffuse,
                         e.colour == 1 ? 0x960000u : 0u, kLayer};
            QueueHudSprite(s, g.texture);
            glyphH = g.h;
            glyphW = g.w;
        }
        // `pen` stands after the last glyph's 18 pixels.
        const int32_t yb = y + glyphH - 8;
        const uint32_t colour = e.colour == 2 ? 0x640000u : (e.colour == 1 ? 0x8040C8u : 0x6E6E6Eu);
        const uint32_t shadow = uint32_t(int32_t(float(a) * 0.7f)) << 24 | 0x202020u;
        if (side == 0) {
            // The last cell counts with its real glyph width. Side 0's bar begins at the screen's
            // left edge; side 1's runs on to 1280.
            const int32_t width = pen - 18 + glyphW;
            QueueHudSprite({HUD_SPRITE::kNoTexture, 0, yb + 1, width, 6, 0, 0, 0, 0, uint32_t(a) << 24 | colour, 0, kLayer},
                           nullptr);
            QueueHudSprite({HUD_SPRITE::kNoTexture, 0, yb, width + 1, 8, 0, 0, 0, 0, shadow, 0, kLayer}, nullptr);
        } else {
            const int32_t width = 1280 - x;
            QueueHudSprite({HUD_SPRITE::kNoTexture, x, yb + 1, width, 6, 0, 0, 0, 0, uint32_t(a) << 24 | colour, 0, kLayer},
                           nullptr);
            QueueHudSprite({HUD_SPRITE::kNoTexture, x - 1, yb, width + 1, 8, 0, 0, 0, 0, shadow, 0, kLayer}, nullptr);
        }
    }
}

void BTL_HUD_MESSAGES::Render()
{
    RenderLog();
    if (notice.active) notice.animes.Render();
    if (window.active) window.animes.Render();
}

size_t BTL_HUD_MESSAGES::SaveState(bytes::ByteWriter& out) const
{
    const size_t start = out.size();
    out.i32be(side);
    // The line count stands ahead of the tracks, away from the lines themselves, so that a loader
    // can reject it early.
    out.u32be(uint32_t(lines.size()));
    for (int32_t v : reserved) out.i32be(v);
    notice.SaveWords(out);
    notice.animes.SaveState(out);
    window.SaveWords(out);
    window.animes.SaveState(out);
    for (const WINDOW_LINE& l : lines) {
        for (int32_t v : {l.active, l.reserved, l.phase, l.timer}) out.i32be(v);
        // The alpha is little-endian, unlike the big-endian words around it; the loader relies on
        // that.
        out.f32le(l.alpha);
        PutText(out, l.text);
    }
    out.i32be(log.state);
    out.i32be(log.reserved);
    for (const TEXT_LOG_ENTRY& e : log.entries) {
        for (int32_t v : {e.state, e.timer, e.age, e.colour}) out.i32be(v);
        PutText(out, e.text);
    }
    return out.size() - start;
}

size_t BTL_HUD_MESSAGES::LoadState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    side = in.i32be();
    const uint32_t count = in.u32be();
    // A line takes at least 24 bytes: a count the block cannot hold is refused before any room is
    // made for it.
    if (!in.ok() || uint64_t(count) * 24 > in.remaining()) return 0;
    for (int32_t& v : reserved) v = in.i32be();
    notice.LoadWords(in);
    if (!in.ok() || notice.animes.LoadState(in) == 0) return 0;
    window.LoadWords(in);
    if (!in.ok() || window.animes.LoadState(in) == 0) return 0;
    lines.resize(count);
    for (WINDOW_LINE& l : lines) {
        for (int32_t* v : {&l.active, &l.reserved, &l.phase, &l.timer}) *v = in.i32be();
        l.alpha = in.f32le();
        l.text = TakeText(in);
    }
    log.state = in.i32be();
    log.reserved = in.i32be();
    for (TEXT_LOG_ENTRY& e : log.entries) {
        for (int32_t* v : {&e.state, &e.timer, &e.age, &e.colour}) *v = in.i32be();
        e.text = TakeText(in);
    }
    // A 0 here or above can follow a partial load, so fields may already hold values from the
    // block.
    return in.ok() ? in.position() - start : 0;
}

// The pair belongs to the combo manager; callers get a reference to the live records, not a copy.
std::array<BTL_HUD_MESSAGES, 2>& HudMessages() { return ComboManager().messages; }
