/*
 * Checks how requests, commits and resets move the current value, the requested value and the
 * waiting flag, in the base class and in the illustration variant.
 */
#include "code/scene_sub/netwidgets/netrequestedvalue.h"

#include <gtest/gtest.h>

TEST(RequestedMenuValue, RequestsCommitsAndResets)
{
    CRequestedMenuValue value;
    value.Set(4);
    value.Request(4);  // equal to the current value: nothing waits
    EXPECT_FALSE(value.Changed());
    // In the base class a forced request still goes through the equality check, so asking for the
    // current 4 leaves nothing waiting.
    value.Request(4, true);
    EXPECT_FALSE(value.Changed());
    value.Request(6);
    EXPECT_TRUE(value.Changed());
    value.Request(4);  // equal to the current value: the waiting request stays
    EXPECT_TRUE(value.Changed());
    EXPECT_EQ(value.Requested(), 6);
    EXPECT_EQ(value.Commit(), 6);
    EXPECT_FALSE(value.Changed());

    value.Request(9);
    value.Request(2, false);  // unforced: taken at once, the waiting request dropped
    EXPECT_EQ(value.Current(), 2);
    EXPECT_EQ(value.Requested(), 2);
    EXPECT_FALSE(value.Changed());

    EXPECT_EQ(value.Reset().Current(), 1);
    EXPECT_EQ(value.Requested(), 1);
}

TEST(RequestedMenuValue, ForcedIllustrationRequestIsTakenForTheSameCharacter)
{
    CRequestedIllustration illustration;
    illustration.Set(3);
    illustration.Request(3, false);
    EXPECT_FALSE(illustration.Changed());
    illustration.Request(3, true);
    EXPECT_TRUE(illustration.Changed());
    EXPECT_EQ(illustration.Commit(), 3);
    // Unforced, but 5 differs from the committed 3, so the derived class leaves it waiting.
    illustration.Request(5, false);
    EXPECT_TRUE(illustration.Changed());
    EXPECT_EQ(illustration.Requested(), 5);
}
