// The BGM select window driven by a scripted controller on pad 0, over the built-in BGM list
// (41, random, none): where it opens, the random entry's stored form and the replay on cancel after
// a stop.
#include "code/scene/networkmenucs/networkbgmselectwindow.h"

#include "code/padinput/controllingpad.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"

#include <chrono>
#include <thread>

namespace {

class BgmSelectWindowTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        GetSaveDataNetwork().Reset();
        GetNetworkMenuMusicWords() = NetworkMenuMusicWords{};
        LoadBgmList();
        Frame();
    }
    void TearDown() override
    {
        JoinBgmPreviewLoad();
        (void)PollBgmPreviewLoad();
        OnlineMenuControllingPad() = -1;
    }

    // Runs frames with no input until the window reaches the state (or two seconds pass: a
    // preview's stream opens on the loader thread).
    bool RunUntil(int32_t state)
    {
        for (int i = 0; i < 2000 && window.State() != state; ++i) {
            Frame();
            window.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return window.State() == state;
    }
    // One frame with the button pressed, then one with it released.
    void Press(std::uint16_t button)
    {
        fake->controllers[0] = host::ControllerState{.buttons = button};
        Frame();
        window.Update();
        fake->controllers[0] = host::ControllerState{};
        Frame();
        window.Update();
    }
    void OpenOn(int32_t request)
    {
        GetNetworkMenuMusicWords().request = request;
        window.Open(0);
        ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kChoosing));
    }

    CNetworkBgmSelectWindow window;
};

TEST_F(BgmSelectWindowTest, OpensOnTheRequestedEntryOrOnEntryZero)
{
    const struct {
        int32_t request;
        int32_t entry;
    } cases[] = {{kBgmRandom, 1}, {kBgmNone, 2}, {999, 0}, {kBgmDefault, 0}};
    for (const auto& c : cases) {
        window.Reset();
        OpenOn(c.request);
        EXPECT_EQ(window.RowValue(), c.entry) << c.request;
        EXPECT_EQ(window.CursorEntry(), c.entry) << c.request;
    }
}

TEST_F(BgmSelectWindowTest, RandomEntryIsRequestedAsMinusOneAndStoredAsMinusTwo)
{
    OpenOn(kBgmDefault);
    Press(host::kPadRight);
    ASSERT_EQ(window.CursorEntry(), 1);
    EXPECT_EQ(window.EntryColour(1), 0xFF64FFFFu) << "an entry not chosen yet";
    EXPECT_EQ(window.EntryColour(0), 0xFFFFFFFFu);
    Press(host::kPadA);
    EXPECT_EQ(GetNetworkMenuMusicWords().request, kBgmRandom);
    EXPECT_EQ(GetNetworkMenuMusicWords().randomPicked, 1);
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kChoosing));
    EXPECT_EQ(window.RowValue(), 1);
    EXPECT_EQ(window.EntryColour(1), 0xFFFFFFFFu) << "the previewed entry is the row's now";
    // Cancel after a preview keeps the previewed entry.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kDone));
    EXPECT_EQ(GetStoredMenuMusic(), kBgmNone);
    EXPECT_TRUE(IsMenuMusicChosen());
}

TEST_F(BgmSelectWindowTest, CancelAfterAStopPlaysTheRowValueAgainBeforeClosing)
{
    OpenOn(kBgmDefault);
    Press(host::kPadA);  // preview entry 0
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kChoosing));
    Press(host::kPadX);  // stop
    Press(host::kPadRight);
    Press(host::kPadRight);
    ASSERT_EQ(window.CursorEntry(), 2);
    Press(host::kPadB);
    // The row's music (entry 0) is previewed again, not the entry under the cursor.
    EXPECT_EQ(GetNetworkMenuMusicWords().request, kBgmDefault);
    EXPECT_EQ(GetNetworkMenuMusicWords().randomSlot, -1);
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kDone));
    EXPECT_EQ(window.RowValue(), 0);
    EXPECT_EQ(GetStoredMenuMusic(), kBgmDefault);
}

TEST_F(BgmSelectWindowTest, CancelWithoutAPreviewClosesAndACloseRequestEndsTheWindow)
{
    OpenOn(kBgmNone);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kDone));
    EXPECT_EQ(GetStoredMenuMusic(), kBgmRandom);  // none in its saved form

    window.Reset();
    OpenOn(kBgmDefault);
    window.RequestClose();
    ASSERT_TRUE(RunUntil(CNetworkBgmSelectWindow::kDone));
    EXPECT_FALSE(window.Update());
}

}  // namespace
