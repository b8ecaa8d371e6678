/*
 * Runs the combo display and its per-side summaries inside a synthetic battle and checks counters,
 * timing, drawn output and saved images. The fixture fills the pattern data with bare names and
 * routes the pattern, sprite and string calls into its own hooks, so a test reads what was drawn
 * from `patterns` and `sprites`. A typical test puts the opponent in a knock-back, adds hits to a
 * side's summary, advances frames with UpdateComboDisplay and then calls Render. The knock-back
 * has to be set before the update that should keep the combo going, and cleared before the one
 * that should end it.
 */
#include "code/btlfunc/hits/btlcombo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "librariesandsdks/dxtools/formats/panifile.h"

namespace {

// Every test runs in a battle of its own: the display belongs to the battle.
struct ComboDisplay : ::testing::Test {
    battletest::SyntheticBattle b;
    // Both lists grow in drawing order over all calls, and checks index them from the front, so a
    // test clears the list it reads right before the Render it examines.
    std::vector<COMBO_PATTERN_DRAW> patterns;
    std::vector<HUD_SPRITE> sprites;

    // The combo data with the patterns the display looks up (the damage digits in one block:
    // digit d at base + 6d).
    static void FillComboData()
    {
        CPaniData& data = HudComboData();
        data.fileData = std::make_unique<CPaniFileData>();
        const auto add = [&](const std::string& name) {
            auto p = std::make_unique<CPaniPattern>();
            p->name = name;
            data.fileData->patterns.push_back(std::move(p));
        };
        for (int d = 0; d < 10; ++d) {
            add("combo_" + std::to_string(d) + "_10");
            add("combo_r" + std::to_string(d) + "_10");
        }
        for (const char* n : {"combo_hit_10", "combo_rhit_10", "damage_damage01", "invalid_damage_01", "basicDM001",
                              "KXTSBonus001"}) {
            add(n);
        }
        for (int f = 0; f < 6; ++f) {
            add("hit_blood00" + std::to_string(f));
            add("hit_blood_r00" + std::to_string(f));
        }
        // Pads the block so that digit d lands at offset 6d: i = 12 adds "damage_2_10", i = 13
        // adds "x". The entries from 60 to 66 are filler as well, since there is no digit 10.
        for (int i = 0; i <= 66; ++i) add(i % 6 == 0 && i < 60 ? "damage_" + std::to_string(i / 6) + "_10" : "x");
    }

    void SetUp() override
    {
        // FillComboData installs a new file data object, so it runs after LoadComboDisplay and
        // decides which patterns the lookups find.
        LoadComboDisplay();
        FillComboData();
        ResetComboDisplay();
        ComboPatternSink() = [this](const COMBO_PATTERN_DRAW& d) { patterns.push_back(d); };
        HudDrawSink().sprite = [this](const HUD_SPRITE& s, D3DTEX_ST*) { sprites.push_back(s); };
        // The invalid line is put together from these three strings, with separate entries for one
        // hit and for several. Other ids give null.
        HudSystemStrings() = [](int32_t id) -> const char* {
            switch (id) {
            case 125: return "INVALID";
            case 131: return "HIT";
            case 132: return "HITS";
            default: return nullptr;
            }
        };
    }
    void TearDown() override
    {
        // The data and hooks are reached through functions outside the fixture, and two of the
        // hooks hold `this`. They are cleared here so that none of them outlives the test they
        // point into.
        HudComboData().fileData.reset();
        ComboPatternSink() = nullptr;
        HudDrawSink() = {};
        HudSystemStrings() = nullptr;
    }
    static std::vector<uint8_t> Image()
    {
        std::vector<uint8_t> buf(COMBO_MANAGER::kSnapshotSize);
        // The buffer starts at the full snapshot size and is then cut to the number of bytes
        // written, so comparing two images compares lengths too. A refused save returns 0 and
        // leaves an empty vector.
        buf.resize(SaveComboDisplayState(buf));
        return buf;
    }
    COMBO_DISPLAY& Side(int side) { return ComboManager().records[size_t(side)]; }
    // Puts the side's opponent in a knock-back, which keeps a combo on it going.
    void KnockBack(int side, bool on) { b.P(side).knockState.words[kBoundWordVectorState] = on ? 2 : 0; }
};

TEST_F(ComboDisplay, ResetGivesTheResetValuesAndImageSizes)
{
    COMBO_MANAGER& m = ComboManager();
    EXPECT_EQ(&m, &BattleHud(b.world).combo) << "the display is the battle's";
    for (int32_t side = 0; side < 2; ++side) {
        const COMBO_DISPLAY& r = m.records[size_t(side)];
        EXPECT_EQ(r.owner, &m);
        EXPECT_EQ(r.side, side);
        EXPECT_EQ(r.summary.side, side);
        EXPECT_EQ(r.state, -1);
        EXPECT_EQ(r.summary.ended, 1);
        EXPECT_EQ(r.summary.rate, 100);
        EXPECT_EQ(r.summary.rate2, 100);
        EXPECT_EQ(r.summary.extraValue, 100);
    }
    // Each side's message block, then its 152-byte display block.
    size_t messages = 0;
    for (const BTL_HUD_MESSAGES& msg : m.messages) {
        bytes::ByteWriter out;
        messages += msg.SaveState(out);
    }
    // The 152 bytes are 9 words of the display (36 bytes) followed by the summary's 29 words (116
    // bytes, its kImageSize).
    EXPECT_EQ(Image().size(), messages + 2u * 152);
}

TEST_F(ComboDisplay, TheDisplayBlockIsWrittenInItsFixedOrder)
{
    COMBO_DISPLAY d;
    d.Init(1, nullptr);
    d.restarts = 2, d.state = 10, d.counter = 7, d.alpha = 0.5f, d.grade = 3, d.nextGrade = 4, d.gradeBlend = 0.25f;
    COMBO_SUMMARY& s = d.summary;
    s.ended = 0, s.active = 1, s.rateSet = 1, s.invalidHits = 2, s.invalidPosted = 1, s.hits = 5, s.rate = 80;
    s.rateValue = 90, s.hitRecords = 6, s.rate2 = 70, s.comboFrames = 33, s.rateLineCalls = 40, s.rateStepCount = 3;
    s.extraValue = 120;
    // Marking the first and last entry shows that the twelve sums go out in index order and
    // complete. The -1 also checks that a negative value keeps all its bits.
    s.sums[0] = 1000, s.sums[11] = -1;
    std::array<uint8_t, 152> block{};
    bytes::SpanWriter out(block);
    d.SaveState(out);
    ASSERT_EQ(out.position(), 152u);

    std::vector<uint8_t> expect;
    const auto word = [&](int32_t v) {
        // Integers are stored with the highest byte first: 1000 becomes 00 00 03 E8.
        for (int shift = 24; shift >= 0; shift -= 8) expect.push_back(uint8_t(uint32_t(v) >> shift));
    };
    // Floats are expected as their bytes lie in memory, without the byte order used for the
    // integers.
    const auto raw = [&](float f) {
        uint8_t bytes[4];
        std::memcpy(bytes, &f, 4);
        expect.insert(expect.end(), bytes, bytes + 4);
    };
    for (int32_t v : {1, 2, 10, 7}) word(v);
    raw(0.5f);
    word(3), word(4);
    raw(0.25f);
    word(0);
    // The image does not follow the declaration order: `sums` is declared right after rate2 but
    // written last, behind comboFrames to extraValue. Reordering the struct must not change this
    // layout.
    for (int32_t v : {1, 0, 1, 1, 0, 2, 1, 0, 5, 80, 90, 6, 70}) word(v);  // side .. rate2
    for (int32_t v : {33, 40, 3, 120}) word(v);                            // comboFrames .. extraValue
    word(1000);
    for (int i = 1; i < 11; ++i) word(0);
    word(-1);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), expect);

    // Loading into a fresh display and saving again has to give the same bytes, which covers every
    // stored field without comparing them one by one.
    COMBO_DISPLAY back;
    bytes::ByteReader in(block);
    ASSERT_TRUE(back.LoadState(in));
    std::array<uint8_t, 152> again{};
    bytes::SpanWriter out2(again);
    back.SaveState(out2);
    EXPECT_EQ(again, block);
    // A block cut short is refused and changes nothing.
    bytes::ByteReader cut(std::span<const uint8_t>(block).first(151));
    COMBO_DISPLAY untouched;
    EXPECT_FALSE(untouched.LoadState(cut));
    EXPECT_EQ(untouched.state, -1);
}

TEST_F(ComboDisplay, RatesFollowTheirModesAndTheFirstHit)
{
    // Each row gives the state before, the arguments of ApplyRate and the state after. "raised to
    // 1" is 10 - 20 = -10, held at 1; "below 1 is 100" treats a rate of 0 as 100 before taking 50
    // % of it. "smaller keeps" shows that rateValue takes the given 60 even though the rate stays
    // 50.
    struct Case {
        const char* name;
        int32_t rate, hits, value, mode, first, enable;
        int32_t rateAfter, rateValueAfter, rateSetAfter;
    } cases[] = {
        {"multiply", 80, 3, 50, 1, 0, 1, 40, 50, 0},
        {"subtract", 80, 3, 30, 2, 0, 1, 50, 30, 0},
        {"smaller", 80, 3, 60, 0, 0, 1, 60, 60, 0},
        {"smaller keeps", 50, 3, 60, 7, 0, 1, 50, 60, 0},
        {"raised to 1", 10, 3, 20, 2, 0, 1, 1, 20, 0},
        {"below 1 is 100", 0, 3, 50, 1, 0, 1, 50, 50, 0},
        {"first hit", 80, 1, 50, 1, 70, 1, 70, 70, 1},
        {"first value too late", 80, 2, 50, 1, 70, 1, 40, 50, 0},
        {"value 0 changes nothing", 80, 3, 0, 1, 0, 1, 80, 100, 0},
        {"disabled only reads", 80, 1, 50, 1, 70, 0, 80, 100, 0},
    };
    for (const Case& c : cases) {
        COMBO_SUMMARY s;
        s.rate = c.rate;
        s.hits = c.hits;
        const int32_t got = s.ApplyRate(c.value, c.mode, c.first, c.enable);
        EXPECT_EQ(got, c.rateAfter) << c.name;
        EXPECT_EQ(s.rate, c.rateAfter) << c.name;
        EXPECT_EQ(s.rateValue, c.rateValueAfter) << c.name;
        EXPECT_EQ(s.rateSet, c.rateSetAfter) << c.name;
    }

    COMBO_SUMMARY s;
    // The starting value is taken on the first hit only, so the hit count has to be set before the
    // first call.
    s.hits = 1;
    EXPECT_EQ(s.ApplyRate2(50, 150), 100) << "the first value is held to 100 and the percent ignored";
    EXPECT_EQ(s.ApplyRate2(50, 30), 50) << "started once";
    // 50 * 1 / 100 truncates to 0, which the lower bound lifts to 1.
    EXPECT_EQ(s.ApplyRate2(1, 0), 1) << "held at 1";
    s.SetRate2(500);
    EXPECT_EQ(s.rate2, 100);

    s = COMBO_SUMMARY{};
    s.ApplyRateAtCount(1, 50);
    EXPECT_EQ(s.rateStepCount, 0) << "only while a combo runs";
    // From here the calls count 1, 2 and 3. With n = 2 just the second one halves the rate; the
    // third is already past the count.
    s.active = 1;
    s.ApplyRateAtCount(2, 50);
    EXPECT_EQ(s.rate, 100);
    s.ApplyRateAtCount(2, 50);
    EXPECT_EQ(s.rate, 50);
    EXPECT_EQ(s.rateValue, 50);
    s.ApplyRateAtCount(2, 50);
    EXPECT_EQ(s.rate, 50) << "only at the count";
    s.SetExtraValue(7);
    EXPECT_EQ(s.extraValue, 7);
}

TEST_F(ComboDisplay, AThreeHitComboRunsTheSplashHoldsAndFades)
{
    COMBO_DISPLAY& d = Side(0);
    KnockBack(1, true);
    // The first hit finds `active` at 0 and starts the summary afresh; the next two add to the
    // running combo.
    for (int i = 0; i < 3; ++i) d.summary.AddHit(1, COMBO_HIT::Damage(100), true);
    EXPECT_EQ(d.summary.hits, 3);
    // The first update only enters state 10, with the grade still at -1. The splash itself starts
    // with the following update, which is why the frames are counted from there.
    UpdateComboDisplay();
    EXPECT_EQ(d.state, 10);
    EXPECT_EQ(d.grade, -1);
    EXPECT_EQ(d.restarts, 1) << "a new combo after the last one ended";

    // The splash's frames while the combo runs: 0 to 5 over 32 frames.
    std::vector<int32_t> grades;
    for (int frame = 1; frame <= 32; ++frame) {
        UpdateComboDisplay();
        grades.push_back(d.grade);
    }
    EXPECT_EQ(grades.front(), 0);
    // grades[i] belongs to frame i + 1, so this is the fourth frame, the first one after a full
    // step of three.
    EXPECT_EQ(grades[3], 1) << "three frames a step";
    EXPECT_EQ(grades[27], 5);
    EXPECT_EQ(grades.back(), 5);
    EXPECT_FLOAT_EQ(d.gradeBlend, 1.0f);

    patterns.clear();
    d.Render();
    ASSERT_GE(patterns.size(), 2u);
    // " 3": the space draws nothing, the digit at x 260; the label at (212, 215).
    const int32_t three = ComboPattern("combo_3_10");
    EXPECT_EQ(patterns[0].pattern, three);
    EXPECT_EQ(patterns[0].x, 260);
    EXPECT_EQ(patterns[0].y, 160);
    EXPECT_EQ(patterns[1].x, 212);
    EXPECT_EQ(patterns[1].y, 215);

    // The combo ends: 40 frames held on frame 5, then 24 frames of fading.
    KnockBack(1, false);
    UpdateComboDisplay();
    EXPECT_EQ(d.state, 100);
    EXPECT_EQ(d.summary.active, 0);
    EXPECT_EQ(d.restarts, 2);
    // Starts at 1 because the update above, which moved the state to 100, is counted as the first
    // held frame.
    int held = 1;
    while (d.state == 100) {
        UpdateComboDisplay();
        ++held;
    }
    EXPECT_EQ(held, 41) << "the frame that ends it, then 40 frames";
    EXPECT_EQ(d.state, 255);
    // The update that left state 100 is not counted here; the 24 frames are those that begin in
    // state 255.
    int fading = 0;
    while (d.state == 255) {
        UpdateComboDisplay();
        ++fading;
    }
    EXPECT_EQ(fading, 24);
    EXPECT_EQ(d.alpha, 0.0f);
    patterns.clear();
    d.Render();
    EXPECT_TRUE(patterns.empty()) << "nothing is drawn once faded";
}

TEST_F(ComboDisplay, EscapableHitsPostTheInvalidLineAndSwitchTheStyle)
{
    COMBO_DISPLAY& d = Side(0);
    KnockBack(1, true);
    d.summary.AddHit(0, {}, false);  // the empty hit that starts the combo
    // Of the two bits, the update consumes 4 and leaves 2. The bit has to be set again for another
    // hit to be counted.
    b.P(1).hitCheckFlags = 2 | 4;
    UpdateComboDisplay();
    EXPECT_EQ(d.summary.invalidHits, 1);
    EXPECT_EQ(b.P(1).hitCheckFlags, 2) << "counted once";
    // The update only counts the escapable hit; the line is posted by the next AddHit. This one
    // posts "INVALID 1 HIT", and the next, after a second count, "INVALID 2 HITS".
    d.summary.AddHit(1, {}, true);
    b.P(1).hitCheckFlags = 2 | 4;
    UpdateComboDisplay();
    d.summary.AddHit(1, {}, true);
    d.summary.AddHit(1, {}, true);  // nothing new to post
    EXPECT_EQ(d.summary.invalidPosted, 2);
    const TEXT_LOG& log = ComboManager().messages[0].log;
    std::vector<std::string> lines;
    for (const TEXT_LOG_ENTRY& e : log.entries) {
        // Entries without text are skipped, so only posted lines are counted.
        if (!e.text.empty()) lines.push_back(e.text);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INVALID 1 HIT"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INVALID 2 HITS"), lines.end());

    patterns.clear();
    d.Render();
    ASSERT_FALSE(patterns.empty());
    // The hits add up to 0 + 1 + 1 + 1 = 3, and the invalid hits select the "r" form of the digit.
    EXPECT_EQ(patterns[0].pattern, ComboPattern("combo_r3_10"));
}

TEST_F(ComboDisplay, TheRateLineIsPostedWhenAFlaggedLevelIsReached)
{
    BATTLE_INFO& info = GetBattleInfo();
    // The fixture's TearDown does not put the battle info back, so the test keeps a copy and
    // restores it at the end.
    const BATTLE_INFO kept = info;
    info.comboTimeCount = 2;
    // The level reached at 60 frames carries a rate of 90, which the message shows as a factor:
    // "RATE x" becomes "RATE x0.9".
    info.SPX_PlusCorrect_ComboTime[0] = {60, 90, 1};
    info.SPX_PlusCorrect_ComboTime[1] = {0, 100, 1};
    info.SPX_PlusCorrectMessage = "RATE x";
    COMBO_DISPLAY& d = Side(1);
    KnockBack(0, true);
    d.summary.AddHit(1, {}, true);
    const TEXT_LOG& log = ComboManager().messages[1].log;
    const auto posted = [&] {
        int n = 0;
        for (const TEXT_LOG_ENTRY& e : log.entries) n += e.text == "RATE x0.9" && e.colour == 1;
        return n;
    };
    while (d.summary.comboFrames < 60) UpdateComboDisplay();
    EXPECT_EQ(posted(), 0);
    // With comboFrames at 60 the line is still absent; this update brings the count to 61 and
    // posts it. The ten updates after it stay on the same level and must not post it again.
    UpdateComboDisplay();
    EXPECT_EQ(d.summary.comboFrames, 61);
    EXPECT_EQ(posted(), 1) << "at the frame the level changes";
    for (int i = 0; i < 10; ++i) UpdateComboDisplay();
    EXPECT_EQ(posted(), 1);
    info = kept;
}

TEST_F(ComboDisplay, DamageNumbersAreClampedAndTheStunBarsQueuedUnderEachOther)
{
    COMBO_DISPLAY& d = Side(0);
    KnockBack(1, true);
    b.P(1).knockState.words[kBoundWordFramesLeft] = -1;  // until landing: the bars stand full
    // Splits into 123450 basic damage and a bonus of 6. The total of 123456 has more than five
    // digits and is shown as 99999.
    d.summary.AddHit(1, COMBO_HIT::Damage(123456, 6), true);
    UpdateComboDisplay();
    // A second update is needed to get past the entry frame, where the grade is still -1, to the
    // first splash frame.
    UpdateComboDisplay();
    patterns.clear();
    sprites.clear();
    d.Render();
    // Kind 3 from x 50 + 58 advanced by five glyphs of 22: "99999" drawn from the last digit.
    const int32_t base = ComboPattern("damage_0_10");
    std::vector<int32_t> xs;
    for (const COMBO_PATTERN_DRAW& p : patterns) {
        // The x limit keeps only the digits of this row. They end at 108 + 5 * 22 = 218, so the
        // last digit, drawn first, starts at 196.
        if (p.y == 258 && p.x < 212) xs.push_back(p.x);
    }
    ASSERT_GE(base, 0);
    EXPECT_EQ(xs, (std::vector<int32_t>{196, 174, 152, 130, 108}));
    for (const COMBO_PATTERN_DRAW& p : patterns) {
        if (p.y == 258 && p.x < 212) EXPECT_EQ(p.pattern, base + 6 * 9) << "every digit a 9";
    }
    // The other kinds' glyphs are missing: their numbers draw nothing, their labels do.
    EXPECT_EQ(std::count_if(patterns.begin(), patterns.end(), [](const COMBO_PATTERN_DRAW& p) { return p.y == 284; }), 1);
    // Bar c, bar b (both full), then the black frame under them.
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0].x, 0);
    EXPECT_EQ(sprites[0].w, 290);
    EXPECT_EQ(sprites[0].diffuse, 0xFFE180E1u);
    EXPECT_EQ(sprites[1].diffuse, 0xFFC00000u);
    EXPECT_EQ(sprites[2].w, 292);
    EXPECT_EQ(sprites[2].h, 4);
    EXPECT_EQ(sprites[2].y, 233);
}

// The stun bars follow the knock-back of the fighter the combo holds: frames left over the step's
// length, in the colours of a hit, a hold or a guard; a side-1 combo draws from x 990.
TEST_F(ComboDisplay, StunBarsShowTheHeldFightersKnockBackStep)
{
    struct Case {
        int side, framesLeft, stepTime, guard, held;
        int32_t widthC, widthB;
        uint32_t colourC;
        size_t sprites;
    };
    // The expected widths fit 290 pixels for 45 frames, truncated: 15 frames give 15 * 290 / 45 =
    // 96 and 30 give 193. A step of 90 frames would give 580 and is cut to 290. widthC belongs to
    // the frames left, widthB to the step's length.
    const Case cases[] = {
        {0, 15, 30, 0, 0, 96, 193, 0xFFE180E1u, 3},   // a hit: 15 of 30 frames left
        {0, 9, 90, 1, 0, 58, 290, 0xFFFFFFFFu, 3},    // a guard; a long step is cut at 290
        {1, 45, 45, 0, 1, 290, 290, 0xFFE16C00u, 3},  // held, on side 1
        {0, 0, 0, 0, 0, 0, 0, 0, 0},                  // a step of no length draws nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames left " << c.framesLeft << " of " << c.stepTime);
        // Every row needs a fresh summary and display state, or the hits and the splash of the
        // previous row would carry over.
        ResetComboDisplay();
        const int victim = 1 - c.side;
        KnockBack(victim, true);
        auto& words = b.P(victim).knockState.words;
        words[kBoundWordFramesLeft] = c.framesLeft;
        words[kBoundWordStepTime] = c.stepTime;
        words[kBoundWordGuard] = c.guard;
        b.P(victim).held = uint8_t(c.held);
        COMBO_DISPLAY& d = Side(c.side);
        d.summary.AddHit(1, COMBO_HIT::Damage(100, 6), true);
        UpdateComboDisplay();
        UpdateComboDisplay();
        sprites.clear();
        d.Render();
        ASSERT_EQ(sprites.size(), c.sprites);
        // With no sprites drawn there is nothing at index 0 or 1 to look at.
        if (c.sprites == 0) continue;
        EXPECT_EQ(sprites[0].w, c.widthC);
        EXPECT_EQ(sprites[1].w, c.widthB);
        // A side-0 bar keeps its right end at 290 and shrinks towards it, so 96 pixels start at
        // 194. A side-1 bar keeps its left end at 990.
        EXPECT_EQ(sprites[0].x, c.side == 0 ? 290 - c.widthC : 990);
        EXPECT_EQ(sprites[0].diffuse, c.colourC);
        b.P(victim).held = 0;
        KnockBack(victim, false);
    }
}

TEST_F(ComboDisplay, DrawShowsThePreviousDrawnFrameAndLeavesTheLiveStateAsItWas)
{
    COMBO_MANAGER& m = ComboManager();
    std::vector<int32_t> drawnHits;
    m.drawSide = [&](const COMBO_DISPLAY& r, const BTL_HUD_MESSAGES&) {
        // The hook is called for both sides; recording side 0 alone gives one entry per draw.
        if (r.side == 0) drawnHits.push_back(r.summary.hits);
    };
    m.records[0].summary.AddHit(1, {}, true);
    DrawComboDisplay();  // first draw after a reset: the live state
    m.records[0].summary.AddHit(1, {}, true);
    // Taken after the second hit and before the draw. The draw shows older state, so an equal
    // image afterwards proves that the live state was put back.
    const std::vector<uint8_t> live = Image();
    DrawComboDisplay();  // shows one hit, the state of the previous draw
    EXPECT_EQ(drawnHits, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Image(), live);
    // The previous draw happened with two hits live, so this one shows 2: the display runs one
    // draw behind.
    DrawComboDisplay();
    EXPECT_EQ(drawnHits.back(), 2);
    // The hook refers to a local vector while the manager lives on in the fixture's battle, so it
    // must not stay set after the test.
    m.drawSide = nullptr;
}

TEST_F(ComboDisplay, AnImageBeyondTheSnapshotIsRefusedAndTheLiveStateKept)
{
    COMBO_MANAGER& m = ComboManager();
    // The text alone is 80 * 300 = 24000 bytes a side. Both sides get it, as the bound applies to
    // the image of the whole display.
    for (BTL_HUD_MESSAGES& msg : m.messages)
        msg.lines.assign(80, WINDOW_LINE{1, 0, 0, 0, 1.0f, std::string(300, 'x')});  // past the bound
    std::array<uint8_t, COMBO_MANAGER::kSnapshotSize> buf{};
    EXPECT_EQ(SaveComboDisplayState(buf), 0u);

    int draws = 0;
    m.drawSide = [&](const COMBO_DISPLAY&, const BTL_HUD_MESSAGES& msg) {
        // Seeing all 80 lines means that the draw used the live state, as there is no snapshot to
        // show.
        EXPECT_EQ(msg.lines.size(), 80u);
        ++draws;
    };
    DrawComboDisplay();
    DrawComboDisplay();
    // Two draws of two sides each: an image that does not fit must not stop the drawing.
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(m.messages[0].lines.size(), 80u);
    // The failed save leaves no snapshot marked as valid, so a later draw cannot load a partial
    // one.
    EXPECT_EQ(m.currentValid, 0);
    m.drawSide = nullptr;
}

TEST_F(ComboDisplay, TheComboDisplayIsBattleStateAndTravelsWithTheBattle)
{
    Side(1).summary.AddHit(3, COMBO_HIT::Damage(90), true);
    const std::vector<uint8_t> combo = Image();
    const std::vector<uint8_t> image = b.world.SaveState();
    {
        // Another battle has its own display, untouched by this one.
        CBattleWorld other;
        // The scope makes `other` the current battle, which is where ComboManager() looks.
        // Declared after `other`, it ends first, and the fixture's battle is current again after
        // the brace.
        CBattleScope scope(other);
        EXPECT_EQ(ComboManager().records[1].summary.hits, 0);
        EXPECT_EQ(ComboManager().records[1].side, 1);
    }
    // Wipes the three hits first, so that the equal image below can only come from the load.
    ResetComboDisplay();
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(Image(), combo);
    EXPECT_EQ(Side(1).summary.TotalDamage(), 90);

    // A battle image whose combo display is cut short is refused and the display kept.
    ResetComboDisplay();
    const std::vector<uint8_t> fresh = Image();
    std::vector<uint8_t> cut(image.begin(), image.end() - 4);
    EXPECT_FALSE(b.world.LoadState(cut));
    EXPECT_EQ(Image(), fresh);
}

}  // namespace
