/*
 * Builds small moves by hand and compares the exporter's numbers and text with literal
 * expectations. The first test calls the free timeline functions directly. The next two set up a
 * column list and read whole rows from FormatRow, so a cell's place in the expected string follows
 * the order of the names given. The last one covers the column list itself, excluded moves and the
 * bytes that reach a file.
 */
#include "code/loadcharaset/framedataexport.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Index 0 marks the hit as used; the default of -1 would turn its cells into XXX.
FRAME_DATA_HIT Hit(int32_t damage)
{
    FRAME_DATA_HIT h;
    h.index = 0;
    h.damage = damage;
    return h;
}

std::vector<FRAME_DATA_PHASE> Runs(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<FRAME_DATA_PHASE> out;
    for (auto [kind, frames] : runs) out.push_back({kind, frames});
    return out;
}

CFrameDataExporter& WithColumns(CFrameDataExporter& e, std::initializer_list<const char*> names)
{
    for (const char* n : names) e.AddColumnByName(n);
    return e;
}

TEST(FrameDataExport, TimelineRules)
{
    FRAME_DATA_MOVE move;
    // The gap of 4 between the two active runs shows up in brackets in the active text and negated
    // as the tail.
    move.phases = Runs({{0, 5}, {1, 3}, {0, 4}, {1, 2}, {2, 10}});
    EXPECT_EQ(FrameDataActive(move), "3(4)2");
    EXPECT_EQ(FrameDataStartup(move), 5);
    EXPECT_EQ(FrameDataRecovery(move), 10);
    EXPECT_EQ(FrameDataTail(move), -4);

    // A hit frame before the first active frame shortens the startup.
    FRAME_DATA_HIT early = Hit(10);
    early.hitFrame = 3;
    move.hits = {early};
    EXPECT_EQ(FrameDataStartup(move), 3);

    // Ending active: no recovery, the tail is the last run.
    FRAME_DATA_MOVE active;
    active.phases = Runs({{0, 2}, {1, 6}});
    EXPECT_EQ(FrameDataRecovery(active), 0);
    EXPECT_EQ(FrameDataTail(active), 6);
    EXPECT_EQ(FrameDataActive(active), "6");

    // No active run: recovery minus the smallest hit frame; no timeline at all: -10000.
    FRAME_DATA_MOVE thrown;
    thrown.phases = Runs({{0, 20}});
    thrown.hits = {early};
    // The hit lands at frame 3 of a run of 20, so 20 - 3 = 17.
    EXPECT_EQ(FrameDataRecovery(thrown), 17);
    EXPECT_EQ(FrameDataRecovery(FRAME_DATA_MOVE{}), -10000);
    EXPECT_EQ(FrameDataTail(FRAME_DATA_MOVE{}), -1);
    EXPECT_EQ(FrameDataStartup(FRAME_DATA_MOVE{}), -1);
}

TEST(FrameDataExport, DamageWeightAndPerHitCells)
{
    FRAME_DATA_HIT h = Hit(1000);
    h.prorationKind = 1;
    h.prorationValue = 100;
    EXPECT_EQ(FrameDataDamageWeight(h), 3);
    h.prorationValue = 50;
    // Lowering the value from 100 to 50 adds 50 to the weight: 3 + 50 = 53.
    EXPECT_EQ(FrameDataDamageWeight(h), 53);
    h.prorationValue = 100;

    FRAME_DATA_MOVE move;
    move.name = "Mv_Punch";
    h.hitCount = 2;
    h.counted = false;
    h.gaugeGain = 150;
    h.guardFlags = 0x1 | 0x40 | 0x20;  // stand, shield crouch, shield air
    h.starterValue = 5;
    h.repeatValue = 7;
    h.recoveryTime = -1;
    h.noRecoveryBits = 1 | 4;
    FRAME_DATA_HIT second = Hit(0);
    second.guardFlags = 0x1 | 0x4 | 0x2;
    second.prorationKind = 2;
    second.prorationValue = 8;
    second.repeatValue = 3;
    second.recoveryTime = 12;
    FRAME_DATA_HIT unused;
    // The cells list h, second, then unused. The uncounted double hit prints as 1000x2*, the
    // unused one as XXX or, in the guard cells, as a dash. DamageEff is 1000 / 3 = 333 in whole
    // numbers.
    move.hits = {h, second};
    move.hits2 = {unused};
    move.stances = {{1, 4}, {0, 2}};

    CFrameDataExporter e;
    WithColumns(e, {"No", "MoveName", "Attack", "PosSt", "Guard", "GuardAir", "CorrectVal", "SpxEff", "DamageEff",
                    "UkemiTime", "NoUkemiFlag", "AtkxDameff"});
    EXPECT_EQ(e.FormatRow(move, 7),
              "0007  ,Mv_Punch ,\"1000x2*,0,XXX\",\"A4,G2\",\"M(L),H,-\",\"x(o),o,-\",\"x100[s5,r7],-8[r3],XXX\","
              "\"15,0,XXX\",\"333,0,XXX\",\"--,12,XXX\",\"AG,--,XXX\",\"333000,0,XXX\"");
}

TEST(FrameDataExport, AdvantageRules)
{
    FRAME_DATA_MOVE move;
    move.phases = Runs({{0, 5}, {1, 3}, {2, 10}});
    FRAME_DATA_HIT h = Hit(100);
    h.hitStun = 20;
    h.guardStun = 15;
    move.hits = {h};
    CFrameDataExporter e;
    WithColumns(e, {"Startup", "Active", "Recovery", "OnHit", "OnGuard", "HitBack", "GuardBack", "SpxPlus"});
    // T = -1 (no gap after an active run): on hit 20 - 10 + 1 + 2, on guard T' = 1.
    EXPECT_EQ(e.FormatRow(move, 0), "5,\"3\",10,13,6,\"20\",\"15\",\"0\"");

    // No usable stun: the corrections in brackets, and "--" on guard.
    FRAME_DATA_MOVE noStun;
    FRAME_DATA_HIT c = Hit(1);
    c.hitStun = -1;
    c.guardStun = -1;
    c.advantage1 = 4;
    c.advantage2 = 6;
    noStun.hits = {c};
    noStun.phases = Runs({{0, 2}, {1, 3}, {2, 8}});
    EXPECT_EQ(e.FormatRow(noStun, 0), "2,\"3\",8,(2),--,\"-1\",\"-1\",\"0\"");
    noStun.phases = Runs({{0, 2}, {1, 3}});  // ends active: T = 3
    // Taking the recovery away leaves (2) unchanged: it follows from the corrections, here 6 - 4,
    // and not from the timeline.
    EXPECT_EQ(e.FormatRow(noStun, 0), "2,\"3\",0,(2),--,\"-1\",\"-1\",\"0\"");
}

TEST(FrameDataExport, ColumnsFileAndExclusion)
{
    CFrameDataExporter e;
    EXPECT_EQ(e.AddColumnByName("No."), 0);  // the header text is not a name
    EXPECT_EQ(e.AddColumnByName("No"), 1);
    // An id past the known columns is still accepted; it gives XXX_TypeError_XXX in the header and
    // an empty cell in a row.
    EXPECT_EQ(e.AddColumn(25), 2);
    EXPECT_EQ(e.AddColumnByName("MoveName"), 3);
    EXPECT_EQ(e.GetColumn(1), 25);
    EXPECT_EQ(e.GetColumn(3), kFrameColumnNone);
    EXPECT_EQ(e.FormatHeader(), "No.,XXX_TypeError_XXX,MoveName");

    std::vector<FRAME_DATA_MOVE> moves(3);
    moves[0].name = "a";
    moves[1].name = "b";
    moves[2].name = "a";
    e.SetMoves(&moves);
    EXPECT_EQ(e.ExcludeMovesNamed("b"), 1);
    // Index 1 is now excluded and index 3 lies past the three moves.
    EXPECT_FALSE(e.WriteMoveRow(1, 0));
    EXPECT_FALSE(e.WriteMoveRow(3, 0));

    TempDataFolder folder;
    e.SetPath(folder.host_path("frames.csv"));
    ASSERT_TRUE(e.Open());
    EXPECT_TRUE(e.Open());
    e.WriteHeader();
    e.WriteAllRows();
    e.Close();
    // Row numbers count the written rows: with b excluded, the move at index 2 becomes 0001. A
    // blank line follows the header.
    EXPECT_EQ(folder.Read("frames.csv"), "No.,XXX_TypeError_XXX,MoveName\r\n\r\n0000  ,,a \r\n0001  ,,a \r\n");

    CFrameDataExporter closed;
    closed.SetPath(folder.host_path("no/such/dir/x.csv"));
    EXPECT_FALSE(closed.Open());
    closed.WriteHeader();  // nothing is written without an open stream
}

}  // namespace
