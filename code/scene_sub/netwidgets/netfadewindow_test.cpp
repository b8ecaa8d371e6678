/*
 * Steps the window update by update to check how long opening takes and which calls are ignored,
 * then draws it over the widget fixture and inspects the quads that arrive. The timing tests need
 * no fixture because Update draws nothing.
 */
#include "code/scene_sub/netwidgets/netfadewindow.h"

#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

// Returns the number of the update that opened the window, or -1 after 200 of them, so a window
// that never opens fails the comparison instead of looping forever.
int FramesToOpen(int target)
{
    CNetworkFadeWindow window;
    window.targetSize = target;
    window.Open();
    for (int n = 1; n <= 200; ++n) {
        window.Update();
        if (window.state == 2) {
            EXPECT_EQ(window.size, target);
            EXPECT_EQ(window.alpha, 1.0f) << "exactly 1 once open";
            return n;
        }
    }
    return -1;
}

}  // namespace

TEST(NetworkFadeWindow, OpensInStepsOfATenthAndGuardsItsCalls)
{
    // 306 moves by 30 and needs an eleventh update for the last 6; 9 and 0 both move by 1, and 0
    // is already passed on the first update.
    const struct {
        int target, frames;
    } cases[] = {{100, 10}, {306, 11}, {9, 9}, {0, 1}};
    for (const auto& c : cases) EXPECT_EQ(FramesToOpen(c.target), c.frames) << c.target;

    CNetworkFadeWindow window;
    window.Close();
    EXPECT_EQ(window.state, 0) << "closing a closed window does nothing";
    window.Open();
    window.Update();
    window.size = 50;
    window.Open();
    EXPECT_EQ(window.size, 50) << "opening an opening window does nothing";
    window.Close();
    EXPECT_EQ(window.state, 3);
    EXPECT_EQ(window.alpha, 1.0f);
    // From 50 in steps of 10 the fifth update lands on 0, and the sixth goes below it and closes
    // the window.
    for (int i = 0; i < 6; ++i) window.Update();
    EXPECT_EQ(window.state, 0);
    EXPECT_EQ(window.size, 0);
    EXPECT_EQ(window.alpha, 0.0f);
}

using NetworkFadeWindowDrawTest = ScreenWidgetTest;

TEST_F(NetworkFadeWindowDrawTest, ClosedDrawsNothingAndUnknownStylesNothing)
{
    CNetworkFadeWindow window;
    window.Draw("T", "x", 1, 0, 0);
    EXPECT_TRUE(sink.quads.empty());
    window.Open();
    for (int i = 0; i < 10; ++i) window.Update();
    window.Draw("T", nullptr, 7, 0, 0);
    EXPECT_TRUE(sink.quads.empty());
    window.Draw(nullptr, nullptr, 1, 0, 0);
    EXPECT_FALSE(sink.quads.empty());
    for (const BMGlyphQuad& q : sink.quads) EXPECT_EQ(q.color >> 24, 0xFFu);
}
