// The player card's picture parts: resolution from the shared tables or the part files with the
// id-0 fallback, the textures the card owns, and the picture layers it queues.
#include "code/scene_sub/playercard/playerboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/scene_sub/screenwidget_testfixture.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "tools/fntbuilder.h"

namespace {

class PlayerBoardTest : public ScreenWidgetTest {
protected:
    void WritePart(const char* name)
    {
        folder.WriteBytes(std::string("grpdat/Customize/plate/") + name + ".tga", WriteTga32(8, 8, std::vector<uint32_t>(64, ~0u)));
    }
    RecordingGraphics graphics;
};

TEST_F(PlayerBoardTest, PartsResolveFromTheirFilesWithTheIdZeroFallback)
{
    WritePart("fr_0005");
    WritePart("pa_0000");
    WritePart("ba_0000");
    CPlayerBoard card;
    card.layout = 7;
    const auto askFor = [&card] {
        card.frameId = 5;
        card.panelId = 3;
        card.charaId = 9;
    };
    askFor();

    // No shared table holds them: a tables-only resolution fails with every id back at 0.
    EXPECT_FALSE(card.LoadPartTextures(true));
    EXPECT_EQ((std::vector{card.frameId, card.panelId, card.charaId, card.baseId}), (std::vector{0, 0, 0, 0}));
    EXPECT_EQ(card.frameTexture, nullptr);

    // From files: a missing id falls back to id 0's file; a part found nowhere stays empty.
    askFor();
    EXPECT_TRUE(card.LoadPartTextures(false));
    EXPECT_EQ((std::vector{card.frameId, card.panelId, card.charaId, card.baseId}), (std::vector{5, 0, 0, 0}));
    EXPECT_NE(card.frameTexture, nullptr);
    EXPECT_NE(card.panelTexture, nullptr);
    EXPECT_EQ(card.charaTexture, nullptr);
    EXPECT_NE(card.baseTexture, nullptr);
    EXPECT_EQ((std::vector<int>{card.ownFrame, card.ownPanel, card.ownChara, card.ownBase}), (std::vector<int>{1, 1, 1, 1}));

    // The picture layers at the card's place, frame first, at its layer and alpha.
    card.x = 40;
    card.y = 50;
    card.priority = 12;
    card.alpha = 0x80;
    card.Draw();
    ASSERT_EQ(sink.quads.size(), 3u);
    EXPECT_EQ(sink.quads[0].texture, card.frameTexture);
    EXPECT_EQ(sink.quads[2].texture, card.baseTexture);
    for (const BMGlyphQuad& q : sink.quads) {
        EXPECT_EQ((std::vector{q.x, q.y, q.width, q.height, q.layer}), (std::vector{40, 50, 512, 176, 12}));
        EXPECT_EQ(q.color, 0x80FFFFFFu);
    }

    // Releasing keeps the ids unless asked; the card forgets only what it read itself.
    card.ReleasePartTextures(false);
    EXPECT_EQ(card.frameTexture, nullptr);
    EXPECT_EQ(card.ownFrame, 0);
    EXPECT_EQ(card.frameId, 5);
    card.ReleasePartTextures(true);
    EXPECT_EQ(card.frameId, 0);
}

TEST_F(PlayerBoardTest, RowAndTextLayoutsNeedNoPictures)
{
    CPlayerBoard card;
    for (int32_t layout : {3, 5, 6}) {
        card.layout = layout;
        card.frameId = 4;
        EXPECT_TRUE(card.LoadPartTextures(true)) << layout;
        EXPECT_EQ(card.frameId, 4) << "nothing changes";
        card.Draw();
    }
    EXPECT_TRUE(sink.quads.empty());
}

}  // namespace
