#include "code/sqfunccpp/btlmvinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "code/btlfunc/battlefixture.h"
#include "code/btlfunc/btlknockback.h"
#include "code/btlfunc/btlstatusstack.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

using namespace battletest;

struct InfoScripts {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    InfoScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    int Call(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
};

TEST(MoveInfoScripts, RoundStatusTimeWinnerAndRound)
{
    InfoScripts s;
    CBattleWorld& w = s.battle.world;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BMvTbl.GetMvNetworkInfo().NetworkVsMode"), -1);  // no object
    CBtlStatusStack_Auto current(p);
    struct Case {
        int32_t index, remaining, time;
    };
    for (const Case& c : {Case{0, 125, 3}, Case{0, 0, 0}, Case{0, 60, 2}, Case{0, 600000, 999}, Case{4, 125, -1}}) {
        w.roundTimer.index = c.index;
        w.roundTimer.remaining = c.remaining;
        EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Time"), c.time) << c.remaining;
    }
    w.roundWins.roundIndex = 2;
    w.status.battleMode = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), 2);
    w.status.battleMode = 4;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), -2);
    w.status.battleMode = 3;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), -1);
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), -1);
    w.roundFlow.winType = 1;
    w.roundFlow.winnerSide = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), 0);
    w.roundFlow.winnerSide = -1;  // a drawn round: no winner
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), -1);
    w.roundFlow.winnerSide = 1;
    w.roundWins.side[1].count = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().isLoseRound * 10 + BMvTbl.GetMvRoundStatus().isWinRound"), 10);
    KoFinishKind(p) = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().isMyKo + BMvTbl.GetMvRoundStatus().isKo"), 2);
}

TEST(MoveInfoScripts, PlayerStageAndRapidPressKinds)
{
    InfoScripts s;
    CBattleWorld& w = s.battle.world;
    PLAYER_DATA& p = s.battle.P(1);
    CBtlStatusStack_Auto current(p);
    w.status.battleMode = 1;
    w.status.localSide = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetPlayerSide() * 10 + BMvTbl.IsStartSide()"), 11);
    EXPECT_EQ(s.Call("BMvTbl.GetPlayerNo()"), 1);
    struct Case {
        int32_t type, k, expected;
    };
    for (const Case& c : {Case{2, 1, 1}, Case{2, 0, 2}, Case{1, 0, 1}, Case{3, 0, 0}, Case{4, 1, 0}, Case{2, 5, 0}}) {
        p.playerWord2 = c.type;
        EXPECT_EQ(s.Call("BMvTbl.GetRapidBeatType(" + std::to_string(c.k) + ")"), c.expected) << c.type << " " << c.k;
    }
    p.playerWord2 = 2;
    p.controlByte = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetRapidBeatType(1)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.IsCpu()"), 1);

    GetPcInfo(0).chara = 3;
    GetPcInfo(1).chara = 7;
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().GetPcChara() * 10 + BMvTbl.GetMvStageStatus().GetCpuChara()"), 73);
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().IsStoryBattle()"), 0);
    w.status.battleMode = 5;
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().IsTrainingBattle()"), 3);

    s.Call("BMvTbl.SetRoundStart()");
    s.Call("BMvTbl.SetRoundEnd()");
    EXPECT_EQ(p.roundEndFlags, 3);
    s.Call("BMvTbl.SetRoundStartType(4)");
    EXPECT_EQ(p.roundWords[0], 4);
    const std::vector<uint8_t> before = w.SaveState();
    s.Call("BMvTbl.Achievement_Unlock(3)");
    EXPECT_EQ(w.SaveState(), before);
    EXPECT_EQ(s.Call("BMvTbl.CBtlInfo().CheckCharaAlive(99)"), 0);
}

}  // namespace
