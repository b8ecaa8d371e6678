/*
 * Runs a timed list of bonus lines and draws it. Start fills the entries with kinds, values and
 * staggered delays, Update counts each delay down and then raises that entry's progress, and Draw
 * turns progress into position, opacity and divider width through the pure helper functions. Time
 * is counted in Update calls, so it has to run once per frame. The one shared tally lives here and
 * is handed out by reference.
 */
#include "code/btlfunc/training/btlbonustally.h"

#include <algorithm>
#include <string>

#include "code/sysgrpfont/sysstring.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The literal delays 14, 28 and 42 in Start are multiples of this step and have to change with it.
constexpr int32_t kDelayStep = 14;
constexpr int32_t kSoundProgress = 8;
constexpr int32_t kTallySound = 152;
constexpr int32_t kDoneAfterFrames = 300;

BTL_BONUS_TALLY g_tally;

} // namespace

BTL_BONUS_TALLY& GetBonusTally() { return g_tally; }

void BTL_BONUS_TALLY::Clear()
{
    done = 1;
    active = 0;
    frames = 0;
    // Old entries stay in the array; count 0 hides them because the loops stop at count.
    count = 0;
}

int BTL_BONUS_TALLY::Start(const RoundEnd& round, const std::array<int64_t, 6>& bonus)
{
    // Clearing comes before the test, so a round that does not qualify also ends a tally still on
    // show.
    Clear();
    if (!round.endWord || round.secondEndWord || round.winnerSide < 0 || !round.scoreAttack) return 0;
    done = 0;
    active = 1;
    // Four fixed lines, up to three optional ones and two closing ones make 9 at most, within the
    // 10 entries; the lambda checks no bound itself.
    auto add = [this](int32_t kind, int64_t value, int32_t delay) { entries[size_t(count++)] = {kind, value, delay, 0}; };
    add(1, bonus[0], 0);
    add(2, bonus[0], 14);
    add(3, bonus[1], 28);
    add(4, bonus[2], 42);
    int32_t n = 4;
    // Kinds 6, 7, 5 in that order, each only with a non-zero word.
    for (const auto [kind, word] : {std::pair{6, 4}, std::pair{7, 5}, std::pair{5, 3}}) {
        // A skipped kind uses up no delay step, so the next line takes its place in time.
        if (bonus[size_t(word)] == 0) continue;
        add(kind, bonus[size_t(word)], kDelayStep * n);
        ++n;
    }
    int64_t sum = 0;
    for (int64_t b : bonus) sum += b;
    add(8, sum, kDelayStep * n);
    // The divider needs 24 frames to open, so a total 28 frames later finds it at full width.
    add(9, sum, kDelayStep * n + 28);
    return 1;
}

int32_t BTL_BONUS_TALLY::Update(void (*playSound)(int32_t element))
{
    ++frames;
    if (active) {
        for (int i = 0; i < count; ++i) {
            Entry& e = entries[size_t(i)];
            // A delay of 14 takes 14 calls to run out; progress is 1 on call 15 and the sound
            // comes on call 22.
            if (e.delay > 0) {
                --e.delay;
                continue;
            }
            ++e.progress;
            if (e.progress == kSoundProgress && e.kind != 1 && e.kind != 8 && playSound) playSound(kTallySound);
        }
    }
    // Only done changes here: active stays set, so the finished list is still drawn until Clear.
    if (done == 0 && frames > kDoneAfterFrames) done = 1;
    return frames;
}

std::array<TALLY_DIGIT, 9> TallyNumberPlaces(int64_t value)
{
    std::array<TALLY_DIGIT, 9> places{};
    int first = 0;
    if (value > 0) {
        places[0] = {0, true};
        places[1] = {0, true};
        first = 2;
    }
    int64_t rest = value < 0 ? 0 : value;
    bool runOut = false;
    for (int p = first; p < 9; ++p) {
        if (runOut) {
            places[size_t(p)] = {int32_t(rest % 10), false};
        } else {
            places[size_t(p)] = {int32_t(rest % 10), true};
            // The last significant digit is still white and the places after it turn grey. For
            // 123, places 2 to 4 take 3, 2, 1, and place 4 sets the flag.
            if (rest < 10) runOut = true;
        }
        rest /= 10;
    }
    return places;
}

TALLY_LINE_PLACE TallyLinePlace(int32_t progress)
{
    // The remaining way in thousandths, squared below so that lines slow down as they arrive.
    // Progress 10 gives 500, a slide of 250, x 374 and alpha 192. Without the floor at 0 the
    // square would grow again after frame 20.
    const int32_t e = std::max(0, (20 - progress) * 50);
    const int32_t slide = e * e / 1000;
    return {390 - slide * 64 / 1000, 255 - slide * 255 / 1000};
}

int32_t TallyDividerWidth(int32_t progress)
{
    int32_t g = 1000;
    if (progress < 24) {
        const int32_t rest = 1000 - progress * 1000 / 24;
        g = 1000 - rest * rest / 1000;
    }
    return g * 600 / 1000;
}

namespace {

constexpr int32_t kTextLayer = 510, kImageLayer = 766;
constexpr int32_t kFontEntry = 0;

// The system string of each text line's kind (kinds 2 to 7 and the total, 9).
int32_t LineString(int32_t kind)
{
    switch (kind) {
    case 2: return 144;
    case 3: return 145;
    case 4: return 146;
    case 6: return 147;
    case 7: return 148;
    case 5: return 149;
    case 9: return 150;
    default: return -1;
    }
}

uint32_t White(int32_t alpha) { return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0xFFFFFFu; }
uint32_t Grey(int32_t alpha) { return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0x808080u; }

void Glyphs(int32_t x, int32_t y, const char* text, uint32_t colour)
{
    GetSysGrpFont().DrawText(kFontEntry, static_cast<CDrawList*>(nullptr), x, y, text, -1, -1, colour, kTextLayer);
}

// Nine places from x + 520 leftwards, 18 pixels apart; a comma before places 3 and 6 moves them and
// the places after them 6 pixels further left.
void DrawNumber(int32_t x, int32_t y, int64_t value, int32_t alpha)
{
    const std::array<TALLY_DIGIT, 9> places = TallyNumberPlaces(value);
    int32_t shift = 0;
    for (int32_t p = 0; p < 9; ++p) {
        const uint32_t colour = places[size_t(p)].white ? White(alpha) : Grey(alpha);
        // The comma takes the colour of the digit to its left, so it greys out with the leading
        // zeros.
        if (p == 3 || p == 6) {
            Glyphs(x + 520 - 18 * p - shift + 8, y, ",", colour);
            shift += 6;
        }
        const char digit[2] = {char('0' + places[size_t(p)].digit), 0};
        Glyphs(x + 520 - 18 * p - shift, y, digit, colour);
    }
}

} // namespace

void BTL_BONUS_TALLY::Draw(D3DTEX_ST* sheet) const
{
    if (!active) return;
    int32_t y = 220;
    for (int32_t i = 0; i < count; ++i) {
        const Entry& e = entries[size_t(i)];
        // Waiting entries are drawn as well, but progress 0 gives them alpha 0 or width 0.
        const TALLY_LINE_PLACE at = TallyLinePlace(e.progress);
        if (e.kind == 9) y += 16;
        if (e.kind == 1) {
            if (sheet) DrawTextureRect(nullptr, sheet, at.x, y - 32, 128, 40, 0, 216, 128, 40, White(at.alpha), 0, kImageLayer, true);
        } else if (e.kind == 8) {
            const int32_t w = TallyDividerWidth(e.progress);
            if (sheet) DrawTextureRect(nullptr, sheet, (1280 - w) / 2, y, w, 24, 0, 120, 24, 24, White(255), 0, kImageLayer, true);
            // The divider moves y on by only 16 and the total adds 16 more: without optional lines
            // they stand at 348 and 380.
            y -= 16;
        } else {
            const char* text = GetSysString(LineString(e.kind));
            Glyphs(at.x, y, text ? text : "", White(at.alpha));
            DrawNumber(at.x, y, e.value, at.alpha);
        }
        y += 32;
    }
}
