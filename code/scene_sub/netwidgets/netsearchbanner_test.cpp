/*
 * Checks the choice of label, running state and text row through a table of inputs, then the
 * stepping and placing of the loaded animations. The second test feeds the banner through an
 * installed source and counts manager updates, so it follows the same path as a screen that
 * updates and draws each frame.
 */
#include "code/scene_sub/netwidgets/netsearchbanner.h"

#include <gtest/gtest.h>

TEST(NetworkSearchingBanner, ShowsTheSearchOfTheMomentAndNothingInAnOnlineBattle)
{
    struct Case {
        int32_t kind;
        bool flag, running, roomWait, onlineBattle;
        int32_t labelKind;
        bool shownRunning;
        int32_t row;
    };
    const Case cases[] = {
        {2, true, true, false, false, 0, true, 7},
        {2, true, false, false, false, 0, false, 8},
        {1, true, true, false, false, 1, true, 3},
        {1, true, false, true, false, 1, false, 4},  // the search wins over the room wait
        {1, false, true, true, false, 2, true, 5},   // the room wait always runs
        {1, true, true, false, true, -1, false, -1}, // never during an online battle
        {0, true, true, false, false, -1, false, -1},
        {2, false, true, false, false, -1, false, -1},
    };
    for (const Case& c : cases) {
        NetworkSearchBannerInputs in;
        in.searchKind = c.kind;
        in.searchFlag = c.flag;
        in.searchRunning = c.running;
        in.roomWait = c.roomWait;
        // Starts true so that the cases expecting false prove the function writes the result
        // itself.
        bool running = true;
        EXPECT_EQ(SearchingBannerLabelKind(in, c.onlineBattle, &running), c.labelKind) << c.kind << c.flag << c.roomWait;
        EXPECT_EQ(running, c.shownRunning);
        // The row is asked for the expected label, so a wrong label above does not also fail this
        // check.
        EXPECT_EQ(SearchingBannerLabelRow(c.labelKind, running), c.row);
    }
}

namespace {
// The source is a plain function pointer without context, so the inputs it returns have to live in
// a global.
NetworkSearchBannerInputs g_bannerInputs;
NetworkSearchBannerInputs BannerInputs() { return g_bannerInputs; }
}  // namespace

TEST(NetworkSearchingBanner, KindTwoKeepsStillFrames)
{
    CPaniData data;
    LoadSearchingBanner(&data);
    ASSERT_TRUE(IsSearchingBannerLoaded());
    NetworkSearchBannerSource source;
    source.inputs = &BannerInputs;
    SetNetworkSearchBannerSource(source);

    g_bannerInputs = {};
    g_bannerInputs.searchKind = 2;
    g_bannerInputs.searchFlag = true;
    const int32_t start = SearchingBannerAnime(true).updateCount;
    for (int i = 0; i < 10; ++i) UpdateSearchingBanner();
    EXPECT_EQ(SearchingBannerAnime(true).updateCount, start) << "a kind-2 search shows still frames";
    DrawSearchingPanel(0, 100, true);
    EXPECT_EQ(SearchingBannerAnime(true).GetCAnime("Searching")->GetX(), 100);
    EXPECT_EQ(SearchingBannerAnime(true).GetCAnime("Searching")->priority, 1200);

    // The search flag is still set from above, so only the kind changes and these ten updates
    // count.
    g_bannerInputs.searchKind = 1;
    for (int i = 0; i < 10; ++i) UpdateSearchingBanner();
    g_bannerInputs = {};
    g_bannerInputs.roomWait = true;
    for (int i = 0; i < 5; ++i) UpdateSearchingBanner();
    // The ten kind-2 updates add nothing, then 10 for kind 1 and 5 for the room wait make 15.
    EXPECT_EQ(SearchingBannerAnime(true).updateCount, start + 15) << "kind 1 and the room wait animate";
    ReleaseSearchingBanner();
    EXPECT_FALSE(IsSearchingBannerLoaded());
    // The banner outlives the test, so the source is taken out again along with the animations.
    SetNetworkSearchBannerSource({});
}
