/*
 * Checks the timing of the slide show, the room background's close request, the rules for current
 * and requested numbers, the range of random pictures and the whole course of a background switch.
 * The objects under test are shared singletons, so fixtures and tests put them back to a known
 * state. The switcher tests run the real loader thread, which must be joined before the slots are
 * freed.
 */
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netrequestedvalue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <set>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netentrycharacter.h"
#include "code/scene_sub/netwidgets/netillustslot.h"

namespace {

class NetworkMenuBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CNetworkMenuBackground::Get().Reset();
        CNetworkMenuBackground::Get().Load(&data);
    }
    void TearDown() override
    {
        CNetworkMenuBackground::Get().Release();
        CNetworkMenuBackground::Get().Reset();
    }
    // Left empty: the number of pictures and their times come from constants used by Load, so
    // pictures can be counted without an animation file.
    CPaniData data;
};

class NetworkMenuBgSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeNetworkMenuBackgrounds();
        // Current number and loaded slot agree, so the switcher starts with nothing to do.
        SetMenuBackgroundNumber(3);
        LoadNetworkMenuBackground(3);
        switcher().Start();
    }
    void TearDown() override
    {
        // The loader writes into a slot, so it has to end before the slots are freed.
        GetNetworkMenuSelectStageBGThread().Join();
        FreeNetworkMenuBackgrounds();
        switcher().Reset();
    }
    static CNetworkMenuBgSwitcher& switcher() { return CNetworkMenuBgSwitcher::Get(); }
    // Updates until the state leaves `from`; the updates it took (-1 after `limit`).
    static int UpdatesWhile(int32_t from, int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n) {
            switcher().Update();
            if (switcher().state != from) return n;
            // The loader thread runs beside the game thread: give it time as frames would.
            if (from == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Real counts start at 1, so a timeout cannot pass for an expected number of updates.
        return -1;
    }
};

}  // namespace

TEST_F(NetworkMenuBackgroundTest, SlideShowShowsTwelvePicturesOf240TicksAndStartsAgain)
{
    CNetworkMenuBackground& background = CNetworkMenuBackground::Get();
    ASSERT_TRUE(background.IsBuilt());
    EXPECT_EQ(background.SlideShowPicture(), 0);
    for (int picture = 0; picture < 12; ++picture) {
        // Stops one tick short of the change, so the check sees the picture near the end of its
        // time and the 240th update turns it.
        for (int tick = 0; tick < 239; ++tick) background.Update();
        EXPECT_EQ(background.SlideShowPicture(), picture) << "shown for 240 ticks";
        background.Update();
    }
    // Frame times add up in floats: the turn may come one tick late.
    if (background.SlideShowPicture() != 0) background.Update();
    EXPECT_EQ(background.SlideShowPicture(), 0) << "after the twelfth picture the first comes again";
}

TEST_F(NetworkMenuBackgroundTest, RoomBackgroundReturnsToTheSlideShowOnCloseWhileActive)
{
    CNetworkMenuBackground& background = CNetworkMenuBackground::Get();
    background.ShowRoom();
    background.RequestClose();
    EXPECT_FALSE(background.closeRequest) << "a close is asked only of an active background";
    background.active = true;
    background.RequestClose();
    background.Update();
    EXPECT_EQ(background.kind, CNetworkMenuBackground::kOnline);
    EXPECT_FALSE(background.active);
    EXPECT_FALSE(background.closeRequest);

    background.Release();
    // ShowRoom, the active flag and the request work without a built set; the update then returns
    // before it looks at them.
    background.ShowRoom();
    background.active = true;
    background.RequestClose();
    background.Update();
    EXPECT_EQ(background.kind, CNetworkMenuBackground::kRoom) << "an unbuilt background does not step";
}

TEST(NetworkMenuBgNumbersTest, RequestingTheCurrentNumberSetsNoChange)
{
    SetMenuBackgroundNumber(4);
    RequestMenuBackgroundNumber(4);
    EXPECT_FALSE(GetRequestedMenuBackground().Changed());
    RequestMenuBackgroundNumber(6);
    EXPECT_TRUE(GetRequestedMenuBackground().Changed());
    EXPECT_EQ(GetRequestedMenuBackground().Requested(), 6);
    EXPECT_EQ(GetRequestedMenuBackground().Current(), 4);
    // The value is shared by the tests, so it goes back to 0.
    SetMenuBackgroundNumber(0);
}

TEST(NetworkMenuBgNumbersTest, EntryCharacterBecomesTheNumberOrARequestedChange)
{
    CNetworkLocalCharaSelection& selection = GetNetworkLocalCharaSelection();
    SetMenuBackgroundNumber(1);
    selection.chara = 5;
    // True turns the character into a request beside the current number 1; false, further down,
    // makes it current at once.
    ChooseEntryCharacter(true);
    EXPECT_EQ(GetRequestedMenuBackground().Current(), 1);
    EXPECT_EQ(GetRequestedMenuBackground().Requested(), 5);
    EXPECT_TRUE(GetRequestedMenuBackground().Changed());
    ChooseEntryCharacter(false);
    EXPECT_EQ(GetRequestedMenuBackground().Current(), 5);
    EXPECT_FALSE(GetRequestedMenuBackground().Changed());
    // Busy keeps character 7 from being taken, so 5 remains.
    selection.busy = true;
    selection.chara = 7;
    ChooseEntryCharacter(false);
    EXPECT_EQ(GetRequestedMenuBackground().Current(), 5) << "a busy selection is not settled";
    selection = CNetworkLocalCharaSelection{};
    SetMenuBackgroundNumber(0);
}

TEST(NetworkRandomMenuBackgroundTest, NumberIsAlwaysOneToNine)
{
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        // Each load frees the one before, so 200 rounds hold one picture at a time.
        LoadRandomMenuBackground();
        const int32_t n = GetRandomMenuBackgroundNumber();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 9);
        seen.insert(n);
    }
    // Nine numbers are possible; more than five different ones in 200 draws shows that the choice
    // varies.
    EXPECT_GT(seen.size(), 5u);
    ReleaseRandomMenuBackground();
    EXPECT_EQ(GetRandomMenuBackgroundNumber(), -1);
}

TEST_F(NetworkMenuBgSwitcherTest, ChangeLoadsHiddenThenFadesToBlackSwapsAndFadesBack)
{
    CNetworkMenuBgSlot* shown = FindLoadedNetworkMenuBackground();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->number, 3);
    EXPECT_TRUE(switcher().Update());
    EXPECT_EQ(switcher().state, 1) << "nothing requested";

    RequestMenuBackgroundNumber(7);
    // One update takes the request, makes 7 current and starts the loader.
    switcher().Update();
    EXPECT_EQ(switcher().state, 2);
    EXPECT_EQ(GetRequestedMenuBackground().Current(), 7);
    UpdatesWhile(2);
    ASSERT_EQ(switcher().state, 3);
    CNetworkMenuBgSlot* incoming = switcher().newSlot;
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->number, 7);
    EXPECT_FALSE(incoming->visible) << "the new picture stays hidden while the old one shows";

    // Darkening: 0 to 255 in 12 frames; the picture changes at full black.
    for (int frame = 1; frame <= 11; ++frame) {
        switcher().Update();
        EXPECT_EQ(switcher().state, 3);
        EXPECT_TRUE(shown->visible);
    }
    // The twelfth update reaches 255, swaps the slots and turns the fade round in one step.
    switcher().Update();
    EXPECT_EQ(switcher().state, 4);
    EXPECT_EQ(switcher().OverlayAlpha(), 255);
    EXPECT_TRUE(incoming->visible);
    EXPECT_EQ(shown->state, PictureSlotState::kEmpty);
    EXPECT_EQ(shown->number, -1);
    EXPECT_EQ(UpdatesWhile(4), 12);
    EXPECT_EQ(switcher().state, 1);
    EXPECT_EQ(switcher().OverlayAlpha(), 0);
    EXPECT_EQ(FindLoadedNetworkMenuBackground(), incoming);
}

TEST_F(NetworkMenuBgSwitcherTest, StopIsSeenOnlyWhileWatching)
{
    RequestMenuBackgroundNumber(5);
    switcher().Update();
    // Asked right after the loader started; the switch to 5 still runs to its end before the stop
    // is taken.
    switcher().Stop();
    UpdatesWhile(2);
    EXPECT_EQ(UpdatesWhile(3), 12);
    EXPECT_EQ(UpdatesWhile(4), 12) << "a running switch completes its fade";
    EXPECT_FALSE(switcher().Update());
    EXPECT_EQ(switcher().state, 5);
    EXPECT_EQ(FindLoadedNetworkMenuBackground()->number, 5);
}

TEST_F(NetworkMenuBgSwitcherTest, WithoutAFreeSlotTheOldPictureJustGoes)
{
    // Frees both slots and loads 3 into the first; the next line fills the second, which leaves no
    // free slot.
    LoadNetworkMenuBackground(3);
    GetNetworkMenuBgSlots()[1].Load(4);
    RequestMenuBackgroundNumber(8);
    switcher().Update();
    EXPECT_EQ(switcher().newSlot, nullptr);
    UpdatesWhile(2);
    // The swap drops the first slot and has no new one to show.
    UpdatesWhile(3);
    EXPECT_EQ(GetNetworkMenuBgSlots()[0].state, PictureSlotState::kEmpty);
    EXPECT_EQ(GetNetworkMenuBgSlots()[1].number, 4) << "only the first loaded slot is the old one";
}
