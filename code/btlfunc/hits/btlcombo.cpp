/*
 * Scores the combo each side is landing and turns it into what the screen shows. Hits enter
 * through AddHit and the rate methods, which fill a side's COMBO_SUMMARY. UpdateComboDisplay then
 * checks whether an opponent still keeps that combo going, steps a small state machine for splash
 * and fade, and lets the messages advance. Drawing reads only summary and display state, after
 * DrawComboDisplay has swapped in the snapshot of the previous draw. Both sides share one
 * COMBO_MANAGER, and its save and load functions serve those snapshots, so a field missing from
 * the image would not be swapped with the rest.
 */
#include "code/btlfunc/hits/btlcombo.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

// System strings of the invalid-combo line.
constexpr int32_t kInvalidComboString = 125;  // "EN_INVALIDCOMBO"
constexpr int32_t kHitString = 131;           // "EN_HIT"
constexpr int32_t kHitsString = 132;          // "EN_HITS"

template <class Summary>
auto HeadWords(Summary& s)
{
    return std::array{&s.side, &s.ended, &s.active, &s.rateSet, &s.rate2Set, &s.invalidHits, &s.invalidPosted,
                      &s.reserved, &s.hits, &s.rate, &s.rateValue, &s.hitRecords, &s.rate2};
}

template <class Summary>
auto TailWords(Summary& s)
{
    return std::array{&s.comboFrames, &s.rateLineCalls, &s.rateStepCount, &s.extraValue};
}

const char* SystemString(int32_t id)
{
    const auto& strings = HudSystemStrings();
    return strings ? strings(id) : nullptr;
}

BTL_HUD_MESSAGES& SideMessages(int32_t side)
{
    return ComboManager().messages[size_t(side & 1)];
}

}  // namespace

void COMBO_SUMMARY::Init()
{
    // Everything but the side and `reserved` goes back to its default, so a new field is cleared
    // here without being named.
    COMBO_SUMMARY fresh;
    fresh.side = side;
    fresh.reserved = reserved;
    *this = fresh;
}

// Adds one hit to the running combo and returns the new total. The first hit after a combo ended
// finds `active` at 0 and wipes the old summary first, so the old totals stay readable until then.
int32_t COMBO_SUMMARY::AddHit(int32_t count, const COMBO_HIT& hit, bool record)
{
    if (active == 0) Init();
    hits += count;
    if (record) ++hitRecords;
    const auto& w = hit.w;
    // The last-hit entries change only when w[2] is nonzero; a hit without it still counts and
    // still goes into the sums below. The rate value is stored as it stands at this moment.
    if (w[2] != 0) {
        sums[kLastW2] = w[2];
        sums[kLastW0] = w[0];
        sums[kLastW9] = w[9];
        sums[kLastRateValue] = rateValue;
    }
    // Amounts wrap at 32 bits.
    const auto add = [](int32_t& sum, int32_t v) { sum = int32_t(uint32_t(sum) + uint32_t(v)); };
    // w[4] and w[5] are left out of the sums.
    for (size_t i = 0; i < 4; ++i) add(sums[kSumW0 + i], w[i]);
    add(sums[kSumW6], w[6]);
    add(sums[kSumW7], w[7]);
    add(sums[kSumW8], w[8]);
    add(sums[kSumW9], w[9]);
    active = 1;
    // COMBO_DISPLAY::Update raises invalidHits and this call catches up by one line per hit. With
    // invalidHits 2 and invalidPosted 0, this hit posts one line and the next hit another. The
    // number printed already includes the current hit.
    if (invalidHits > 0 && invalidHits != invalidPosted) {
        ++invalidPosted;
        char line[160];
        const char* lead = SystemString(kInvalidComboString);
        std::snprintf(line, sizeof line, "%s %d ", lead ? lead : "", hits);
        std::string text = line;
        if (const char* unit = SystemString(hits < 2 ? kHitString : kHitsString)) text += unit;
        SideMessages(side).Post(text, 0);
    }
    return hits;
}

// Changes the main damage rate, in percent. While no starting rate is set and at most one hit is
// counted, a nonzero `first` becomes the rate and `value` is ignored. Otherwise, from a rate of
// 80, mode 1 with 70 gives 56, mode 2 with 15 gives 65, and any other mode with 50 takes the
// smaller, 50.
int32_t COMBO_SUMMARY::ApplyRate(int32_t value, int32_t mode, int32_t first, int32_t enable)
{
    if (enable == 0) return rate;
    // A rate below 1 means none has been set yet, so scaling starts from the full 100.
    if (rate < 1) rate = 100;
    if (rateSet == 0 && hits <= 1 && first != 0) {
        rate = rateValue = first;
        rateSet = 1;
    } else if (value != 0) {
        if (mode == 1) {
            rate = int32_t(int64_t(rate) * value / 100);
        } else if (mode == 2) {
            rate -= value;
        } else {
            rate = std::min(rate, value);
        }
        // Keeps the argument, not the resulting rate; AddHit copies it into the last-hit entries.
        rateValue = value;
    }
    // Subtraction can go to zero or below, and a rate under 1 would be taken for unset and jump
    // back to 100 on the next call.
    rate = std::max(rate, 1);
    return rate;
}

// The second rate works like the first but only multiplies, and it stays within 1 to 100. From 55,
// a percent of 50 gives 27, as the division drops the fraction; from 100, a percent of 120 stays
// at 100.
int32_t COMBO_SUMMARY::ApplyRate2(int32_t percent, int32_t first)
{
    if (rate2 < 1) rate2 = 100;
    if (rate2Set == 0 && hits <= 1 && first != 0) {
        rate2 = std::clamp(first, 1, 100);
        rate2Set = 1;
    } else if (percent != 0) {
        rate2 = int32_t(std::clamp<int64_t>(int64_t(rate2) * percent / 100, 1, 100));
    }
    return rate2;
}

void COMBO_SUMMARY::SetRate2(int32_t value)
{
    rate2 = std::clamp(value, 1, 100);
}

// Applies `percent` on the n-th call within a combo. With n 3, percent 50 and a rate of 80, the
// first two calls only count, the third makes the rate 40, and later calls leave it alone. All
// callers share the one counter.
void COMBO_SUMMARY::ApplyRateAtCount(int32_t n, int32_t percent)
{
    if (active == 0) return;
    ++rateStepCount;
    if (rateStepCount != n || percent == 0) return;
    if (rate < 1) rate = 100;
    rate = int32_t(std::max<int64_t>(1, int64_t(rate) * percent / 100));
    rateValue = percent;
}

void COMBO_SUMMARY::SetExtraValue(int32_t v)
{
    // Without a running combo the value is dropped; the next AddHit would clear it anyway.
    if (active != 0) extraValue = v;
}

void COMBO_SUMMARY::SaveState(bytes::SpanWriter& out) const
{
    for (const int32_t* w : HeadWords(*this)) out.i32be(*w);
    for (const int32_t* w : TailWords(*this)) out.i32be(*w);
    for (int32_t v : sums) out.i32be(v);
}

bool COMBO_SUMMARY::LoadState(bytes::ByteReader& in)
{
    // Reads into a scratch summary, so a short image leaves the live one unchanged.
    COMBO_SUMMARY s;
    for (int32_t* w : HeadWords(s)) *w = in.i32be();
    for (int32_t* w : TailWords(s)) *w = in.i32be();
    for (int32_t& v : s.sums) v = in.i32be();
    if (!in.ok()) return false;
    *this = s;
    return true;
}

namespace {

// Hit flags of a fighter in a combo: bit 1 marks that it still belongs to the combo, bit 2 an
// escapable hit not yet counted.
constexpr int32_t kHitFlagInCombo = 2;
constexpr int32_t kHitFlagInvalid = 4;

// Whether a fighter is in a damage state that keeps a combo on it going: held, or knocked back
// without super armour and not freed from its knock-back.
bool KeepsComboGoing(const CHARA_DATA& o)
{
    return o.held || (chara::IsInKnockBack(o) && o.boundFree == 0 && !chara::IsSuperArmourActive(o));
}

// Calls `f` for every live fighter of `side`.
template <class F>
void ForSideFighters(CBattleWorld& w, int side, F f)
{
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i);
        // Standby partners are passed over, so one in a damage state cannot keep a combo alive.
        if (o && o->IsFighter() && o->side == side && !IsStandbyPartner(*o)) f(*o);
    }
}

}  // namespace

bool IsSideFree(int side)
{
    CBattleWorld* w = CurrentBattle();
    // With no battle, or no live fighter on the side, nothing holds a combo and the side counts as
    // free.
    if (!w) return true;
    bool free = true;
    ForSideFighters(*w, side, [&](CHARA_DATA& o) { free = free && !KeepsComboGoing(o); });
    return free;
}

COMBO_STUN_BARS ComboStunBars(int side)
{
    // The stun of the fighter the side's combo holds: the frames its knock-back step has left over
    // the step's length (frames left -1, a step that lasts until landing, stands full). A guard
    // reaction is kind 2 in the guard colours, a hit kind 1; a held fighter takes colour kind 1.
    COMBO_STUN_BARS bars;
    CBattleWorld* w = CurrentBattle();
    // The side must be 0 or 1, because the opponent is found as 1 - side. Otherwise the defaults
    // go back: kind 0 with 45 over 45.
    if (!w || (side != 0 && side != 1)) return bars;
    const CHARA_DATA* held = nullptr;
    ForSideFighters(*w, 1 - side, [&](CHARA_DATA& o) {
        // The first matching fighter in list order wins when several opponents are knocked back.
        if (!held && chara::IsInKnockBack(o)) held = &o;
    });
    if (!held) return bars;
    const auto& words = held->knockState.words;
    const bool guard = words[kBoundWordGuard] != 0;
    bars.kind = guard ? 2 : 1;
    bars.passed = words[kBoundWordFramesLeft];
    bars.total = words[kBoundWordStepTime];
    bars.colour = guard ? 2 : held->held ? 1 : 0;
    return bars;
}

void COMBO_DISPLAY::Init(int32_t s, COMBO_MANAGER* o)
{
    side = s;
    summary.side = s;
    // The side has to be in the summary before Clear, since COMBO_SUMMARY::Init carries over the
    // side and `reserved` it finds there.
    owner = o;
    summary.reserved = 0;
    Clear();
    restarts = 0;
}

void COMBO_DISPLAY::Clear()
{
    summary.Init();
    state = -1;
    counter = 0;
    alpha = 0.0f;
    grade = nextGrade = 0;
    gradeBlend = 0.0f;
}

// Runs once per battle frame in a fixed order: decide whether the combo ended, restart the display
// for a new one, step the state, then do the rate line. The counter goes up last, so a state
// entered with counter 0 is first stepped with counter 1.
void COMBO_DISPLAY::Update()
{
    if (summary.active != 0 && CurrentBattle()) {
        CBattleWorld& w = Battle();
        bool keeps = false;
        ForSideFighters(w, side ^ 1, [&](CHARA_DATA& o) {
            if (!KeepsComboGoing(o)) return;
            keeps = true;
            // An escapable hit is counted once.
            if ((o.hitCheckFlags & (kHitFlagInCombo | kHitFlagInvalid)) == (kHitFlagInCombo | kHitFlagInvalid)) {
                ++summary.invalidHits;
                // Clearing the bit is what keeps the same hit from being counted again next frame.
                o.hitCheckFlags &= ~kHitFlagInvalid;
            }
        });
        if (!keeps) {
            // The combo ends: the side's own objects drop their scaling minimum.
            summary.ended = 1;
            // Only the flag drops here. The hit count and sums stay, so the display can hold and
            // fade with the final numbers until the next AddHit clears them.
            summary.active = 0;
            for (int i = 0; i < w.charaList.count; ++i) {
                CHARA_DATA* o = w.charaList.Valid(i);
                // Not limited to fighters: every valid object of the side is reset.
                if (o && o->side == side) o->minScaling = 0;
            }
            ++restarts;
        }
    }
    // This also cuts short a hold or fade of the previous combo. Clearing `ended` makes the
    // restart happen once per combo.
    if (summary.ended != 0 && summary.active != 0) {
        // A new combo began after the last one ended.
        ++restarts;
        state = 0;
        counter = 0;
        alpha = 0.0f;
        gradeBlend = 0.0f;
        summary.ended = 0;
    }
    switch (state) {
    case 0:
        state = 10;
        alpha = 1.0f;
        // A grade of -1 keeps the splash hidden for this one frame; state 10 picks the first real
        // grade on the next.
        grade = -1;
        counter = 0;
        break;
    case 10: {
        static constexpr int32_t kSteps[] = {3, 3, 3, 3, 16, 4};
        // Walks the counter through the step lengths to find the splash frame and how far it has
        // blended into the next. Counter 7 leaves 1 after two steps of 3, so frame 2 blends into 3
        // by 1/3; counter 20 gives frame 4 halfway to 5. From counter 28 on, frame 5 stands alone.
        int32_t i = 0, r = counter;
        while (i < 6 && r >= kSteps[i]) r -= kSteps[i++];
        if (i >= 5) {
            grade = nextGrade = 5;
            gradeBlend = 1.0f;
        } else {
            grade = i;
            nextGrade = i + 1;
            gradeBlend = float(std::min(r, kSteps[i])) / float(kSteps[i]);
        }
        if (summary.active == 0) {
            state = 100;
            alpha = 1.0f;
            counter = 0;
        }
        break;
    }
    case 100:
        grade = nextGrade = 5;
        gradeBlend = float(counter) / 40.0f;
        if (counter >= 40) {
            state = 255;
            alpha = 1.0f;
            counter = 0;
        }
        break;
    case 255:
        // The fade reaches 0 at counter 24, and the display then goes idle.
        alpha = 1.0f - float(counter) / 24.0f;
        if (alpha <= 0.0f) {
            state = -1;
            alpha = 0.0f;
            counter = 0;
        }
        break;
    default: break;
    }
    PostRateLine();
    ++counter;
}

// Compares the combo-time level before and after this frame's step, so a notice is posted only on
// the frame that crosses into a new level. Without a running combo both lookups use 0 and nothing
// is posted.
void COMBO_DISPLAY::PostRateLine()
{
    const BATTLE_INFO& info = GetBattleInfo();
    // The combo's frames count only while it runs (they are frames since its start).
    const int before = info.FindComboTimeLevel(summary.active ? summary.comboFrames : 0);
    // Combo time stands still during a stop or while battle time does not flow, so freezes do not
    // advance the level.
    if (summary.active && !Battle().stopList.IsStopped(-1, 0) && IsBattleTimeFlowing()) ++summary.comboFrames;
    ++summary.rateLineCalls;
    const int after = info.FindComboTimeLevel(summary.active ? summary.comboFrames : 0);
    if (after == before || info.comboTimeCount <= 0) return;
    if ((info.SPX_PlusCorrect_ComboTime[size_t(after)].flags & 1) == 0) return;
    SideMessages(side).Post(info.ComboTimeNotice(after), 1);
}

std::string COMBO_DISPLAY::CounterText() const
{
    // An alpha below 1/255 would draw as fully transparent, so it counts as hidden.
    if (int32_t(alpha * 255.0f) == 0 || summary.hits < 1) return {};
    char text[8];
    // Padding to two places keeps the units in the second column: 7 becomes " 7" and Render draws
    // it where the 7 of "17" would be. The cap at 99 affects only the text, not the stored count.
    std::snprintf(text, sizeof text, "%2d", std::min(summary.hits, 99));
    return text;
}

void COMBO_DISPLAY::SaveState(bytes::SpanWriter& out) const
{
    for (int32_t v : {side, restarts, state, counter}) out.i32be(v);
    // The floats go out as raw memory bytes, unlike the big-endian integers around them; LoadState
    // reads them back the same way.
    out.bytes(&alpha, sizeof alpha);
    out.i32be(grade);
    out.i32be(nextGrade);
    out.bytes(&gradeBlend, sizeof gradeBlend);
    out.i32be(reserved);
    summary.SaveState(out);
}

bool COMBO_DISPLAY::LoadState(bytes::ByteReader& in)
{
    // Starts from a copy of the live display so that `owner`, which is not in the image, survives
    // the load.
    COMBO_DISPLAY d = *this;
    for (int32_t* v : {&d.side, &d.restarts, &d.state, &d.counter}) *v = in.i32be();
    in.bytes(&d.alpha, sizeof d.alpha);
    d.grade = in.i32be();
    d.nextGrade = in.i32be();
    in.bytes(&d.gradeBlend, sizeof d.gradeBlend);
    d.reserved = in.i32be();
    if (!d.summary.LoadState(in) || !in.ok()) return false;
    *this = d;
    return true;
}

std::function<void(const COMBO_PATTERN_DRAW&)>& ComboPatternSink()
{
    static std::function<void(const COMBO_PATTERN_DRAW&)> sink;
    return sink;
}

namespace {

std::unordered_map<std::string, int32_t>& PatternCache()
{
    static std::unordered_map<std::string, int32_t> cache;
    return cache;
}

void DrawComboPattern(const COMBO_PATTERN_DRAW& d)
{
    // A name that was not found arrives as -1 and is skipped, before the sink sees it.
    if (d.pattern < 0) return;
    if (const auto& sink = ComboPatternSink()) {
        sink(d);
        return;
    }
    CPaniData& data = HudComboData();
    data.SetPosition(0, 0);
    data.SetLocalPosition(float(d.x), float(d.y));
    data.priority = d.layer;
    // Alpha goes into the top byte over white: 0.5 becomes 127, giving 0x7FFFFFFF. The data object
    // is shared by all draws, so position, layer and colour are set anew each time.
    data.colour = uint32_t(std::clamp(int32_t(d.alpha * 255.0f), 0, 255)) << 24 | 0xFFFFFFu;
    DrawPaniPattern(data, d.ratio, d.pattern, d.next);
}

std::string ComboFormat(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

}  // namespace

int32_t ComboPattern(const std::string& name)
{
    auto& cache = PatternCache();
    const auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const int32_t index = HudComboData().FindPattern(name.c_str());
    // A miss is stored as well, so a missing name is searched for only once.
    cache.emplace(name, index);
    return index;
}

namespace {

// A number of the display: kind 0 "%d" white, 1 "+%d" blue, 2 "%d" red, 3 "%d" the damage digits;
// x is where the number ends once advanced by five glyphs.
void DrawComboNumber(int32_t value, int32_t kind, int32_t x, int32_t y, int32_t layer, float alpha, bool invalid)
{
    const char* prefix = "wh_dm";
    const char* format = "%d";
    int32_t spacing = 14;
    switch (kind) {
    case 0: spacing = 10; break;
    case 1: prefix = "bl_dm", format = "+%d", spacing = 10; break;
    case 2: prefix = "rd_dm", spacing = 10; break;
    case 3: prefix = invalid ? "invalid_" : "damage_", spacing = 22; break;
    default: break;
    }
    const int32_t base = ComboPattern(std::string(prefix) + "0_10");
    // Without this check the offsets below would be added to -1 and select unrelated patterns.
    if (base < 0) return;
    char text[16];
    std::snprintf(text, sizeof text, format, std::clamp(value, -99999, 99999));
    // Glyphs are placed from the last to the first, so numbers line up on the right. For "+120"
    // with spacing 10 and x 160 the pen starts at 210, putting 0 at 200, 2 at 190, 1 at 180 and
    // the plus at 170.
    int32_t pen = x + 5 * spacing;
    for (size_t i = std::char_traits<char>::length(text); i-- > 0;) {
        const char c = text[i];
        int32_t pattern = -1;
        // Glyphs lie six patterns apart starting at the digit 0, so 7 is base + 42, with minus and
        // plus following the 9.
        if (c >= '0' && c <= '9') pattern = base + 6 * (c - '0');
        else if (c == '-') pattern = base + 60;
        else if (c == '+') pattern = base + 66;
        else continue;
        pen -= spacing;
        DrawComboPattern({pattern, -1, 0.0f, pen, y, layer, alpha});
    }
}

}  // namespace

void COMBO_DISPLAY::Render() const
{
    if (int32_t(alpha * 255.0f) == 0 || summary.hits < 1) return;
    const int32_t x0 = side == 1 ? 860 : 0;
    const int32_t layer = HudLayerBase();
    // Once a line about an escapable hit has been posted, the alternative artwork stays until the
    // summary is cleared.
    const bool invalid = summary.invalidPosted > 0;
    const auto draw = [&](const std::string& name, int32_t x, int32_t y) {
        DrawComboPattern({ComboPattern(name), -1, 0.0f, x, y, layer, alpha});
    };
    // The hit count; a space draws nothing.
    const std::string count = CounterText();
    for (size_t i = 0; i < count.size(); ++i) {
        if (count[i] < '0' || count[i] > '9') continue;
        draw(ComboFormat(invalid ? "combo_r%c_10" : "combo_%c_10", count[i]), x0 + 210 + 50 * int32_t(i), 160);
    }
    draw(invalid ? "combo_rhit_10" : "combo_hit_10", x0 + 212, 215);
    const int32_t a = x0 + 50;
    const auto& sums = summary.sums;
    if (sums[COMBO_SUMMARY::kSumW0] >= 1) {
        DrawComboNumber(sums[COMBO_SUMMARY::kSumW2], 3, a + 58, 258, layer, alpha, invalid);
        draw(invalid ? "invalid_damage_01" : "damage_damage01", a + 162, 258);
    }
    // The rows below the big number are a breakdown: the w[0] sum appears only when w[1] or w[3]
    // added something, and the w[1] sum only when it is not zero.
    if (sums[COMBO_SUMMARY::kSumW1] != 0 || sums[COMBO_SUMMARY::kSumW3] != 0) {
        DrawComboNumber(sums[COMBO_SUMMARY::kSumW0], 0, a + 110, 284, layer, alpha, invalid);
        draw("basicDM001", a + 162, 284);
    }
    if (sums[COMBO_SUMMARY::kSumW1] != 0) {
        DrawComboNumber(sums[COMBO_SUMMARY::kSumW1], 1, a + 110, 300, layer, alpha, invalid);
        draw("KXTSBonus001", a + 162, 300);
    }
    if (grade >= 0) {
        const char* splash = invalid ? "hit_blood_r%03d" : "hit_blood%03d";
        DrawComboPattern({ComboPattern(ComboFormat(splash, grade)), ComboPattern(ComboFormat(splash, nextGrade)), gradeBlend,
                          x0 + 215, 200, layer, alpha});
    }
    // The stun bars: the frame under bar b under bar c.
    const COMBO_STUN_BARS bars = ComboStunBars(side);
    int32_t c = bars.passed, b = bars.total;
    // With no fighter in knock-back, or a step that lasts until landing, both bars stand full.
    if (bars.kind == 0 || c < 0) c = b = 45;
    // The bars go as soon as the combo ends, while the count and damage above stay through the
    // hold and fade.
    if (summary.active == 0 || b <= 0) return;
    static constexpr uint32_t kColours[3][2] = {{0xFFE180E1u, 0xFFC00000u}, {0xFFE16C00u, 0xFFA0A000u},
                                                {0xFFFFFFFFu, 0xFF0894FFu}};
    const auto& colours = kColours[size_t(std::clamp(bars.colour, 0, 2))];
    for (const auto& [value, colour] : {std::pair{c, colours[0]}, std::pair{b, colours[1]}}) {
        // 45 frames fill the 290 pixels and longer stuns are cut there; 30 frames give 193. Side 0
        // keeps its right edge at 290 and side 1 its left edge at 990, so the bars mirror each
        // other.
        const int32_t width = int32_t(std::clamp<int64_t>(int64_t(value) * 290 / 45, 0, 290));
        QueueHudSprite({HUD_SPRITE::kNoTexture, side == 0 ? 290 - width : 990, 234, width, 2, 0, 0, 0, 0, colour, 0,
                        layer + 1},
                       nullptr);
    }
    QueueHudSprite({HUD_SPRITE::kNoTexture, side == 0 ? 0 : 989, 233, 292, 4, 0, 0, 0, 0, 0xFF000000u, 0, layer + 1},
                   nullptr);
}

void LoadComboDisplay()
{
    ReleaseComboDisplay();
    LoadHudComboData();
    // Remembered indices, misses included, belong to the combo data loaded before, so they must
    // not outlive a new load.
    PatternCache().clear();
    COMBO_MANAGER& m = ComboManager();
    for (int32_t side = 0; side < 2; ++side) m.messages[size_t(side)].Init(side);
}

void COMBO_MANAGER::Reset()
{
    for (int32_t side = 0; side < 2; ++side) {
        records[size_t(side)].Init(side, this);
        messages[size_t(side)].side = side;
        messages[size_t(side)].Reset();
    }
    current.fill(0);
    previous.fill(0);
    currentSize = previousSize = 0;
    // With both snapshots marked invalid, the first draw after a reset shows the live state
    // instead of one from before it.
    currentValid = 0;
    previousValid = 0;
}

void ResetComboDisplay()
{
    ComboManager().Reset();
}

void ReleaseComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    for (BTL_HUD_MESSAGES& msg : m.messages) msg.Release();
}

void UpdateComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    for (size_t side = 0; side < 2; ++side) {
        // The display steps before the messages, so a rate line posted in this frame is already
        // there when the messages update.
        m.records[side].Update();
        m.messages[side].Update();
    }
}

size_t SaveComboDisplayState(std::span<uint8_t> buffer)
{
    COMBO_MANAGER& m = ComboManager();
    bytes::SpanWriter out(buffer);
    for (size_t side = 0; side < 2; ++side) {
        // The messages write to a growing writer rather than a span, so their image goes through
        // `staging` first. Each side is stored as messages, then display, and
        // LoadComboDisplayState depends on that order.
        m.staging.clear();
        m.messages[side].SaveState(m.staging);
        out.bytes(std::span<const uint8_t>(m.staging.data()));
        m.records[side].SaveState(out);
    }
    if (!out.ok()) {
        LogDataError(__func__, __LINE__, "combo display image needs more than %zu bytes; not saved",
                     buffer.size());
        return 0;
    }
    return out.position();
}

size_t LoadComboDisplayState(std::span<const uint8_t> buffer)
{
    COMBO_MANAGER& m = ComboManager();
    // A block that does not read whole puts the display back as it was.
    bytes::ByteWriter& before = m.backup;
    before.clear();
    // Messages are loaded in place and need this copy for a rollback. The displays are loaded into
    // a local copy that replaces the live ones only after both sides have been read.
    for (size_t side = 0; side < 2; ++side) m.messages[side].SaveState(before);
    std::array<COMBO_DISPLAY, 2> records = m.records;
    bytes::ByteReader in(buffer);
    bool ok = true;
    for (size_t side = 0; side < 2 && ok; ++side) {
        ok = m.messages[side].LoadState(in) != 0 && records[side].LoadState(in);
    }
    if (!ok) {
        bytes::ByteReader back(before.data());
        for (size_t side = 0; side < 2; ++side) m.messages[side].LoadState(back);
        return 0;
    }
    m.records = records;
    return in.position();
}

void PushComboDisplaySnapshot()
{
    COMBO_MANAGER& m = ComboManager();
    // The old current image has to move to `previous` before the save below overwrites it.
    std::copy_n(m.current.data(), m.currentSize, m.previous.data());
    m.previousSize = m.currentSize;
    m.previousValid = m.currentValid;
    const size_t n = SaveComboDisplayState(m.current);
    // An image that did not fit is not a state to come back to.
    m.currentSize = n;
    m.currentValid = n != 0 ? 1 : 0;
}

void RestorePreviousComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    // Does nothing while no earlier snapshot exists, which leaves the live state in place for
    // drawing.
    if (m.previousValid) LoadComboDisplayState(std::span<const uint8_t>(m.previous.data(), m.previousSize));
}

void RestoreCurrentComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    if (m.currentValid) LoadComboDisplayState(std::span<const uint8_t>(m.current.data(), m.currentSize));
}

void DrawComboDisplay()
{
    COMBO_MANAGER& m = ComboManager();
    // Trace: the first draw after a reset saves state A, has no previous snapshot and shows A. The
    // second saves B and shows A, and the third saves C and shows B.
    PushComboDisplaySnapshot();
    // When the live state could not be saved it is drawn as it stands, since nothing could put it
    // back after showing the previous one.
    if (m.currentValid) RestorePreviousComboDisplay();
    for (size_t side = 0; side < 2; ++side) {
        if (m.drawSide) m.drawSide(m.records[side], m.messages[side]);
        else m.records[side].Render();
        m.messages[side].Render();
    }
    // Must come after both sides are drawn, or the battle would carry on from the older state. If
    // the save failed nothing was swapped in, and this call does nothing.
    RestoreCurrentComboDisplay();
}
