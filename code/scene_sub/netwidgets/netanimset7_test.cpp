#include "code/scene_sub/netwidgets/netanimset7.h"

#include <gtest/gtest.h>

namespace {

class NetworkAnimSet7Test : public ::testing::Test {
protected:
    // Updates until the state leaves `from`; the updates it took (-1 after `limit`).
    int UpdatesWhile(CNetworkAnimSet7& set, int32_t from, int limit = 200)
    {
        for (int n = 1; n <= limit; ++n) {
            set.Update();
            if (set.state != from) return n;
        }
        return -1;
    }
    CPaniData data;
};

}  // namespace

TEST_F(NetworkAnimSet7Test, SelectAppearsLoopsTurnsInactiveAndLeaves)
{
    CNetworkRowCursor cursor;
    cursor.Load(&data);
    cursor.Open(100, 200);
    EXPECT_EQ(cursor.layer, 202);
    EXPECT_EQ(cursor.state, 1);
    cursor.SetActive();
    cursor.Update();
    EXPECT_EQ(cursor.state, 2) << "a request set before the first update enters the appear phase";
    // Four frames of 3.
    const int appear = UpdatesWhile(cursor, 2);
    EXPECT_GE(appear, 12);
    EXPECT_LE(appear, 13);
    EXPECT_EQ(cursor.state, 3);
    EXPECT_EQ(UpdatesWhile(cursor, 3, 300), -1) << "the active loop repeats";

    cursor.SetInactive();
    cursor.Update();
    EXPECT_EQ(cursor.state, 4);
    cursor.ClearInactive();
    UpdatesWhile(cursor, 4);
    EXPECT_EQ(cursor.state, 5) << "the inactive request is not looked at while turning";
    cursor.Update();
    EXPECT_EQ(cursor.state, 6);
    UpdatesWhile(cursor, 6);
    EXPECT_EQ(cursor.state, 3);

    cursor.SetInactive();
    cursor.Update();
    UpdatesWhile(cursor, 4);
    cursor.ClearActive();
    cursor.Update();
    EXPECT_EQ(cursor.state, 7) << "leaving the inactive look plays the disappear phase directly";
    UpdatesWhile(cursor, 7);
    EXPECT_EQ(cursor.state, 1);
}

TEST_F(NetworkAnimSet7Test, MissingSlotsCountAsFinished)
{
    // The sub-menu cursor: no idle and no inactive slots.
    CNetworkAnimSet7 sub;
    sub.LoadActive(&data, "Rcursor288_ac_%03d");
    sub.LoadDisappear(&data, "Rcursor288_ac_%03d");
    sub.Reset();
    sub.SetActive();
    sub.Update();
    EXPECT_EQ(sub.state, 2);
    sub.Update();
    EXPECT_EQ(sub.state, 3) << "no appear slot: one update in state 2";
    sub.SetInactive();
    sub.Update();
    sub.Update();
    EXPECT_EQ(sub.state, 5);
    for (int i = 0; i < 50; ++i) sub.Update();
    EXPECT_EQ(sub.state, 5) << "waits in the inactive look while the request holds";
    sub.ClearInactive();
    sub.Update();
    sub.Update();
    EXPECT_EQ(sub.state, 3);
}

TEST_F(NetworkAnimSet7Test, ClearedRequestLeavesAppearWithoutSteppingAndOffDrawsNothing)
{
    CNetworkRowCursor cursor;
    cursor.Draw();
    EXPECT_EQ(cursor.state, 0);
    cursor.Load(&data);
    cursor.Open(0, 0);
    cursor.SetActive();
    cursor.Update();
    cursor.ClearActive();
    cursor.Update();
    EXPECT_EQ(cursor.state, 7);
    cursor.Release();
    EXPECT_FALSE(cursor.IsLoaded(CNetworkAnimSet7::kIdle));
    EXPECT_EQ(cursor.layer, 0);
}
