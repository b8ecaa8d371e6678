/*
 * Drives the member panel one update at a time with made-up user ids and checks state, name and
 * alpha along the way, then renders a panel against recorded graphics calls. The fade tests rely
 * on seven updates per fade and on the name being swapped by the first update in the waiting
 * state. User id 0 stands for an empty seat throughout.
 */
#include "code/scene_sub/netwidgets/netmemberpanel.h"

#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

namespace {

// Id 0 gives a name that is not valid, as Update expects for an empty seat.
CNetworkPlayerNameInfo Fighter(uint64_t user)
{
    CNetworkPlayerNameInfo name;
    name.valid = user != 0;
    name.userId = user;
    return name;
}

// Updates until the panel leaves its state; how many updates that took (capped).
int FramesInState(CNetworkMemberPanel& panel, const CNetworkPlayerNameInfo& current)
{
    const int32_t from = panel.state;
    int frames = 0;
    // The cap keeps a state that is not left from hanging the test; kShown with an unchanged
    // fighter would be one.
    while (panel.state == from && frames < 100) {
        panel.Update(current);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(NetworkMemberPanel, FirstFighterAfterTheEmptyPanelsFade)
{
    CNetworkMemberPanel panel;
    panel.Reset(0);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kWaiting);
    panel.Update(Fighter(0));
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kWaiting) << "an empty seat waits";

    const CNetworkPlayerNameInfo a = Fighter(77);
    panel.Update(a);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kFadingIn);
    // The empty name fades in and out first, invisible throughout.
    EXPECT_EQ(FramesInState(panel, a), 7);
    EXPECT_EQ(panel.GetFadeAlpha(), 0);
    // The shown id 0 differs from 77, so this update queues the fighter and starts the fade out.
    panel.Update(a);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kFadingOut);
    EXPECT_EQ(FramesInState(panel, a), 7);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kWaiting);
    // Waiting takes the queued name and starts the second fade in, this time visible.
    panel.Update(a);
    EXPECT_EQ(panel.shown.userId, 77u);
    EXPECT_EQ(FramesInState(panel, a), 7);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kShown);
    EXPECT_EQ(panel.GetFadeAlpha(), 255);

    // The same fighter (other colour flags) keeps the panel shown.
    CNetworkPlayerNameInfo flagged = a;
    flagged.highlight = true;
    for (int i = 0; i < 20; ++i) panel.Update(flagged);
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kShown);
    EXPECT_EQ(panel.GetFadeAlpha(), 255);
}

TEST(NetworkMemberPanel, ChangeFadesOutSwapsAndFadesIn)
{
    CNetworkMemberPanel panel;
    panel.Reset(1);
    // Put in directly so that the first fade in already shows fighter 5 and the invisible round is
    // skipped.
    panel.shown = Fighter(5);
    panel.Update(Fighter(5));
    FramesInState(panel, Fighter(5));
    ASSERT_EQ(panel.state, CNetworkMemberPanel::kShown);

    const CNetworkPlayerNameInfo b = Fighter(6);
    panel.Update(b);
    ASSERT_EQ(panel.state, CNetworkMemberPanel::kFadingOut);
    int last = 255;
    for (int i = 0; i < 7; ++i) {
        panel.Update(b);
        EXPECT_LE(panel.GetFadeAlpha(), last);
        last = panel.GetFadeAlpha();
    }
    EXPECT_EQ(panel.state, CNetworkMemberPanel::kWaiting);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(panel.shown.userId, 5u) << "the name changes only once faded out";
    panel.Update(b);
    EXPECT_EQ(panel.shown.userId, 6u);
    EXPECT_EQ(FramesInState(panel, b), 7);
    EXPECT_EQ(panel.GetFadeAlpha(), 255);

    // An emptied seat fades out and then shows the empty name: invisible.
    panel.Update(Fighter(0));
    FramesInState(panel, Fighter(0));
    // Takes the empty name out of pending; from here id 0 forces the alpha to 0 even while the
    // fade position rises.
    panel.Update(Fighter(0));
    EXPECT_EQ(panel.shown.userId, 0u);
    // Ten updates cover the seven of the fade in and three more in kShown.
    for (int i = 0; i < 10; ++i) {
        panel.Update(Fighter(0));
        EXPECT_EQ(panel.GetFadeAlpha(), 0);
    }
}

TEST(NetworkMemberPanel, RenderDrawsIntoItsOwnPageAndPutsTheTextListsBack)
{
    // Declared before the panel, so it is destroyed after it and outlives the page.
    RecordingGraphics graphics;
    CNetworkMemberPanel panel;
    panel.Render(900, 3, 1);
    EXPECT_FALSE(panel.target.IsRendering());
    EXPECT_EQ(panel.target.List(), nullptr) << "a panel not set up renders nothing";

    panel.Reset(0);
    // Set by hand to skip the fades; the fade position is still 0.
    panel.state = CNetworkMemberPanel::kShown;
    panel.shown = Fighter(0);
    panel.Render(900, 3, 1);
    EXPECT_NE(panel.target.List(), nullptr) << "the page was opened and drawn into";
    EXPECT_EQ(GetNetworkMenuTextState().textDrawList, nullptr);
    EXPECT_EQ(GetNetworkMenuTextState().iconDrawList, nullptr);
    // The page stands left of the anchor for side 0, on layer 90, with the panel's alpha (0 for
    // an empty seat).
    int pages = 0;
    for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
        if (p->texture == nullptr) continue;
        ++pages;
        // The anchor 900 less the name's right edge at 502.
        EXPECT_EQ(p->screen[0].x, 398.0f);
        EXPECT_EQ(p->screen[0].y, 407.0f);
        EXPECT_EQ(p->screen[3].x - p->screen[0].x, 512.0f);
        EXPECT_EQ(p->screen[0].diffuse >> 24, 0u);
    }
    EXPECT_EQ(pages, 1);
}
