// The player card: resolution of its picture parts from the shared tables or the part files with
// the id-0 fallback, the textures the card owns, the layers and texts it queues, and the info-line
// formatter.
#include "code/scene_sub/playercard/playerboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/infoitems.h"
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
    card.layout = PlayerCardLayout::kProfileBoard;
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
    using enum PlayerCardLayout;
    for (PlayerCardLayout layout : {kNameAndRecord, kEmpty, kListRow}) {
        card.layout = layout;
        card.frameId = 4;
        EXPECT_TRUE(card.LoadPartTextures(true)) << int(layout);
        EXPECT_EQ(card.frameId, 4) << "nothing changes";
        card.Draw();
    }
    EXPECT_TRUE(sink.quads.empty());
}

}  // namespace

namespace {

class PlayerBoardTextTest : public PlayerBoardTest {
protected:
    void SetUp() override
    {
        PlayerBoardTest::SetUp();
        folder.Write("System/str_jp/CustomizePlayerInfoItemText.csv",
                     "h\r\nNone,,,\r\nPoints,,Points,\r\nRate,,Rate,%d %d %.0f\r\nMatches,,Matches,%d\r\nSafe,,Safe,%s\r\n"
                     "Rate only,,Rate only,%.1f\r\nMarks,,Marks,[%s]\r\nLevel,,Level,L%d\r\nOf,,Of,%d/%d\r\nTime,,Time,%s\r\n"
                     "Title,,Title,<%s>\r\nEleven,,Eleven,%d\r\n");
        ASSERT_EQ(LoadPlayerInfoItemTable(), 12u);
        PlayerBoardTextHooks hooks;
        hooks.resultMark = [](int32_t code) -> const char* { return code == 1 ? "W" : code == 2 ? "L" : "D"; };
        hooks.pointLabel = [] { return "RP"; };
        hooks.drawRankIcon = [](int32_t x, int32_t y, int32_t grade, int32_t step, uint32_t, int32_t) {
            icons.push_back({x, y, grade, step});
        };
        hooks.formatMatchRecord = [](int32_t matches, int32_t wins) { return std::to_string(matches) + "-" + std::to_string(wins); };
        SetPlayerBoardTextHooks(hooks);
        icons.clear();
    }
    void TearDown() override
    {
        SetPlayerBoardTextHooks({});
        ReleasePlayerBoardResourceTables();
        PlayerBoardTest::TearDown();
    }
    static std::string Line(bool withValues, uint8_t kind, int32_t a, int32_t b)
    {
        char out[kCardLineTextSize] = "kept";
        FormatCardLineText(withValues, kind, a, b, "Hero", out);
        return out;
    }
    static inline std::vector<std::vector<int32_t>> icons;
};

TEST_F(PlayerBoardTextTest, InfoLinesFormatTheValuesOfTheirKind)
{
    struct Case {
        uint8_t kind;
        int32_t a, b;
        const char* text;
    };
    const Case cases[] = {
        {0, 5, 5, ""},
        {1, 12345, 0, "RP 12,345"},
        {2, 0, 0, "0 0 0"},
        {2, 8, 6, "8 6 75"},
        {3, 7, 0, "7"},
        {4, 7, 0, ""},            // "%s" where the kind passes a number: empty, not a read past it
        {5, 8, 6, "75.0"},
        {6, 27, 0, "[DLW]"},      // bit pairs 11, 10, 01 from the lowest
        {8, 3, 9, "9/3"},
        {9, 0, 0, "--'--\"--"},
        {9, 3600, 0, "01'00\"00"},
        {10, 0, 0, "<Hero>"},
        {11, 1, 0, ""},
        {12, 1, 0, ""},           // outside the table
    };
    for (const Case& c : cases) EXPECT_EQ(Line(true, c.kind, c.a, c.b), c.text) << int(c.kind);
    // Without values: the label; a kind outside the table leaves the text as it was.
    EXPECT_EQ(Line(false, 3, 0, 0), "Matches");
    EXPECT_EQ(Line(false, 12, 0, 0), "kept");
}

TEST_F(PlayerBoardTextTest, TablesOnlyFallsBackToTheSharedIdZeroPictureAndFilesToTheCardsOwn)
{
    CPlayerBoard card;
    card.frameId = 7;
    EXPECT_FALSE(card.ResolveFrameTexture(true)) << "an empty table";
    EXPECT_EQ(card.frameId, 0);

    folder.Write("System/str_jp/FrameData.csv", "id\r\n0\r\n3\r\n");
    WritePart("fr_0000");
    WritePart("fr_0003");
    ASSERT_EQ(LoadPlayerBoardFrameTable(), 2);
    card.frameId = 7;
    EXPECT_TRUE(card.ResolveFrameTexture(true));
    EXPECT_EQ(card.frameId, 0);
    EXPECT_EQ(card.ownFrame, 0);
    EXPECT_EQ(card.frameTexture, FindPlayerBoardResourceTexture(PlayerBoardTableOf(PlayerBoardLayer::Frame), 0));
    // A shared picture is never the card's to release.
    card.ReleasePartTextures(false);
    EXPECT_NE(card.frameTexture, nullptr);

    // The base: no table, no file of 7, so the card reads id 0's file and owns it.
    WritePart("ba_0000");
    card.baseId = 7;
    EXPECT_TRUE(card.ResolveBaseTexture(false));
    EXPECT_EQ(card.baseId, 0);
    EXPECT_EQ(card.ownBase, 1);
    ASSERT_NE(card.baseTexture, nullptr);
    card.ReleasePartTextures(false);
    EXPECT_EQ(card.baseTexture, nullptr);
    EXPECT_EQ(card.ownBase, 0);
    EXPECT_EQ(card.baseId, 0);
}

TEST_F(PlayerBoardTextTest, LayoutsDrawTheirTextsAndIcons)
{
    CPlayerBoard card;
    std::snprintf(card.guild, sizeof card.guild, "Guild");
    card.layout = PlayerCardLayout::kRankMatchPopup;
    card.x = 100;
    card.y = 200;
    card.Clear();
    EXPECT_STREQ(card.guild, "Guild") << "Clear keeps the guild";
    EXPECT_EQ(card.layout, PlayerCardLayout::kRankMatchPopup);
    EXPECT_EQ(card.rankStep, -1);

    // rankStep -1: no icon; grade 3 step 2: that icon, left of the name.
    card.Draw();
    EXPECT_TRUE(icons.empty());
    card.rankGrade = 3;
    card.rankStep = 2;
    card.Draw();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0][0], 136);
    EXPECT_EQ(icons[0][2], 3);
    EXPECT_EQ(icons[0][3], 2);

    // A single-character line 2 is drawn; lines format into the card's buffers.
    card.lineKind[2] = 3;
    card.lineValue[2][0] = 5;
    sink.quads.clear();
    card.Draw();
    EXPECT_STREQ(card.lineText[2], "5");
    EXPECT_FALSE(sink.quads.empty());

    // matchCount -1 leaves the record line of the player match's card empty.
    card.layout = PlayerCardLayout::kPlayerMatchPopup;
    card.matchCount = -1;
    sink.quads.clear();
    card.Draw();
    const size_t withoutRecord = sink.quads.size();
    card.matchCount = 4;
    card.winCount = 3;
    sink.quads.clear();
    card.Draw();
    EXPECT_EQ(sink.quads.size(), withoutRecord + 3) << "\"4-3\"";

    // A card of parts only draws nothing yet resolves its parts.
    WritePart("fr_0000");
    card.layout = PlayerCardLayout::kPartsOnly;
    card.frameId = 9;
    EXPECT_TRUE(card.LoadPartTextures(false));
    EXPECT_NE(card.frameTexture, nullptr);
    sink.quads.clear();
    card.Draw();
    EXPECT_TRUE(sink.quads.empty());
}

}  // namespace
