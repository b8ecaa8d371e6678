/*
 * Runs the flashes and the switch cursors on default animation data and reads the results back
 * from the managers' animations, found by name. The flash tests count updates to check when a play
 * starts, ends and may repeat; the cursor test checks which picture shows, where and on which
 * layer.
 */
#include "code/scene_sub/netwidgets/neteffects.h"
#include "code/scene_sub/netwidgets/netswitchcursor.h"

#include <gtest/gtest.h>

namespace {

CPaniData_Anime& NamedAnime(CPaniData_AnimeManager& manager, const char* name)
{
    // The name must exist: the index is not checked, and a negative one would land far outside the
    // array.
    return *manager.animes[size_t(manager.FindAnimeIndex(name))];
}

}  // namespace

TEST(NetworkReadyEffect, PlaysOncePerRisingEdge)
{
    CPaniData data;
    CNetworkReadyEffect effect;
    effect.Load(&data, 1);
    EXPECT_EQ(effect.state, CNetworkReadyEffect::State::kArmed);
    int playing = 0;
    for (int frame = 0; frame < 100; ++frame) {
        // The trigger stays on for 100 updates, yet the bounds below leave room for a single play
        // of 3 x 4 = 12 frames.
        effect.Update(true);
        playing += effect.state == CNetworkReadyEffect::State::kPlaying ? 1 : 0;
    }
    EXPECT_GE(playing, 12) << "three frames of 4";
    EXPECT_LE(playing, 13);
    EXPECT_EQ(effect.state, CNetworkReadyEffect::State::kArmed);
    // The effect is armed again here, so this update records the trigger as off. Without it the
    // next call would be no edge.
    effect.Update(false);
    effect.Update(true);
    EXPECT_EQ(effect.state, CNetworkReadyEffect::State::kPlaying) << "a new rising edge plays it again";
}

TEST(NetworkReadyEffect, ArmedDrawShowsNothing)
{
    CPaniData data;
    CNetworkReadyEffect effect;
    effect.Load(&data, 0);
    CPaniData_Anime& anime = NamedAnime(effect.managers[0], "Effect");
    // A marker place that a draw would overwrite, so finding -5 afterwards proves that the armed
    // draw left the animation alone.
    anime.SetPosition(-5, -5);
    effect.Draw(100, 200, 50);
    EXPECT_EQ(anime.GetX(), -5);
    effect.Update(true);
    effect.Draw(100, 200, 50);
    EXPECT_EQ(anime.GetX(), 100);
    EXPECT_EQ(anime.priority, 50);
}

TEST(NetworkMenuEffect, VersusStopsAndLoopRepeats)
{
    CPaniData data;
    CNetworkMenuEffect versus;
    versus.LoadVersus(&data);
    EXPECT_EQ(versus.x, 960);
    // Counts the updates that returned true; the limit of 100 keeps a flash that never stops from
    // hanging the test.
    int frames = 0;
    while (versus.Update() && frames < 100) ++frames;
    EXPECT_GE(frames, 24) << "six frames of 4";
    EXPECT_LE(frames, 25);
    EXPECT_FALSE(versus.active);
    EXPECT_FALSE(versus.Update());

    CNetworkLoopEffect loop;
    loop.Load(&data);
    EXPECT_FALSE(loop.active);
    loop.active = true;
    // 500 updates cover more than four rounds of 6 x 20 = 120 frames, so an end would have shown
    // by now.
    for (int i = 0; i < 500; ++i) loop.Update();
    EXPECT_EQ(NamedAnime(loop.manager, "Effect").stopped, 0) << "the loop has no end";
}

TEST(NetworkSwitchCursor, ShowsExactlyOnePictureAtTheFamilyPlace)
{
    CPaniData data;
    CNetworkSwitchCursor rank;
    rank.Draw(NetworkSwitchCursorFamily::Rank, 0, true, 0);  // unloaded: nothing
    EXPECT_TRUE(rank.manager.animes.empty());
    rank.Load(&data, NetworkSwitchCursorFamily::Rank);
    // The layer passed is 7, but the priority expected below is 102.
    rank.Draw(NetworkSwitchCursorFamily::Rank, 3, true, 7);
    CPaniData_Anime& on = NamedAnime(rank.manager, "CursorOn");
    CPaniData_Anime& off = NamedAnime(rank.manager, "CursorOff");
    EXPECT_EQ(on.GetView(), 1);
    EXPECT_EQ(off.GetView(), 0);
    EXPECT_EQ(on.GetX(), 392);
    EXPECT_EQ(on.GetY(), 338);
    EXPECT_EQ(on.priority, 102) << "the rank family has its own layer";
    // Only the on flag changes, so this draw must hide the picture shown before as well as show
    // the other.
    rank.Draw(NetworkSwitchCursorFamily::Rank, 3, false, 7);
    EXPECT_EQ(on.GetView(), 0);
    EXPECT_EQ(off.GetView(), 1);

    CNetworkMatchCursors match;
    match.Load(&data, 5);
    match.Draw(2, true, 30);
    CPaniData_Anime& row2 = NamedAnime(match.cursors[2].manager, "CursorOn");
    EXPECT_EQ(row2.GetY(), 148 + 80);
    EXPECT_EQ(row2.priority, 30);
    // Cursor 10 is the last of the eleven, so the value given to the load has reached the end of
    // the array.
    EXPECT_EQ(match.cursors[10].value, 5);
    match.Draw(11, true, 30);  // outside the eleven: nothing
}
