/*
 * Checks the panel by stepping it frame by frame against a global selection that the fixture sets
 * up and restores: when the entrance restarts, how long it and the exit take, and that nothing
 * moves without the animation set. The last test covers the character slots alone and needs no
 * fixture.
 */
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"

#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netentrycharacter.h"

namespace {

class NetworkMyCharacterPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetNetworkLocalCharaSelection() = CNetworkLocalCharaSelection{};
        GetNetworkLocalCharaSelection().chara = 2;
        MarkNetworkMyCharacterPanelAnimeLoaded();
    }
    void TearDown() override
    {
        // Releasing twice is harmless to the flag: the test that has already released the set
        // returns early here.
        ReleaseNetworkMyCharacterPanelAnime();
        GetNetworkLocalCharaSelection() = CNetworkLocalCharaSelection{};
    }
    CNetworkMyCharacterPanel panel;
};

}  // namespace

TEST_F(NetworkMyCharacterPanelTest, EntranceSlidesAndFadesInSevenFramesAndReopenNeedsAChange)
{
    EXPECT_TRUE(panel.Reopen());
    EXPECT_EQ(panel.openMark, 101);
    EXPECT_EQ(panel.FinishOpening(), MyCharacterPanelState::kShown);
    EXPECT_EQ(panel.slide.position, 102.0f);
    EXPECT_EQ(panel.fade.position, 255.0f);

    EXPECT_FALSE(panel.Reopen()) << "unchanged selection";
    EXPECT_EQ(panel.state, MyCharacterPanelState::kShown);
    EXPECT_EQ(panel.slide.position, 102.0f);

    // One changed value out of the seven is enough to restart the entrance, which puts both movers
    // back at their starts, 70 and 0.
    GetNetworkLocalCharaSelection().values[4] = 9;
    EXPECT_TRUE(panel.Reopen());
    EXPECT_EQ(panel.state, MyCharacterPanelState::kOpening);
    EXPECT_EQ(panel.slide.position, 70.0f);
    EXPECT_EQ(panel.fade.position, 0.0f);
}

TEST_F(NetworkMyCharacterPanelTest, CloseRequestDuringOpeningIsTakenOnceShown)
{
    panel.Reopen();
    panel.RequestClose();
    int opening = 0;
    while (panel.state == MyCharacterPanelState::kOpening && opening < 20) {
        panel.Update();
        ++opening;
    }
    EXPECT_EQ(opening, 7);
    // This eighth update only takes the pending request and starts the return; the movers first
    // step back in the seven updates after it.
    panel.Update();
    EXPECT_EQ(panel.state, MyCharacterPanelState::kClosing);
    for (int i = 0; i < 7; ++i) panel.Update();
    EXPECT_EQ(panel.state, MyCharacterPanelState::kClosed);
    EXPECT_EQ(panel.fade.position, 0.0f);
    // Updates do nothing in kClosed, so this call runs through its whole update cap before it
    // returns.
    EXPECT_EQ(panel.FinishOpening(), MyCharacterPanelState::kClosed) << "a closed panel stays closed";
    EXPECT_TRUE(panel.Reopen()) << "reopening a closed panel always restarts it";
    EXPECT_EQ(panel.closeRequest, 0);
}

TEST_F(NetworkMyCharacterPanelTest, NothingMovesWithoutItsAnimationSet)
{
    ReleaseNetworkMyCharacterPanelAnime();
    // Opening does not ask for the animation set, so the state becomes kOpening; only the updates
    // are held back.
    panel.Reopen();
    for (int i = 0; i < 10; ++i) panel.Update();
    EXPECT_EQ(panel.state, MyCharacterPanelState::kOpening);
    EXPECT_EQ(panel.fade.position, 0.0f);
}

TEST(NetworkCharaSlotsTest, SameCharacterAndColoursChangesNothing)
{
    CNetworkCharaSlots slots;
    CNetworkCharaRecord look;
    look.colourSlot = 42;
    look.colourValues[2] = 5;
    slots.Set(3, look, 0);
    // The motion is set to 2 by hand as a marker: a Set that rebuilds the slot brings it back to
    // 0, one that finds nothing new leaves it.
    slots.first.currentMotion = 2;
    CNetworkCharaRecord same = look;
    same.valid = 1;
    slots.Set(3, same, 0);
    EXPECT_EQ(slots.first.currentMotion, 2) << "only the valid flag differs";
    same.colourValues[2] = 6;
    slots.Set(3, same, 0);
    EXPECT_EQ(slots.first.currentMotion, 0);
    EXPECT_EQ(slots.look.colourValues[2], 6) << "the holder keeps the look; character 3 is not loaded";
}
