// The side profile selectors, the battle-start check, the availability queries and repairs, and
// the usage and matchup ranks.
#include <gtest/gtest.h>

#include <cstring>

#include "code/playerresult/announcechara.h"
#include "code/playerresult/chararanks.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/profileselector.h"
#include "code/playerresult/unlockavail.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Side 0 is enabled and side 1 is not, so one run covers both paths through SelectLocalProfile:
// the one that rebuilds the side record and the one that leaves it alone.
TEST(ProfileSelectors, EnabledSidesBecomeGuestsAndOthersFinishUntouched)
{
    InitProfileSelectors();
    CPlayerResult& side0 = GetSidePlayerResult(0);
    side0.InitSideHeader(0);
    side0.Reset();
    // The apply step resets the whole record, so it has to save this byte first and put it back
    // afterwards.
    side0.block[record_block::kSelectedChara] = 7;
    side0.SetTitle("old");
    side0.guest = 0;
    CPlayerResult& side1 = GetSidePlayerResult(1);
    side1.InitSideHeader(1);
    side1.Reset();
    side1.SetTitle("untouched");
    EnableProfileSelector(0);

    // Each update takes at most one step per selector. Side 0 has its cancel request set and goes
    // straight to 17, while side 1 only moves from 0 to 11.
    UpdateProfileSelectors();
    const CCardProfileSelector& s0 = GetProfileSelector(0);
    const CCardProfileSelector& s1 = GetProfileSelector(1);
    EXPECT_EQ(s0.result, 100);
    EXPECT_EQ(s0.state, 17);
    EXPECT_EQ(s0.applied, 1);
    EXPECT_EQ(side0.block[record_block::kSelectedChara], 7) << "the selected character survives the reset";
    EXPECT_STREQ(side0.GetTitle(), "");
    EXPECT_EQ((std::array{side0.inUse, side0.guest, side0.setupCount}), (std::array{1, 1, 1}));
    EXPECT_EQ(s1.state, 11);
    // Side 1 now steps from 11 to 17 with result 100, but never passes through the apply step, so
    // its title and inUse stay as they were.
    UpdateProfileSelectors();
    EXPECT_EQ((std::array{s1.state, s1.result, s1.applied}), (std::array{17, 100, 0}));
    EXPECT_STREQ(side1.GetTitle(), "untouched");
    EXPECT_EQ(side1.inUse, 0);
    // The cancel request of side 0 is still set; only the check for state 17 keeps the record from
    // being set up a second time.
    UpdateProfileSelectors();
    EXPECT_EQ(side0.setupCount, 1) << "a finished selector changes nothing";
    EXPECT_EQ(SelectLocalProfile(GetProfileSelector(0)), 100);
    EXPECT_EQ(AnyProfilePromptActive(), 0);
}

// The installed sources are plain function pointers, which a lambda can only become when it
// captures nothing, so the data they hand out lives at namespace scope.
BattleStartState g_state;
uint8_t g_counters[2];
std::vector<int32_t> g_queued;

TEST(BattleStart, CountersAndOnlineUnlocks)
{
    SetBattleStartStateSource([] { return g_state; });
    SetBattleStartCounterStore([] { return g_counters; });
    ResetAchievementTable();
    g_state = BattleStartState{};
    g_state.versusPlay = true;
    // Character 5 belongs to counter 0 and character 4, used further down, to counter 1. The last
    // argument is the caller: 1 is the versus screen, 0 the character select.
    CheckBattleStartAchievements(0, 5, 1);
    EXPECT_EQ(g_counters[0], 1) << "versus counts at the versus screen";
    CheckBattleStartAchievements(0, 5, 0);
    EXPECT_EQ(g_counters[0], 1) << "not at the character select";
    // At 255 one more count would wrap the byte to 0, so it has to stay where it is.
    g_counters[0] = 255;
    CheckBattleStartAchievements(0, 5, 1);
    EXPECT_EQ(g_counters[0], 255);
    CheckBattleStartAchievements(0, 4, 1);
    EXPECT_EQ(g_counters[1], 1);

    // A fresh state drops the versus flag, so that what follows depends on the online fields
    // alone: a room match with side 0 local and side 1 remote.
    g_state = BattleStartState{};
    g_state.onlineProfileMode = true;
    g_state.localSide = 0;
    g_state.remoteSide = 1;
    g_state.onlineMatchKind = 2;
    g_counters[1] = 0;
    // The remote side is checked first, while achievement 25 is not yet done and the counter is 0;
    // after the local call neither check could tell the sides apart.
    CheckBattleStartAchievements(1, 4, 1);
    EXPECT_FALSE(IsAchievementDone(25)) << "the remote side unlocks nothing";
    EXPECT_EQ(g_counters[1], 0) << "and counts nothing";
    CheckBattleStartAchievements(0, 4, 1);
    EXPECT_TRUE(IsAchievementDone(25));
    EXPECT_EQ(g_counters[1], 1);
    // Switching to a rank match with sub mode 1 unlocks 24, where the room match unlocked 25.
    g_state.onlineMatchKind = 1;
    g_state.rankSubMode = 1;
    CheckBattleStartAchievements(0, 4, 1);
    EXPECT_TRUE(IsAchievementDone(24));

    // In a battle that can roll back the unlock goes to the deferred queue.
    SetAchievementDeferral({[] { return true; }, [](int32_t id) { g_queued.push_back(id); }});
    // The installed test answers that the unlock must wait, so the id lands in g_queued.
    UnlockAchievement(11);
    EXPECT_EQ(g_queued, std::vector<int32_t>{11});
    // The deferral, the state source and the counter store are shared by the whole process, so
    // they are taken out again before other tests run.
    SetAchievementDeferral({});
    SetBattleStartStateSource(nullptr);
    SetBattleStartCounterStore(nullptr);
}

// Backing data for the sources installed below. The flag arrays hold 128 bytes because the stage
// repair scans that many, and the word store 99 because the title repair clears exactly that many.
uint32_t g_clears[32];
uint8_t g_stageOff[128];
uint8_t g_bgmOff[128];
uint8_t g_words[99];
bool g_stagePresent[100];
bool g_random[100];

TEST(Availability, QueriesAndRepairs)
{
    UnlockDataSources src;
    src.charaClearCount = [](int32_t c) { return g_clears[c]; };
    src.stagePresent = [](int32_t i) { return g_stagePresent[i]; };
    src.stageRandomDisable = [](int32_t i) { return g_random[i]; };
    src.stageOffFlags = [] { return g_stageOff; };
    src.bgmOffFlags = [] { return g_bgmOff; };
    src.bgmEntryCount = [] { return 6; };
    src.bgmNumber = [](int32_t e) { return 10 + e; };
    src.bgmEntryAvailable = [](int32_t e) { return e != 4; };
    src.titleWordStore = [] { return g_words; };
    SetUnlockDataSources(src);

    for (int32_t c : {0, 1, 2, 4, 7, 8, 10}) g_clears[c] = 1;
    // Characters 3 and 23 are not among the eight whose clears count, so these two change nothing
    // and only character 15 is still missing.
    g_clears[3] = g_clears[23] = 1;
    EXPECT_FALSE(IsSecretCharaPlayUnlocked()) << "character 15 never cleared";
    g_clears[15] = 2;
    EXPECT_TRUE(IsSecretCharaPlayUnlocked());
    EXPECT_TRUE(IsSecretCharaAvailable());
    EXPECT_TRUE(IsBgmPackAvailable(1));
    EXPECT_FALSE(IsBgmPackAvailable(2));
    for (int32_t pack : {0, 1, 2}) EXPECT_TRUE(IsContentPackAvailable(pack));
    for (int32_t pack : {-1, 3}) EXPECT_FALSE(IsContentPackAvailable(pack)) << pack;
    // Voices 1 to 21 and 23 to 29 are available, so 22 falls in the gap and 30 is the first one
    // past the end.
    for (uint32_t voice : {1u, 21u, 23u, 29u}) EXPECT_TRUE(IsAnnouncerVoiceAvailable(voice)) << voice;
    for (uint32_t voice : {0u, 22u, 30u, 33u, 99u}) EXPECT_FALSE(IsAnnouncerVoiceAvailable(voice)) << voice;
    EXPECT_FALSE(IsCharaColorAvailable(5000, 3)) << "an index past the table";
    RebuildCharaColorAvailability();
    // There are lists for characters 0 to 27 only; any other index has no list and counts 0.
    EXPECT_EQ(CountAvailableColors(5000), 0);

    // Every random-eligible stage switched off, and a flag past the list: only stage 90 stays.
    g_stagePresent[3] = g_stagePresent[4] = true;
    g_stageOff[3] = g_stageOff[4] = 1;
    g_stageOff[110] = 1;
    // Flag 110 is dropped as out of range. Stages 3 and 4 are the only ones present and both are
    // off, so 2 kept flags meet 2 eligible stages and the repair falls back to flag 90 alone.
    ValidateStageOffFlags();
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(g_stageOff[i], i == 90 ? 1 : 0) << i;
    g_stageOff[90] = 0;
    g_stageOff[3] = 1;
    // Now 1 kept flag stands against 2 eligible stages, so the flags are left as they are.
    ValidateStageOffFlags();
    EXPECT_EQ(g_stageOff[3], 1) << "another stage is left to pick";

    // BGM: an unavailable entry's flag goes; when the available ones are all off, all are cleared.
    g_bgmOff[14] = g_bgmOff[13] = g_bgmOff[15] = 1;
    g_bgmOff[10] = 1;  // the first three entries take no part
    // Entry e has number 10 + e, so entries 3 to 5 own flags 13 to 15, and entry 4 with flag 14 is
    // the unavailable one. Once 14 is cleared, 13 and 15 are both still off, which triggers the
    // full clear.
    ValidateBgmOffFlags();
    EXPECT_EQ((std::array{g_bgmOff[10], g_bgmOff[13], g_bgmOff[14], g_bgmOff[15]}), (std::array<uint8_t, 4>{1, 0, 0, 0}));

    CPlayerResult& sys = GetLocalPlayerResult();
    sys.Reset();
    RecordChangedFlag() = 0;
    // With a title kind of 0 the repair would return before touching anything.
    sys.SetWord(record_block::kTitleKind, 1);
    sys.SetTitle("special");
    // Filling the store with a non-zero letter makes the check of its last byte, 98, show that the
    // clear reaches the end.
    std::memset(g_words, 'w', sizeof g_words);
    ValidateSpecialTitle();
    EXPECT_STREQ(sys.GetTitle(), "");
    EXPECT_EQ(g_words[98], 0);
    EXPECT_EQ(RecordChangedFlag(), 0) << "no character part: no change mark";
    // The first repair set the kind back to 0, so it has to be set again for the second call to
    // get as far as profile slot 2.
    sys.SetWord(record_block::kTitleKind, 1);
    sys.SetProfileSlot(2, 4);
    ValidateSpecialTitle();
    EXPECT_EQ(sys.GetProfileSlot(2), 0);
    EXPECT_EQ(RecordChangedFlag(), 1);
    SetUnlockDataSources({});
}

// A row cut short ends the list: the third data line lacks its voice cell, so later complete lines
// are not read; the cut row keeps the cells before the cut.
TEST(MenuCharas, TheListStopsAtTheFirstRowCutShort)
{
    TempDataFolder folder;
    folder.Write("grpdat/Customize/AnnounceCharaList.csv",
                 "name,picture,kind,folder,slot,voice\r\n"
                 "Ada,1,3,ada,50,3\r\n"
                 "Bea,2,1,bea,51,4\r\n"
                 "Cut,3,2,cut,52\r\n"
                 "Dot,4,3,dot,53,5\r\n");
    EXPECT_TRUE(LoadAnnounceCharaList());
    const AnnounceCharaTable& t = GetAnnounceCharaTable();
    // Two rows count, Ada and Bea; the header line is not one of them.
    EXPECT_EQ(t.count, 2);
    EXPECT_STREQ(t.rows[1].folder, "bea");
    EXPECT_EQ(t.rows[1].kind, 1);
    EXPECT_EQ(t.rows[2].slot, 52) << "written before the cut";
    EXPECT_EQ(t.rows[2].voice, -1);
    EXPECT_EQ(t.rows[3].slot, -1);

    // An empty file must fail and also drop the count of 2 left by the load above.
    folder.Write("grpdat/Customize/AnnounceCharaList.csv", "");
    EXPECT_FALSE(LoadAnnounceCharaList());
    EXPECT_EQ(GetAnnounceCharaTable().count, 0);
}

uint8_t g_menuOff[64];
uint8_t g_menuOn[64];

// Rows whose voice is missing (22, 40) are switched off; while a row with a present voice stays on
// nothing else changes; when none is left, only slot 50 is on.
TEST(MenuCharas, SwitchRepair)
{
    UnlockDataSources src;
    src.menuCharaOffFlags = [] { return g_menuOff; };
    src.menuCharaOnFlags = [] { return g_menuOn; };
    SetUnlockDataSources(src);
    // This is a reference to the shared table, so the rows written here are the ones the repair
    // reads. The assignment first removes what an earlier load left in it.
    AnnounceCharaTable& t = GetAnnounceCharaTable();
    t = AnnounceCharaTable{};
    auto row = [&](int32_t i, int32_t slot, int32_t voice) {
        t.rows[size_t(i)].slot = slot;
        t.rows[size_t(i)].voice = voice;
    };
    // Voice 22 lies in the gap between the two available ranges, 40 is past the end and 7 is
    // available. Slot 70 is outside the 64 flags.
    row(0, 3, 22);
    row(1, 4, 40);
    row(2, 5, 7);
    row(3, 70, 40);  // no switch of its own: no part
    t.count = 1;  // rows past the count take part all the same
    auto reset = [] {
        std::memset(g_menuOff, 1, sizeof g_menuOff);
        std::memset(g_menuOn, 0, sizeof g_menuOn);
    };

    reset();
    g_menuOff[3] = g_menuOff[4] = g_menuOff[5] = 0;
    g_menuOn[3] = g_menuOn[4] = g_menuOn[5] = 1;
    RecordChangedFlag() = 0;
    // The stage and BGM steps return at once because their sources are not set. In the menu step
    // slot 5 keeps its available voice switched on, so the repair ends before it rewrites the on
    // flags or marks a change.
    ValidateStoredChoices();
    EXPECT_EQ((std::array{g_menuOff[3], g_menuOff[4], g_menuOff[5]}), (std::array<uint8_t, 3>{1, 1, 0}));
    EXPECT_EQ(g_menuOn[3], 1) << "the on flag is left as it was";
    EXPECT_EQ(RecordChangedFlag(), 0);

    reset();
    g_menuOff[3] = 0;
    g_menuOn[3] = 1;
    // Only slot 3 is on and its voice 22 is missing. Switching it off leaves nothing on, so all 64
    // slots are rewritten.
    ValidateMenuCharaOffFlags();
    for (int32_t slot = 0; slot < 64; ++slot) {
        EXPECT_EQ(g_menuOff[slot], slot == 50 ? 0 : 1) << slot;
        EXPECT_EQ(g_menuOn[slot], slot == 50 ? 1 : 0) << slot;
    }
    EXPECT_EQ(RecordChangedFlag(), 1);

    t = AnnounceCharaTable{};
    SetUnlockDataSources({});
}

TEST(CharaRanks, UnavailableCharactersSortLastAndRatesPair)
{
    // Without a character table no slot is available: every slot gets place 32, order unchanged.
    CharaUsageTable usage;
    // The counts add up to 496, so a total of 0 shows that none of them was taken in.
    for (int32_t i = 0; i < 32; ++i) {
        usage.order[i] = 31 - i;
        usage.entries[i].count = i;
    }
    RankCharaUsage(usage);
    EXPECT_EQ(usage.total, 0) << "only available counts add up";
    EXPECT_EQ(usage.entries[5].rank, 32);
    EXPECT_EQ(usage.order[0], 31);

    MatchupTable m;
    for (int32_t i = 0; i < 32; ++i) {
        m.order[i] = i;
        // The starting rates do not pair up: row 0 against 1 holds 3 and row 1 against 0 holds 7.
        // The ranking has to adjust them to reach 100.
        for (int32_t k = 0; k < 32; ++k) m.rows[i][2 + k] = (i * 7 + k * 3) % 100;
    }
    RankMatchupDiagram(m);
    for (int32_t i = 0; i < 32; ++i)
        for (int32_t k = i + 1; k < 32; ++k) EXPECT_EQ(m.rows[i][2 + k] + m.rows[k][2 + i], 100) << i << "," << k;
    // Column 0 of a row holds its place and the rates start at column 2. With no character
    // available the place is 32, as in the usage table.
    EXPECT_EQ(m.rows[3][0], 32);
}

}  // namespace
