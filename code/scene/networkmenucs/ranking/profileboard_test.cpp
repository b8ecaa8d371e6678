// The profile board's values and layout: caption value, counts, small count and rate as drawn, the line
// cursor's shift, the heights its lines stack to, and the record taken from a profile.
#include "code/scene/networkmenucs/ranking/profileboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// The board over the fixed-advance font: every line read back from the glyphs it drew.
class ProfileBoardLinesTest : public RankingTextTest {
protected:
    // The three unit words get different letters, so a line read back also shows which unit its
    // drawer used.
    void SetUp() override
    {
        RankingTextTest::SetUp();
        SetNetworkMenuUnitWord(0, "M");
        SetNetworkMenuUnitWord(2, "P");
        SetNetworkMenuUnitWord(5, "W");
    }
    void TearDown() override
    {
        // The unit words outlive a test, so all three set in SetUp are emptied again.
        for (int i : {0, 2, 5}) SetNetworkMenuUnitWord(i, "");
        RankingTextTest::TearDown();
    }
    // The grid font's glyphs stand this far below the y a text is drawn at.
    static constexpr int kGlyphDrop = 7;

    // The glyphs of the texts drawn at y, left to right; the grid font holds characters 32-126, 25
    // to a row.
    std::string Line(int y) const
    {
        std::vector<const BMGlyphQuad*> line;
        // Matching on the exact y separates texts that share a board line but are drawn at
        // slightly different heights. The total's label, 2 px lower than its count, is therefore
        // not part of that line.
        for (const BMGlyphQuad& q : sink.quads)
            if (q.y == y + kGlyphDrop) line.push_back(&q);
        std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::string text;
        for (const BMGlyphQuad* q : line) text += char(32 + q->srcY / 10 * 25 + q->srcX / 10);
        return text;
    }
    // Each glyph cell is 10 px wide, so the right end is the largest x plus 10. It returns 0 when
    // nothing was drawn at y.
    int RightEnd(int y) const
    {
        int right = 0;
        for (const BMGlyphQuad& q : sink.quads)
            if (q.y == y + kGlyphDrop) right = std::max(right, q.x + 10);
        return right;
    }
};

// Lines are looked up at their distance from y = 160, where the card starts. In this fixture a
// label reads as r and its row number, so r972M is the label r97 followed by 2M, and r991,500M is
// r99 followed by 1,500M.
TEST_F(ProfileBoardLinesTest, TheValuesAreCappedAndEndAtTheirColumns)
{
    CNetworkPlayerInfoCard card;
    NETWORK_PROFILE_BOARD_DATA record;
    record.captionValue = 1234567;
    record.countA = 3;
    record.rateNumerator = 1;
    record.countB = 1500;
    record.countC = 2;
    record.smallCount = 1500;
    record.avatarNumber = 7;
    card.DrawProfileBoard(600, 20, record);
    const int y = 20 + 140;
    EXPECT_EQ(Line(551), "999,999M") << "the caption value at (230, 551), capped and grouped";
    // 3 + 1500 + 2 = 1505. The label is missing from the string because it is drawn 2 px lower.
    EXPECT_EQ(Line(y + 225), "1,505M") << "the total of the three counts";
    EXPECT_EQ(RightEnd(y + 225), 600 + 490);
    EXPECT_EQ(Line(y + 257), "r972M");
    EXPECT_EQ(Line(y + 293), "r991,500M");
    EXPECT_EQ(RightEnd(y + 293), 600 + 490);
    // Only the number is read here: its label is drawn at 14 px below the line's top, the number
    // at 12.
    EXPECT_EQ(Line(y + 369 + 12), "7") << "the avatar's number ends at x + 434";
    EXPECT_EQ(RightEnd(y + 369 + 12), 600 + 434);
    EXPECT_EQ(Line(y + 419), "r4733.33P") << "count A is the rate's divisor";
    EXPECT_EQ(RightEnd(y + 419), 600 + 490);
    EXPECT_EQ(Line(y + 437), "r48999W") << "the small count capped at 999";
    EXPECT_EQ(RightEnd(y + 437), 600 + 475);

    // The second board is drawn at the same place, so the first one's glyphs must go or both would
    // be read together.
    sink.quads.clear();
    record.countA = 0;
    record.avatarNumber = -4;
    card.DrawProfileBoard(600, 20, record);
    EXPECT_EQ(Line(y + 419), "r470.00P") << "no matches";
    EXPECT_EQ(Line(y + 369 + 12), "0") << "a negative number shows 0";
    // The text state is shared by the whole menu. The board's local fonts and number drawer must
    // not remain set after a draw, or later texts would use them.
    const NetworkMenuTextState& state = GetNetworkMenuTextState();
    EXPECT_EQ(state.textFont, 0) << "the language's fonts are put back";
    EXPECT_EQ(state.numberFont, 0);
    EXPECT_FALSE(state.numbersThroughSceneDrawer);
}

TEST(ProfileBoard, OnlyANegativeShiftMovesTheLines)
{
    PROFILE_BOARD_CURSOR cursor{600, 160, -40, 0};
    EXPECT_EQ(cursor.X(), 560);
    cursor.shift = 40;
    EXPECT_EQ(cursor.X(), 600);
}

// Draws without a Setup before it, so the layout and position checked below come from the draw
// itself. The -40 shift set beforehand gives 600 - 40 = 560 for the card.
TEST(ProfileBoard, TheLinesStackFromTheTopDown)
{
    CNetworkPlayerInfoCard card;
    card.cursor.shift = -40;
    NETWORK_PROFILE_BOARD_DATA record;
    record.name = "Someone";
    card.DrawProfileBoard(600, 20, record);
    EXPECT_EQ(card.cursor.y, 20 + 140 + 437) << "the small-count line";
    EXPECT_EQ(card.cursor.height, 16);
    EXPECT_EQ(card.card.x, 560) << "the shift is kept across draws";
    EXPECT_EQ(card.card.y, 160);
    EXPECT_EQ(card.card.layout, PlayerCardLayout::kProfileBoard);
}

// Character 2 and the row of totals are filled separately, since the caption value is the
// favourite's own matches while count A and the wins come from the totals. Wins 4, other matches 3
// and third kind 1 all differ, so a mix-up among them would show.
TEST(ProfileBoard, TheRecordOfAProfile)
{
    CNetworkPlayerProfile profile;
    CharaVersusRow& row = profile.stored.versusStats[2];
    row.played[kProfileTotalIndex] = 10;
    profile.stored.versusStats[kProfileTotalIndex].played[kProfileTotalIndex] = 10;
    profile.stored.versusStats[kProfileTotalIndex].won[kProfileTotalIndex] = 4;
    profile.stored.kindTotals[kProfileTotalIndex][0] = 3;
    profile.stored.thirdKindPlayed[kProfileTotalIndex] = 1;
    CNetworkProfileSummary summary;
    summary.BuildFrom(profile, kProfileReady);
    const NETWORK_PROFILE_BOARD_DATA record = NETWORK_PROFILE_BOARD_DATA::FromSummary(summary);
    EXPECT_EQ(record.pictureCharacter, 2) << "the most played character";
    EXPECT_EQ(record.captionValue, 10u);
    EXPECT_EQ(record.countA, 10u);
    EXPECT_EQ(record.rateNumerator, 4u);
    EXPECT_EQ(record.countB, 3u);
    EXPECT_EQ(record.countC, 1u);

    const NETWORK_PROFILE_BOARD_DATA none = NETWORK_PROFILE_BOARD_DATA::FromSummary(CNetworkProfileSummary{});
    EXPECT_EQ(none.pictureCharacter, -1) << "no played character: no picture";
}

}  // namespace

namespace {

// A 2 x 2 uncompressed 32-bit picture.
std::string TinyTga()
{
    // A TGA header is 18 bytes: type 2 is uncompressed true colour, bytes 12 and 14 are the low
    // bytes of width and height, byte 16 the bits per pixel and byte 17 the 8 alpha bits. The
    // pixels are 2 * 2 * 4 = 16 bytes.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 32;
    bytes[17] = 8;
    bytes += std::string(16, '\x7f');
    return bytes;
}

TEST(ProfileBoard, TheProfilePicturesLoadWhereTheyExist)
{
    RecordingGraphics graphics;
    TempDataFolder folder;
    folder.Write("grpdat/Network/new/prof_chr/prof_chr001.tga", TinyTga());
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.LoadGroup(NetworkResourceGroup::ProfilePictures);
    // The group counts as ready although most pictures have no file; the loaded flag of each entry
    // tells whether it can be drawn, and DrawPicture tests it.
    EXPECT_EQ(data.profileTexturesReady, 1);
    EXPECT_EQ(data.profileTextures[0].loaded, 0) << "no file for character 0";
    EXPECT_EQ(data.profileTextures[1].loaded, 1);
    // The resource data is shared by the whole program, so the group is released here, while the
    // recording graphics still exist.
    data.ReleaseGroup(NetworkResourceGroup::ProfilePictures);
    EXPECT_EQ(data.profileTextures[1].loaded, 0);
}

}  // namespace
