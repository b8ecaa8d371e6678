/*
 * Checks that object numbers are handed out lowest first, found by owner and given back by group,
 * key or element, and that the id counter goes from the largest int32_t to 1 instead of turning
 * negative.
 */
#include "network/rollback/objnum.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ObjectNumbers, GroupsKeysAndOwners)
{
    CObjNumManager m;
    CObjNumManager_Element* a = m.Take(1, 100, 7);
    CObjNumManager_Element* b = m.Take(2, 200, 8);
    CObjNumManager_Element* c = m.Take(1, 300, 9);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->number, 0);
    EXPECT_EQ(c->number, 2);
    EXPECT_EQ(m.FindByOwner(8), b);
    EXPECT_EQ(m.FindByOwner(99), nullptr);

    m.ReleaseGroup(1);
    ASSERT_EQ(m.InUse().size(), 1u);
    EXPECT_EQ(m.InUse()[0], b);
    EXPECT_EQ(a->inUse, 0);
    // Free keys stand in reverse order of taking here: 300, taken after 100, comes first.
    EXPECT_EQ(m.FreeKeys(), (std::vector<uint32_t>{300, 100}));
    EXPECT_TRUE(m.ReleaseByKey(200));
    EXPECT_FALSE(m.Release(b));
    // Released elements keep their numbers and are taken again.
    EXPECT_EQ(m.Take(0, 1, 1)->number, 0);
    m.Take(0, 2, 2);
    m.ReleaseGroup(-1);
    EXPECT_TRUE(m.InUse().empty());
    EXPECT_EQ(m.Element(1).number, 1);
}

TEST(ObjectNumbers, IdsWrapToOne)
{
    int32_t& counter = ObjectIdCounter();
    // The counter outlives the test, so its value is put back at the end.
    const int32_t kept = counter;
    counter = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(NextObjectId(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(NextObjectId(), 1);
    EXPECT_EQ(NextObjectId(), 2);
    counter = kept;
}
