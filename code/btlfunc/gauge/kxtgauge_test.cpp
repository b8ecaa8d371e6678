/*
 * Drives the KXT gauges and their shared judge on a synthetic battle and compares the results with
 * values worked out by hand. Both gauges and the judge are reached through accessors, so a test
 * sets fields directly, runs one call and reads the same records back. The fixture resets them
 * first; tests that walk a table also overwrite or reset the fields that matter between rows,
 * since state carries over. A derived fixture captures the queued sprites, so drawing is checked
 * by position, source cell and colour. One block is worth 10000 of partial, and the two sides
 * share a bar of 12 blocks.
 */
#include "code/btlfunc/gauge/kxtgauge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/info/btlpcinfo.h"

namespace {

using namespace battletest;

// The battle member is declared first, so it exists before the two gauge references are bound and
// before the constructor body resets anything.
struct KxtTest : ::testing::Test {
    SyntheticBattle b;
    KXT_GAUGE& g0 = KxtGauge(0);
    KXT_GAUGE& g1 = KxtGauge(1);
    KxtTest()
    {
        // Clears gauges, judge and judge mode, then the combo display, because the lock test reads
        // the combo records and other tests depend on the judge counter starting at 0.
        ResetRoundStateGaugesAndMode();
        ResetComboDisplay();
    }
    // Pairs blocks with partial so that one comparison covers a carry: a wrong carry would show up
    // in both halves.
    static std::tuple<int32_t, int32_t> Value(const KXT_GAUGE& g) { return {g.blocks, g.partial}; }
};

TEST_F(KxtTest, SharedBar)
{
    g0.blocks = 8;
    g1.blocks = 4;
    // 8 + 4 blocks already use all 12 slots, so 15000 more leaves side 0 at exactly 8 blocks with
    // no partial.
    g0.AddValue(15000, false);
    EXPECT_EQ(Value(g0), std::tuple(8, 0)) << "the bar is full";
    g1.RemoveBlocks(1);
    // With side 1 down to 3 blocks there is room for one more. Of the 15000, 10000 becomes the
    // ninth block and the other 5000 is dropped, because 9 + 3 fills the bar again.
    g0.AddValue(15000, false);
    EXPECT_EQ(Value(g0), std::tuple(9, 0));

    // Each row sets a start value, adds an amount and names the result. 10 blocks and 9000 plus
    // 2000 makes 111000, so 11 blocks and 1000; from 11 blocks the same sum would pass 120000 and
    // is cut to 12 and 0.
    const struct {
        int32_t blocks, partial, add, wantBlocks, wantPartial;
    } cases[] = {
        {11, 9000, 2000, 12, 0},   // a carry from 11 blocks fills the gauge
        {10, 9000, 2000, 11, 1000},
        {0, 500, -2000, 0, 0},     // the borrow stops at empty
        {3, 0, -1, 2, 9999},
    };
    // Side 1 must be empty here, otherwise its blocks would lower the ceiling and the rows
    // reaching 11 and 12 blocks would stop early.
    g1.Reset();
    for (const auto& c : cases) {
        g0.blocks = c.blocks;
        g0.partial = c.partial;
        g0.AddValue(c.add, false);
        EXPECT_EQ(Value(g0), std::tuple(c.wantBlocks, c.wantPartial)) << c.blocks << " " << c.add;
    }
    // Pressure scales the amount, a judge lock takes nothing.
    g0.Reset();
    // Pressure 0 picks the minimum of 50 percent, so adding 1000 with scaling gives 500. The later
    // add asks for no scaling, so only the judge lock can be what keeps the partial at 500.
    g0.params.words[KXT_PARAMS::kPressureMin] = 50;
    g0.params.words[KXT_PARAMS::kPressureMax] = 150;
    g0.pressure = 0;
    g0.AddValue(1000, true);
    EXPECT_EQ(g0.partial, 500);
    g0.judgeLock = 1;
    g0.AddValue(1000, false);
    EXPECT_EQ(g0.partial, 500);
}

// Pressure is the distance from the view edge behind the character, as a percentage of the view's
// width after it is cut to the stage limits.
TEST_F(KxtTest, PressureFromTheView)
{
    // Facing right counts from the left edge: x 0 in -10000 to 10000 is 10000 of 20000, so 50.
    // Facing left counts from the right edge: x 5000 leaves 5000 of 20000, so 25. In the third row
    // the left edge is cut to -100000, and -50000 lies halfway to 0.
    const struct {
        int32_t left, right, limit, x;
        bool facingLeft;
        int32_t want;
    } cases[] = {
        {-10000, 10000, 100000, 0, false, 50},
        {-10000, 10000, 100000, 5000, true, 25},
        {-200000, 0, 100000, -50000, false, 50},   // the view is cut at the stage limit
        {-10000, 10000, 100000, -20000, false, 0},  // behind the view's edge
        {-300000, -200000, 100000, 0, false, 0},    // the view wholly outside: no width
    };
    for (const auto& c : cases) {
        g0.UpdatePressure(c.left, c.right, c.limit, c.x, c.facingLeft);
        EXPECT_EQ(g0.pressure, c.want) << c.left << " " << c.x;
    }
}

// Covers two per-frame movements: the real value changing by its block's rate, and the shown value
// chasing the real one.
TEST_F(KxtTest, NegativeRateHoldsABlockAndTheShownValueCatchesUp)
{
    // The rate is picked by the number of whole blocks held, so with 3 blocks word 3 applies. Word
    // 2 is positive, which makes the start of the fourth block a point where the two rates meet.
    g0.params.words[3] = -100;  // the fourth block drains
    g0.params.words[2] = 50;
    g0.blocks = 3;
    g0.partial = 50;
    // 50 - 100 would borrow from the third block and leave 2 blocks and 9950; the gauge stops at 3
    // and 0 instead.
    g0.FrameStep();
    EXPECT_EQ(Value(g0), std::tuple(3, 0)) << "held on the whole block";
    g0.FrameStep();
    EXPECT_EQ(Value(g0), std::tuple(3, 0)) << "a filling gauge stops on a draining block's boundary";
    // Catch-up: a quarter of the gap, at least 2000.
    g0.Reset();
    // The shown value starts at 0, so the gap is 40000 and a quarter of it is 10000, exactly one
    // block. The next frame has a gap of 30000 and moves 7500, both above the minimum step of
    // 2000.
    g0.blocks = 4;
    g0.FrameStep();
    EXPECT_EQ(std::tuple(g0.shownBlocks, g0.shownPartial), std::tuple(1, 0));
    g0.FrameStep();
    EXPECT_EQ(std::tuple(g0.shownBlocks, g0.shownPartial), std::tuple(1, 7500));
}

// A first break costs three blocks, a second one empties the gauge, and a lock is a separate
// state, 10, that keeps the result it replaced.
TEST_F(KxtTest, BreaksAndLocks)
{
    g0.blocks = 9;
    g0.judgeResult = 1;
    // The first argument is the length of a first break, the second that of a break during a
    // break. Nine blocks fall to 6, slotsAtBreak keeps the 9 held before, and a won result of 1
    // turns into a lost 2.
    g0.SetBreak(100, 50);
    EXPECT_EQ(std::tuple(g0.breakState, g0.blocks, g0.slotsAtBreak, g0.judgeResult), std::tuple(1, 6, 9, 2));
    EXPECT_EQ(HudMessages()[0].notice.kind, HIT_NOTICE::kKxtBreak);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(KxtJudge().slotMarks[size_t(b)], 1);
    // Lets some of the first break run out, so that the next call is not the quick second break
    // tested further down.
    for (int i = 0; i < 10; ++i) g0.breakTimer--;
    g0.SetBreak(100, 50);
    EXPECT_EQ(std::tuple(g0.breakState, g0.blocks, g0.breakLength), std::tuple(2, 0, 50)) << "a second break empties";
    g0.SetBreak(100, 50);
    EXPECT_EQ(g0.breakLength, 50) << "state 2 ignores a further break";

    // A quick second break: no notice, but it still empties.
    g1.blocks = 5;
    // A partial of 10 counts as an occupied slot, which is why slotsAtBreak is 6 with only 5 whole
    // blocks. The length -1 asks for the default, 300 here.
    g1.partial = 10;
    g1.SetBreak(-1, -1);
    EXPECT_EQ(std::tuple(g1.breakLength, g1.slotsAtBreak), std::tuple(300, 6)) << "BreakTime";
    // Overwrites the notice of the first break with -1, so any notice from the second one would be
    // visible.
    HudMessages()[1].notice.kind = -1;
    g1.SetBreak(-1, -1);
    EXPECT_EQ(HudMessages()[1].notice.kind, -1);
    EXPECT_EQ(Value(g1), std::tuple(0, 0));

    // A lock lasts until the side's own running combo has ended.
    g1.Reset();
    g1.judgeResult = 3;
    // The argument becomes the judge result during the lock, while the earlier 3 is put aside in
    // savedResult.
    g1.StartLock(2);
    EXPECT_EQ(std::tuple(g1.breakState, g1.savedResult, g1.judgeResult), std::tuple(10, 3, 2));
    // Record 1 belongs to side 1. While its combo has not ended, five frames leave the lock in
    // place; a single frame after the end releases it.
    ComboManager().records[1].summary.ended = 0;
    for (int i = 0; i < 5; ++i) g1.FrameStep();
    EXPECT_EQ(g1.breakState, 10);
    ComboManager().records[1].summary.ended = 1;
    g1.FrameStep();
    EXPECT_EQ(g1.breakState, 0);
}

TEST_F(KxtTest, MarksClearedByTheOtherSidesBlocks)
{
    g0.blocks = 4;
    // A break marks side 0's six slots even though only 4 blocks were held, so slot 5 starts
    // marked and its 0 below can only come from the update.
    g0.SetBreak(300, 300);
    g1.blocks = 7;  // reaches slots 5 and 6 .. 11 of the bar: side 0's slot 5
    UpdateKxtGauges(false);
    const auto& marks = KxtJudge().slotMarks;
    EXPECT_EQ(std::vector<int32_t>(marks.begin(), marks.begin() + 6), (std::vector<int32_t>{1, 1, 1, 1, 1, 0}));
}

// Result 1 is a win, 2 a loss and 3 a draw, decided by comparing blocks * 10000 + partial for the
// two sides.
TEST_F(KxtTest, Judge)
{
    KXT_JUDGE& j = KxtJudge();
    // With a tie window of 1 a lead of 800 still draws, but 1001 decides. With a window of 0 the
    // same 800 is enough to win.
    const struct {
        int32_t v0, v1, tie, want0, want1;
    } cases[] = {
        {45000, 45800, 1, 3, 3},
        {45000, 46001, 1, 2, 1},
        {45000, 45800, 0, 2, 1},
        {50000, 40000, 0, 1, 2},
    };
    for (const auto& c : cases) {
        // Clears the results and counters of the previous row, so each row is judged from a fresh
        // state.
        ResetRoundStateGauges();
        g0.blocks = c.v0 / 10000;
        g0.partial = c.v0 % 10000;
        g1.blocks = c.v1 / 10000;
        g1.partial = c.v1 % 10000;
        g0.tieWindow = c.tie;
        SetKxtJudgeTimeNearEnd();
        // Putting the counter on the threshold makes the very next step judge, and that step
        // reports it by returning 2.
        j.judgeCounter = j.judgeThreshold;
        EXPECT_EQ(KxtJudgeStep(), 2);
        EXPECT_EQ(std::tuple(g0.judgeResult, g1.judgeResult), std::tuple(c.want0, c.want1)) << c.v0 << " " << c.v1;
    }
    // Both broken: 5000 each and both lose.
    ResetRoundStateGauges();
    g0.breakState = g1.breakState = 1;
    j.judgeCounter = j.judgeThreshold;
    KxtJudgeStep();
    EXPECT_EQ(std::tuple(g0.share, g1.share, g0.judgeResult, g1.judgeResult), std::tuple(5000, 5000, 2, 2));

    // The winner's log gets the Sunder line and the counter.
    ResetRoundStateGauges();
    // Supplies text for id 124 alone and null for other ids, so the log entry proves which string
    // was asked for. The hook is global and is cleared before the checks.
    HudSystemStrings() = [](int32_t id) -> const char* { return id == 124 ? "SUNDER" : nullptr; };
    g1.blocks = 3;
    // The counter is compared with its earlier value, so the check does not depend on what the
    // round had counted already.
    const int32_t before = GetPcInfo(1).roundCounters[6];
    j.judgeCounter = j.judgeThreshold;
    KxtJudgeStep();
    HudSystemStrings() = nullptr;
    EXPECT_EQ(HudMessages()[1].log.entries[0].text, "SUNDER");
    EXPECT_EQ(HudMessages()[1].log.entries[0].colour, 2);
    EXPECT_EQ(GetPcInfo(1).roundCounters[6], before + 1);
    EXPECT_EQ(g1.judgeWins, 1);
}

TEST_F(KxtTest, JudgeTimerModesAndThresholds)
{
    KXT_JUDGE& j = KxtJudge();
    // Mode -1 holds the counter still, while one step in mode 3 moves it by 300.
    j.judgeMode = -1;
    KxtJudgeStep();
    EXPECT_EQ(j.judgeCounter, 0);
    j.judgeMode = 3;
    KxtJudgeStep();
    EXPECT_EQ(j.judgeCounter, 300);

    BATTLE_INFO& info = GetBattleInfo();
    // The battle info outlives this test, so the whole record is copied here and put back before
    // the result is checked.
    const BATTLE_INFO saved = info;
    info.KXTJudge_FirstTime = 1000;
    info.KXTJudge_DefaultTime = 800;
    info.KXTJudge_Add = -100;
    info.KXTJudge_Limit = 600;
    ResetRoundStateGaugesAndMode();
    // Collects the threshold set after each judgement. The first time of 1000 is used up by the
    // first pass, then 800 is followed by steps of -100 that stop at the limit of 600. Thresholds
    // are held in hundredths, hence the division.
    std::vector<int32_t> thresholds;
    for (int i = 0; i < 5; ++i) {
        j.judgeCounter = j.judgeThreshold;
        KxtJudgeStep();
        thresholds.push_back(j.judgeThreshold / 100);
    }
    info = saved;
    EXPECT_EQ(thresholds, (std::vector<int32_t>{800, 700, 600, 600, 600}));

    j.judgeThreshold = 1000;
    // With true the time is a percentage of the threshold, 50 of 1000 giving 500. A large value
    // stops at 999, one short of the threshold, and a large subtraction stops at -1.
    SetKxtJudgeTime(50, true);
    EXPECT_EQ(j.judgeCounter, 500);
    SetKxtJudgeTime(5000, false);
    EXPECT_EQ(j.judgeCounter, 999);
    AddKxtJudgeTime(-10000);
    EXPECT_EQ(j.judgeCounter, -1);
}

// Fixes the byte layout of the saved state by checking single offsets, then reads the block back.
TEST_F(KxtTest, StateBlockByHand)
{
    KXT_JUDGE& j = KxtJudge();
    j.slotMarks[3] = 1;
    // Four different bytes make the order visible: the block must hold 1, 2, 3, 4 with the high
    // byte first.
    j.judgeCounter = 0x01020304;
    j.share0 = 0.25f;
    g0.blocks = 7;
    g1.tieWindow = 9;
    bytes::ByteWriter out;
    ASSERT_EQ(SaveKxtState(out), KXT_JUDGE::kHeadSize);
    const std::vector<uint8_t>& block = out.data();
    // Marks are four-byte words from offset 0, so the low byte of mark 3 sits at 3 * 4 + 3 = 15.
    EXPECT_EQ(block[15], 1) << "slot mark 3";
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 56, block.begin() + 60), (std::vector<uint8_t>{1, 2, 3, 4}));
    float share = 0.0f;
    std::memcpy(&share, &block[96], 4);
    EXPECT_EQ(share, 0.25f) << "floats as held in memory";
    // Gauge 0 starts at 116 and gauge 1 starts 108 bytes later at 224. The added 3, 23 and 107
    // pick the low byte of a word inside a gauge.
    EXPECT_EQ(block[116 + 3], 0) << "gauge 0's side";
    EXPECT_EQ(block[116 + 23], 7) << "gauge 0's blocks";
    EXPECT_EQ(block[224 + 3], 1) << "gauge 1's side";
    EXPECT_EQ(block[224 + 107], 9) << "gauge 1's tie window";

    // Wipes the live values first, so what is compared afterwards must come from the block.
    ResetRoundStateGauges();
    bytes::ByteReader in(block);
    EXPECT_EQ(LoadKxtState(in), KXT_JUDGE::kHeadSize);
    EXPECT_EQ(std::tuple(j.slotMarks[3], j.judgeCounter, g0.blocks, g1.tieWindow), std::tuple(1, 0x01020304, 7, 9));
    EXPECT_EQ(g1.other, &g0) << "links do not travel";
}

// Records every queued sprite instead of drawing it. The sink captures this fixture, so the
// destructor has to clear it before the vector goes away.
struct KxtDisplayTest : KxtTest {
    std::vector<HUD_SPRITE> sprites;
    KxtDisplayTest()
    {
        BattleHud(b.world).cockpit.active = 1;
        HudDrawSink().sprite = [this](const HUD_SPRITE& s, D3DTEX_ST*) { sprites.push_back(s); };
    }
    ~KxtDisplayTest() override { HudDrawSink() = {}; }
    std::vector<HUD_SPRITE> Draw()
    {
        sprites.clear();
        DrawKxtGauges();
        return sprites;
    }
};

TEST_F(KxtDisplayTest, BlocksPartialAndDial)
{
    // Only the shown value is set, because drawing follows it and not the real blocks and partial.
    for (KXT_GAUGE* g : {&g0, &g1}) {
        g->shownBlocks = 3;
        g->shownPartial = 2500;
    }
    // Sprites are told apart by source cell: row 139 holds whole blocks, column 84 for side 0 and
    // 124 for side 1, and texture 2 holds the partials. A partial of 2500 is a quarter of a block,
    // so 8 of its 32 pixels are drawn.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> side0, side1;  // x, y, w, texture
    for (const HUD_SPRITE& s : Draw()) {
        if (s.srcY == 139 && (s.srcX == 84 || (s.texture == 2 && s.srcY == 309))) side0.emplace_back(s.x, s.y, s.w, s.texture);
        if (s.texture == 2 && s.srcY == 309) side0.emplace_back(s.x, s.y, s.w, s.texture);
        if (s.srcY == 139 && s.srcX == 124) side1.emplace_back(s.x, s.y, s.w, s.texture);
        if (s.texture == 2 && s.srcY == 332) side1.emplace_back(s.x, s.y, s.w, s.texture);
    }
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> want0 = {
        {516, 668, 32, 0}, {534, 659, 32, 0}, {552, 668, 32, 0}, {571, 660, 8, 2}};
    EXPECT_EQ(side0, want0);
    // Side 1 fills from slot 11 down; its partial block is right-aligned.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> want1 = {
        {732, 668, 32, 0}, {714, 659, 32, 0}, {696, 668, 32, 0}, {679 + 24, 660, 8, 2}};
    EXPECT_EQ(side1, want1);

    KXT_JUDGE& j = KxtJudge();
    // 96 of 128 is three quarters: three full quadrants at turns 0, 1 and 2, and the fourth just
    // starting from cell 0, 448.
    j.judgeThreshold = 128;
    j.judgeCounter = 96;
    g1.judgeResult = 1;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> dial;  // cell x, cell y, turns
    uint32_t disc = 0;
    for (const HUD_SPRITE& s : Draw()) {
        if (s.texture == 2 && s.srcY >= 448) dial.emplace_back(s.srcX, s.srcY, s.turns);
        if (s.srcX == 416 && s.srcY == 64) disc = s.diffuse;
    }
    EXPECT_EQ(dial, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{480, 480, 0}, {480, 480, 1}, {480, 480, 2}, {0, 448, 3}}));
    EXPECT_EQ(disc, 0xFF0094FFu);
    // Side 1 still has its win, so the grey disc shows that side 0's draw result takes over the
    // colour.
    g0.judgeResult = 3;
    disc = 0;
    for (const HUD_SPRITE& s : Draw()) {
        if (s.srcX == 416 && s.srcY == 64) disc = s.diffuse;
    }
    EXPECT_EQ(disc, 0xFF808080u);
    j.judgeCounter = 0;
    for (const HUD_SPRITE& s : Draw()) EXPECT_LT(s.srcY, 448) << "no dial at 0";
    BattleHud(b.world).cockpit.viewMode = 1;
    EXPECT_TRUE(Draw().empty());
}

}  // namespace
