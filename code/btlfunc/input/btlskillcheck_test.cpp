/*
 * Tests the skill check at three depths: single rule functions called with hand-built entries and
 * frames, CheckSkillCommands on a synthetic battle, and whole battle frames fed by scripted pads.
 * SkillBattle gives fighter 0 a list that the tests fill, where command text and condition decide
 * which index the check returns. The current move and the skill records then show whether a move
 * really started. The battle input and the world are handed objects local to a test, so these are
 * detached before they end. The closing tests cover resetting, saving and loading the skill state
 * and the stop flag.
 */
#include "code/btlfunc/input/btlskillcheck.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/world/btlupdate.h"

using namespace battletest;

namespace {

// Bit 0 of the pad's button bits, read as A in command texts such as 236A.
constexpr uint32_t kSkillCheckA = 1;

// A battle whose fighter 0 carries a skill command list.
struct SkillBattle : SyntheticBattle {
    // Shared with the fighter, so entries added after construction are seen by the next check.
    std::shared_ptr<CBtlSkillCommandList> list = std::make_shared<CBtlSkillCommandList>();
    SkillBattle() { P(0).skillState.commands = list; }

    // posStatus 7 accepts all three stance bits, so without flags an entry depends only on its
    // command and condition. The text "!" matches here without any input, while 236A needs its
    // directions and button in the history.
    SKILL_COMMAND_ENTRY& Add(int32_t number, const char* command, const char* move, bool condition = true,
                             uint32_t flags = 0)
    {
        SKILL_COMMAND_ENTRY& e = list->Add(number, {command}, 7, flags);
        e.request.name = move;
        e.condition = [condition](CHARA_DATA&) { return condition; };
        return e;
    }
    int Check(int direct = 0) { return CheckSkillCommands(P(0), direct); }
};

} // namespace

// Several rows come in pairs where a flag and a state decide together: cpuskill fails for a human
// and passes for the computer, failedko fails only while a KO is pending. Each row gets its own
// battle, so no state carries over.
TEST(SkillCheck, EntryRules)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t moveMode;
        int32_t coolDown;
        bool computer;
        bool standby;
        bool koPending;
        uint32_t posStatus;
        bool passes;
    };
    const Case cases[] = {
        {"plain", 0, kCharaMoveModeEnable, 0, false, false, false, 7, true},
        {"addcommand", kSkillFlagAddCommand, kCharaMoveModeEnable, 0, false, false, false, 7, false},
        {"cpuskill for a human", kSkillFlagCpuSkill, kCharaMoveModeEnable, 0, false, false, false, 7, false},
        {"cpuskill for the computer", kSkillFlagCpuSkill, kCharaMoveModeEnable, 0, true, false, false, 7, true},
        {"round start limit", 0, kCharaMoveModeLimit, 0, false, false, false, 7, false},
        {"roundstart under the limit", kSkillFlagRoundStart, kCharaMoveModeLimit, 0, false, false, false, 7, true},
        {"cool-down", 0, kCharaMoveModeEnable, 1, false, false, false, 7, false},
        {"failedko with a KO pending", kSkillFlagFailedKo, kCharaMoveModeEnable, 0, false, false, true, 7, false},
        {"failedko without", kSkillFlagFailedKo, kCharaMoveModeEnable, 0, false, false, false, 7, true},
        {"partnercommand not on standby", kSkillFlagPartnerCommand, kCharaMoveModeEnable, 0, false, false, false, 7, false},
        {"partnercommand on standby", kSkillFlagPartnerCommand, kCharaMoveModeEnable, 0, false, true, false, 7, true},
        {"plain on standby", 0, kCharaMoveModeEnable, 0, false, true, false, 7, false},
        {"air-only while standing", 0, kCharaMoveModeEnable, 0, false, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SkillBattle b;
        b.world.g.CharaMoveMode = c.moveMode;
        b.world.roundFlow.koDelay = c.koPending ? 30 : 0;
        b.P(0).controlByte = c.computer ? 1 : 0;
        if (c.standby) b.P(0).playerFlags |= 4;
        // The entry is not put in the list: the filter reads only the context, the battle and the
        // entry itself, so it needs neither a command nor a condition.
        SKILL_COMMAND_ENTRY e;
        e.flags = c.flags;
        e.coolDown = c.coolDown;
        e.posStatus = c.posStatus;
        const SKILL_CHECK_CONTEXT ctx = MakeSkillCheckContext(b.P(0));
        // The fighter stands in all the rows, which is why the air-only entry fails: 2 & 1 is 0.
        EXPECT_EQ(ctx.stanceMask, 1u) << c.what;
        EXPECT_EQ(SkillEntryPasses(ctx, e), c.passes) << c.what;
    }
}

TEST(SkillCheck, RoundStartLimitSkipsMatchingEntriesWithoutTheFlag)
{
    SkillBattle b;
    b.Add(1, "!", "Mv_Plain");
    b.Add(2, "!", "Mv_Start", true, kSkillFlagRoundStart);
    b.world.g.CharaMoveMode = kCharaMoveModeLimit;
    // Both commands match, so only the flag makes the walk pass over index 0 and take index 1.
    EXPECT_EQ(b.Check(), 1);
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Start");
    // previous is written only after the update event succeeded, so this also shows that the move
    // started within the check. The 255 below means the fighter was move-able.
    EXPECT_EQ(b.P(0).skillState.previous.skill, 2);
    EXPECT_EQ(b.P(0).skillState.previous.moveable, 255);
}

TEST(SkillCheck, FirstTakenEntryWinsAndCommandMustMatch)
{
    SkillBattle b;
    b.Add(1, "236A", "Mv_Hadou");
    b.Add(2, "!", "Mv_Refused", false);
    b.Add(3, "!", "Mv_Always");
    // Index 0 fails because no 236A was entered, index 1 matches but its condition refuses, so
    // index 2 is taken; kind1 below carries its number 3.
    EXPECT_EQ(b.Check(), 2);
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Always");
    EXPECT_EQ(b.P(0).currentMove.kind1, 3);
    EXPECT_EQ(b.P(0).FramesSinceSkill(), 0);
}

TEST(SkillCheck, DirectChoiceOnlyLooksAtTheFirstEntryOfANumber)
{
    SkillBattle b;
    b.Add(5, "236A", "Mv_First", false);
    b.Add(5, "236A", "Mv_Second", true);
    b.Add(6, "236A", "Mv_Other", true);
    // The lookup stops at index 0, whose condition refuses, though index 1 has the same number and
    // would accept.
    EXPECT_EQ(FindDirectSkill(b.P(0), 5), -1);
    EXPECT_EQ(FindDirectSkill(b.P(0), 6), 2);
    // Number 7 is not in the list, so FindIndex gives 3, the list's size, which counts as not
    // found.
    EXPECT_EQ(FindDirectSkill(b.P(0), 7), -1);
    // A direct choice skips the command match.
    EXPECT_EQ(b.Check(6), 2);
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Other");
}

TEST(SkillCheck, CoolDownSkipsTheEntryForItsCount)
{
    SkillBattle b;
    b.Add(1, "!", "Mv_Cool").coolDown = 3;
    // The checks see 3, 2 and 1, each counted down after its walk, so the fourth sees 0 and takes
    // the entry.
    for (int check = 1; check <= 3; ++check) EXPECT_EQ(b.Check(), -1) << check;
    EXPECT_EQ(b.Check(), 0);
}

TEST(SkillCheck, PendingSkillIsDroppedWhenItsConditionFails)
{
    SkillBattle b;
    bool allowed = true;
    SKILL_COMMAND_ENTRY& e = b.Add(4, "236A", "Mv_Held");
    e.condition = [&allowed](CHARA_DATA&) { return allowed; };
    b.P(0).hitStop = 5;  // the request waits while the fighter is in hit stop
    b.P(0).pendingMove = e.request;
    b.P(0).pendingMove.kind1 = 4;
    allowed = false;
    // No 236A was entered, so the check cannot put a new request in place of the old one, and an
    // empty name shows the drop.
    b.Check();
    EXPECT_TRUE(b.P(0).pendingMove.name.empty());
}

TEST(SkillCheck, ConditionRunsWithTheFighterOnTheStatusStack)
{
    SkillBattle b;
    const CHARA_DATA* seen = nullptr;
    b.Add(1, "!", "Mv_Any").condition = [&seen](CHARA_DATA&) {
        seen = BattleStatusStack().Current();
        return false;
    };
    b.Check();
    EXPECT_EQ(seen, &b.P(0));
    EXPECT_TRUE(BattleStatusStack().Empty());
}

TEST(CancelCheck, TypesAgainstContact)
{
    struct Case {
        int type;
        uint32_t contactFlags;
        int expected;  // CheckCancel for kind 1
    };
    // Read as type, contact flags, result. Flags 2 and 3 both count as contact 2, so type 3
    // accepts them and refuses flag 1; types 0 and 4 accept nothing.
    const Case cases[] = {
        {1, 0, 0}, {1, 1, 1}, {1, 2, 1}, {2, 0, 1}, {3, 1, 0}, {3, 2, 1}, {3, 3, 1}, {4, 2, 0}, {0, 2, 0},
    };
    CJudraState state;
    CJudraFrame frame;
    frame.state = &state;
    for (const Case& c : cases) {
        PLAYER_DATA o;
        o.currentFrame = &frame;
        state.ascn = uint8_t(c.type);
        o.contactFlags = c.contactFlags;
        EXPECT_EQ(CheckCancel(o, 1), c.expected) << c.type << "/" << c.contactFlags;
        EXPECT_EQ(CheckCancel(o, 0), 0);
    }
    // A move-able frame allows everything; no frame nothing.
    PLAYER_DATA o;
    o.currentFrame = &frame;
    state.asmv = 1;
    EXPECT_EQ(CheckCancel(o, 1), 255);
    o.currentFrame = nullptr;
    EXPECT_EQ(CheckCancel(o, 15), 0);
}

TEST(CancelCheck, OverridesReplaceFrameValues)
{
    CJudraState state;
    CJudraFrame frame;
    frame.state = &state;
    PLAYER_DATA o;
    o.currentFrame = &frame;
    o.contactFlags = 2;
    o.overrides.status = {uint16_t(0x0203), 0, 0, 10};  // type 1 = 3, type 2 = 2
    EXPECT_EQ(CurrentCancelType1(o), 3);
    EXPECT_EQ(CurrentCancelType2(o), 2);
    o.overrides.status.value = 0xFF01;  // high byte 0xFF: the frame's type 2
    state.ascs = 7;
    EXPECT_EQ(CurrentCancelType2(o), 7);
    state.asf0 = 8;
    EXPECT_EQ(CheckCancel(o, 8), 1);
    o.overrides.asFlags = {1u, 0, 0, 5};  // the override's bit 1 decides kind 8, its bit 0 kind 4
    // The frame's flag 8 is still set here, so the 0 shows that the override replaces it.
    EXPECT_EQ(CheckCancel(o, 8), 0);
    EXPECT_EQ(CheckCancel(o, 4), 1);
    // The second move-able override decides when the first does not run.
    o.overrides.moveable2 = {uint8_t(1), 0, 0, 3};
    EXPECT_EQ(CheckCancel(o, 1), 255);
}

// Fighter 0 holds down-back while fighter 1's attack is within its guard range: a crouch guard
// when the precondition holds.
TEST(ProximityGuard, PreconditionAndStance)
{
    CJudraState state;
    CJudraFrame frame;
    frame.state = &state;
    struct Case {
        const char* what;
        uint8_t moveable;
        uint32_t statusFlags1;
        uint32_t asFlags;  // 0: no override running
        uint8_t posStatus;
        int32_t enemyX;
        int expected;
    };
    // With guard reverse on the frame, the guard opens when not move-able and closes when
    // move-able. The last enemyX is -20000 + 65536 + 5120 = 50656 and still guards, while 60000
    // does not, so the limit itself belongs to the range.
    const Case cases[] = {
        {"move-able", 1, 0, 0, 0, 20000, 2},
        {"not move-able", 0, 0, 0, 0, 20000, 0},
        {"not move-able with guard reverse", 0, 0x80000000u, 0, 0, 20000, 2},
        {"move-able with guard reverse", 1, 0x80000000u, 0, 0, 20000, 0},
        {"override with guard reverse", 0, 0, 4, 0, 20000, 0},
        {"in the air", 1, 0, 0, 1, 20000, 0},
        {"attack beyond the guard range", 1, 0, 0, 0, 60000, 0},
        {"attack box starting exactly at the range", 1, 0, 0, 0, -20000 + 65536 + 5120, 2},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        // Gives the enemy's pattern 1 an attack; the enemy is switched to that pattern below, so
        // there is an attack to come near.
        CJudraFrame& attackFrame = *b.data->patterns[1]->frames[0];
        attackFrame.attack = &attackFrame.own->attacks.emplace_back();
        PLAYER_DATA& p = b.P(0);
        PLAYER_DATA& enemy = b.P(1);
        enemy.posX = c.enemyX;
        chara::ChangePattern(enemy, 1, 0);
        b.world.charaList.Build();
        state.asmv = c.moveable;
        state.asf1 = c.statusFlags1;
        state.asss = c.posStatus;
        p.currentFrame = &frame;
        // The direction sits in the top byte of the input word, so this is direction 1.
        p.input.current = 1u << 24;  // down-back
        if (c.asFlags) p.overrides.asFlags = {c.asFlags, 0, 0, 5};
        EXPECT_EQ(CheckProximityGuard(p), c.expected) << c.what;
    }
}

// The road of one button press: pad -> delay line -> history -> skill check -> move request ->
// "Init" of the move starts its pattern, all inside the frame the button reaches the fighter.
TEST(SkillScenario, SpecialMoveStartsOnThePredictedFrame)
{
    struct Case {
        int delay;
        int startFrame;
    };
    // The button is pressed in frame 4, so a delay of 0 starts the move in frame 4 and a delay of
    // 3 in frame 4 + 3 = 7.
    for (const Case c : {Case{0, 4}, Case{3, 7}}) {
        SkillBattle b;
        InputSourcesScope input;
        RecordingServices services;
        ScriptedHost host;
        // Stands in for the character's script: only the Init event of this move changes the
        // pattern, so pattern 1 below shows that the event ran for it.
        host.onEvent = [](CHARA_DATA& o, std::string_view event) {
            if (event == "Init" && o.currentMove.name == "Mv_Hadou") chara::ChangePattern(o, 1, 0);
        };
        b.world.ConnectServices(services);
        b.world.SetScriptHost(&host);
        b.world.status.battleMode = 3;
        b.world.status.inputDelay = c.delay;
        b.Add(20, "236A", "Mv_Hadou");
        ScriptedInputSources& pad = input.sources;
        pad.Hold(0, 2, 0, 2);
        pad.Hold(0, 3, 0, 2);
        pad.Hold(0, 6, kSkillCheckA, 1);  // frame 4
        int started = -1;
        // Twelve frames leave room past the latest expected start, 7. If the move never starts,
        // started stays -1 and the comparison fails.
        for (int frame = 0; frame < 12 && started < 0; ++frame) {
            host.events.clear();
            UpdateBattleCharacters();
            if (b.P(0).currentMove.name == "Mv_Hadou") {
                started = frame;
                EXPECT_EQ(b.P(0).player.pattern, 1) << "the pattern starts in the same frame";
                EXPECT_NE(std::find(host.events.begin(), host.events.end(), "Init:1"), host.events.end());
            }
        }
        EXPECT_EQ(started, c.startFrame) << "delay " << c.delay;
        EXPECT_EQ(b.P(0).skillState.previous.skill, 20);
        // services and host are destroyed before b, which was declared first, so the world must
        // let go of them here.
        b.world.ResetServices();
        b.world.SetScriptHost(nullptr);
    }
}

// The chord detectors run in every fighter frame: 2+A+B pressed together sets the first one, it
// holds while A or B stays down, and it drops when both are let go.
TEST(SkillScenario, ChordHeldThroughBattleFramesIsSeen)
{
    constexpr uint32_t kB = 2;
    SkillBattle b;
    InputSourcesScope input;
    ScriptedInputSources& pad = input.sources;
    pad.Hold(0, 2, kSkillCheckA | kB, 1);
    pad.Hold(0, 5, kSkillCheckA, 3);
    pad.Hold(0, 5, 0, 1);
    std::vector<int32_t> states;
    for (int frame = 0; frame < 5; ++frame) {
        UpdateBattleCharacters();
        states.push_back(b.P(0).chordStates[0]);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 1, 0}));
    // Side 1 has no frames queued, so its pad reads as neutral throughout.
    EXPECT_EQ(b.P(1).chordStates[0], 0);
}

TEST(SkillScenario, LeftFacingFighterMatchesTheMirroredCommand)
{
    SkillBattle b;
    InputSourcesScope input;
    PLAYER_DATA& p1 = b.P(1);
    p1.skillState.commands = b.list;
    // On the ground this gives mirror 1 for kind 0 whatever facing holds, so 236A is matched by 2,
    // 1, 4 on the screen.
    p1.enemyFacing = 1;  // faces left, toward its enemy
    b.Add(20, "236A", "Mv_Hadou");
    // Screen directions of a quarter circle toward the left: down, down-left, left.
    input.sources.Hold(1, 2, 0, 2);
    input.sources.Hold(1, 1, 0, 2);
    input.sources.Hold(1, 4, kSkillCheckA, 1);
    // The frame is run by hand instead of through UpdateBattleCharacters, so the index from the
    // check can be read. Input must be distributed first, since the check matches against the
    // history.
    for (int frame = 0; frame < 5; ++frame) {
        b.world.charaList.Build();
        ReadAndDistributeInput();
        EXPECT_EQ(CheckSkillCommands(p1, 0), frame == 4 ? 0 : -1) << frame;
    }
    EXPECT_EQ(p1.currentMove.name, "Mv_Hadou");
}

TEST(SkillCheck, CommandMirrorKinds)
{
    struct Case {
        uint8_t facing, enemyFacing;
        bool inAir;
        int kind, mirror;
    };
    const Case cases[] = {
        {1, 1, false, 0, 1}, {0, 0, false, 0, 0},
        {1, 0, false, 0, 0},  // on the ground the facing toward the enemy decides
        {1, 0, true, 0, 1},   // in the air the facing itself
        {1, 0, false, 1, 1}, {1, 0, false, 2, 0}, {0, 1, false, 2, 1}, {1, 1, false, 3, 0},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        PLAYER_DATA& p = b.P(0);
        p.facing = c.facing;
        p.enemyFacing = c.enemyFacing;
        // Position status 1 stands for the air. Only this makes the third and fourth rows differ,
        // where the same facings give 0 on the ground and 1 in the air.
        if (c.inAir) p.overrides.posStatus = {uint8_t(1), 0, 0, 5};
        EXPECT_EQ(GetCommandMirror(p, c.kind), c.mirror)
            << int(c.facing) << int(c.enemyFacing) << c.inAir << " kind " << c.kind;
    }
    PLAYER_DATA bare;
    EXPECT_EQ(GetCommandMirror(bare, 0), 0);  // no character data: never mirrored
}

TEST(SkillCheck, DirectChoicesComeFromDummyOrComputer)
{
    // Supplies a dummy code and knows a single training move, so the test can tell the skill
    // number 42 it returns from the code 100203 that asked for it.
    struct DirectSources : ScriptedInputSources {
        int32_t dummyCode = 0;
        int32_t DummyPlayback(CHARA_DATA&, int& fromRecording) override
        {
            fromRecording = 0;
            return dummyCode;
        }
        bool FindTrainingMove(int32_t code, TRAINING_MOVE& out) override
        {
            if (code != 100203) return false;
            out = {6, 42, 7};
            return true;
        }
    };
    struct Case {
        const char* what;
        int32_t dummyCode, computerPending;
        int battleMode;
        int32_t expected;
    };
    const Case cases[] = {
        {"dummy playback", 100203, -1, 3, 42},
        {"computer's pending skill", 0, 100203, 1, 42},
        {"unknown training code", 555, -1, 3, 0},
        {"nothing pending in a lesson", 0, -1, 4, 0},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        DirectSources sources;
        BattleInput().Reset();
        BattleInput().SetSources(&sources);
        sources.dummyCode = c.dummyCode;
        b.world.status.battleMode = c.battleMode;
        PLAYER_DATA& p = b.P(1);
        if (c.computerPending > 0) {
            p.controlByte = 1;
            BattleInput().comPendingSkill[1] = c.computerPending;
        }
        int fromRecording = -1;
        EXPECT_EQ(ReadInputForSkillCheck(p, fromRecording), c.expected) << c.what;
        EXPECT_EQ(fromRecording, 0) << c.what;
        if (c.expected == 42) {
            EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u) << c.what;
            EXPECT_EQ(BattleInput().trainingCommandRef[1], 7) << c.what;
        }
        EXPECT_EQ(BattleInput().comPendingSkill[1], -1) << c.what;  // taken once
        b.world.g.CharaMoveMode = kCharaMoveModeLimit;
        // The dummy code is still set in the first row, so the 0 there comes from the move mode.
        EXPECT_EQ(ReadInputForSkillCheck(p, fromRecording), 0) << c.what << " outside the fight";
        // The battle input outlives the local sources, so their pointer is taken out before the
        // iteration ends.
        BattleInput().SetSources(nullptr);
        BattleInput().Reset();
    }
}

TEST(SkillState, ResetStartsBothRecordsEmptyAndTheCountersSitApart)
{
    SkillBattle b;
    PLAYER_DATA& p = b.P(0);
    p.skillState.last.skill = 4;
    p.skillState.framesAtPrevious = 9;
    p.FramesSinceSkill() = 30;
    p.ResetState(kObjClassFighter);
    EXPECT_EQ(p.skillState.last, LAST_SKILL_RECORD{});
    EXPECT_EQ(p.skillState.last.skill, -1);
    EXPECT_EQ(p.skillState.previous.skill, -1);
    EXPECT_EQ(p.skillState.framesAtPrevious, 0);
    EXPECT_EQ(p.FramesSinceSkill(), 0);
    EXPECT_EQ(p.skillState.commands, b.list);  // the command list is the character's, not reset here
    EXPECT_EQ(p.secondSkillCheck[0][0], -1);
    EXPECT_EQ(p.secondSkillCheck[1][0], -1);

    // Counting frames and the skill window never touches the last-skill records.
    const LAST_SKILL_RECORD last = {12, 1, 255, {255, 1, 0, 1, 0}, 3, 2};
    p.skillState.last = last;
    p.skillState.previous = last;
    ++p.FramesSinceSkill();
    p.SkillWindowState() = 1;
    ++p.SkillWindowCounter();
    EXPECT_EQ(p.skillState.last, last);
    EXPECT_EQ(p.skillState.previous, last);
    EXPECT_EQ(p.FramesSinceSkill(), 1);
    // The skill window is the air-skill state and word the scripts set.
    EXPECT_EQ(p.airSkillState, 1);
    EXPECT_EQ(p.airSkillWord, 1);
}

TEST(SkillState, PlayerImageRestoresWhatTheSkillCheckNeeds)
{
    SkillBattle b;
    b.Add(3, "!", "Mv_Always");
    PLAYER_DATA& p = b.P(0);
    // The running count at the start of the move; the check stores it in framesAtPrevious before
    // it sets the counter to 0.
    p.FramesSinceSkill() = 17;
    ASSERT_EQ(b.Check(), 0);
    ASSERT_EQ(p.skillState.previous.skill, 3);
    ASSERT_EQ(p.skillState.framesAtPrevious, 17);
    // Every word of both records in use, including values above a byte's range in the words.
    p.skillState.last = {9, 2, 0, {1, 0, 1, 0, 255}, 3, -2};
    p.skillState.previous.partnerIndex = 0x01020304;
    p.FramesSinceSkill() = 5;
    p.SkillWindowState() = 10;
    p.SkillWindowCounter() = 6;
    p.secondSkillCheck[1][9] = 77;
    const PLAYER_SKILL_STATE saved = p.skillState;
    bytes::ByteWriter w;
    SavePlayerState(w, p);
    const std::vector<uint8_t> image = w.take();

    // Change: a further start moves the records on and closes the window.
    b.Check();
    p.skillState.previous = LAST_SKILL_RECORD{};
    p.secondSkillCheck[1][9] = 0;
    // The state must really differ from the saved one, or the comparisons after loading would
    // prove nothing.
    ASSERT_NE(p.skillState.last, saved.last);
    ASSERT_NE(p.FramesSinceSkill(), 5);
    ASSERT_EQ(p.SkillWindowState(), 0);

    bytes::ByteReader r(image);
    ASSERT_EQ(LoadPlayerState(p, r), image.size());
    EXPECT_EQ(p.skillState.last, saved.last);
    EXPECT_EQ(p.skillState.previous, saved.previous);
    EXPECT_EQ(p.skillState.framesAtPrevious, 17);
    EXPECT_EQ(p.FramesSinceSkill(), 5);
    EXPECT_EQ(p.SkillWindowState(), 10);
    EXPECT_EQ(p.SkillWindowCounter(), 6);
    EXPECT_EQ(p.secondSkillCheck[1][9], 77);
    // The list pointer is compared, not its contents: loading must leave the fighter with the same
    // list object.
    EXPECT_EQ(p.skillState.commands, b.list);
    bytes::ByteWriter again;
    SavePlayerState(again, p);
    // Saving again also covers saved fields not compared one by one above: one that loaded
    // differently would change the bytes.
    EXPECT_EQ(again.take(), image);
}

// A fighter whose stop flag is set (the arcade-training clock ran out) starts no skill, also one
// that matches at once.
TEST(SkillCheck, AStopFlaggedFighterStartsNothing)
{
    // The first pass runs with the flag clear and must start the move, so the refusal in the
    // second comes from the flag alone.
    for (const bool stopped : {false, true}) {
        SkillBattle b;
        b.Add(1, "!", "Mv_Free");
        b.P(0).stopFlag = stopped ? 1 : 0;
        EXPECT_EQ(RunSkillCheckAndUpdate(b.P(0), true), !stopped) << stopped;
        EXPECT_EQ(b.P(0).currentMove.name == "Mv_Free", !stopped) << stopped;
    }
}
