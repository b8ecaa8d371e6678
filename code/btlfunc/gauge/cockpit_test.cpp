/*
 * Checks the cockpit and its parts without graphics or files: the draw sink is replaced by
 * recorders, so a test sets fields or feeds a battle, runs Update or Draw, and compares the queued
 * rectangles and texts with worked positions. The later tests go through FeedCockpit or through
 * the match session, the profiles and the room, which outlive a single test and are therefore put
 * back at the end. Several parts show what the previous draw recorded, so the order of Update and
 * Draw calls matters in the expectations.
 */
#include "code/btlfunc/gauge/cockpit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/wincounttext.h"
#include "code/sysgrpfont/sysstring.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"

namespace {

using namespace battletest;

// Records what the cockpit queues, whatever its textures.
struct CockpitTest : ::testing::Test {
    SyntheticBattle b;
    // This is the cockpit inside the HUD of the synthetic battle, not a separate one, so
    // FeedCockpit and HudLayerBase reach the same object that the tests inspect. It refers into b,
    // which is therefore declared first.
    CBattleCockpit& c = BattleHud(b.world).cockpit;
    std::vector<HUD_SPRITE> sprites;
    std::vector<HUD_TEXT> texts;

    CockpitTest()
    {
        // The texture pointer is ignored, since it is null here; tests tell sprites apart by the
        // slot number and the source row instead.
        HudDrawSink().sprite = [this](const HUD_SPRITE& s, D3DTEX_ST*) { sprites.push_back(s); };
        HudDrawSink().text = [this](const HUD_TEXT& t) { texts.push_back(t); };
        HudSystemStrings() = [](int32_t id) -> const char* {
            switch (id) {
            case 126: return "SCORE";
            case 128: return "TIME";
            case 129: return "WIN";
            case 130: return "WINS";
            case 135: return "ARCADE";
            default: return nullptr;
            }
        };
        c.Load();  // no files here: null textures, the animations empty, active
    }
    ~CockpitTest() override
    {
        // The hooks are global and the recorders capture this fixture, so leaving them set would
        // let a later draw write into a destroyed object.
        HudDrawSink() = {};
        HudSystemStrings() = nullptr;
    }

    // Clears both recordings first, so the result holds what this one call queued. The rectangles
    // are returned as a copy; the texts stay in the member for the caller to read.
    std::vector<HUD_SPRITE> Drawn(auto&& draw)
    {
        sprites.clear();
        texts.clear();
        draw();
        return sprites;
    }
    // The source row names the element within a texture, for example row 208 of texture 0 for the
    // timer digits.
    static std::vector<HUD_SPRITE> With(const std::vector<HUD_SPRITE>& all, int32_t texture, int32_t srcY)
    {
        std::vector<HUD_SPRITE> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                     [&](const HUD_SPRITE& s) { return s.texture == texture && s.srcY == srcY; });
        return out;
    }
    // The whole state block as bytes, which lets a test compare the saved state of the cockpit and
    // its parts in one go.
    std::vector<uint8_t> Image() const
    {
        bytes::ByteWriter out;
        c.SaveState(out);
        return out.data();
    }
};

TEST_F(CockpitTest, AppearScheduleFromHidden)
{
    c.StartRound();
    // StartRound leaves fade state 2; this step turns it back to 0, so the request below starts
    // from a settled, hidden cockpit.
    c.Update();  // the disappearing frame
    EXPECT_EQ(c.ScaleAlpha(255), 0);
    EXPECT_EQ(c.GetSlideOffset(), 180);
    c.ShowImmediately(false);
    int firstVisible = -1, full = -1;
    // Ninety frames leave room for the last ramp: the level is full after about 46 frames, and the
    // second level then needs about 30 more before the ready flags are set.
    for (int frame = 0; frame < 90; ++frame) {
        c.Update();
        if (firstVisible < 0 && c.ScaleAlpha(255) > 0) firstVisible = frame;
        if (full < 0 && c.fadeLevel == 10000) full = frame;
    }
    // By the steps in StepFade the first visible frame is 31: the level is 1 at frame 30, which
    // still scales to alpha 0, and 223 one frame later.
    EXPECT_GE(firstVisible, 30) << "hidden for 30 frames";
    EXPECT_LE(full, 75) << "full by frame 75";
    EXPECT_EQ(c.fadeState, 0);
    EXPECT_EQ(c.GetSlideOffset(), 0);
    EXPECT_EQ(c.secondLevel, 10000);
    EXPECT_EQ(c.ready0, 1);
}

TEST_F(CockpitTest, ScaleAlphaSlideAndShowRules)
{
    const struct {
        int32_t level, a, want;
    } cases[] = {{10000, 255, 255}, {10000, 100, 100}, {39, 255, 0}, {5000, 255, 127}, {5000, 100, 49}, {0, 10, 0}};
    // Level 39 is the highest that still gives 0, as 39 * 255 = 9945 is below 10000. Level 5000
    // gives 127 for a full alpha and 49 for 100, both rounded down.
    for (const auto& k : cases) {
        c.fadeLevel = k.level;
        EXPECT_EQ(c.ScaleAlpha(k.a), k.want) << k.level << " " << k.a;
    }
    c.fadeLevel = 39;
    // The fade state is not 1 here, so the 180 comes from the invisible alpha alone.
    EXPECT_EQ(c.GetSlideOffset(), 180);
    c.fadeLevel = 5000;
    c.fadeState = 1;
    c.slideFactor = 0.5f;
    // 0.5 * 0.5 * 180 = 45.
    EXPECT_EQ(c.GetSlideOffset(), 45);

    // Already full: an appear request does not restart the animation.
    c.fadeLevel = 10000;
    // The 7 is a marker: a restarted appearance would set the frame count back to 0.
    c.fadeFrames = 7;
    c.ShowImmediately(false);
    EXPECT_EQ(std::tuple(c.fadeLevel, c.fadeState, c.fadeFrames), std::tuple(10000, 0, 7));
    // Mode 2 shows at once.
    c.Hide(true);
    c.cockpitMode = 2;
    c.ShowImmediately(false);
    EXPECT_EQ(std::tuple(c.fadeLevel, c.fadeState), std::tuple(10000, 0));
    EXPECT_EQ(CockpitModeFor(5), 2);
    EXPECT_EQ(CockpitModeFor(4), 1);
    EXPECT_EQ(CockpitModeFor(3), 0);

    c.SetPrioUpper(true);
    // layerUpper is a constant 706 here; SetPrioUpper changes layerBase alone.
    EXPECT_EQ(std::tuple(c.layerBase, c.layerUpper, HudLayerBase()), std::tuple(706, 706, 706));
    c.SetPrioUpper(false);
    EXPECT_EQ(HudLayerBase(), 320);
}

TEST_F(CockpitTest, ViewModesAndModeTwoHideTheParts)
{
    c.Hp(0).health = 0.5f;
    c.Update();
    EXPECT_FALSE(Drawn([&] { c.Draw(); }).empty());
    // The view mode is not in the draw record, so it takes effect on the very next Draw and not
    // one draw late.
    for (int32_t mode : {1, 2}) {
        c.viewMode = mode;
        EXPECT_TRUE(Drawn([&] { c.Draw(); }).empty()) << mode;
    }
    c.viewMode = 0;
    c.cockpitMode = 2;
    const auto drawn = Drawn([&] { c.Draw(); });
    EXPECT_TRUE(With(drawn, 3, 240).empty()) << "no health frames";
    EXPECT_TRUE(With(drawn, 0, 208).empty()) << "no timer";
    EXPECT_FALSE(With(drawn, 0, 64).empty()) << "the gauge panels stay";

    // Without Load active stays 0, so Update returns before it reaches the parts and the health
    // set below is not taken over.
    CBattleCockpit unloaded;
    EXPECT_TRUE(Drawn([&] { unloaded.Draw(); }).empty());
    unloaded.Hp(0).health = 1.0f;
    unloaded.Update();
    EXPECT_EQ(unloaded.Hp(0).shownHealth, 0.0f) << "an unloaded cockpit's parts do not update";
}

TEST_F(CockpitTest, HealthBarWidthsAndTrail)
{
    const struct {
        float ratio;
        int32_t flag, width, row;
    } cases[] = {{1.0f, 0, 440, 0}, {0.999f, 0, 439, 16}, {0.999f, 1, 439, 32}, {0.5f, 0, 220, 16}};
    for (const auto& k : cases) {
        CBCockpit_HP& hp = c.Hp(1);
        hp.health = hp.trail = hp.trailTarget = k.ratio;
        // The flag picks the strip's row for a bar that is not full: 0.999 reads row 16 without it
        // and row 32 with it. A full bar reads row 0. The width is the ratio of 440 rounded down,
        // so 0.999 gives 439.
        hp.barColourFlag = k.flag;
        hp.Update();
        const auto drawn = Drawn([&] { hp.Draw(); });
        const auto solid = std::find_if(drawn.begin(), drawn.end(), [](const HUD_SPRITE& s) { return s.srcH == 16; });
        ASSERT_NE(solid, drawn.end());
        EXPECT_EQ(std::tuple(solid->w, solid->srcY, solid->x), std::tuple(k.width, k.row, 696)) << k.ratio;
        // Forgets the recorded draw, so the next case shows its own values and not those of the
        // case before.
        hp.guard = {};
    }
    // Side 0 grows to the left from 584 and reads its strip mirrored.
    CBCockpit_HP& hp = c.Hp(0);
    hp.health = 0.5f;
    hp.trail = 0.8f;
    hp.trailTarget = 0.5f;
    hp.Update();
    // The trail covers 15 percent of the remaining distance in an update: from 0.8 towards 0.5
    // that is 0.045, which leaves 0.755.
    EXPECT_FLOAT_EQ(hp.trail, 0.8f - 0.3f * 0.15f);
    auto drawn = Drawn([&] { hp.Draw(); });
    const auto trail = With(drawn, 2, 48);
    ASSERT_EQ(trail.size(), 1u);
    // The trail is drawn just where it reaches past the health: 0.755 * 440 gives 332, less the
    // 220 of health makes 112 wide. It ends where the health begins, at 364, so it starts at 252.
    const int32_t t = int32_t(hp.trail * 440.0f) - 220;
    EXPECT_EQ(std::tuple(trail[0].x, trail[0].w), std::tuple(144 + 440 - 220 - t, t));
    // Near the target the step is at least 0.001 and snaps; a heal moves the trail up at once.
    hp.trail = 0.5005f;
    hp.Update();
    EXPECT_EQ(hp.trail, 0.5f);
    hp.trailTarget = 0.7f;
    hp.Update();
    EXPECT_EQ(hp.trail, 0.7f);
}

TEST_F(CockpitTest, SpecialGaugePanel)
{
    CBCockpit_Reactor& r = c.Reactor(0);
    // The value is in hundredths, so 25000 reads 250.00 and fills 25000 / 30000 of the gauge.
    r.value = 25000;
    r.maximum = 30000;
    r.Update();
    const auto drawn = Drawn([&] { r.Draw(); });
    const auto bar = With(drawn, 2, 112);
    ASSERT_FALSE(bar.empty());
    int32_t barWidth = 0;
    // The bar for whole stocks may be queued in several pieces, so their widths are added: two
    // thirds of 296, rounded down, is 197.
    for (const HUD_SPRITE& s : bar) barWidth += s.w;
    EXPECT_EQ(barWidth, 197) << "two of three stocks";
    const auto partial = With(drawn, 2, 96);
    ASSERT_EQ(partial.size(), 1u);
    // 296 * 25000 / 30000 is 246 rounded down. Side 0 keeps its right edge at 114 + 296 and grows
    // to the left.
    EXPECT_EQ(std::tuple(partial[0].w, partial[0].x), std::tuple(246, 114 + 296 - 246)) << "83 percent";
    // "250.00": large 2, 5, 0 at x, x + 15, x + 30; the point at x + 40; decimals at x + 48, x + 60.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> glyphs;
    for (const HUD_SPRITE& s : drawn) {
        // Row 400 holds the large digits and row 432 the small ones. Glyphs are 24 apart in the
        // source, so 2 is at 48, 5 at 120 and the point, glyph 11, at 264.
        if (s.srcY == 400 || s.srcY == 432) glyphs.emplace_back(s.x, s.srcX, s.srcY);
    }
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> want = {
        {110, 48, 400}, {125, 120, 400}, {140, 0, 400}, {150, 264, 432}, {158, 0, 432}, {170, 0, 432}};
    EXPECT_EQ(glyphs, want);
    const auto dividers = With(drawn, 0, 128);
    ASSERT_EQ(dividers.size(), 2u);
    EXPECT_EQ(std::tuple(dividers[0].x, dividers[1].x), std::tuple(114 + 94, 114 + 188));

    // Below 1,000 only the units digit (at x + 30) and the decimals.
    r.value = 999;
    r.Update();
    glyphs.clear();
    for (const HUD_SPRITE& s : Drawn([&] { r.Draw(); })) {
        if (s.srcY == 400) glyphs.emplace_back(s.x, s.srcX, s.srcY);
    }
    // 999 reads 9.99: the units digit 9 is at 9 * 24 = 216 in the source. The filter above takes
    // the large row alone, so the decimals are not compared here.
    EXPECT_EQ(glyphs, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{140, 216, 400}}));

    // A gauge of no length: no width, no dividers, nothing divided by zero.
    r.value = 0;
    r.maximum = 0;
    // The badge expected below shows that the draw carries on past the empty gauge and does not
    // simply stop.
    r.state = 1;
    r.Update();
    const auto none = Drawn([&] { r.Draw(); });
    EXPECT_TRUE(With(none, 2, 64).empty());
    EXPECT_TRUE(With(none, 0, 128).empty());
    EXPECT_EQ(With(none, 0, 408).size(), 1u) << "the Mantle-off badge";
}

TEST_F(CockpitTest, TimerFlashRoundLabelAndWinMarks)
{
    CBCockpit_Info& info = c.Info();
    info.SetTime(11.0f);
    EXPECT_EQ(info.flashOn, 0);
    info.SetTime(10.0f);
    EXPECT_EQ(info.flashOn, 1);
    info.Update();
    info.Update();
    // Two updates of flashStep 16 make 32, which is 0x20 in the red, green and blue of the
    // additive colour checked below.
    EXPECT_EQ(info.flashLevel, 32);
    auto drawn = Drawn([&] { info.Draw(); });
    auto digits = With(drawn, 0, 208);
    ASSERT_EQ(digits.size(), 2u);
    // The digits are 32 apart in the source, so 10 seconds gives 1 at 32 and 0 at 0. They stand 28
    // apart on the screen.
    EXPECT_EQ(std::tuple(digits[0].x, digits[0].srcX, digits[1].x, digits[1].srcX), std::tuple(610, 32, 638, 0));
    EXPECT_EQ(digits[0].additive, 0x202020u);
    info.SetTime(11.0f);
    // Going back above ten seconds clears the flash level too, so no leftover brightness stays on
    // the digits.
    EXPECT_EQ(std::tuple(info.flashOn, info.flashLevel), std::tuple(0, 0));
    info.SetRound(10);
    EXPECT_EQ(With(Drawn([&] { info.Draw(); }), 0, 176).size(), 1u) << "final round";

    ROUND_WIN_RECORDS r;
    r.side[0].toWin = 2;
    r.side[0].count = 2;
    r.side[0].marks = {5, 1};
    r.side[1].toWin = 4;
    // The records are set directly and not through SetWinRecords, so no mark animation is started
    // and the check covers the standing marks alone.
    c.WinCount().records = r;
    drawn = Drawn([&] { c.WinCount().Draw(); });
    const auto marks = With(drawn, 0, 472);
    ASSERT_EQ(marks.size(), 1u) << "kind 5 counts but shows nothing; rounds to win 4 draws nothing";
    EXPECT_EQ(std::tuple(marks[0].x, marks[0].srcX), std::tuple(510, 24));
}

TEST_F(CockpitTest, PlayerLines)
{
    CBCockpit_PlayerInfo& p = c.PlayerInfo(0);
    p.playKind = 0;
    p.score = 1234;
    Drawn([&] { p.Draw(); });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "ARCADE");
    EXPECT_TRUE(texts[0].rightAlign);
    std::string digits;
    std::vector<int32_t> commaX;
    for (const HUD_TEXT& t : texts) {
        if (t.text == ",") commaX.push_back(t.x);
        // The score is queued from its lowest digit upwards, one character to a text, so inserting
        // at the front rebuilds the number as it reads. Longer texts such as the labels are passed
        // over.
        if (t.text.size() == 1 && t.text != ",") digits.insert(digits.begin(), t.text[0]);
    }
    EXPECT_EQ(digits, "000001234");
    // The commas are 39 apart: three digits, together 33 wide, and the comma's own 6.
    EXPECT_EQ(commaX, (std::vector<int32_t>{872 - 33 + 6, 872 - 33 - 6 - 33 + 6}));

    // A score of -1 means there is none, and the line then shows the total as a time.
    p.score = -1;
    p.total = 3601;
    Drawn([&] { p.DrawScoreLine(); });
    ASSERT_EQ(texts.size(), 1u);
    // The total counts frames, 3600 to the minute. 3601 is one minute and one frame, and a
    // sixtieth of a second is shown as 01 hundredths.
    EXPECT_EQ(texts[0].text, "TIME  01'00\"01");
    p.total = 100 * 3600;
    Drawn([&] { p.DrawScoreLine(); });
    // A hundred minutes would need a third digit, so the time stops at the highest one that fits.
    EXPECT_EQ(texts[0].text, "TIME  99'59\"99");

    // The record pair follows the mode text when there is no streak; a streak of 2 reads "WINS".
    p.recordCount = 3;
    p.recordTotal = 5;
    Drawn([&] { p.Draw(); });
    EXPECT_EQ(texts[1].text, "ARCADE (3/5)");
    p.streak = 2;
    Drawn([&] { p.Draw(); });
    EXPECT_EQ(texts[1].text, "2 WINS (3/5)");
}

// What the battle feeds each side's player line by mode: the computer's side and a training's
// opponent show none, so the player's mode, score and win count lines stand apart (at 10 pixels a
// character, as the sample font advances, no two drawn texts share a pixel of the line).
TEST_F(CockpitTest, PlayerLinesByModeLeaveTheComputersSideOut)
{
    // A copy of the fixture's function, held by value. Calling HudSystemStrings() inside the new
    // one would reach the new one itself and recurse without end.
    const auto strings = HudSystemStrings();
    HudSystemStrings() = [strings](int32_t id) -> const char* {
        switch (id) {
        case 136: return "SCORE ATTACK";
        case 137: return "TIME ATTACK";
        case 138: return "SURVIVAL";
        case 133: return "TRAINING";
        default: return strings(id);
        }
    };
    const struct {
        int32_t battleMode, playKind, localSide;
        uint8_t computer1;
        const char* side0;  // the texts drawn for side 0, joined by "|"
        const char* side1;
    } cases[] = {
        {0, 2, 0, 1, "SCORE ATTACK|SCORE|001,234,500", ""},  // the final score: 12,345 x 100
        {0, 4, 0, 1, "SURVIVAL| 3 WINS", ""},
        {0, 3, 0, 1, "TIME ATTACK|TIME  00'02\"00", ""},
        {0, 0, 0, 1, "ARCADE", ""},
        {0, 1, 1, 0, "", "TRAINING"},
        {3, 0, 0, 0, "TRAINING", ""},
        {1, -1, 0, 0, "2 WINS (4/6)", " (1/6)"},
        {4, 0, 0, 0, "", ""},
    };
    for (const auto& k : cases) {
        b.world.status.battleMode = k.battleMode;
        b.world.status.playKind = k.playKind;
        b.world.status.localSide = k.localSide;
        b.P(1).controlByte = k.computer1;
        for (int side : {0, 1}) {
            BATTLE_PC_INFO& info = GetPcInfo(side);
            // Both sides get the same score and survival wins, so a side that shows none is left
            // out by the mode and the player kind, not for lack of data.
            info.totalScore = 12345;
            info.survivalWins = 3;
            info.points.totalPoints = 60;
            info.points.stagePoints = 60;
            // The streak is set in battle mode 1 for side 0 alone; side 1 there shows the record
            // pair without a streak, which is why its text begins with a space.
            info.winStreak = side == 0 && k.battleMode == 1 ? 2 : 0;
            info.winCount = side == 0 ? 4 : 1;
            info.matchCount = 6;
        }
        FeedCockpit();
        for (int side : {0, 1}) {
            texts.clear();
            c.PlayerInfo(side).Draw();
            // Whole texts, and the score's digit and comma glyphs (drawn from the lowest) as one.
            std::vector<std::tuple<std::string, int32_t, int32_t>> items;
            std::string number;
            // The starting values lie beyond any drawn position, so the first glyph replaces both
            // and the range grows to cover the whole number.
            int32_t numberLeft = 9999, numberRight = -1;
            for (const HUD_TEXT& t : texts) {
                // An empty text takes up no pixels and would add a stray separator to the joined
                // string.
                if (t.text.empty()) continue;
                if (t.text.size() == 1) {
                    number.insert(0, t.text);
                    numberLeft = std::min(numberLeft, t.x);
                    numberRight = std::max(numberRight, t.x + 10);
                    continue;
                }
                const int32_t w = int32_t(t.text.size()) * 10;
                // A right-aligned text ends at its x, so its left edge is found from the width;
                // the overlap check needs real edges for both kinds.
                const int32_t x = t.rightAlign ? t.x - w : t.x;
                items.emplace_back(t.text, x, x + w);
            }
            if (!number.empty()) items.emplace_back(number, numberLeft, numberRight);
            std::string joined;
            for (size_t i = 0; i < items.size(); ++i) {
                const auto& [text, left, right] = items[i];
                joined += (i ? "|" : "") + text;
                for (size_t j = 0; j < i; ++j) {
                    // Two ranges are apart when one begins at or after the end of the other, so
                    // texts that just touch are accepted.
                    EXPECT_TRUE(left >= std::get<2>(items[j]) || right <= std::get<1>(items[j]))
                        << text << " over " << std::get<0>(items[j]);
                }
            }
            EXPECT_EQ(joined, side == 0 ? k.side0 : k.side1) << "mode " << k.battleMode << " kind " << k.playKind;
        }
    }
}

TEST_F(CockpitTest, DrawShowsThePreviousDrawAndChangesNothing)
{
    c.Hp(1).health = 1.0f;
    // Only this part is updated, not the whole cockpit, so its bar is what differs between the
    // draws.
    c.Hp(1).Update();
    c.Draw();
    c.Hp(1).health = 0.5f;
    c.Hp(1).Update();
    // fadeFrames is one of the recorded fields: Draw replaces it with the older value for a while,
    // and the comparison below would fail if it were not put back.
    c.fadeFrames = 99;
    const std::vector<uint8_t> live = Image();
    const auto drawn = Drawn([&] { c.Draw(); });
    const auto solid = std::find_if(drawn.begin(), drawn.end(),
                                    [](const HUD_SPRITE& s) { return s.x == 696 && s.srcH == 16; });
    ASSERT_NE(solid, drawn.end());
    EXPECT_EQ(solid->w, 440) << "the previous draw's bar";
    EXPECT_EQ(Image(), live) << "the live fields are untouched";
    const auto next = Drawn([&] { c.Draw(); });
    const auto half = std::find_if(next.begin(), next.end(),
                                   [](const HUD_SPRITE& s) { return s.x == 696 && s.srcH == 16; });
    ASSERT_NE(half, next.end());
    // The half bar recorded by the draw before appears now, one draw late: 0.5 * 440 = 220.
    EXPECT_EQ(half->w, 220);
}

TEST_F(CockpitTest, StateBlockRoundTrip)
{
    c.Hide(true);
    c.slideFactor = 0.5f;
    c.Hp(0).health = 0.25f;
    c.Reactor(1).value = 12345;
    c.Info().SetTime(9.0f);
    // The score needs more than 32 bits, so a block that kept just the lower half would not pass.
    c.PlayerInfo(1).score = 0x123456789LL;
    c.CharaGrp(0).SetShake(10);
    const std::vector<uint8_t> saved = Image();
    // Header: view, fade state, the slide factor's bytes as held in memory.
    ASSERT_GE(saved.size(), CBattleCockpit::kHeaderSize);
    // The slide factor follows two 4-byte integers, so it starts at byte 8. The fade state fills
    // bytes 4 to 7 with its lowest byte last, hence saved[7].
    float slide = 0.0f;
    std::memcpy(&slide, &saved[8], 4);
    EXPECT_EQ(slide, 0.5f);
    EXPECT_EQ(saved[7], 2) << "fade state, big-endian";

    // Moves the cockpit away from the saved state, so that an equal image after the load must come
    // from the load.
    for (int i = 0; i < 5; ++i) c.Update();
    c.Reactor(1).value = 0;
    c.Info().SetTime(50.0f);
    c.PlayerInfo(1).score = -1;
    bytes::ByteReader in(saved);
    EXPECT_EQ(c.LoadState(in), saved.size());
    EXPECT_EQ(Image(), saved);
    c.Update();
    const std::vector<uint8_t> afterOne = Image();
    bytes::ByteReader again(saved);
    c.LoadState(again);
    c.Update();
    // The two loads start from different states. A value that Update depends on but the block does
    // not carry could make the two results differ.
    EXPECT_EQ(Image(), afterOne) << "an update after a load gives the same values";

    // A cut block is refused and loses nothing.
    const std::vector<uint8_t> before = Image();
    // Three bytes short fails in the last part read, side 1's player line, when the others have
    // already been overwritten. That makes it a strict check that LoadState puts everything back.
    bytes::ByteReader cut(std::span<const uint8_t>(saved.data(), saved.size() - 3));
    EXPECT_EQ(c.LoadState(cut), 0u);
    EXPECT_EQ(Image(), before);
}

}  // namespace

TEST(WinCountWords, CountWordAndSpacing)
{
    struct Case {
        int32_t count;
        bool spaced;
        const char* text;
    };
    const Case cases[] = {{0, true, ""},         {1, false, "1win"},      {1, true, "1 win"},
                          {2, false, "2wins"},   {999, true, "999 wins"}, {1500, false, "999wins"}};
    // The count decides between no text, the singular and the plural, and is capped at 999; the
    // flag just adds the space.
    for (const Case& c : cases) EXPECT_EQ(FormatWinCountWords(c.count, "win", "wins", c.spaced), c.text) << c.count;
}

// The ranked win count comes from the side's profile row of the character its fighter plays.
TEST_F(CockpitTest, RankedWinCountLine)
{
    ResizeSysStrings(kSysStringTableSize);
    SetSysString(129, "WIN");
    SetSysString(130, "WINS");
    b.P(0).charaNumber = 2;
    b.P(1).charaNumber = 5;
    GetSideProfile(0).stored.versusStats[2].won[kProfileTotalIndex] = 1;
    GetSideProfile(1).stored.versusStats[5].won[kProfileTotalIndex] = 4000;
    // A lookup by the wrong character would show 7 WINS for side 1 instead of the capped 4000.
    GetSideProfile(1).stored.versusStats[2].won[kProfileTotalIndex] = 7;  // another character's row
    MatchSession& session = GetMatchSession();
    const auto lines = [&](int side) {
        // Feeds the parts on each call, so that the changes to the session and the profiles made
        // between the checks reach the player lines.
        FeedCockpit();
        texts.clear();
        c.PlayerInfo(side).Draw();
        std::vector<std::tuple<int32_t, std::string, bool>> out;
        for (const HUD_TEXT& t : texts) out.emplace_back(t.x, t.text, t.rightAlign);
        return out;
    };
    using Lines = std::vector<std::tuple<int32_t, std::string, bool>>;

    session.stream.SetNetworkBattle();
    session.onlineMode = 1;
    session.matchKind = 1;
    EXPECT_EQ(lines(0), (Lines{{580, "1 WIN", true}})) << "online: no mode or score line";
    EXPECT_EQ(lines(1), (Lines{{710, "999 WINS", false}})) << "capped at 999";
    session.matchKind = 2;
    EXPECT_TRUE(lines(1).empty()) << "the sub-kind 2 search shows no count";
    session.onlineMode = 2;
    session.matchKind = 0;
    EXPECT_TRUE(lines(1).empty()) << "a room match shows no count";
    // The room check above leaves side 0 with a win, so the count is cleared and the ranked mode
    // set again to test zero by itself.
    GetSideProfile(0).stored.versusStats[2].won[kProfileTotalIndex] = 0;
    session.onlineMode = 1;
    session.matchKind = 1;
    EXPECT_TRUE(lines(0).empty()) << "no wins, no line";

    // Session, profiles and strings are shared with other tests. The checks above are EXPECTs,
    // which do not end the test, so this clean-up also runs after a failed one.
    session.onlineMode = session.matchKind = 0;
    GetMatchStream().ClearNetworkBattle();
    ClearSideProfile(0);
    ClearSideProfile(1);
    FreeSysStrings();
}

// In a player match in a room the streak line shows the run of wins the room counts for the
// member who fights on each side, not the local player's own record.
TEST_F(CockpitTest, RoomMatchStreakComesFromTheFightingMember)
{
    CNetworkRoom& room = GetNetworkRoom();
    CRoomMatchOrder& order = room.Order();
    order.Reset();
    // The place in the play order gives the side: the first member added fights on side 0. Members
    // 4 and 1 are used so that a mix-up of member number and side would show.
    order.AddToPlayOrder(4);  // fights on side 0
    order.AddToPlayOrder(1);  // fights on side 1
    room.Profile(4).winStreak = 3;
    room.Profile(1).winStreak = 1;
    MatchSession& session = GetMatchSession();
    session.stream.SetNetworkBattle();
    const auto streakLine = [&](int side) {
        texts.clear();
        c.PlayerInfo(side).Draw();
        // Gives an empty string both when nothing was queued and when the first text is empty;
        // either way no streak is visible.
        return texts.empty() ? std::string() : texts[0].text;
    };
    for (int side : {0, 1}) {
        CBCockpit_PlayerInfo& p = c.PlayerInfo(side);
        p.online = 1;
        p.streak = 7;  // the local record, which the room match does not show
        // A total of -1 leaves out the record pair, so the line holds the streak words and nothing
        // after them.
        p.recordTotal = -1;
    }
    session.onlineMode = 2;
    EXPECT_EQ(streakLine(0), "3 WINS");
    EXPECT_EQ(streakLine(1), "1 WIN");
    room.Profile(1).winStreak = 0;
    // Nothing is fed again between the two checks, so the room's count is read at the moment of
    // drawing.
    EXPECT_EQ(streakLine(1), "") << "a member without a run shows an empty line";
    session.onlineMode = 1;
    session.matchKind = 2;
    // Here the 7 set above is expected, which shows that the room's count replaces it on the
    // screen without changing the field.
    EXPECT_EQ(streakLine(0), "7 WINS") << "other online matches keep the side's own count";

    session.onlineMode = session.matchKind = 0;
    session.stream.ClearNetworkBattle();
    // Member 1 was already set back to 0 above, so member 4 is the one left to clear.
    room.Profile(4).winStreak = 0;
    order.Reset();
}
