// The header captions' switching: same id, fading to an empty header and back, closing during a
// switch, and the texts of the category caption.
#include <gtest/gtest.h>

#include <string>

#include "code/scene/networkmenucs/ranking/rankingcaptions.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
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

}  // namespace
