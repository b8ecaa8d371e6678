/*
 * Checks the local publishing with small lambdas standing in for the game's tables and save data.
 * The tests replace the sources they need, call the public functions and read the outcome from
 * GetLocalProfile(). Sources and profile are shared by the whole program, so the fixture resets
 * both before and after each test. The word filter and side profile 1 lie outside the fixture, and
 * the tests that use them put them back themselves.
 */
#include "network/profile/localpublish.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/toolfunc/wordfilter.h"

namespace {

// Restores the least sources and an empty local profile around each test.
struct LocalPublishTest : ::testing::Test {
    void SetUp() override
    {
        ResetLocalSelectionSources();
        GetLocalProfile().Clear();
    }
    void TearDown() override
    {
        // A test may install a lambda that refers to its own local variables, as AvailabilityMasks
        // does, so the sources must be replaced before anything calls them again.
        ResetLocalSelectionSources();
        GetLocalProfile().Clear();
    }
};

}  // namespace

TEST_F(LocalPublishTest, HeaderFromThePlayerCardWithTheNameFiltered)
{
    CWordFilter& filter = GetWordFilter();
    filter.SetCodePageType(0);
    ASSERT_TRUE(filter.LoadBannedWordsFromText("bad\r\n"));
    filter.NormalizeBannedWords();
    GetLocalSelectionSources().playerCard = [] {
        LocalPlayerCard card;
        // 73 characters, cut to 63: "Bad" and 60 of the x. The filter masks letter for letter and
        // ignores case, so the length stays 63.
        card.name = "Bad" + std::string(70, 'x');
        for (int k = 0; k < 4; ++k) card.cardValues[k] = 10 + k;
        card.shownKinds[1] = 3;
        card.shownValues[1][0] = 99;
        return card;
    };
    GetLocalSelectionSources().getColorSlotData = [](int chara, int slot, int32_t out[8]) {
        // Each value tells which arguments it came from: character 2 with slot 43, passed as edit
        // slot 1, gives 200 + 10 + 0 = 210 first.
        for (int i = 0; i < 8; ++i) out[i] = chara * 100 + slot * 10 + i;
    };
    SetLocalSelection(2, 43, 5, 7, 1, 3, 2);
    RefreshLocalProfileHeader();
    const CNetworkPlayerProfile& p = GetLocalProfile();
    EXPECT_EQ(std::string(p.name), "***" + std::string(60, 'x'));
    // Compares the whole fields, so the bytes after the terminator must match too.
    EXPECT_EQ(std::memcmp(p.name, p.stored.storedName, sizeof p.name), 0);
    EXPECT_EQ(p.stored.storedCardValues[3], 13);
    EXPECT_EQ(p.shownKinds[1], 3);
    EXPECT_EQ(p.stored.storedShownValues[1][0], 99u);
    EXPECT_EQ(p.headerTag, 5u);
    EXPECT_EQ(p.entry.entryColourValues[0], 210);
    EXPECT_EQ(p.entry.entryColourValues[5], 215);
    EXPECT_EQ(p.charaRecords[2].valid, 1);
    EXPECT_EQ(p.charaRecords[2].colourSlot, 43);
    EXPECT_EQ(p.charaRecords[2].colourValues[5], 215);
    // The filter outlives this test, so its word list and code page type are set again for the
    // tests that follow.
    ASSERT_TRUE(filter.LoadBannedWordsFromText(""));
    filter.SetCodePageType(-1);
}

TEST_F(LocalPublishTest, SelectionDefaultAndStage)
{
    SetLocalSelection(4, 3, 0, 12, 1, 0x13, 5);
    // A reference to the live entry, so the checks below see later changes without fetching it
    // again.
    const CNetworkEntryRecord& e = GetLocalProfile().entry;
    EXPECT_EQ(e.valid, 1);
    EXPECT_EQ(e.stageRandom, 1);  // stage 0 is the random stage
    EXPECT_EQ(e.packedOptions, 0x53u);
    EXPECT_EQ(e.bgmFollowsStage, 0);
    EXPECT_EQ(e.entryColourValues[0], -1);

    SetLocalEntryDefault();
    EXPECT_EQ(e.charaIndex, 0);
    EXPECT_EQ(e.bgmIndex, 0);
    EXPECT_EQ(e.stageRandom, 1);

    // Set by hand, because SetLocalSelection leaves this flag at 0.
    GetLocalProfile().entry.bgmFollowsStage = 1;
    GetLocalProfile().entry.bgmIndex = 8;
    SetLocalStageIndex(6);
    EXPECT_EQ(e.stageIndex, 6);
    EXPECT_EQ(e.bgmIndex, -1);
    GetLocalProfile().entry.bgmIndex = 8;
    SetLocalStageIndex(7);  // the music no longer follows the stage
    EXPECT_EQ(e.bgmIndex, 8);
}

TEST_F(LocalPublishTest, AvailabilityMasks)
{
    LocalSelectionSources& s = GetLocalSelectionSources();
    // Stage 32 is flagged but must leave no bit, since only stages 0 to 31 and 90 are asked about.
    s.stageFlag = [](int id) -> uint8_t { return id == 0 || id == 31 || id == 32 || id == 90; };
    s.musicFlag = [](int id) -> uint8_t { return id == 5; };
    // Id 4 sits at position 3, the first one looked at. Ids 62 and 95 have no bit of their own.
    // The lambda holds the list by reference, so the assignments below change what it returns.
    std::vector<int32_t> ids = {1, 2, 3, 4, 5, 61, 62, 90, 91, 95};
    s.stageMusicIds = [&ids] { return ids; };
    s.isStageEntryAvailable = [](int index) { return index != 5; };
    FillLocalEntryExtended();
    const CNetworkEntryRecord& e = GetLocalProfile().entry;
    EXPECT_EQ(e.availMask1, 1ull | 1ull << 31 | 1ull << 62);
    // Entries 0-2 are not looked at; music 5 is flagged; entry 5 (id 61) is refused.
    EXPECT_EQ(e.availMask2, 1ull << 4 | 1ull << 62 | 1ull << 63);
    EXPECT_EQ(e.ready, 1);
    EXPECT_EQ(e.secretCharaFlagA, 1u);
    OrSecretCharaFlagB(6);
    EXPECT_EQ(e.secretCharaFlagB, 7u);

    // Id 1 would set bit 1 if the list were read, so an empty mask shows that its length was
    // refused.
    ids.assign(64, 1);  // a list of 64 entries is not looked at
    ComputeLocalEntryMasks();
    EXPECT_EQ(e.availMask2, 0u);
    ids.assign(3, 1);
    ComputeLocalEntryMasks();
    EXPECT_EQ(e.availMask2, 0u);
    ClearLocalEntryExtended();
    EXPECT_EQ(e.ready, 0);
    EXPECT_EQ(e.secretCharaFlagB, 0u);
    EXPECT_EQ(e.availMask1, 0u);
}

TEST_F(LocalPublishTest, ValidateRepairsWhatThisMachineCannotOffer)
{
    LocalSelectionSources& s = GetLocalSelectionSources();
    s.isCharaIndexAvailable = [](int c) { return c != 9; };
    s.isCharaColorAvailable = [](int c, int slot) { return slot >= 0 && slot <= 46 && !(c == 3 && slot == 20); };
    struct Case {
        int chara, slot, wantChara, wantSlot;
    };
    const Case cases[] = {
        {-1, 7, -1, 7},  // no character chosen: nothing checked
        {9, 5, 0, 0},    // locked character
        {40, 5, 0, 0},   // beyond the table
        {-5, 5, 0, 0},   // negative beyond -1
        {3, 20, 3, 0},   // locked colour
        {3, -1, 3, -1},  // no colour chosen
        {3, 12, 3, 12},
    };
    for (const Case& c : cases) {
        SetLocalSelection(c.chara, c.slot, 1, 0, 0, 0, 0);
        // A marker that only a colour reset turns into -1.
        GetLocalProfile().entry.entryColourValues[0] = 4;
        ValidateLocalSelection();
        const CNetworkEntryRecord& e = GetLocalProfile().entry;
        EXPECT_EQ(e.charaIndex, c.wantChara) << c.chara << "/" << c.slot;
        EXPECT_EQ(e.colourSlot, c.wantSlot) << c.chara << "/" << c.slot;
        if (c.wantSlot != c.slot) EXPECT_EQ(e.entryColourValues[0], -1);
    }

    CNetworkPlayerProfile& p = GetLocalProfile();
    // None of these is 0, so a rebuilt record can be told from an untouched one.
    const int32_t values[6] = {1, 2, 3, 4, 5, 6};
    p.charaRecords[3].Set(20, values);   // refused colour: slot 0, values 0
    p.charaRecords[4].Set(44, values);   // edited colour: kept
    p.charaRecords[5].Set(60, values);   // beyond the colours
    p.charaRecords[9].Set(60, values);   // locked character: untouched
    // The least sources count 27 characters, so index 28 has a record but no table entry.
    p.charaRecords[28].Set(60, values);  // not in the table: untouched
    ValidateCharaRecords();
    EXPECT_EQ(p.charaRecords[3].colourSlot, 0);
    EXPECT_EQ(p.charaRecords[3].colourValues[0], 0);
    EXPECT_EQ(p.charaRecords[4].colourSlot, 44);
    EXPECT_EQ(p.charaRecords[5].colourSlot, 0);
    EXPECT_EQ(p.charaRecords[9].colourSlot, 60);
    EXPECT_EQ(p.charaRecords[28].colourSlot, 60);
}

TEST_F(LocalPublishTest, SingleFieldSetters)
{
    CNpAccountId account = SetAccountIdRecord(1234, 0);
    SetLocalAccountId(account);
    SetLastOpponentId(SetAccountIdRecord(77, 0));
    SetMemberWords(3, 4);
    SetMatchFlag();
    SetCloudTime(99);
    SetLocalName(std::string(80, 'q').c_str());
    const CNetworkPlayerProfile& p = GetLocalProfile();
    EXPECT_EQ(p.stored.storedAccountId, 1234u);
    EXPECT_EQ(p.stored.lastOpponentId, 77u);
    EXPECT_EQ(p.MemberWords(), 3ull | 4ull << 32);
    EXPECT_EQ(p.stored.matchFlag, 1);
    EXPECT_EQ(GetCloudTime(), 99);
    EXPECT_EQ(strnlen(p.name, 64), 63u);
    SetCharaRecordFromSelection(29, 0);  // outside the records: nothing
    // Accepted although the least table ends at 26: this setter checks the range of the records,
    // not whether the character is usable.
    SetCharaRecordFromSelection(28, 1);
    EXPECT_EQ(p.charaRecords[28].colourSlot, 1);
    ClearStoredSection();
    EXPECT_EQ(p.stored.matchFlag, 0);
    EXPECT_EQ(GetCloudTime(), 0);
    EXPECT_EQ(p.entry.valid, 0);
    // Needed for the header's name, which ClearStoredSection leaves in place.
    ClearProfileNames(GetLocalProfile());
    EXPECT_EQ(p.name[0], 0);
}

TEST_F(LocalPublishTest, SideHeaderFromItsBytes)
{
    // The fields are big-endian, so a small number goes in a field's last byte: the id fills bytes
    // 0 to 7 and 42 goes in byte 7; the tag starts at 128 and its 5 goes in byte 131.
    std::vector<uint8_t> b(CNetworkPlayerProfile::kHeaderBytes, 0);
    b[7] = 42;                               // account id
    b[11] = 3;                               // first card value
    b[24] = 6;                               // first shown kind
    b[31] = 9;                               // first value of the first shown record
    std::fill(b.begin() + 64, b.begin() + 128, 'n');  // a name without a terminator
    b[131] = 5;                              // header tag
    CNetworkPlayerProfile& side = GetSideProfile(1);
    side.Clear();
    // Of these four fields an accepted header resets matchCount and charaBytes and keeps
    // regionCode and the stored rank.
    side.regionCode = 0x4A50;
    side.matchCount = 8;
    side.charaBytes[3] = 1;
    side.stored.rank = 4;
    // One byte short: the block is refused and matchCount still holds its 8.
    EXPECT_FALSE(SetSideHeaderBytes(1, b.data(), b.size() - 1));
    EXPECT_EQ(side.matchCount, 8);
    ASSERT_TRUE(SetSideHeaderBytes(1, b.data(), b.size()));
    EXPECT_EQ(side.accountId, 42u);
    EXPECT_EQ(side.cardValues[0], 3);
    EXPECT_EQ(side.shownKinds[0], 6);
    EXPECT_EQ(side.shownValues[0][0], 9u);
    EXPECT_EQ(strnlen(side.name, sizeof side.name), 63u);
    EXPECT_EQ(side.headerTag, 5u);
    EXPECT_EQ(side.matchCount, 0);
    EXPECT_EQ(side.charaBytes[3], 0);
    EXPECT_EQ(side.regionCode, 0x4A50);
    EXPECT_EQ(side.stored.rank, 4);
    ClearSideProfile(1);
}
