// The header captions' switching: same id, fading to an empty header and back, closing during a
// switch, and the texts of the category caption.
#include <gtest/gtest.h>

#include <string>

#include "code/scene/networkmenucs/ranking/rankingcaptions.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/screens/rankinglistscreenvisual.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

class RankingCaptionTest : public RankingTextTest {
protected:
    // Updates until the caption leaves the phase; the frames it took.
    static int RunWhile(CNetworkCaptionSwitcher& caption, CNetworkCaptionSwitcher::Phase phase)
    {
        int frames = 0;
        while (caption.GetPhase() == phase && frames < 100) {
            caption.Update();
            ++frames;
        }
        return frames;
    }
};

using Phase = CNetworkCaptionSwitcher::Phase;

TEST_F(RankingCaptionTest, SameIdOnlyClearsTheRequest)
{
    CNetworkRankingSortCaption caption;
    caption.Open(0, 27);
    RunWhile(caption, Phase::kOpening);
    ASSERT_EQ(caption.State(), 2);
    caption.Request(27, true);
    caption.Update();
    EXPECT_EQ(caption.State(), 2);
    caption.Update();
    EXPECT_EQ(caption.State(), 2) << "the request is gone";
}

TEST_F(RankingCaptionTest, EmptyHeaderAndBackFromTheRequestedSide)
{
    CNetworkRankingSortCaption caption;
    caption.Open(0, 27);
    RunWhile(caption, Phase::kOpening);
    caption.Request(-1, true);
    caption.Update();
    EXPECT_EQ(caption.State(), 3);
    EXPECT_EQ(RunWhile(caption, Phase::kSwitchingOut), 7);
    EXPECT_EQ(caption.State(), 4) << "an empty header";
    EXPECT_EQ(caption.CurrentId(), -1);

    caption.Request(27, false);
    caption.Update();
    EXPECT_EQ(caption.State(), 5);
    EXPECT_EQ(caption.CurrentId(), 27);
    EXPECT_EQ(caption.SlideOffset(), -20) << "towards the right: the new caption comes from the left";
    EXPECT_EQ(RunWhile(caption, Phase::kSwitchingIn), 7);
    EXPECT_EQ(caption.State(), 2);
    EXPECT_EQ(caption.SlideOffset(), 0);
    EXPECT_EQ(caption.TextAlpha(), 255);

    // A caption that cannot be empty numbers its states without the empty one.
    CNetworkRankingCategoryCaption category;
    category.Open(1, 0);
    RunWhile(category, Phase::kOpening);
    category.Request(3, true);
    category.Update();
    RunWhile(category, Phase::kSwitchingOut);
    EXPECT_EQ(category.State(), 4) << "switching in";
}

TEST_F(RankingCaptionTest, CloseCutsASwitchShort)
{
    CNetworkRankingSortCaption caption;
    caption.Open(0, 27);
    RunWhile(caption, Phase::kOpening);
    // Both in one frame: the switch starts first, the close ends it on the next update.
    caption.Request(3, true);
    caption.RequestClose();
    caption.Update();
    EXPECT_EQ(caption.GetPhase(), Phase::kSwitchingOut);
    caption.Update();
    EXPECT_EQ(caption.GetPhase(), Phase::kClosing);
    RunWhile(caption, Phase::kClosing);
    EXPECT_EQ(caption.State(), 7);

    // The character caption has no window: closed one frame after the close.
    CNetworkCharacterCaption character;
    character.Open(0, 27);
    character.Update();
    EXPECT_EQ(character.State(), 2);
    character.RequestClose();
    character.Update();
    EXPECT_EQ(character.State(), 6);
    character.Update();
    EXPECT_EQ(character.State(), 7);
}

TEST_F(RankingCaptionTest, CategoryTextsByMode)
{
    const struct {
        int32_t mode, id;
        const char* text;
    } cases[] = {
        {0, 1, "r1"}, {0, 6, "r6"}, {0, 7, "r0"}, {0, 0, "r0"},
        {1, 0, "r7"}, {1, 1, "r8"}, {1, 2, "r9"}, {1, 9, "r16"}, {1, 10, "r8"},
    };
    for (const auto& c : cases) {
        CNetworkRankingCategoryCaption caption;
        caption.Open(c.mode, c.id);
        RunWhile(caption, Phase::kOpening);
        sink.quads.clear();
        caption.Draw();
        // The text is centred on x 640: its glyph count tells which row was read.
        size_t glyphs = 0;
        for (const BMGlyphQuad& q : sink.quads)
            if (q.y != 83) ++glyphs;
        EXPECT_EQ(glyphs, std::string(c.text).size()) << c.mode << "/" << c.id;
    }
}

// The list screen's header and title are the captions: opened on the category and the character,
// switched towards the left for a higher category, closed with the screen.
TEST_F(RankingCaptionTest, TheListScreenSwitchesItsCaptionsWithItsCategoryAndCharacter)
{
    for (const int32_t listMode : {kRankingListRankings, kRankingListReplays}) {
        SCOPED_TRACE(listMode);
        CRankingListScreenVisual visual;
        visual.Open(listMode, 2, 27, 0);
        for (int f = 0; f < 100 && visual.state != RankingScreenState::kShown; ++f) visual.Update();
        ASSERT_EQ(visual.state, RankingScreenState::kShown);
        const bool rankings = listMode == kRankingListRankings;
        CNetworkCaptionSwitcher& header = rankings ? static_cast<CNetworkCaptionSwitcher&>(visual.categoryCaption)
                                                   : visual.replaySortCaption;
        CNetworkCaptionSwitcher& title = rankings ? static_cast<CNetworkCaptionSwitcher&>(visual.sortCaption)
                                                  : visual.characterCaption;
        EXPECT_EQ(header.CurrentId(), 2);
        EXPECT_EQ(title.CurrentId(), 27);
        EXPECT_EQ(header.GetPhase(), Phase::kIdle);
        visual.category = 3;
        visual.Update();
        visual.Update();
        EXPECT_EQ(header.GetPhase(), Phase::kSwitchingOut);
        EXPECT_LT(header.SlideOffset(), 0) << "a higher category leaves towards the left";
        EXPECT_EQ(title.GetPhase(), Phase::kIdle) << "the character did not change";
        for (int f = 0; f < 100 && header.GetPhase() != Phase::kIdle; ++f) visual.Update();
        EXPECT_EQ(header.CurrentId(), 3);
        visual.character = 1;
        visual.Update();
        visual.Update();
        EXPECT_EQ(title.GetPhase(), Phase::kSwitchingOut);
        visual.Close();
        for (int f = 0; f < 100 && visual.state != RankingScreenState::kClosed; ++f) visual.Update();
        EXPECT_EQ(visual.state, RankingScreenState::kClosed);
        EXPECT_EQ(header.GetPhase(), Phase::kClosed);
        EXPECT_EQ(title.GetPhase(), Phase::kClosed);
    }
}

// The shared window pictures are built from the animation sets when the menu's resources load and
// forgotten with them, so a later draw skips them.
TEST(RankingCaptionWindows, BuiltWithTheirSetsAndGoneWithTheirRelease)
{
    CPaniData menuSet, replaySet;
    BuildNetworkCaptionWindows(&menuSet);
    BuildNetworkReplayListWindows(nullptr);
    EXPECT_TRUE(IsNetworkCaptionWindowLoaded(NetworkCaptionWindow::kRankingIndex));
    EXPECT_TRUE(IsNetworkCaptionWindowLoaded(NetworkCaptionWindow::kRankingSort));
    EXPECT_TRUE(IsNetworkCaptionWindowLoaded(NetworkCaptionWindow::kReplayBoardSort));
    EXPECT_FALSE(IsNetworkCaptionWindowLoaded(NetworkCaptionWindow::kReplayHeader)) << "no replay set";
    BuildNetworkReplayListWindows(&replaySet);
    EXPECT_TRUE(IsNetworkCaptionWindowLoaded(NetworkCaptionWindow::kReplayFilter));
    ReleaseNetworkCaptionWindows();
    ReleaseNetworkReplayListWindows();
    for (const auto window : {NetworkCaptionWindow::kRankingIndex, NetworkCaptionWindow::kRankingSort,
                              NetworkCaptionWindow::kReplayBoardSort, NetworkCaptionWindow::kReplayHeader,
                              NetworkCaptionWindow::kReplayFilter})
        EXPECT_FALSE(IsNetworkCaptionWindowLoaded(window));
}

}  // namespace
