/*
 * Steps a config menu window frame by frame and checks the state, position, alpha and priority its
 * owner reads. The fixture marks the shared window animations ready before a test and releases
 * them after it, since the window stands still without them. Frame counts come from UpdatesUntil,
 * and the last test does without the fixture to check a window that cannot move yet.
 */
#include "code/scene_sub/netwidgets/netconfigwindow.h"

#include <gtest/gtest.h>

namespace {

// Counts the update that reaches the state, so 4 means the fourth call got there. One update runs
// even if the window is already in that state; -1 means the limit ran out.
int UpdatesUntil(CNetworkConfigMenuWindow& window, ConfigWindowState state, int limit = 60)
{
    for (int n = 1; n <= limit; ++n) {
        window.Update();
        if (window.state == state) return n;
    }
    return -1;
}

class ConfigMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override { MarkConfigWindowAnimes(); }
    void TearDown() override { ReleaseConfigWindowAnimes(); }
    CNetworkConfigMenuWindow window;
};

}  // namespace

TEST_F(ConfigMenuWindowTest, OpensInFourFramesAndClosesTheMainLayerOnly)
{
    window.Open(300, 200);
    EXPECT_EQ(window.layers[CNetworkConfigMenuWindow::kMainLayer].priority, 102);
    EXPECT_EQ(UpdatesUntil(window, ConfigWindowState::kShown), 4);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kMainLayer].x.position, 300.0f);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kPanelLayer].alpha.position, 255.0f);

    window.RequestClose();
    // This update takes up the request; the four counted below come after it.
    window.Update();
    EXPECT_EQ(window.state, ConfigWindowState::kClosing);
    EXPECT_EQ(UpdatesUntil(window, ConfigWindowState::kClosed), 4);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kMainLayer].alpha.position, 0.0f);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kPanelLayer].alpha.position, 255.0f) << "the second panel keeps its alpha";
}

TEST_F(ConfigMenuWindowTest, SubWindowOpensAndClosesWithItsFlag)
{
    window.Open(300, 200);
    // A close request while opening acts only once shown.
    window.RequestCloseAll();
    // No update runs between Open and this call, so the sub-window opens straight from kOpening
    // and the pending close has to outlast it.
    window.OpenSubWindow(500, 200, 110);
    EXPECT_EQ(window.state, ConfigWindowState::kOpeningSubWindow);
    EXPECT_EQ(UpdatesUntil(window, ConfigWindowState::kShownWithSubWindow), 5) << "the main window slides in 5 frames";
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kMainLayer].x.position, 500.0f);
    EXPECT_EQ(window.layers[CNetworkConfigMenuWindow::kSubWindowLayer].priority, 110);
    window.Update();
    EXPECT_EQ(window.state, ConfigWindowState::kClosing);
    EXPECT_EQ(UpdatesUntil(window, ConfigWindowState::kClosed), 4);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kSubWindowLayer].alpha.position, 0.0f);

    window.Open(300, 200);
    UpdatesUntil(window, ConfigWindowState::kShown);
    window.OpenSubWindow(500, 200, 110);
    UpdatesUntil(window, ConfigWindowState::kShownWithSubWindow);
    window.CloseSubWindow(300, 200);
    EXPECT_EQ(UpdatesUntil(window, ConfigWindowState::kShown), 5);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kSubWindowLayer].alpha.position, 0.0f);
}

TEST(ConfigMenuWindow, NothingMovesBeforeTheWindowAnimesAreReady)
{
    ReleaseConfigWindowAnimes();
    CNetworkConfigMenuWindow window;
    window.Open(10, 10);
    // Ten updates are well over the four an opening takes once the animations are ready.
    for (int i = 0; i < 10; ++i) window.Update();
    EXPECT_EQ(window.state, ConfigWindowState::kOpening);
    EXPECT_FLOAT_EQ(window.layers[CNetworkConfigMenuWindow::kMainLayer].alpha.position, 0.0f);
}
