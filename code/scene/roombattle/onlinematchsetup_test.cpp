#include "code/scene/roombattle/onlinematchsetup.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/matchprep/matchloading.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/room/roombattle.h"

namespace {

// The agreed fighters become two human players of their own teams; a mirror match on one colour
// moves side 1 off it; the stage, the music and the online words are kept for the battle.
TEST(OnlineMatchSetup, TheAgreedFightersStageMusicAndWordsAreTakenOver)
{
    struct Case {
        const char* name;
        int32_t chara0, colour0, chara1, colour1;
        int32_t expectedColour1;
    } cases[] = {
        {"different fighters keep their colours", 3, 2, 4, 2, 2},
        {"a mirror match on colour 0 moves to 1", 3, 0, 3, 0, 1},
        {"a mirror match on colour 5 moves to 0", 3, 5, 3, 5, 0},
        {"a mirror match on different colours keeps them", 3, 1, 3, 4, 4},
    };
    for (const Case& c : cases) {
        ResetRoom();
        GetPlayerSelect(1).control = 1;
        ApplyRankMatchSetup({{{c.chara0, c.colour0, 7}, {c.chara1, c.colour1, 8}, {12, 40, 1}, {2, 3, 4}}});
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(GetPlayerSelect(side).control, 0) << c.name;
            EXPECT_EQ(GetPlayerSelect(side).ownerSide, side) << c.name;
        }
        EXPECT_EQ(GetPlayerSelect(1).chara, c.chara1) << c.name;
        EXPECT_EQ(GetPlayerSelect(0).color, c.colour0) << c.name;
        EXPECT_EQ(GetPlayerSelect(1).color, c.expectedColour1) << c.name;
        EXPECT_EQ(CharaSelectChosenStage(), 12) << c.name;
        EXPECT_EQ(GetNetworkMenuState().rankBgm, 40) << c.name;
        EXPECT_EQ(GetNetworkMenuState().onlineWords, (std::array<int32_t, 4>{1, 2, 3, 4})) << c.name;
        EXPECT_EQ(GetNetworkMenuState().sideExtra, (std::array<int32_t, 2>{7, 8})) << c.name;
    }

    // A room battle's music is the room's; the battle music follows the battle's kind.
    ApplyRoomMatchSetup({{{1, 0, 0}, {2, 0, 0}, {12, 33, 0}, {0, 0, 0}}});
    EXPECT_EQ(GetNetworkMenuState().roomBgm, 33);
    GetNetworkMenuState().stageSetting = 1;
    ApplyRoomMatchSetup({{{1, 0, 0}, {2, 0, 0}, {12, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(GetNetworkMenuState().roomBgm, 0) << "on the agreed stage no music is picked";
    GetNetworkMenuState().roomBgm = 33;
    MatchSession& session = GetMatchSession();
    const int32_t oldMode = session.onlineMode;
    GetLocalPcInfo().route.loaded = 0;  // no arcade route: an online battle plays the match's music
    for (int32_t mode : {1, 2}) {
        session.onlineMode = mode;
        session.stream.networkBattle = 1;
        BATTLE_BGM_CHOICE choice;
        FillOnlineBgmChoice(choice);
        EXPECT_EQ(GetBattleBgm(choice), mode == 1 ? 40 : 33) << mode;
    }
    // The agreed stage stands in for the stage while the room fights on it.
    GetNetworkMenuState().agreedStage = 21;
    EXPECT_EQ(OnlineBattleStage(12), 21);
    GetNetworkMenuState().stageSetting = 0;
    EXPECT_EQ(OnlineBattleStage(12), 12);
    GetNetworkMenuState().stageSetting = 1;
    session.stream.networkBattle = 0;
    EXPECT_EQ(OnlineBattleStage(12), 12) << "offline";
    BATTLE_BGM_CHOICE offline;
    FillOnlineBgmChoice(offline);
    EXPECT_EQ(offline.onlineKind, 0);
    session.onlineMode = oldMode;
    ResetRoom();
    CharaSelectChosenStage() = 0;
    for (int32_t side = 0; side < 2; ++side) ResetPlayerSelect(side);
}

// The music word of a peer's record: a track, random, automatic and none pass as they are, so
// that an automatic music stays automatic on every peer instead of becoming a random track each
// peer draws for itself; a word below them names nothing and becomes the automatic music.
TEST(OnlineMatchSetup, TheRepairKeepsEveryMusicWordThatNamesAChoice)
{
    const struct {
        int32_t music, repaired;
    } cases[] = {{33, 33}, {0, 0}, {-1, -1}, {-2, -2}, {-3, -1}, {INT32_MIN, -1}};
    for (const auto& c : cases) {
        ONLINE_MATCH_RECORD record{{{0, 0, 0}, {0, 0, 0}, {1, c.music, 0}, {0, 0, 0}}};
        RepairOnlineMatchRecord(record);
        EXPECT_EQ(record[2][1], c.repaired) << c.music;
    }
}

}  // namespace
