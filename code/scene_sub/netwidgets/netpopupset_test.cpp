/*
 * Drives a popup set frame by frame against a fake card cache that records each draw instead of
 * showing it. SetUp empties the records and installs the fake, and TearDown puts an empty cache
 * back, so the hooks do not outlast a test. The tests count Update calls, and so fix the frame on
 * which a state changes as well as the order of the changes.
 */
#include "code/scene_sub/netwidgets/netpopupset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CardDraw {
    int32_t slot, x, y, alpha, layer;
};

std::vector<CardDraw>& Draws()
{
    static std::vector<CardDraw> draws;
    return draws;
}

// Kept outside the fixture because the cache takes plain function pointers: its lambdas cannot
// capture, but they can call a free function.
bool& SlotOneLoaded()
{
    static bool loaded = false;
    return loaded;
}

class NetworkMenuPopupSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Draws().clear();
        SlotOneLoaded() = false;
        NetworkPopupCardCache cache;
        cache.isLoaded = [](int32_t slot) { return slot == 1 && SlotOneLoaded(); };
        cache.draw = [](int32_t slot, int32_t x, int32_t y, int32_t alpha, int32_t layer) {
            Draws().push_back({slot, x, y, alpha, layer});
        };
        SetNetworkPopupCardCache(cache);
    }
    void TearDown() override { SetNetworkPopupCardCache({}); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) set.Update();
    }

    CNetworkMenuPopupSet set;
};

}  // namespace

TEST_F(NetworkMenuPopupSetTest, SlidesInFromTheRightWithItsFallbackUntilTheCardLoads)
{
    set.Draw(5);
    EXPECT_TRUE(Draws().empty()) << "nothing before it is opened";
    set.Open(1);
    EXPECT_EQ(set.current, kRankMatchPopup);
    set.Draw(5);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].slot, 5) << "card slot 1 is not loaded: its fallback";
    // No Update has run yet, so the card stands at its start, 755 + 100, with alpha 0.
    EXPECT_EQ(Draws()[0].x, 855);
    EXPECT_EQ(Draws()[0].alpha, 0);
    Frames(7);
    EXPECT_EQ(set.panels[1].state, PopupPanelState::kShown);
    // The seventh update ends the panel's slide, but the set had looked at the panel before
    // stepping it and needs an eighth.
    Frames(1);
    EXPECT_EQ(set.state, PopupSetState::kShown);
    SlotOneLoaded() = true;
    Draws().clear();
    set.Draw(5);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].slot, 1);
    EXPECT_EQ(Draws()[0].x, 755);
    EXPECT_EQ(Draws()[0].y, 415);
    EXPECT_EQ(Draws()[0].alpha, 255);
}

TEST_F(NetworkMenuPopupSetTest, SwitchWaitsForTheOldPopupAndCloseAllEnds)
{
    set.Open(0);
    EXPECT_EQ(set.current, kCasualMatchPopup);
    set.RequestSwitch(0);
    EXPECT_FALSE(set.switchRequest) << "the shown popup again: nothing";
    // Asked while opening: taken once shown.
    set.RequestSwitch(2);
    Frames(3);
    EXPECT_EQ(set.state, PopupSetState::kOpening);
    // Three and five updates make the eight that an opening takes; the waiting switch is taken on
    // the ninth.
    Frames(5);
    EXPECT_EQ(set.state, PopupSetState::kShown);
    set.Update();
    EXPECT_EQ(set.state, PopupSetState::kSlidingOut);
    EXPECT_EQ(set.current, kPlayerMatchPopup);
    EXPECT_EQ(set.panels[3].state, PopupPanelState::kSlidingOut);
    EXPECT_EQ(set.panels[2].state, PopupPanelState::kIdle) << "the next waits until the old one has gone";
    // The update that took the switch only started the return, so the seven steps of the way out
    // all fall here.
    Frames(7);
    EXPECT_EQ(set.panels[3].state, PopupPanelState::kGone);
    EXPECT_FLOAT_EQ(set.panels[3].xMover.position, 855.0f);
    set.Update();
    EXPECT_EQ(set.panels[2].state, PopupPanelState::kSlidingIn);
    EXPECT_EQ(set.state, PopupSetState::kOpening);

    // Close all while the next is sliding in: it is taken once shown, and nothing opens after.
    set.RequestClose();
    // Sixteen updates are enough: six finish the slide in, one marks the set shown, one starts the
    // close, seven slide out and one closes the set.
    Frames(20);
    EXPECT_EQ(set.state, PopupSetState::kClosed);
    EXPECT_EQ(set.panels[2].state, PopupPanelState::kGone);
}

TEST_F(NetworkMenuPopupSetTest, GlobalResetStopsTheSharedSet)
{
    GetNetworkMenuPopupSet().Open(1);
    GetNetworkMenuPopupSet().RequestSwitch(2);
    // The shared set outlives the test, so this also leaves it idle for whatever runs next.
    ResetMenuPopupGlobals();
    EXPECT_EQ(GetNetworkMenuPopupSet().state, PopupSetState::kIdle);
    EXPECT_FALSE(GetNetworkMenuPopupSet().switchRequest);
    EXPECT_EQ(GetNetworkMenuPopupSet().panels[1].state, PopupPanelState::kIdle);
    GetNetworkMenuPopupSet().Draw(5);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(NetworkMenuPopupSetTest, CloseWhileSlidingInLeavesFromTheRestingPlace)
{
    set.Open(2);
    Frames(2);
    // Set on the panel directly, because the set passes on a close only once the panel is shown.
    set.panels[2].closeRequest = true;
    set.StepPanels();
    EXPECT_EQ(set.panels[2].state, PopupPanelState::kSlidingOut);
    EXPECT_FLOAT_EQ(set.panels[2].xMover.position, 755.0f);
    EXPECT_FLOAT_EQ(set.panels[2].alphaMover.position, 255.0f);
}
