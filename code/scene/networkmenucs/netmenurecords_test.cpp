// The records the online menus hand players, cards and found entries around in: copies name the
// player whatever the source's valid byte and drop the draw style, a card takes copies of its title
// and player, a long title keeps 255 bytes on a character boundary, the local card comes from the
// profile, and the found-entry lists hold 32 entries and link to their source.
#include "code/scene/networkmenucs/netmenurecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/scene/networkmenucs/networkresultentries.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/topmenu/netcardpreview.h"
#include "network/profile/networkprofile.h"

TEST(NetworkPlayerRecords, CopiesNameThePlayerWithoutTheStyleWhateverTheSourcesValidByte)
{
    CNetworkPlayerNameRef styled;
    styled.Set(77, true, true, false);
    styled.style = 1;
    const CNetworkPlayerNameRef copy = styled;
    EXPECT_EQ(copy.valid, 1);
    EXPECT_EQ(copy.userId, 77u);
    EXPECT_EQ(copy.warning, 1);
    EXPECT_EQ(copy.highlight, 1);
    EXPECT_EQ(copy.style, 0u) << "the style is the copy's own";

    // A cleared name gives a valid reference to user 0.
    const CNetworkPlayerNameRef cleared;
    CNetworkPlayerRef ref;
    SetNetworkPlayerRef(ref, cleared, 3, 2);
    EXPECT_EQ(ref.valid, 1);
    EXPECT_EQ(ref.name.valid, 1);
    EXPECT_EQ(ref.name.userId, 0u);
    EXPECT_EQ(ref.rankGrade, 3);
    EXPECT_EQ(ref.rankStep, 2);
    ref.Clear();
    EXPECT_EQ(ref.valid, 0);
    EXPECT_EQ(ref.rankGrade, -1);
    EXPECT_EQ(ref.rankStep, -1);

    CNetworkPlayerSlotRef slot;
    slot.Set(styled, 5, 1, 9);
    slot.player.name.style = 1;
    CNetworkPlayerSlotRef slotCopy;
    slotCopy = slot;
    EXPECT_EQ(slotCopy.status, 9);
    EXPECT_EQ(slotCopy.player.rankGrade, 5);
    EXPECT_EQ(slotCopy.player.name.userId, 77u);
    EXPECT_EQ(slotCopy.player.name.style, 0u);
    const CNetworkPlayerSlotRef& same = slotCopy;
    slotCopy = same;
    EXPECT_EQ(slotCopy.player.name.userId, 77u) << "a record copied onto itself keeps its player";
}

TEST(NetworkCardRecords, ALongTitleKeeps255BytesAndACardTakesCopies)
{
    const uint8_t kinds[3] = {1, 2, 3};
    const int32_t values[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    CNetworkCardTitle title;
    // 254 plain bytes and a two-byte character: the character would end past byte 255.
    std::string longTitle(254, 'a');
    longTitle += "\xC3\xA9";
    longTitle += std::string(44, 'b');
    title.Set(kinds, values, longTitle.c_str());
    EXPECT_EQ(std::strlen(title.text), 254u);
    title.Set(kinds, values, std::string(255, 'c').c_str());
    EXPECT_EQ(std::strlen(title.text), 255u) << "exactly 255 bytes fit whole";
    title.Set(kinds, values, nullptr);
    EXPECT_STREQ(title.text, "");
    EXPECT_EQ(title.values[2][1], 8);

    // A card takes copies: its player is valid with the grade and step, without a style.
    title.Set(kinds, values, "TITLE");
    CNetworkPlayerNameRef name;
    name.Set(5, false, false, false);
    name.style = 1;
    CNetworkPlayerSlotRef player;
    player.Set(name, 4, 2, 0);
    CNetworkCardData card;
    card.Set({10, 11, 12, 13}, title, player, 1);
    EXPECT_EQ(card.parts[3], 13);
    EXPECT_EQ(card.flag, 1);
    EXPECT_STREQ(card.title.text, "TITLE");
    EXPECT_EQ(card.player.player.valid, 1);
    EXPECT_EQ(card.player.player.rankGrade, 4);
    EXPECT_EQ(card.player.player.name.style, 0u);
    // Clearing the player keeps the four parts and the flag.
    CNetworkCardData kept = card;
    kept.ClearPlayer();
    EXPECT_EQ(kept.parts[0], 10);
    EXPECT_EQ(kept.parts[3], 13);
    EXPECT_EQ(kept.flag, 1);
    EXPECT_STREQ(kept.title.text, "");
    EXPECT_EQ(kept.player.player.valid, 0);
    EXPECT_EQ(kept.player.player.rankGrade, -1);
    EXPECT_EQ(kept.player.player.rankStep, -1);
    card.Clear();
    EXPECT_EQ(card.parts[3], 0);
    EXPECT_EQ(card.player.player.valid, 0);
    EXPECT_EQ(card.player.player.rankGrade, -1);
}

TEST(NetworkCardRecords, TheCardEntriesTakeTheCurrentValuesAndRank)
{
    CNetworkPlayerNameRef name;
    name.Set(5, false, false, false);
    CNetworkPlayerSlotRef player;
    player.Set(name, 4, 2, 0);
    CNetworkCardData card;
    card.Set({10, 11, 12, 13}, CNetworkCardTitle{}, player, 1);

    CNetworkCardEntry entry;
    entry.Set(7, 8, card);
    entry.SetValueAndRank(9, 6, 1);
    EXPECT_EQ(entry.values[0], 7);
    EXPECT_EQ(entry.values[1], 9);
    EXPECT_EQ(entry.card.player.player.rankGrade, 6);
    EXPECT_EQ(entry.card.player.player.rankStep, 1);
    EXPECT_EQ(entry.card.player.player.name.userId, 5u) << "the player stays";
    entry.Clear();
    EXPECT_EQ(entry.values[1], 0);
    EXPECT_EQ(entry.card.parts[0], 0);

    CNetworkCardEntryEx ex;
    ex.Set({1, 2, 3, 4}, card, 5);
    ex.SetValuesAndRank(20, 30, 40, 7, 3);
    EXPECT_EQ(ex.values[0], 1) << "the first value stays";
    EXPECT_EQ(ex.values[1], 20);
    EXPECT_EQ(ex.values[3], 40);
    EXPECT_EQ(ex.last, 5);
    EXPECT_EQ(ex.card.player.player.rankGrade, 7);
    EXPECT_EQ(ex.card.player.player.rankStep, 3);
}

TEST(NetworkCardRecords, TheLocalCardComesFromTheProfile)
{
    CNetworkPlayerProfile profile;
    profile.accountId = 0x1100000000000042ull;
    for (int32_t i = 0; i < 4; ++i) profile.cardValues[i] = 20 + i;
    profile.shownKinds[1] = 7;
    profile.shownValues[1][2] = 99;
    // A name filling the whole field, without a terminator.
    std::memset(profile.name, 'n', sizeof profile.name);
    profile.stored.rank = 3;
    profile.stored.subRank = 1;
    const CNetworkCardData card = PlayerCardDataFrom(profile);
    EXPECT_EQ(card.parts[2], 22);
    EXPECT_EQ(card.title.kinds[1], 7);
    EXPECT_EQ(card.title.values[1][2], 99);
    EXPECT_EQ(std::strlen(card.title.text), sizeof profile.name);
    EXPECT_EQ(card.player.player.name.userId, profile.accountId);
    EXPECT_EQ(card.player.player.name.warning, profile.CheckCounterRatio() ? 1 : 0);
    EXPECT_EQ(card.player.player.rankGrade, 3);
    EXPECT_EQ(card.player.player.rankStep, 1);
}

TEST(NetworkResultEntries, AListHolds32EntriesAndAViewLinksItToItsSource)
{
    const CNetworkResultEntry cleared;
    EXPECT_EQ(cleared.Id(), -1);
    EXPECT_EQ(cleared.values[9], -1);
    EXPECT_EQ(cleared.values[10], -1);
    EXPECT_FALSE(cleared.IsDisabled());

    CNetworkResultListView view;
    CNetworkResultEntryList& list = view.List();
    for (int32_t i = 0; i < 33; ++i) {
        CNetworkResultEntry entry;
        entry.values[CNetworkResultEntry::kValueId] = i;
        entry.values[CNetworkResultEntry::kValueDisabled] = i % 2;
        EXPECT_EQ(list.Append(entry), i < 32) << "entry " << i;
    }
    EXPECT_EQ(list.Count(), 32);
    EXPECT_EQ(list.Entry(31)->Id(), 31);
    EXPECT_TRUE(list.Entry(31)->IsDisabled());
    EXPECT_EQ(list.Entry(32), nullptr);
    EXPECT_EQ(list.Entry(-1), nullptr);

    // Without a source the list links to itself; with one, to the source.
    view.Attach(nullptr);
    EXPECT_EQ(list.Link(), &list);
    EXPECT_EQ(list.Count(), 0);
    CNetworkResultEntry kept;
    kept.values[CNetworkResultEntry::kValueId] = 7;
    ASSERT_TRUE(list.Append(kept));
    list.ResetEntries();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Link(), &list) << "only the entries go";
    const CNetworkResultEntryList source;
    view.Attach(&source);
    EXPECT_EQ(view.Source(), &source);
    EXPECT_EQ(list.Link(), &source);
    view.Reset();
    EXPECT_EQ(view.Source(), nullptr);
    EXPECT_EQ(list.Link(), nullptr);
}

// The ranking pages hold 32 rows a table: a message row past them is refused and the table stays;
// a message row for a column kind outside the seven tables goes nowhere.
TEST(NetworkRankingPages, ARowPast32IsRefusedAndAnUnknownKindTakesNone)
{
    CNetworkRankingPageData pages;
    for (const int32_t kind : {int32_t(kRankingColumnsTally), int32_t(kReplayRowKind)}) {
        pages.columnKind = kind;
        for (int32_t rank = 1; rank <= 33; ++rank) pages.AddPendingRow(rank);
        EXPECT_EQ(pages.RowCount(kind), 32) << "kind " << kind;
    }
    EXPECT_EQ(pages.Row(kRankingColumnsTally, 31)->rank, 32);
    EXPECT_EQ(pages.ReplayRow(31)->rank, 32);
    pages.columnKind = 7;
    pages.AddLoadingRow(1);
    for (int32_t kind = 0; kind <= kReplayRowKind; ++kind)
        EXPECT_EQ(pages.RowCount(kind), kind == 2 || kind == kReplayRowKind ? 32 : 0) << "kind " << kind;
}
