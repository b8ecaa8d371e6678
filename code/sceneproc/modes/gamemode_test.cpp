// Single-play start and end and the mode predicates.
#include "code/sceneproc/modes/gamemode.h"

#include <gtest/gtest.h>

#include "code/playerresult/playerresult.h"
#include "code/scene/frontend/frontend.h"

TEST(GameModeWords, SinglePlayKeepsItsKindOnlyWhenAsked)
{
    // Leftovers of an earlier versus play, there to show that StartSinglePlay replaces the mode
    // and clears the boss rush flag.
    GetBtlStatus().battleMode = 2;
    GetBtlStatus().bossRush = 1;
    StartSinglePlay(3);
    EXPECT_EQ(GetBtlStatus().battleMode, 0);
    EXPECT_EQ(GetBtlStatus().playKind, -1);
    EXPECT_EQ(GetBtlStatus().bossRush, 0);
    // The play kind differs from the 3 that was requested, so the 4 found after EndSinglePlay
    // shows that the kind last played is kept, not the one asked for.
    GetBtlStatus().playKind = 4;
    EndSinglePlay();
    EXPECT_EQ(GetBtlStatus().requestedKind, 4) << "kept";
    EXPECT_EQ(GetBtlStatus().playKind, -1);
    StartSinglePlay(-1);
    GetBtlStatus().playKind = 2;
    EndSinglePlay();
    EXPECT_EQ(GetBtlStatus().requestedKind, -1) << "a start without a request keeps nothing";
    ResetSinglePlay();
    EXPECT_EQ(GetBtlStatus().requestedKind, 0);
    EXPECT_EQ(GetBtlStatus().keepKind, 1);

    struct Case {
        int32_t mode, kind;
        bool normal, special, training, practice;
    };
    // Mode 0 is normal with kind 0 but training with kind 1, just like mode 3. Modes 4 and 5 are
    // practice without being training, and versus mode 1 is none of them. No row is special, since
    // that needs the flag set further down.
    const Case cases[] = {
        {0, 0, true, false, false, false}, {0, 1, false, false, true, true}, {3, 1, false, false, true, true},
        {4, 0, false, false, false, true}, {5, 0, false, false, false, true}, {1, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        GetBtlStatus().battleMode = c.mode;
        GetBtlStatus().playKind = c.kind;
        EXPECT_EQ(IsNormalBattle(), c.normal) << c.mode << " " << c.kind;
        EXPECT_EQ(IsNormalBattleSpecial(), c.special) << c.mode << " " << c.kind;
        EXPECT_EQ(IsAnyTraining(), c.training) << c.mode << " " << c.kind;
        EXPECT_EQ(IsPracticeBattle(), c.practice) << c.mode << " " << c.kind;
    }
    // The same mode and kind as the first row, now with the special arcade flag set, which alone
    // turns the special predicate on.
    GetBtlStatus().battleMode = 0;
    GetBtlStatus().playKind = 0;
    GetBtlStatus().specialArcade = 1;
    EXPECT_TRUE(IsNormalBattleSpecial());
    GetGameModeWords().replayMode = 1;
    EXPECT_TRUE(IsReplayRecording());
    EXPECT_FALSE(IsReplayPlayback());
    GetGameModeWords().replayMode = 2;
    EXPECT_TRUE(IsReplayPlayback());
    // These words are global, so they are put back for the tests that follow.
    GetGameModeWords() = GameModeWords{};
    GetBtlStatus().Reset();
}

// Outside playback nothing is looked up; in playback the answer says whether both side records
// have a name, and a record whose storefront gives no name keeps the one it has.
TEST(ReplayPlayerNames, RefreshedOnlyInPlaybackAndKeptWithoutAStorefrontName)
{
    CPlayerResult& a = GetSidePlayerResult(0);
    CPlayerResult& b = GetSidePlayerResult(1);
    a.SetPlayerName("ALPHA");
    b.SetPlayerName("");
    EXPECT_EQ(RefreshReplayPlayerNames(), 0) << "not in playback";
    GetGameModeWords().replayMode = 2;
    EXPECT_EQ(RefreshReplayPlayerNames(), 0) << "side 1 has no name";
    b.SetPlayerName("BRAVO");
    // Outside an online battle, the account mark is what sends a side to the name lookup; side 0
    // has none and keeps ALPHA untouched.
    b.hasAccount = 1;
    b.accountId = 0x0110000100000002ull;
    EXPECT_EQ(RefreshReplayPlayerNames(), 1);
    EXPECT_STREQ(b.GetPlayerName(), "BRAVO") << "no storefront here: the name stays";
    // Reset has to drop the account mark and id together, or a later lookup would use a stale
    // account.
    b.Reset();
    EXPECT_EQ(b.hasAccount, 0);
    EXPECT_EQ(b.accountId, 0u);
    a.SetPlayerName("");
    b.SetPlayerName("");
    GetGameModeWords() = GameModeWords{};
}
