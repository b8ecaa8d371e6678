/*
 * Drives the highlight state machine with plain Update calls and checks the states it passes
 * through. One test walks a fully loaded row cursor through its phases, one leaves slots out, and
 * one covers the off state, an early cancel and release. The fixture supplies a
 * default-constructed CPaniData, so what is checked is state and timing, not pictures.
 */
#include "code/scene_sub/netwidgets/netanimset7.h"

#include <gtest/gtest.h>

namespace {

class NetworkAnimSet7Test : public ::testing::Test {
protected:
    // Updates until the state leaves `from`; the updates it took (-1 after `limit`).
    int UpdatesWhile(CNetworkAnimSet7& set, RowHighlightState from, int limit = 200)
    {
        // The update that leaves the state is counted too, so a state left at once gives 1.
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
    EXPECT_EQ(cursor.state, RowHighlightState::kIdle);
    cursor.SetActive();
    cursor.Update();
    EXPECT_EQ(cursor.state, RowHighlightState::kAppearing) << "a request set before the first update enters the appear phase";
    // Four frames of 3.
    const int appear = UpdatesWhile(cursor, RowHighlightState::kAppearing);
    // Four frames of 3 make 12 updates; the range allows one more for the update that notices the
    // stop.
    EXPECT_GE(appear, 12);
    EXPECT_LE(appear, 13);
    EXPECT_EQ(cursor.state, RowHighlightState::kActive);
    // Here -1 is the wanted result: 300 updates pass without leaving the loop, whose single pass
    // is 4 x 20 = 80.
    EXPECT_EQ(UpdatesWhile(cursor, RowHighlightState::kActive, 300), -1) << "the active loop repeats";

    cursor.SetInactive();
    cursor.Update();
    EXPECT_EQ(cursor.state, RowHighlightState::kTurningInactive);
    // Withdrawn in mid-turn, the request must not cut the turn short; the inactive state sees it
    // one update after the turn ends.
    cursor.ClearInactive();
    UpdatesWhile(cursor, RowHighlightState::kTurningInactive);
    EXPECT_EQ(cursor.state, RowHighlightState::kInactive) << "the inactive request is not looked at while turning";
    cursor.Update();
    EXPECT_EQ(cursor.state, RowHighlightState::kTurningActive);
    UpdatesWhile(cursor, RowHighlightState::kTurningActive);
    EXPECT_EQ(cursor.state, RowHighlightState::kActive);

    cursor.SetInactive();
    cursor.Update();
    UpdatesWhile(cursor, RowHighlightState::kTurningInactive);
    // The inactive request is still set here, so this also checks that clearing the active one
    // takes precedence.
    cursor.ClearActive();
    cursor.Update();
    EXPECT_EQ(cursor.state, RowHighlightState::kDisappearing) << "leaving the inactive look plays the disappear phase directly";
    UpdatesWhile(cursor, RowHighlightState::kDisappearing);
    EXPECT_EQ(cursor.state, RowHighlightState::kIdle);
}

TEST_F(NetworkAnimSet7Test, MissingSlotsCountAsFinished)
{
    // The sub-menu cursor: no idle and no inactive slots.
    CNetworkAnimSet7 sub;
    sub.LoadActive(&data, "Rcursor288_ac_%03d");
    sub.LoadDisappear(&data, "Rcursor288_ac_%03d");
    // Needed because loading alone leaves the set off, where requests have no effect.
    sub.Reset();
    sub.SetActive();
    sub.Update();
    EXPECT_EQ(sub.state, RowHighlightState::kAppearing);
    // The first update went from idle to appearing; this one finds no appear slot and moves on.
    sub.Update();
    EXPECT_EQ(sub.state, RowHighlightState::kActive) << "no appear slot: one update appearing";
    sub.SetInactive();
    sub.Update();
    // Two updates are enough: one enters the turn and the second finds its slot missing.
    sub.Update();
    EXPECT_EQ(sub.state, RowHighlightState::kInactive);
    for (int i = 0; i < 50; ++i) sub.Update();
    EXPECT_EQ(sub.state, RowHighlightState::kInactive) << "waits in the inactive look while the request holds";
    sub.ClearInactive();
    sub.Update();
    // The way back also takes two updates, one to enter the missing turn and one to finish it.
    sub.Update();
    EXPECT_EQ(sub.state, RowHighlightState::kActive);
}

TEST_F(NetworkAnimSet7Test, ClearedRequestLeavesAppearWithoutSteppingAndOffDrawsNothing)
{
    CNetworkRowCursor cursor;
    // Drawing before any load must return without touching a manager, as the off state has no
    // slot.
    cursor.Draw();
    EXPECT_EQ(cursor.state, RowHighlightState::kOff);
    cursor.Load(&data);
    cursor.Open(0, 0);
    cursor.SetActive();
    cursor.Update();
    cursor.ClearActive();
    // The cancel comes one update into the appear phase, long before its 12 updates are over.
    cursor.Update();
    EXPECT_EQ(cursor.state, RowHighlightState::kDisappearing);
    cursor.Release();
    EXPECT_FALSE(cursor.IsLoaded(CNetworkAnimSet7::kIdle));
    EXPECT_EQ(cursor.layer, 0);
}
