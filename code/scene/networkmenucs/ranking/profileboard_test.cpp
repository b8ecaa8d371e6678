// The profile board's limits and layout: caption value, small count and rate texts, the line
// cursor's shift, the heights its lines stack to, and the record taken from a profile.
#include "code/scene/networkmenucs/ranking/profileboard.h"

#include <gtest/gtest.h>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(ProfileBoard, ValuesAreLimitedAndTheRateHasTwoDecimals)
{
    EXPECT_EQ(CNetworkPlayerInfoCard::CaptionValueText(1234567), "999999");
    EXPECT_EQ(CNetworkPlayerInfoCard::SmallCountText(1500), "999");
    EXPECT_EQ(CNetworkPlayerInfoCard::FormatRate(5, 0), "0.00") << "no matches";
    EXPECT_EQ(CNetworkPlayerInfoCard::FormatRate(1, 3), "33.33");
    EXPECT_EQ(CNetworkPlayerInfoCard::FormatRate(2000000, 2000000), "100.00") << "both limited first";
}

TEST(ProfileBoard, OnlyANegativeShiftMovesTheLines)
{
    PROFILE_BOARD_CURSOR cursor{600, 160, -40, 0};
    EXPECT_EQ(cursor.X(), 560);
    cursor.shift = 40;
    EXPECT_EQ(cursor.X(), 600);
}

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
    EXPECT_EQ(card.card.layout, 7);
}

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
    data.LoadGroup(29);
    EXPECT_EQ(data.profileTexturesReady, 1);
    EXPECT_EQ(data.profileTextures[0].loaded, 0) << "no file for character 0";
    EXPECT_EQ(data.profileTextures[1].loaded, 1);
    data.ReleaseGroup(29);
    EXPECT_EQ(data.profileTextures[1].loaded, 0);
}

}  // namespace
