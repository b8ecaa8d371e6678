#include <gtest/gtest.h>

#include <set>

#include "code/scene/networkmenucs/resources/screens/lobbymatchmenuvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/neteightitemlist.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/sceneproc/loading/nowloading.h"

namespace {

// Frames until the visual's state leaves `from`, at most `limit`.
int32_t FramesWhile(CLobbyMatchMenuVisual& visual, MenuVisualState from, int32_t limit = 200)
{
    int32_t frames = 0;
    while (visual.state == from && frames < limit) {
        visual.Update(0, -1);
        ++frames;
    }
    return frames;
}

}  // namespace

// A fade asked for in the same frame as a close wins: the screen fades to black over 12 frames
// while the close stays asked for.
TEST(LobbyMatchMenuVisual, AFadeAndACloseInOneFrameFadeToBlack)
{
    GetScreenFade() = ScreenFade{};
    CLobbyMatchMenuVisual visual;
    visual.Setup(nullptr, 0, 0, false);
    ASSERT_EQ(visual.state, MenuVisualState::kShown);
    visual.RequestClose(1, 0);
    visual.RequestFadeOut();
    visual.Update(0, -1);
    EXPECT_EQ(visual.state, MenuVisualState::kFadingOut);
    EXPECT_EQ(visual.closeRequest, 1);
    EXPECT_EQ(FramesWhile(visual, MenuVisualState::kFadingOut), 12);
    EXPECT_EQ(visual.state, MenuVisualState::kFaded);
    GetScreenFade() = ScreenFade{};
}

// With guide close mode 0 the guide's text goes at once and the visual closes with its item list,
// whatever the guide does; with mode 1 it waits for the guide's slide-out.
TEST(LobbyMatchMenuVisual, GuideCloseModeZeroClosesWithTheItemList)
{
    for (const int32_t mode : {0, 1}) {
        CNetworkMenuHelpBar guide;
        CLobbyMatchMenuVisual visual;
        visual.Setup(&guide, 0, 0, false);
        // Without the icon's animation the guide stands still: it slides as a plain bar here.
        guide.icon = false;
        ASSERT_EQ(guide.FinishOpening(), NetworkPanelPhase::kShown);
        visual.RequestClose(mode, 0);
        visual.Update(0, -1);
        ASSERT_EQ(visual.state, MenuVisualState::kClosing);
        if (mode == 0) EXPECT_TRUE(guide.text.empty());
        FramesWhile(visual, MenuVisualState::kClosing);
        EXPECT_EQ(visual.state, MenuVisualState::kClosed) << mode;
        EXPECT_EQ(visual.items.state, IconListState::kClosed) << mode;
        EXPECT_EQ(guide.state, mode == 1 ? NetworkPanelPhase::kClosed : NetworkPanelPhase::kShown) << mode;
    }
}

// The help text is looked up again only when the highlighted row changes.
TEST(LobbyMatchMenuVisual, TheSameRowTwiceLooksNothingUp)
{
    CLobbyMatchMenuVisual visual;
    visual.Setup(nullptr, 2, 0, false);
    static const char kShown[] = "shown";
    visual.helpWindow.text = kShown;
    visual.Update(2, -1);
    visual.Update(2, 0);
    EXPECT_EQ(visual.helpWindow.text, kShown);
    EXPECT_EQ(visual.currentRow, 2);
    visual.Update(3, 0);
    EXPECT_NE(visual.helpWindow.text, kShown);
    EXPECT_EQ(visual.currentRow, 3);
}

// Each of the eight items draws a cell of its own wide enough for the mode's name beside its icon
// (the row cursor runs 384 pixels from x 0, the items stand at x 130), one under the other in the
// lower half of the 512 x 512 list sheet, clear of the option labels in its upper rows.
TEST(LobbyMatchMenuVisual, EachItemDrawsItsOwnNamedCellOfTheListSheet)
{
    std::set<int32_t> rows;
    for (int32_t kind = 0; kind < 8; ++kind) {
        const NetworkSpriteRect r = GetNetworkSpriteRect(CNetworkEightItemList::IconCell(kind));
        EXPECT_EQ(r.width, 240) << kind;
        EXPECT_EQ(r.height, 32) << kind;
        EXPECT_LE(130 + 15 + r.width, 400) << "a popped-out item stays on its row, kind " << kind;
        EXPECT_GE(r.y, 256) << kind;
        EXPECT_LE(r.y + r.height, 512) << kind;
        rows.insert(r.y);
    }
    EXPECT_EQ(rows.size(), 8u) << "no two items share a cell";
}
