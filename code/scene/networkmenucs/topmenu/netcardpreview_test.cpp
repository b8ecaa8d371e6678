// The player's card beside the top menu: which cache slot and layout each highlighted entry shows,
// the switch only to another card, and the card built from the profile.
#include "code/scene/networkmenucs/topmenu/netcardpreview.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "network/profile/networkprofile.h"

namespace {

// Runs the card preview against the process-wide popup set, preview, profile and board cache.
// Because that state outlives a test, both ends of each test reset it, and a test that needs
// profile values sets them before it builds the cards.
class CardPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMenuPopupGlobals();
        GetNetworkCardPreview().Reset();
        GetLocalProfile().Clear();
    }
    void TearDown() override
    {
        ResetMenuPopupGlobals();
        GetNetworkCardPreview().Reset();
        // Building the local player's cards fills slots 0 to 3, so the same four are given back
        // here.
        for (int32_t slot = 0; slot < 4; ++slot) ReleaseNetworkPlayerBoard(slot);
        GetLocalProfile().Clear();
    }
};

TEST_F(CardPreviewTest, EachKindShowsItsCardLayout)
{
    struct Case {
        int32_t kind;
        PlayerCardLayout layout;
    };
    using enum PlayerCardLayout;
    // Kinds 5 and -1 lie on either side of the three special entries and must both fall back to
    // the plain card.
    for (const Case c : {Case{0, kCasualMatchPopup}, Case{1, kRankMatchPopup}, Case{2, kPlayerMatchPopup},
                         Case{5, kPlainPopup}, Case{-1, kPlainPopup}}) {
        GetNetworkCardPreview().Open(c.kind);
        const CNetworkMenuPopupSet& set = GetNetworkMenuPopupSet();
        // The layout is checked by two routes, the slot's stored card and the popup's mapping, so
        // a change to only one of them fails here.
        const int32_t slot = PopupCardSlot(set.current);
        EXPECT_EQ(GetNetworkPlayerBoardCache().cards[size_t(slot)].layout, c.layout) << "kind " << c.kind;
        EXPECT_EQ(CardPreviewLayoutOfPopup(set.current), c.layout);
    }
}

TEST_F(CardPreviewTest, AKindOfTheSamePopupDoesNotSwitch)
{
    CNetworkCardPreview& preview = GetNetworkCardPreview();
    preview.Open(3);
    CNetworkMenuPopupSet& set = GetNetworkMenuPopupSet();
    for (int i = 0; i < 10; ++i) set.Update();
    // Kinds 3 and 6 share the plain popup, so the kind changes but no switch is requested.
    preview.SetKind(6);  // another plain-card entry
    preview.Update();
    EXPECT_FALSE(set.switchRequest);
    preview.SetKind(1);
    preview.Update();
    EXPECT_TRUE(set.switchRequest);
    EXPECT_EQ(set.next, 1);
}

TEST_F(CardPreviewTest, TheCardCarriesTheProfileAndItsWarning)
{
    CNetworkPlayerProfile& profile = GetLocalProfile();
    std::memset(profile.name, 'n', sizeof profile.name);  // no terminator: cut to the card's size
    profile.accountId = 77;
    profile.shownKinds[1] = 3;
    profile.shownValues[1][2] = 9;
    profile.disconnectCount = 30;
    profile.matchCount = 155;
    BuildLocalPlayerCards();
    for (int32_t slot = 0; slot < 4; ++slot) {
        const CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
        EXPECT_EQ(card.userId, 77u);
        EXPECT_EQ(card.lineKind[1], 3);
        EXPECT_EQ(card.lineValue[1][2], 9);
        EXPECT_EQ(std::strlen(card.name), sizeof card.name - 1);
        EXPECT_EQ(card.redName, 1) << "30 of 155 reaches 2 x (155 / 10)";
    }
    // Integer division makes the limit 2 x 15 = 30, so 29 is the highest count without the
    // warning. The rebuild must also clear the flag left in the filled slot.
    profile.disconnectCount = 29;
    BuildLocalPlayerCards();
    EXPECT_EQ(GetNetworkPlayerBoardCache().cards[0].redName, 0);
}

}  // namespace
