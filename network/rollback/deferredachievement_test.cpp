#include "network/rollback/deferredachievement.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<int32_t, uint16_t> g_stats;
std::vector<int32_t> g_unlocked;

DEFERRED_ACHIEVEMENT_ACTIONS Recorder()
{
    g_stats.clear();
    g_unlocked.clear();
    DEFERRED_ACHIEVEMENT_ACTIONS a;
    a.unlock = [](int32_t id) { g_unlocked.push_back(id); };
    a.statIncrement = [](int32_t i) { ++g_stats[i]; };
    a.statSet = [](int32_t i, uint16_t v) { g_stats[i] = v; };
    a.statAdd = [](int32_t i, uint16_t v) { g_stats[i] = uint16_t(g_stats[i] + v); };
    return a;
}

} // namespace

TEST(DeferredAchievements, FiresSixtyLogicFramesOnAndFreesAfterThirtyOneDraws)
{
    CDeferredAchievementQueue q;
    q.SetActions(Recorder());
    q.QueueStatIncrement(7);
    for (int f = 1; f < 60; ++f) q.Step(true, false);
    EXPECT_TRUE(g_stats.empty());
    q.Step(true, false);
    EXPECT_EQ(g_stats[7], 1);
    // Re-simulated logic frames never fire it again.
    for (int f = 0; f < 5; ++f) q.Step(true, false);
    EXPECT_EQ(g_stats[7], 1);
    for (int f = 0; f < 30; ++f) q.Step(false, true);
    EXPECT_EQ(q.entries[0].inUse, 1);
    q.Step(false, true);
    EXPECT_EQ(q.entries[0].inUse, 0);
    EXPECT_EQ(q.freeList, std::vector<int32_t>{0});

    // Kind 3 with -1 stored as 16 bits takes one away; unlocks reach the storefront action.
    g_stats[3] = 5;
    q.QueueStatAdd(3, -1);
    q.QueueUnlock(42);
    q.Flush();
    EXPECT_EQ(g_stats[3], 4);
    EXPECT_EQ(g_unlocked, std::vector<int32_t>{42});
}

TEST(DeferredAchievements, RollbackTakesARequestBackAndIndexesAreReused)
{
    CDeferredAchievementQueue q;
    q.SetActions(Recorder());
    bytes::ByteWriter before;
    q.Save(before);
    EXPECT_EQ(before.size(), 8u);  // an empty queue still writes both counts

    q.QueueUnlock(1);
    q.QueueStatSet(2, 9);
    EXPECT_EQ(q.entries.size(), 2u);
    bytes::ByteReader in(before.data());
    ASSERT_TRUE(q.Load(in));
    EXPECT_TRUE(q.entries.empty());
    for (int f = 0; f < 100; ++f) q.Step(true, true);
    EXPECT_TRUE(g_unlocked.empty());

    // Two requests get two indexes; freed, the later-freed index is taken first.
    q.QueueUnlock(1);
    q.QueueUnlock(2);
    q.Free(0);
    q.Free(1);
    q.QueueStatIncrement(4);
    EXPECT_EQ(q.entries[1].inUse, 1);
    EXPECT_EQ(q.entries[1].statIndex, 4);
    q.QueueStatIncrement(5);
    EXPECT_EQ(q.entries[0].statIndex, 5);

    // Save, load, save is identical; the kind stays as it is in memory.
    bytes::ByteWriter image;
    q.Save(image);
    EXPECT_EQ(image.size(), 8u + 2 * CDeferredAchievementQueue::kEntryBytes);
    q.entries[0].kind = DeferredAchievementKind::kStatAdd;
    bytes::ByteReader back(image.data());
    ASSERT_TRUE(q.Load(back));
    EXPECT_EQ(q.entries[0].kind, DeferredAchievementKind::kStatAdd);
    bytes::ByteWriter again;
    q.Save(again);
    EXPECT_EQ(again.data(), image.data());

    // A short image, or a free index outside the entries, is refused and changes nothing.
    std::vector<uint8_t> cut(image.data().begin(), image.data().end() - 1);
    bytes::ByteReader shortIn(cut);
    EXPECT_FALSE(q.Load(shortIn));
    const std::vector<uint8_t> bad = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    bytes::ByteReader badIn(bad);
    EXPECT_FALSE(q.Load(badIn));
    EXPECT_EQ(q.entries.size(), 2u);
}
