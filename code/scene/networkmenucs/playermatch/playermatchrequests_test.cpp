/*
 * Checks the request builders of the player match by position: each test fills menu rows, search
 * values, an owner's copy or the local player's values, calls a builder and compares the words,
 * settings and setting record that come out. The room settings and the setting record are looked
 * at together because one call fills both from the same inputs. Two tests touch state shared by
 * the program: the local profile, which is put back at the end, and the word filter's code page,
 * which has to be set before a text is cut because it decides where a character ends.
 */
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "code/toolfunc/wordfilter.h"
#include "network/match/matchrecords.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"

namespace {

// A valid set of rows from which a case changes a single one, so that a wrong word points at that
// row. Index 3 is the room size row: its 7 becomes 9 members in the create request below.
PlayerMatchCreateRows DefaultRows() { return {0, 0, 0, 7, 0, 0, 0, 0, 1, 0, 1, 2, 0, 4}; }

TEST(PlayerMatchRequests, CreateRowsBecomeTheRoomsRuleWords)
{
    PlayerMatchLocalValues local;
    local.profileA = 11;
    local.profileB = 12;
    local.connectionGrade = 3;
    PlayerMatchCreateRows rows{0, 0, 0, 2, 3, 1, 4, 5, 0, 6, 2, 3, 1, 8};
    const std::array<int32_t, 17> words = CreateRuleWords(rows, local);
    // The order is what counts here: the size row's 2 comes first, the profile's 11 and 12 stand
    // fourth and fifth, rank option 3 turns into 2 in the sixth word, and the last row's 8 moves
    // up to the ninth.
    const std::array<int32_t, 17> expected{2, 0, 1, 11, 12, 2, 5, 1, 8, 4, 6, 3, 3, 1, 0, 1, 3};
    EXPECT_EQ(words, expected);

    // Row 4 (rank limit) reversed, rows 8 and 10 one up with their fall-backs out of range.
    struct Case { int32_t row; int32_t option; int32_t word; int32_t value; };
    // Rows are zero-based indexes while words count from one, so word 6 is read at index 5. The
    // two fall-backs differ: option 3 is out of range for both rows, and gives 2 in word 14 but 1
    // in word 12.
    const Case cases[] = {{4, 0, 6, 0}, {4, 1, 6, 4}, {4, 2, 6, 3}, {4, 3, 6, 2}, {4, 4, 6, 1}, {4, 5, 6, 0},
                          {8, 0, 14, 1}, {8, 2, 14, 3}, {8, 3, 14, 2}, {8, -1, 14, 2},
                          {10, 0, 12, 1}, {10, 1, 12, 2}, {10, 2, 12, 3}, {10, 3, 12, 1}};
    for (const Case& k : cases) {
        PlayerMatchCreateRows r = DefaultRows();
        r[size_t(k.row)] = k.option;
        EXPECT_EQ(CreateRuleWords(r, local)[size_t(k.word - 1)], k.value) << "row " << k.row << " option " << k.option;
    }
}

TEST(PlayerMatchRequests, TheCreateRequestFillsTheRoomAndItsSettingRecord)
{
    PlayerMatchLocalValues local;
    local.profileA = 7;
    local.accountId = 12345;
    local.networkVersion = 3;
    local.entry = {9, 4, 1, 2, 3, 4, 5, 6};
    local.countryWord = 0x4A50;
    local.serverTime = 1800000000;
    struct Case { int64_t c1, c2; bool flag; };
    // The pairs sit on the edge of the flag. With totals of 100 and 109 it changes between 19 and
    // 20, so 20 of 109 still sets it although that is only about 18 percent; an exact 20 percent
    // rule would fail that case. A total of 0 must give no flag.
    const Case cases[] = {{0, 0, false}, {20, 99, true}, {19, 100, false}, {20, 100, true}, {19, 109, false}, {20, 109, true}};
    for (const Case& k : cases) {
        local.counter1 = k.c1;
        local.counter2 = k.c2;
        CPlayerMatchRoomSettings settings;
        CRoomSettingDraft draft;
        BuildRoomCreateRequest(DefaultRows(), "ROOM A", "Come in", local, settings, draft);
        EXPECT_EQ(settings.flagA != 0, k.flag) << k.c1 << " of " << k.c2;
        EXPECT_STREQ(settings.name, "ROOM A");
        EXPECT_EQ(settings.owner.id, 12345u);
        // The owner's name is the account number written in decimal digits.
        EXPECT_STREQ(settings.ownerName, "12345");
        EXPECT_EQ(settings.memberWords[0], 9);
        // The owner's look goes with its place: the found room's row shows the owner's avatar.
        EXPECT_EQ(settings.memberColours[0].colourSlot, 4);
        // The six colours begin at entry[2], after the character and the colour slot, so the last
        // one is entry[7].
        EXPECT_EQ(settings.memberColours[0].colourValues[5], 6);
        // A place nobody holds is -1.
        EXPECT_EQ(settings.memberWords[8], -1);
        EXPECT_EQ(settings.dataVersion, 3);
        EXPECT_EQ(draft.maxMembers, 7 + 2) << "the room size row plus the two fighters";
        EXPECT_EQ(draft.dataVersion, 3);
        // The setting record's name field carries the comment; the room's own name stays in
        // settings.name.
        EXPECT_STREQ(reinterpret_cast<const char*>(draft.name), "Come in") << "the comment goes out";
        EXPECT_EQ(settings.roomRegion, 0x4A50);
        EXPECT_EQ(settings.roomSerial, 1800000000u) << "the creation time";
    }
}

TEST(PlayerMatchRequests, TheLocalValuesComeFromTheLocalProfile)
{
    CNetworkPlayerProfile& profile = GetLocalProfile();
    // The whole profile is kept because the function under test reads the shared one. The checks
    // are EXPECT and not ASSERT, so a failing one does not skip the restore at the end.
    const CNetworkPlayerProfile saved = profile;
    profile.entry.charaIndex = 3;
    profile.entry.colourSlot = 2;
    for (int i = 0; i < 6; ++i) profile.entry.entryColourValues[i] = 10 + i;
    profile.regionCode = 0x4A50;
    const PlayerMatchLocalValues local = CurrentPlayerMatchLocalValues();
    EXPECT_EQ(local.entry, (std::array<int32_t, 8>{3, 2, 10, 11, 12, 13, 14, 15})) << "the local match entry";
    EXPECT_EQ(local.countryWord, 0x4A50);
    profile = saved;
}

TEST(PlayerMatchRequests, TheRoomAfterARoomBattleIsMadeFromTheOwnersCopy)
{
    PlayerMatchOwnerCopy copy;
    copy.profileA = 6;
    copy.profileB = 7;
    copy.counter1 = 20;
    copy.counter2 = 100;
    copy.accountId = 0x1122334455667788ull;
    copy.storedWord = 42;
    copy.entry = {3, 1, 10, 11, 12, 13, 14, 15};
    copy.otherEntry = {5, 2, 20, 21, 22, 23, 24, 25};
    PlayerMatchLocalValues local;
    local.networkVersion = 4;
    local.countryWord = 0x4A50;
    CPlayerMatchRoomSettings settings;
    // An old name is put in first, so that the empty name below proves the builder resets the
    // settings.
    settings.SetRoomName("OLD NAME");
    CRoomSettingDraft draft;
    BuildRoomAfterRoomBattle(copy, 2, local, settings, draft);

    const int32_t rules[17] = {0, 0, 0, 6, 7, 0, 0, 0, 4, 0, 10, 2, 2, 2, 0, 2, 0};
    EXPECT_TRUE(std::equal(std::begin(rules), std::end(rules), settings.rules));
    EXPECT_STREQ(settings.name, "");
    EXPECT_EQ(settings.flagA, ProfileDisconnectFlag(20, 100));
    // The stored word goes to two places, here and draft.ruleC; both must show 42.
    EXPECT_EQ(settings.wordA, 42);
    // Version and country come from the local values, as the owner's copy has neither.
    EXPECT_EQ(settings.dataVersion, 4);
    EXPECT_EQ(settings.roomRegion, 0x4A50);
    // The two who fought lead the play order with their colours; the other places are empty.
    EXPECT_EQ(settings.memberWords[0], 3);
    EXPECT_EQ(settings.memberWords[1], 5);
    for (int i = 2; i < CPlayerMatchRoomSettings::kMembers; ++i) {
        EXPECT_EQ(settings.memberWords[i], -1);
        EXPECT_EQ(settings.memberColours[i].valid, 0);
    }
    EXPECT_EQ(settings.memberColours[1].valid, 1);
    EXPECT_EQ(settings.memberColours[1].colourSlot, 2);
    EXPECT_EQ(settings.memberColours[1].colourValues[5], 25);

    EXPECT_EQ(draft.maxMembers, 2);
    EXPECT_EQ(draft.rankLower, 0);
    EXPECT_EQ(draft.rankUpper, 9);
    EXPECT_EQ(draft.rankRangeKind, 6);
    EXPECT_EQ(draft.ruleC, 42);
    EXPECT_EQ(draft.ruleE, 2);
    EXPECT_EQ(draft.dataVersion, 4);
    EXPECT_EQ(draft.name[0], 0);
}

TEST(PlayerMatchRequests, SearchValuesGoInTheRequestsOrder)
{
    PlayerMatchLocalValues local;
    local.profileA = 5;
    local.networkVersion = 2;
    local.countryWord = 0x4A50;
    const PlayerMatchSearchValues search{1, 1, 4, 6, 7, 8, 0, 1, 0, 1};
    const std::array<int32_t, 16> values = RoomSearchRequestValues(search, local);
    // Some values to follow: the search result's 6 at index 3 goes to index 1, its 7 and 8 to
    // indexes 9 and 10, and the country word closes the list. Index 13 stays 0 for the keyword,
    // which travels as text.
    const std::array<int32_t, 16> expected{0, 6, 5, 4, 1, 1, 5, 0, 1, 7, 8, 0, 2, 0, 1, 0x4A50};
    EXPECT_EQ(values, expected);
}

TEST(PlayerMatchRequests, LongTextsAreCutAfterTheLastWholeCharacter)
{
    // A double-byte code page: a lead byte and its trail byte stay together.
    GetWordFilter().SetCodePageType(0);
    // Eight bytes leave room for seven and the terminating zero.
    char out[8];
    CopyWholeCharacters("ABCDEFGHIJ", out, sizeof out);
    EXPECT_STREQ(out, "ABCDEFG");
    // Two single bytes and three pairs make eight bytes. Seven would fit, but the seventh is the
    // lead byte of the third pair, so the cut falls after six.
    const std::string twoByte = "AB\x82\xA0\x82\xA2\x82\xA4";
    CopyWholeCharacters(twoByte.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), "AB\x82\xA0\x82\xA2") << "the third character does not fit whole";
    CopyWholeCharacters(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");

    CRoomSettingDraft draft;
    const std::string keyword(40, 'K');
    BuildRoomSearchRequest(PlayerMatchSearchValues{}, keyword.c_str(), PlayerMatchLocalValues{}, draft);
    EXPECT_EQ(std::strlen(draft.search.keyword), 31u);
}

}  // namespace
