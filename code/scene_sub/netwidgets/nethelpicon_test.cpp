/*
 * Steps the icon and the page dots through a full open and close and checks positions, phases and
 * the queued quads. The loaded flag and the parts sheet are shared state, so each test puts back
 * what it set.
 */
#include "code/scene_sub/netwidgets/nethelpicon.h"

#include "code/scene_sub/screenwidget_testfixture.h"

TEST(NetworkHelpBarIcon, SlidesInOnlyOnceItsAnimationIsLoaded)
{
    CNetworkHelpBarIcon icon;
    icon.Open();
    EXPECT_FLOAT_EQ(icon.slide.position, 200.0f);
    icon.Update();
    EXPECT_FLOAT_EQ(icon.slide.position, 200.0f) << "not loaded: nothing moves";

    MarkNetworkHelpBarIconAnimeLoaded();
    // Seven updates match the slide's seven frames, so the last one also changes the phase.
    for (int i = 0; i < 7; ++i) icon.Update();
    EXPECT_EQ(icon.state, NetworkPanelPhase::kShown);
    EXPECT_FLOAT_EQ(icon.slide.position, 0.0f);
    icon.RequestClose();
    // Spent on taking up the request; the slide back needs seven more.
    icon.Update();
    EXPECT_EQ(icon.state, NetworkPanelPhase::kClosing);
    for (int i = 0; i < 7; ++i) icon.Update();
    EXPECT_EQ(icon.state, NetworkPanelPhase::kClosed);
    EXPECT_FLOAT_EQ(icon.slide.position, 200.0f);
    ReleaseNetworkHelpBarIconAnime();
    EXPECT_FALSE(IsNetworkHelpBarIconAnimeLoaded());
}

using NetworkPageDotsTest = ScreenWidgetTest;

TEST_F(NetworkPageDotsTest, RowWidthAndTheLitDot)
{
    CNetworkPageDots dots;
    const struct {
        int count, width;
    } widths[] = {{0, 0}, {1, 16}, {7, 124}};
    for (const auto& w : widths) {
        dots.count = w.count;
        EXPECT_EQ(dots.Width(), w.width) << w.count;
    }

    SetNetworkPartsTexture(Sheet(99));
    dots.ResetAndOpen();
    dots.currentPage = 2;
    for (int i = 0; i < 7; ++i) dots.Update();
    EXPECT_EQ(dots.state, NetworkPanelPhase::kShown);
    dots.Draw();
    ASSERT_EQ(sink.quads.size(), 7u);
    EXPECT_TRUE(sink.Is(0, Sheet(99), 640 - 62, 112, 16, 16, 48, 128));
    // Dot 2 lies two pitches of 18 to the right and uses the lit cell at 64.
    EXPECT_TRUE(sink.Is(2, Sheet(99), 640 - 62 + 36, 112, 16, 16, 64, 128));
    EXPECT_EQ(sink.quads[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(sink.quads[0].layer, 103);

    dots.RequestClose();
    // One update to start the fade out, then seven to run it.
    dots.Update();
    for (int i = 0; i < 7; ++i) dots.Update();
    EXPECT_EQ(dots.state, NetworkPanelPhase::kClosed);
    sink.quads.clear();
    dots.Draw();
    EXPECT_TRUE(sink.quads.empty()) << "closed dots draw nothing";
    SetNetworkPartsTexture(nullptr);
}
