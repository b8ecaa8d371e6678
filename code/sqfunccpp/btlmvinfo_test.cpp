/*
 * Runs small script expressions against a synthetic battle and compares the integers they yield
 * with values worked out by hand. A test writes world, player or neighbour-service fields in C++,
 * calls through BMvTbl or its CBtlInfo object, and then checks the returned number or the field
 * that the script changed. Most expectations come from tables of cases that overwrite the same
 * world, so every case sets the fields its result depends on. Functions that need a running object
 * read it from the battle status stack, which a test fills with a CBtlStatusStack_Auto. Where a
 * test uses the service stub, the stub is declared before the battle and connected to it.
 */
#include "code/sqfunccpp/btlmvinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

using namespace battletest;

// Pairs a battle with a script machine that has the move table registered. Call wraps an
// expression in an assignment to the root slot Result, runs it and reads the slot back as an
// integer. The fallback -999 matches no expected value, so a missing result shows up as a
// mismatch.
struct InfoScripts {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    InfoScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    int Call(const std::string& expression)
    {
        // The <- operator creates the slot on the first call and overwrites it on later ones, so
        // one machine can serve many calls.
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
    // From here player 0 is the running object; the check above ran without one and got -1.
    CBtlStatusStack_Auto current(p);
    struct Case {
        int32_t index, remaining, time;
    };
    // The times fit whole sixties plus one, with 0 kept as 0: 125 gives 2 + 1 = 3 and 60 gives 1 +
    // 1 = 2. 600000 would give 10001 and is held at 999, and timer index 4 yields -1 whatever
    // remains.
    for (const Case& c : {Case{0, 125, 3}, Case{0, 0, 0}, Case{0, 60, 2}, Case{0, 600000, 999}, Case{4, 125, -1}}) {
        w.roundTimer.index = c.index;
        w.roundTimer.remaining = c.remaining;
        EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Time"), c.time) << c.remaining;
    }
    // The round index stays 2 through the next three checks, so the mode alone changes the answer:
    // 2 in mode 1, -2 in mode 4 and -1 in mode 3.
    w.roundWins.roundIndex = 2;
    w.status.battleMode = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), 2);
    w.status.battleMode = 4;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), -2);
    w.status.battleMode = 3;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().Round"), -1);
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), -1);
    // Both the win type and a winning side are needed for an answer; the stored type 1 is then
    // reported as 0.
    w.roundFlow.winType = 1;
    w.roundFlow.winnerSide = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), 0);
    w.roundFlow.winnerSide = -1;  // a drawn round: no winner
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().WinType"), -1);
    w.roundFlow.winnerSide = 1;
    w.roundWins.side[1].count = 1;
    // Multiplying one flag by ten lets a single call check both: player 0 lost to side 1, so 1 *
    // 10 + 0 = 10.
    EXPECT_EQ(s.Call("BMvTbl.GetMvRoundStatus().isLoseRound * 10 + BMvTbl.GetMvRoundStatus().isWinRound"), 10);
    // The player's own finish kind raises both KO flags, hence the sum of 2.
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
    // The answer depends on the pair of player type and argument: type 2 gives 1 for argument 1
    // and 2 for argument 0, while type 1 gives 1 for argument 0. Types 3 and 4, and the argument
    // 5, give 0.
    for (const Case& c : {Case{2, 1, 1}, Case{2, 0, 2}, Case{1, 0, 1}, Case{3, 0, 0}, Case{4, 1, 0}, Case{2, 5, 0}}) {
        p.playerWord2 = c.type;
        EXPECT_EQ(s.Call("BMvTbl.GetRapidBeatType(" + std::to_string(c.k) + ")"), c.expected) << c.type << " " << c.k;
    }
    // Type 2 with argument 1 gave 1 in the table above; with the control byte set the same pair
    // gives 0.
    p.playerWord2 = 2;
    p.controlByte = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetRapidBeatType(1)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.IsCpu()"), 1);

    GetPcInfo(0).chara = 3;
    GetPcInfo(1).chara = 7;
    // Side 1 is the local side, so its character 7 is the PC digit and side 0's character 3 the
    // CPU digit: 7 * 10 + 3 = 73.
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().GetPcChara() * 10 + BMvTbl.GetMvStageStatus().GetCpuChara()"), 73);
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().IsStoryBattle()"), 0);
    w.status.battleMode = 5;
    // The training answer is a kind and not a plain flag: mode 5 gives 3.
    EXPECT_EQ(s.Call("BMvTbl.GetMvStageStatus().IsTrainingBattle()"), 3);

    // Start and end leave their marks in the same field, and the second call must keep the first
    // one's bit for the value to reach 3.
    s.Call("BMvTbl.SetRoundStart()");
    s.Call("BMvTbl.SetRoundEnd()");
    EXPECT_EQ(p.roundEndFlags, 3);
    s.Call("BMvTbl.SetRoundStartType(4)");
    EXPECT_EQ(p.roundWords[0], 4);
    // Comparing the saved state from before and after shows that the unlock call changes nothing
    // that a battle save holds.
    const std::vector<uint8_t> before = w.SaveState();
    s.Call("BMvTbl.Achievement_Unlock(3)");
    EXPECT_EQ(w.SaveState(), before);
    // 99 is neither of the two characters set above, so it counts as not alive.
    EXPECT_EQ(s.Call("BMvTbl.CBtlInfo().CheckCharaAlive(99)"), 0);
}

// The talk and mission neighbours of the battle, answering what a test sets.
struct TalkAndMission : IBattleSceneServices, IBattleLessonServices, IBattleOnlineServices {
    int talkState = 0;
    bool talkApplies = false;
    MISSION_SAMPLE_STATE sample;
    bool network = false;
    int32_t networkSide1 = -1;
    int TalkState() override { return talkState; }
    bool BattleTalkApplies() override { return talkApplies; }
    MISSION_SAMPLE_STATE MissionSample() override { return sample; }
    bool IsNetworkBattle() override { return network; }
    // Just side number 1 can be set by a test; a query for another number gets -1.
    int32_t MatchSideNumber(int which) override { return which == 1 ? networkSide1 : -1; }
};

TEST(MoveInfoScripts, LessonSampleTalkDownStatusAndCancelShield)
{
    TalkAndMission n;  // outlives the battle that calls it
    InfoScripts s;
    CBattleWorld& w = s.battle.world;
    // The world calls back into n, so changing its fields later takes effect on the next script
    // call without connecting again.
    w.ConnectServices(n);
    EXPECT_EQ(s.Call("BMvTbl.TalkScript_IsDone()"), 0) << "no current object";
    PLAYER_DATA& enemy = s.battle.P(1);
    CBtlStatusStack_Auto current(enemy);
    w.status.localSide = 0;

    struct SampleCase {
        int32_t mode, word, first, second, expected;
    };
    // In modes 4 and 5 a set word gives 2, and the first flag without the second gives 1. Both
    // flags together or none give 0, and so does mode 3 even with the word and first flag set.
    for (const SampleCase& c : {SampleCase{4, 1, 0, 0, 2}, SampleCase{5, 0, 1, 0, 1}, SampleCase{4, 0, 1, 1, 0},
                                SampleCase{4, 0, 0, 0, 0}, SampleCase{3, 1, 1, 0, 0}}) {
        w.status.battleMode = c.mode;
        n.sample = {c.word, c.first, c.second};
        EXPECT_EQ(s.Call("BMvTbl.IsMissionSample()"), c.expected) << c.mode << " " << c.word << c.first << c.second;
    }

    struct TalkCase {
        int state;
        bool applies;
        int32_t mode, kind, expected;
    };
    // Talk states 0 and 2 count as done. State 1 counts as done when the battle talk applies in
    // mode 0 with play kind 0; changing one of those three conditions gives 0.
    for (const TalkCase& c : {TalkCase{0, false, 1, 0, 1}, TalkCase{2, false, 0, 0, 1}, TalkCase{1, true, 0, 0, 1},
                              TalkCase{1, false, 0, 0, 0}, TalkCase{1, true, 0, 2, 0}, TalkCase{1, true, 1, 0, 0}}) {
        n.talkState = c.state;
        n.talkApplies = c.applies;
        w.status.battleMode = c.mode;
        w.status.playKind = c.kind;
        EXPECT_EQ(s.Call("BMvTbl.TalkScript_IsDone()"), c.expected) << c.state << " " << c.mode << " " << c.kind;
    }

    // The down-status word: only the local side's opponent, only in lessons.
    struct DownCase {
        int32_t mode, kind, localSide, down;
    };
    for (const DownCase& c : {DownCase{4, 0, 0, 2}, DownCase{5, 0, 0, 2}, DownCase{4, 0, 1, 0}, DownCase{1, 0, 0, 0},
                              DownCase{3, 0, 0, 0}}) {
        // Cleared for every case, since the cases expecting 0 would otherwise still see the 2
        // written by an earlier one.
        w.g.DownStatus = 0;
        w.status.battleMode = c.mode;
        w.status.playKind = c.kind;
        w.status.localSide = c.localSide;
        s.Call("BMvTbl.TM_SetDownStatus()");
        EXPECT_EQ(w.g.DownStatus, c.down) << c.mode << " " << c.localSide;
    }

    // The cancel-shield timing: the dummy's side in training, with the record linked to its player.
    struct ShieldCase {
        int32_t mode, kind, localSide, record, link, expected;
    };
    // A result of 1 needs mode 3, or mode 0 with play kind 1, the local side opposite the object,
    // and a record equal to the link. The last case shows that two zeros are equal but do not
    // count as a link.
    for (const ShieldCase& c : {ShieldCase{3, 0, 0, 7, 7, 1}, ShieldCase{0, 1, 0, 7, 7, 1}, ShieldCase{0, 0, 0, 7, 7, 0},
                                ShieldCase{3, 0, 1, 7, 7, 0}, ShieldCase{3, 0, 0, 7, 8, 0}, ShieldCase{3, 0, 0, 0, 0, 0}}) {
        w.status.battleMode = c.mode;
        w.status.playKind = c.kind;
        w.status.localSide = c.localSide;
        TrainingMode().cancelShieldRecord = c.record;
        enemy.shieldTiming = c.link;
        EXPECT_EQ(s.Call("BMvTbl.TM_GetCancelShieldTiming()"), c.expected) << c.mode << " " << c.record << c.link;
    }
    // The last case already leaves 0 here; the line keeps that true if cases are added or
    // reordered.
    TrainingMode().cancelShieldRecord = 0;
}

TEST(MoveInfoScripts, BattleMusicChoice)
{
    using V = CTableValue;
    CFakeTableSource source;
    auto chara = [](const char* name, int32_t bgm) {
        return V::Table({{"name_short", V::Str(name)}, {"name_long", V::Str(name)}, {"name_str", V::Str(name)},
                         {"bgm", V::Int(bgm)}});
    };
    // A row's place in the Status array is the character number used below: 0 has music 11, 1 has
    // 22 and 2 has 33.
    source.AddFile("./System/BtlCharaTbl.txt",
                   {{"Chara_Table",
                     V::Table({{"Status", V::Array({chara("aa", 11), chara("bb", 22), chara("cc", 33)})}})}});
    // An ASSERT and not an EXPECT, because the music numbers further down mean nothing without the
    // table.
    ASSERT_TRUE(LoadBtlCharaTable(source));
    TalkAndMission n;  // outlives the battle that calls it
    InfoScripts s;
    CBattleWorld& w = s.battle.world;
    w.ConnectServices(n);
    const std::string info = "BMvTbl.CBtlInfo().";

    s.Call(info + "SetBattleBgm(-1)");
    EXPECT_EQ(w.status.battleBgm, -1);
    // The two flags share one number: -1 reads as 10 (auto, not mute) and -2 as 01 (mute, not
    // auto).
    EXPECT_EQ(s.Call(info + "IsBgmAuto() * 10 + " + info + "IsBgmMute()"), 10);
    s.Call(info + "SetBattleBgm(-2)");
    EXPECT_EQ(s.Call(info + "IsBgmAuto() * 10 + " + info + "IsBgmMute()"), 1);
    GetPcInfo(1).selectedMusic = 17;
    w.status.localSide = 1;
    EXPECT_EQ(s.Call(info + "GetSelectBgm()"), 17);

    struct SelectCase {
        int32_t mode, kind;
        bool network;
        int32_t expected;
    };
    // Modes 3 and 1 allow a selection, as does mode 0 with play kind 1. Mode 0 with kind 0, mode 4
    // and the network case in mode 2 do not.
    for (const SelectCase& c : {SelectCase{3, 0, false, 1}, SelectCase{0, 1, false, 1}, SelectCase{0, 0, false, 0},
                                SelectCase{1, 0, false, 1}, SelectCase{2, 0, true, 0}, SelectCase{4, 0, false, 0}}) {
        w.status.battleMode = c.mode;
        w.status.playKind = c.kind;
        n.network = c.network;
        EXPECT_EQ(s.Call(info + "IsSelectBgm()"), c.expected) << c.mode << " " << c.kind;
    }

    // Side 0 fights character 0 (music 11), side 1 character 1 (22).
    GetPcInfo(0).chara = 0;
    GetPcInfo(1).chara = 1;
    struct FixCase {
        int32_t mode, kind, localSide;
        bool network;
        int32_t networkSide1, expected;
    };
    // Modes 1 and 0 take the opponent's music, so local side 0 gets 22; modes 3 and 5 take the
    // local side's own. In the network case the match's side number is given as well, and local
    // side 1 gets 22 where the same mode offline gave 11.
    for (const FixCase& c : {FixCase{1, 0, 0, false, -1, 22}, FixCase{1, 0, 1, false, -1, 11},
                             FixCase{3, 0, 0, false, -1, 11}, FixCase{5, 0, 1, false, -1, 22},
                             FixCase{1, 0, 1, true, 1, 22}, FixCase{0, 0, 0, false, -1, 22}}) {
        w.status.battleMode = c.mode;
        w.status.playKind = c.kind;
        w.status.localSide = c.localSide;
        n.network = c.network;
        n.networkSide1 = c.networkSide1;
        EXPECT_EQ(s.Call(info + "GetFixStageBGM()"), c.expected) << c.mode << " " << c.localSide;
    }
    // Single play on a route: the current entry's character decides; survival reads the first.
    n.network = false;
    BATTLE_PC_INFO& route = GetPcInfo(0);
    route.route.loaded = true;
    route.route.count = 2;
    route.route.entries[0].enemy = 2;
    route.route.entries[1].enemy = 1;
    // Stage index 1 picks the second entry, enemy 1 with music 22. Play kind 4 ignores the index
    // and takes the first entry, enemy 2 with music 33.
    route.stageIndex = 1;
    w.status.battleMode = 0;
    w.status.localSide = 0;
    w.status.playKind = 0;
    EXPECT_EQ(s.Call(info + "GetFixStageBGM()"), 22);
    w.status.playKind = 4;
    EXPECT_EQ(s.Call(info + "GetFixStageBGM()"), 33);
    // The player info and the character table are reached without the fixture, so the test puts
    // them back itself.
    route.route.Reset();
    route.stageIndex = 0;
    GetBtlCharaTable().Release();
}

}  // namespace
