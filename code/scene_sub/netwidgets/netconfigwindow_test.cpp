#include "code/scene_sub/netwidgets/netconfigwindow.h"

#include <gtest/gtest.h>

namespace {

int UpdatesUntil(CNetworkConfigMenuWindow& window, int32_t state, int limit = 60)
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

TEST_F(ConfigMenuWindowTest, OpensInFourFramesAndClosesLayerZeroOnly)
{
    window.Open(300, 200);
    EXPECT_EQ(window.layers[0].priority, 102);
    EXPECT_EQ(UpdatesUntil(window, 2), 4);
    EXPECT_FLOAT_EQ(window.layers[0].x.position, 300.0f);
    EXPECT_FLOAT_EQ(window.layers[1].alpha.position, 255.0f);

    window.RequestClose();
    window.Update();
    EXPECT_EQ(window.state, 3);
    EXPECT_EQ(UpdatesUntil(window, 7), 4);
    EXPECT_FLOAT_EQ(window.layers[0].alpha.position, 0.0f);
    EXPECT_FLOAT_EQ(window.layers[1].alpha.position, 255.0f) << "layer 1 keeps its alpha";
}

TEST_F(ConfigMenuWindowTest, SubWindowOpensAndClosesWithItsFlag)
{
    window.Open(300, 200);
    // A close request while opening acts only once shown.
    window.RequestCloseAll();
    window.OpenSubWindow(500, 200, 110);
    EXPECT_EQ(window.state, 5);
    EXPECT_EQ(UpdatesUntil(window, 6), 5) << "layer 0 slides in 5 frames";
    EXPECT_FLOAT_EQ(window.layers[0].x.position, 500.0f);
    EXPECT_EQ(window.layers[2].priority, 110);
    window.Update();
    EXPECT_EQ(window.state, 3);
    EXPECT_EQ(UpdatesUntil(window, 7), 4);
    EXPECT_FLOAT_EQ(window.layers[2].alpha.position, 0.0f);

    window.Open(300, 200);
    UpdatesUntil(window, 2);
    window.OpenSubWindow(500, 200, 110);
    UpdatesUntil(window, 6);
    window.CloseSubWindow(300, 200);
    EXPECT_EQ(UpdatesUntil(window, 2), 5);
    EXPECT_FLOAT_EQ(window.layers[2].alpha.position, 0.0f);
}

TEST(ConfigMenuWindow, NothingMovesBeforeTheWindowAnimesAreReady)
{
    ReleaseConfigWindowAnimes();
    CNetworkConfigMenuWindow window;
    window.Open(10, 10);
    for (int i = 0; i < 10; ++i) window.Update();
    EXPECT_EQ(window.state, 1);
    EXPECT_FLOAT_EQ(window.layers[0].alpha.position, 0.0f);
}
