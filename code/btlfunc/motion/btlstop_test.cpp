/*
 * Checks the stop list and the slow-motion list by driving them directly, with no battle around
 * them. The stop tests fill a list, step it with a lambda in place of the owner check, and read
 * the result through IsStopped or the entries themselves. The slow-motion tests compare the drop
 * flags of successive steps. The record tests pin the byte layout as well as the round trip, so a
 * change of field order or width fails here.
 */
#include "code/btlfunc/motion/btlstop.h"

#include <gtest/gtest.h>

namespace {

BTL_STOP_ENTRY StopEntry(int16_t id, int32_t time, int32_t owner = 0, uint8_t boundErase = 0)
{
    // Entries start as new, so a stop appended with Add counts only after a step or with
    // includeNew.
    return {1, id, owner, time, boundErase};
}

const auto kNeverBound = [](const BTL_STOP_ENTRY&) { return false; };

TEST(StopList, IsStoppedFollowsTheEntriesInForce)
{
    struct Case {
        const char* name;
        std::vector<BTL_STOP_ENTRY> entries;  // isNew as given
        int32_t key;
        int includeNew;
        int expected;
    };
    const BTL_STOP_ENTRY new5{1, 5, 0, 10, 0};
    const BTL_STOP_ENTRY in5{0, 5, 0, 10, 0};
    const BTL_STOP_ENTRY inFull{0, kFullStopId, 255, 10, 0};
    const BTL_STOP_ENTRY newFull{1, kFullStopId, 255, 10, 0};
    const Case cases[] = {
        {"empty list, any key", {}, 7, 0, 0},
        {"empty list, full-stop query", {}, kFullStopId, 1, 0},
        {"new entry not counted", {new5}, 7, 0, 0},
        {"new entry counted with includeNew", {new5}, 7, 1, 1},
        {"new entry exempts its own key", {new5}, 5, 1, 0},
        {"entry in force stops key 0", {in5}, 0, 0, 1},
        {"entry in force stops key 7", {in5}, 7, 0, 1},
        {"entry in force exempts key 5", {in5}, 5, 0, 0},
        {"ordinary stop is not a full stop", {in5}, kFullStopId, 0, 0},
        {"key -1 answers any stop in force", {in5}, 0xFFFF, 0, 1},
        {"full stop stops key 5 too", {in5, inFull}, 5, 0, 1},
        {"full stop answers the full-stop query", {inFull}, kFullStopId, 0, 1},
        {"new full stop leaves key 5 moving", {in5, newFull}, 5, 0, 0},
    };
    for (const Case& c : cases) {
        BTL_STOP_LIST list;
        // The entries are assigned directly, so each case sets isNew itself and no step is needed
        // to bring one into force.
        list.entries = c.entries;
        EXPECT_EQ(list.IsStopped(c.key, c.includeNew), c.expected) << c.name;
    }
}

TEST(StopList, AddReplacesAnEntryOfTheSameIdInPlaceAndInForce)
{
    BTL_STOP_LIST list;
    list.Add(StopEntry(5, 10));
    list.Add(StopEntry(6, 10));
    list.AddFullStop(4);
    list.AddFullStop(9);
    list.Add(StopEntry(5, 20));
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].stopId, 5);
    EXPECT_EQ(list.entries[0].time, 20);
    // The second Add for id 5 put its entry in force although the entry passed in was marked new;
    // id 6, added once, is still new.
    EXPECT_EQ(list.entries[0].isNew, 0);
    EXPECT_EQ(list.entries[1].isNew, 1);
    EXPECT_EQ(list.entries[2].stopId, kFullStopId);
    EXPECT_EQ(list.entries[2].time, 9);
    EXPECT_EQ(list.entries[2].ownerSlot, 255);
    EXPECT_EQ(list.entries[2].isNew, 0);
}

TEST(StopList, EntryLifetimeByTime)
{
    // Frames (steps) during which the entry is in force after being appended with time n.
    struct Case { int32_t time; int inForceSteps; };
    // The step that brings an entry into force also takes one from its time, so time n holds for n
    // - 1 steps. With time 2 the first step leaves 1 and the stop holds; the second reaches 0 and
    // erases it. Time 0 is erased by the first step.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 4}}) {
        BTL_STOP_LIST list;
        list.Add(StopEntry(5, c.time));
        int inForce = 0;
        for (int step = 0; step < 10; ++step) {
            list.Step(kNeverBound);
            inForce += list.IsStopped(0, 0);
        }
        EXPECT_EQ(inForce, c.inForceSteps) << "time " << c.time;
        EXPECT_TRUE(list.entries.empty());
    }
}

TEST(StopList, NegativeTimeNeverRunsOut)
{
    BTL_STOP_LIST list;
    list.Add(StopEntry(5, -3));
    for (int i = 0; i < 100; ++i) list.Step(kNeverBound);
    ASSERT_EQ(list.entries.size(), 1u);
    // One hundred steps from -3 give -103, and the entry is still in force.
    EXPECT_EQ(list.entries[0].time, -103);
    EXPECT_EQ(list.IsStopped(0, 0), 1);
    // Only the owner being seized ends it.
    list.entries[0].boundErase = 1;
    list.Step([](const BTL_STOP_ENTRY&) { return true; });
    EXPECT_TRUE(list.entries.empty());
}

TEST(StopList, BoundEraseEndsTheStopWhenTheOwnerIsSeized)
{
    BTL_STOP_LIST list;
    list.Add(StopEntry(5, 30, 0, 1));
    list.Add(StopEntry(6, 30, 1, 0));
    bool seized = false;
    // Only the first entry has boundErase set, so Step asks this check for that entry alone; the
    // second would survive whatever the answer.
    const auto bound = [&](const BTL_STOP_ENTRY& e) { return seized && e.ownerSlot == 0; };
    list.Step(bound);
    EXPECT_EQ(list.entries.size(), 2u);
    seized = true;
    list.Step(bound);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].stopId, 6);
}

TEST(StopList, AcquireIdReusesAListedIdElseHandsOutTheNext)
{
    BTL_STOP_LIST list;
    list.Reset();
    EXPECT_EQ(list.AcquireId(0), 1);
    EXPECT_EQ(list.AcquireId(0), 2);
    list.Add(StopEntry(2, 10));
    // A listed id is handed back without using up the counter, which is why the next unlisted key
    // gets 3.
    EXPECT_EQ(list.AcquireId(2), 2);
    EXPECT_EQ(list.AcquireId(-1), 3);
    list.nextId = 0xFFFF;
    EXPECT_EQ(list.AcquireId(9), 0xFFFF);
    EXPECT_EQ(list.nextId, 0);
}

TEST(StopList, StateRecordMatchesTheLayoutAndRoundTrips)
{
    BTL_STOP_LIST empty;
    bytes::ByteWriter w0;
    EXPECT_EQ(empty.SaveState(w0), 6u);

    BTL_STOP_LIST list;
    list.nextId = 0x1234;
    // The full stop's id -2 is stored as FF FE. The header takes 6 bytes, 2 for nextId and 4 for
    // the count, and each entry 15; mode is not part of the record.
    list.entries = {{1, kFullStopId, 255, 7, 0}, {0, 5, 3, 0x01020304, 1}};
    bytes::ByteWriter w;
    ASSERT_EQ(list.SaveState(w), 6u + 2 * 15u);
    const std::vector<uint8_t> expected = {
        0x12, 0x34, 0, 0, 0, 2,
        0, 0, 0, 1, 0xFF, 0xFE, 0, 0, 0, 0xFF, 0, 0, 0, 7, 0,
        0, 0, 0, 0, 0, 5, 0, 0, 0, 3, 1, 2, 3, 4, 1,
    };
    EXPECT_EQ(w.data(), expected);

    BTL_STOP_LIST loaded;
    // Five entries are there beforehand to show that loading replaces the list instead of adding
    // to it.
    loaded.entries.resize(5);
    bytes::ByteReader r(expected);
    ASSERT_TRUE(loaded.LoadState(r));
    EXPECT_EQ(loaded.nextId, 0x1234);
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].stopId, kFullStopId);
    EXPECT_EQ(loaded.entries[1].time, 0x01020304);
    EXPECT_EQ(loaded.entries[1].boundErase, 1);
}

TEST(StopList, ACountLargerThanTheRecordFailsAndChangesNothing)
{
    // The header asks for 0xFFFFFFFF entries with 4 bytes left. Its next id of 9 must not reach
    // the list either, so nextId is expected to stay 1.
    const std::vector<uint8_t> image = {0, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    BTL_STOP_LIST list;
    list.Add(StopEntry(5, 10));
    bytes::ByteReader r(image);
    EXPECT_FALSE(list.LoadState(r));
    EXPECT_EQ(list.nextId, 1);
    EXPECT_EQ(list.entries.size(), 1u);
}

TEST(SlowMotion, AddClearsByKindAndReusesFreeEntries)
{
    struct Case { int kind; std::vector<int32_t> ownersLeft; };
    const Case cases[] = {
        {0, {0, 1, 0, 0}},  // nothing cleared; the new entry is appended
        {1, {0, -1}},       // all cleared; the new entry takes the first free slot
        {2, {0, 1}},        // the setter side's entries cleared
        {3, {0, 0, 0}},     // the other side's entry cleared and reused
    };
    for (const Case& c : cases) {
        SLOW_MOTION_LIST list;
        // The third entry has time 0 and counts as free from the start, so kind 0 finds a slot
        // there. Kind 2 clears the first and third and fills the first; kind 3 clears the second
        // and fills it.
        list.entries = {{0, 5, 3000, 0, 0, 0}, {1, 5, 3000, 0, 0, 0}, {0, 0, 3000, 0, 0, 0}};
        list.Add({0, 10, 5000, 0, 0, 0}, c.kind);
        std::vector<int32_t> owners;
        for (const auto& e : list.entries) owners.push_back(e.owner);
        // Compare only what the case lists.
        owners.resize(c.ownersLeft.size());
        EXPECT_EQ(owners, c.ownersLeft) << "kind " << c.kind;
    }
}

TEST(SlowMotion, StepDropsTheShareOfFramesOfTheStrongestEntry)
{
    struct Case {
        const char* name;
        std::vector<SLOW_MOTION_ENTRY> entries;
        std::vector<int32_t> drops;  // SlowMotionSkip of each step
    };
    const Case cases[] = {
        {"half power drops every second frame", {{0, 10, 5000, 0, 0, 0}}, {0, 1, 0, 1, 0, 1}},
        {"full power drops every frame", {{0, 10, 10000, 0, 0, 0}}, {1, 1, 1, 1}},
        {"equal powers: the first in order decides", {{0, 10, 3000, 0, 0, 0}, {1, 10, 3000, 0, 5000, 0}},
         {0, 0, 0, 1}},
        {"power running out clears the entry", {{0, 10, 4000, 2000, 0, 0}}, {0, 0, 0}},
        {"last frame of time does not decide", {{0, 1, 10000, 0, 0, 0}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SLOW_MOTION_LIST list;
        list.entries = c.entries;
        std::vector<int32_t> drops;
        for (size_t i = 0; i < c.drops.size(); ++i) drops.push_back(list.Step());
        EXPECT_EQ(drops, c.drops) << c.name;
    }
}

TEST(SlowMotion, StateRecordRoundTrips)
{
    SLOW_MOTION_LIST empty;
    bytes::ByteWriter w0;
    EXPECT_EQ(empty.SaveState(w0, 0), 8u);

    SLOW_MOTION_LIST list;
    list.entries = {{1, 2, 3, 4, 5, 1}, {-1, 0, 0, 0, 0, 0}};
    bytes::ByteWriter w;
    EXPECT_EQ(list.SaveState(w, 1), 8u + 48u);
    // Bytes 3 and 7 are the low bytes of the big-endian skip flag and entry count.
    EXPECT_EQ(w.data()[3], 1);
    EXPECT_EQ(w.data()[7], 2);
    SLOW_MOTION_LIST loaded;
    int32_t skip = 0;
    bytes::ByteReader r(w.data());
    ASSERT_TRUE(loaded.LoadState(r, skip));
    EXPECT_EQ(skip, 1);
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[0].accumulator, 5);
    EXPECT_EQ(loaded.entries[1].owner, -1);
    // Twenty bytes hold the header and 12 more, short of the 48 that two entries need.
    bytes::ByteReader shortRecord(std::span<const uint8_t>(w.data().data(), 20));
    EXPECT_FALSE(loaded.LoadState(shortRecord, skip));
}

} // namespace
