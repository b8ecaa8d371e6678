/*
 * Exercises the pieces a fighter's input is built from: the input record with its edge words, the
 * run-length history, the saved form of the direction tables, and two buffers that refuse
 * duplicates. Each test works on one object step by step, so a later expectation depends on the
 * state the earlier calls left behind. The direction tables belong to the shared battle, so their
 * test puts its change back.
 */
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinput.h"

#include <gtest/gtest.h>

TEST(CharaInput, EdgesOfButtonsAndDirections)
{
    CHARA_INPUT in;
    in.Clear();
    in.SetDirection(6);
    in.SetButtons(1);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.pressed), 1u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.pressed), 6u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.released), 0u);

    in.SetDirection(6);
    in.SetButtons(1);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.pressed), 0u) << "a held button shows only in current and previous";
    EXPECT_EQ(CHARA_INPUT::Buttons(in.current), 1u);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.previous), 1u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.pressed), kNoDirectionChange);
    EXPECT_EQ(CHARA_INPUT::Direction(in.released), kNoDirectionChange);

    // A direction edge carries a whole direction code, not a bit: going from 6 to 4 reports 6, the
    // direction just left, as released.
    in.SetDirection(4);
    in.SetButtons(0);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.released), 1u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.released), 6u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.previous), 6u);

    in.MirrorDirections();
    EXPECT_EQ(CHARA_INPUT::Direction(in.current), 6u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.released), 4u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.previous), 6u) << "previous is not mirrored";

    // Setting 5 twice leaves no direction edge, so the mirroring that follows shows the no-change
    // marker passing through untouched while 5 itself becomes 0.
    in.SetDirection(5);
    in.SetDirection(5);
    in.MirrorDirections();
    EXPECT_EQ(CHARA_INPUT::Direction(in.current), 0u) << "neutral 5 mirrors to 0";
    EXPECT_EQ(CHARA_INPUT::Direction(in.pressed), kNoDirectionChange);
}

TEST(InputHistory, RunsEdgesAndHoldCounters)
{
    INPUT_HISTORY h;
    ClearInputHistory(h);
    // 64 is 1 << 6: a history word keeps one bit per direction, so direction and buttons combine
    // with a plain OR.
    const uint32_t a = 1, right = 64u << kHistoryDirectionShift;
    PushInputHistoryWord(h, right, false);
    PushInputHistoryWord(h, right | a, false);
    PushInputHistoryWord(h, right | a, false);
    PushInputHistoryWord(h, right | a, false);
    EXPECT_EQ(h.Newest().duration, 2u) << "a press lasts one frame, the held run follows";
    EXPECT_EQ(h.Newest().pressed, 0u);
    // The press frame counts 1 and the two held frames 2 and 3, so the counter runs on across the
    // start of a new run.
    EXPECT_EQ(h.Newest().hold[0], 3);
    const INPUT_HISTORY_ENTRY& press = h.entries[size_t(h.newest - 1)];
    EXPECT_EQ(press.pressed, a);
    EXPECT_EQ(press.duration, 1u);

    for (int i = 0; i < 70000; ++i) PushInputHistoryWord(h, right | a, false);
    EXPECT_EQ(h.Newest().hold[0], kHoldCounterMax);

    PushInputHistoryWord(h, 0, false);
    EXPECT_EQ(h.Newest().released, right | a);
    EXPECT_EQ(h.Newest().hold[0], 0);

    // replaceShort drops a newest run of one frame before pushing.
    const int32_t before = h.newest;
    PushInputHistoryWord(h, a, true);
    EXPECT_EQ(h.newest, before);
    EXPECT_EQ(h.Newest().state, a);

    ResetInputHistory(h);
    EXPECT_EQ(h.newest, 0);
    EXPECT_EQ(h.Newest().duration, 123456u);
}

TEST(DirectionTables, RoundTripInBigEndian)
{
    // Each value takes four bytes, so pair k starts at byte 8k. Pair 1 fills bytes 8 to 15, with
    // its low bytes at 11 and 15.
    uint8_t block[kDirectionTablesBytes];
    ASSERT_EQ(SaveDirectionTables(block, sizeof block), kDirectionTablesBytes);
    // Pair k is (mirror k, reflection k): pair 1 holds 3 and 9.
    EXPECT_EQ(block[11], 3);
    EXPECT_EQ(block[15], 9);
    EXPECT_EQ(SaveDirectionTables(block, 79), 0u);
    block[3] = 7;
    ASSERT_EQ(LoadDirectionTables(block, sizeof block), kDirectionTablesBytes);
    EXPECT_EQ(Battle().directionTables.mirror[0], 7);
    // The load wrote into the shared battle's tables, so neutral has to mirror to 0 again for
    // whatever runs next.
    Battle().directionTables.mirror[0] = 0;
    EXPECT_EQ(LoadDirectionTables(block, 10), 0u);
}

TEST(SkillBuffers, AddOnlyNewEntries)
{
    CBtlPcSkillBuffer_Str moves;
    moves.Reserve(32);
    EXPECT_TRUE(moves.Add("Fireball"));
    EXPECT_FALSE(moves.Add("Fireball"));
    EXPECT_FALSE(moves.Add(""));
    EXPECT_TRUE(moves.Contains("Fireball"));
    EXPECT_FALSE(moves.Contains(""));
    moves.Clear();
    EXPECT_FALSE(moves.Contains("Fireball"));

    CBtlPcSkillBuffer_PatSet pats;
    EXPECT_FALSE(pats.ContainsPair({1, 1}));
    EXPECT_TRUE(pats.Add({10, 1}));
    EXPECT_FALSE(pats.Add({10, 1}));
    EXPECT_TRUE(pats.ContainsFirst(10));
    EXPECT_FALSE(pats.ContainsOtherSecond({10, 1}));
    // The pair {10, 2} itself is absent, but 10 is stored with 1, a different second value.
    EXPECT_TRUE(pats.ContainsOtherSecond({10, 2}));
    pats.Release();
    EXPECT_TRUE(pats.Items().empty());
}
