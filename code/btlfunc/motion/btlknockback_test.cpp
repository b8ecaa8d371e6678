/*
 * Checks the knock-back functions one call at a time on a synthetic battle, without running battle
 * frames. A typical test installs a small vector table, writes the running record or the request
 * by hand, calls one function and reads back the fields it changed. The vector table is global, so
 * a scope object installs it and releases it when the test ends, and the table has to be in place
 * before a function looks up a step. Tests without a table cover the checks that depend on the
 * fighter's own fields.
 */
#include "code/btlfunc/motion/btlknockback.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlupdate.h"

namespace {

using namespace battletest;

// A ukemitime of 0 and pattern 1 are the defaults. The fields not set here, such as
// ground_ukemi_num and out_effect_name, keep the step type's own defaults, and tests that need
// them write them afterwards.
BTLVECTORSTEP KnockbackStep(int32_t time, uint32_t flags = 0, int32_t ukemitime = 0, int32_t hitPattern = 1)
{
    BTLVECTORSTEP s;
    s.vector_time = time;
    s.flags = flags;
    s.ukemitime = ukemitime;
    s.hitPatternNumber = hitPattern;
    // Row 1 is the only moving row that TableScope installs, so a started step shows up as its
    // speeds, -600 and -1500.
    s.vector_num = 1;
    return s;
}

// Installs a vector table for a test: row 1 moves back and up; statuses as given.
struct TableScope {
    // Takes pairs of status number and steps. Statuses can be listed with gaps, and the numbers
    // left out become entries without steps.
    explicit TableScope(std::vector<std::pair<uint32_t, std::vector<BTLVECTORSTEP>>> statuses)
    {
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        table->set->rows = {BTLVECTOR{}, BTLVECTOR{-600, 10, -1500, 100, 0, 0}};
        for (auto& [number, steps] : statuses) {
            // Only grows the list, so statuses may come in any order: 3, 4, 5 gives sizes 4, 5 and
            // 6, with 0 to 2 left empty.
            if (table->set->statuses.size() <= number) table->set->statuses.resize(number + 1);
            table->set->statuses[number].number = int32_t(number);
            table->set->statuses[number].tbl = steps;
        }
        table->loaded = 1;
        SetVectorTable(std::move(table));
    }
    // Without this the global table would outlive the test and the next one would find its
    // statuses.
    ~TableScope() { ReleaseVectorTable(); }
};

// Puts the object into a running step without going through a request. The whole record is reset
// first, so a test has to set further words, such as the frames left or the wall side, after this
// call.
void RunVector(CHARA_DATA& o, uint32_t status, uint32_t step = 0)
{
    o.knockState = BOUND_RECORD{};
    o.knockState.words[kBoundWordVectorState] = 2;
    o.knockState.words[kBoundWordStatus] = int32_t(status);
    o.knockState.words[kBoundWordStep] = int32_t(step);
}

TEST(KnockBack, AirRecoveryTimeOfAStepStart)
{
    struct Case {
        const char* what;
        int32_t ukemitime, comboPoint, running, expected;
    };
    // With combo point 5 the air table below takes off 15: 20 - 15 = 5 is raised to 10, and 6 - 15
    // is raised to 4. The value -1050 is not a time but adds 50 to the running one, 12 + 50 = 62.
    // A positive step time does not replace a running 8.
    const Case cases[] = {
        {"20 keeps 20 (floor 10)", 20, 0, 0, 20},
        {"reduction 15 is raised to the floor", 20, 5, 0, 10},
        {"6 has the floor 4", 6, 5, 0, 4},
        {"-1 ends air recovery", -1, 0, 0, -1},
        {"-1050 lengthens a running 12", -1050, 0, 12, 62},
        {"a running time stays", 30, 0, 8, 8},
    };
    for (const Case& c : cases) {
        // Table and battle are new for every case, so a recovery time left by one case cannot pass
        // for the running time of the next.
        TableScope table({{0, {KnockbackStep(20, 0, c.ukemitime)}}});
        SyntheticBattle b;
        PLAYER_DATA& p = b.P(1);
        p.definition = std::make_unique<CHARA_DEFINITION>();
        p.definition->cpVecMinusAir = {{1, 15}, {0, 0}};
        RunVector(p, 0);
        p.knockState.words[kBoundWordReaction] = 1;
        // The reduction cases need scaling on; a request with flag 0x10000 turns this off.
        p.recoveryScaling = 1;
        p.airRecoveryAllowed = 1;
        ComboPoint(p) = int16_t(c.comboPoint);
        p.airRecoveryTime = int16_t(c.running);
        chara::StartKnockBack(p);
        EXPECT_EQ(p.airRecoveryTime, c.expected) << c.what;
        // The start also loads row 1 into the motion, and vy is that row's third value.
        EXPECT_EQ(p.knockMotion.vy, -1500) << c.what;
        EXPECT_EQ(p.player.pattern, 1) << c.what;
    }
}

// The entries are tried in list order, not sorted: 12 misses 30 and takes the 5 of entry 10. Key 3
// is below every listed key and falls to the last entry's 2, while key 0 gives 0 instead of that
// last value. A null definition gives 0 too.
TEST(KnockBack, ComboPointReductionTable)
{
    CHARA_DEFINITION def;
    def.cpVecMinusAir = {{30, 9}, {10, 5}, {99, 2}};
    const struct { int32_t key, expected; } cases[] = {{0, 0}, {40, 9}, {30, 9}, {12, 5}, {3, 2}};
    for (const auto& c : cases) EXPECT_EQ(LookupComboPointReduction(&def, c.key), c.expected) << c.key;
    EXPECT_EQ(LookupComboPointReduction(nullptr, 5), 0);
}

// A knock-back step's time shortens by the character's table of its kind (1 ground, 2 air) for
// the combo correction, never below half; a time below 1 and a fighter without a definition keep
// theirs.
TEST(KnockBack, ScaleRecoveryTimeByKind)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    EXPECT_EQ(ScaleRecoveryTime(1, p, 20, 50), 20) << "no definition";
    auto def = std::make_unique<CHARA_DEFINITION>();
    def->cpVecMinusGround = {{40, 6}, {0, 2}};
    def->cpVecMinusAir = {{40, 15}, {0, 4}};
    p.definition = std::move(def);
    // The percent argument acts as a lookup key: 50 picks entry 40 and 10 falls to entry 0. So
    // ground gives 20 - 6 = 14, and air gives 20 - 15 = 5, raised to half, 10. Percent 0 takes
    // nothing off, although the table has an entry 0. Kind 3 has no table and keeps 20. Half of 1
    // is 0 in whole numbers, so a time of 1 can drop to 0.
    const struct { int32_t kind, time, percent, expected; } cases[] = {
        {1, 20, 50, 14}, {2, 20, 50, 10}, {2, 40, 50, 25}, {1, 20, 10, 18}, {2, 20, 0, 20},
        {3, 20, 50, 20}, {1, 0, 50, 0}, {2, -5, 50, -5}, {2, 1, 50, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleRecoveryTime(c.kind, p, c.time, c.percent), c.expected) << c.kind << " " << c.time << " " << c.percent;
}

TEST(KnockBack, StartMirrorsAndMarksTheStep)
{
    TableScope table({{0, {KnockbackStep(20)}}});
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(1);
    // The number wraps at 32 bits: 35 - 32 = 3, hence the expected mask 1 << 3.
    GetVectorTable()->set->statuses[0].hitflag_set = 35;
    // Wall side 1 mirrors the row's -600 to 600. Request flag 2 brings it back to -600 on that
    // same side, and flag 1 removes the sideways speed.
    const struct { int32_t wallSide, flags, vx; } cases[] = {{0, 0, -600}, {1, 0, 600}, {1, 2, -600}, {0, 1, 0}};
    for (const auto& c : cases) {
        RunVector(p, 0);
        p.knockState.words[kBoundWordWallSide] = c.wallSide;
        p.knockState.words[kBoundWordRequestFlags] = c.flags;
        chara::StartKnockBack(p);
        EXPECT_EQ(p.knockMotion.vx, c.vx) << c.wallSide << " " << c.flags;
    }
    EXPECT_EQ(HitFlagMask(p), 1u << 3);

    // The step's out effect is spawned when the common effects have a pattern of that name.
    CJudraDataPtr common = MakeData({{3, {FrameDef{1, 3}}}});
    std::snprintf(common->patterns[3]->name, sizeof common->patterns[3]->name, "Eff_Dust");
    b.world.CommonEffectPlayer().patternTable = common.get();
    GetVectorTable()->set->statuses[0].tbl[0].out_effect_name = "Eff_Dust";
    RunVector(p, 0);
    auto spawnedPatterns = [&] {
        std::vector<int32_t> patterns;
        for (int i = 0; i < b.world.effectList.count; ++i) {
            // A slot in the list may be empty, so the count of patterns can be smaller than the
            // list's count.
            if (PL_EFFECT* e = b.world.effectList.At(i)) patterns.push_back(e->player.pattern);
        }
        return patterns;
    };
    const size_t before = spawnedPatterns().size();
    chara::StartKnockBack(p);
    GetVectorTable()->set->statuses[0].tbl[0].out_effect_name = "Eff_None";
    chara::StartKnockBack(p);
    const std::vector<int32_t> after = spawnedPatterns();
    // One more effect after two starts: the first finds Eff_Dust, the second finds no pattern
    // named Eff_None and spawns nothing. The assertion stops the test before back() could read an
    // empty vector.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), 3);
    // The pattern data is declared after the battle and so destroyed before it; the battle must
    // not keep the pointer.
    b.world.CommonEffectPlayer().patternTable = nullptr;
}

TEST(KnockBack, StepsAdvanceAndTheLastOneLiesDown)
{
    // Status 3 has two steps, the second without a pattern; statuses 4 and 5 have a single step
    // and differ only in the flag that stops the down mark.
    TableScope table({{3, {KnockbackStep(2), KnockbackStep(4, kStepDown, 0, 0)}}, {4, {KnockbackStep(1, kStepNextNoDown)}}, {5, {KnockbackStep(1)}}});
    SyntheticBattle b;
    ScriptedHost host;
    // The move name is built from the status number in four digits, and is used only when the
    // script has such a move. Status 5 has none and falls back to the plain name.
    host.moves.insert("Mv_Bound_0003");
    b.world.SetScriptHost(&host);
    PLAYER_DATA& p = b.P(1);
    RunVector(p, 3);
    p.knockState.words[kBoundWordFramesLeft] = 2;
    p.knockState.words[kBoundWordReaction] = 7;
    chara::StepBoundState(p);
    EXPECT_EQ(p.knockState.words[kBoundWordFramesLeft], 1);
    p.held = 1;  // a held object's step does not run down
    chara::StepBoundState(p);
    EXPECT_EQ(p.knockState.words[kBoundWordFramesLeft], 1);
    p.held = 0;
    // The count goes from 1 to 0 here, which makes the step end and the next one be requested.
    chara::StepBoundState(p);
    // The next step is requested: its time, its down flag, its reaction move.
    EXPECT_EQ(p.knockRequest.words[kBoundWordStep], 1);
    EXPECT_EQ(p.knockRequest.words[kBoundWordFramesLeft], 4);
    EXPECT_EQ(p.knockRequest.words[kBoundWordDown], 1);
    EXPECT_EQ(p.knockRequest.words[kBoundWordReaction], 7) << "a step without a pattern keeps the reaction";
    EXPECT_EQ(p.knockState.words[kBoundWordDown], 1) << "no step follows the requested one";
    EXPECT_EQ(p.pendingMove.name, "Mv_Bound_0003");
    EXPECT_EQ(p.pendingMove.Priority(), kBoundMovePriority);

    // A single step ends at once: down unless "nextnodown"; without the named move, "Mv_Bound".
    for (const auto& [status, down] : {std::pair{4u, 0}, std::pair{5u, 1}}) {
        RunVector(p, status);
        EXPECT_FALSE(chara::NextVectorStep(p));
        EXPECT_EQ(p.knockState.words[kBoundWordDown], down) << status;
    }
    // Cleared before each call, so that the name read afterwards can only come from that call.
    p.pendingMove.Clear();
    p.knockRequest.words[kBoundWordStatus] = 5;
    chara::StartBoundMove(p);
    EXPECT_EQ(p.pendingMove.name, "Mv_Bound");
    p.pendingMove.Clear();
    p.knockRequest.words[kBoundWordReaction] = -1;
    chara::StartBoundMove(p);
    EXPECT_EQ(p.pendingMove.name, "Mv_Bound_Capture");
    p.pendingMove.Clear();
    // The reaction is still -1 from the check before, so this also shows that the guard word wins
    // over the capture move.
    p.knockRequest.words[kBoundWordGuard] = 1;
    chara::StartBoundMove(p);
    EXPECT_EQ(p.pendingMove.name, "Mv_Guard");

    // The last step runs out: the move asks to end.
    RunVector(p, 5);
    p.knockState.words[kBoundWordFramesLeft] = 1;
    chara::StepBoundState(p);
    EXPECT_EQ(p.currentMove.words[kMoveFinalizeWord], kFinalizeRequested);
    // The host is a local declared after the battle and is destroyed first, so the battle has to
    // let go of it.
    b.world.SetScriptHost(nullptr);
}

// A fighter held by a fighter that can act freely again is released after 61 frames; holds that
// are interrupted decay the counter one per frame.
TEST(KnockBack, StuckFightersAreReleased)
{
    for (const bool withTable : {true, false}) {
        std::unique_ptr<TableScope> table;
        if (withTable) table = std::make_unique<TableScope>(std::vector<std::pair<uint32_t, std::vector<BTLVECTORSTEP>>>{{12, {KnockbackStep(-1)}}});
        SyntheticBattle b;
        PLAYER_DATA& holder = b.P(0);
        PLAYER_DATA& held = b.P(1);
        held.held = 1;
        held.baseX = 300;
        held.posY = 200;
        holder.linked = held.id;
        b.world.charaList.Build();
        int frames = 0;
        // The counter gains 10 a frame and must exceed 600: after 60 frames it is exactly 600 and
        // the fighter is still held, and frame 61 makes 610. The bound of 100 ends the loop if no
        // release comes.
        while (held.held && frames < 100) {
            chara::StepStuckRelease(held);
            ++frames;
        }
        EXPECT_EQ(frames, 61) << withTable;
        EXPECT_EQ(held.knockRequest.words[kBoundWordStatus], 12);
        EXPECT_EQ(held.knockRequest.words[kBoundWordRequestFlag], 1);
        EXPECT_EQ(held.knockRequest.words[kBoundWordWallSide], 0) << "faces left";
        // The reaction comes from the pattern of step 0 in status 12. Without a table the release
        // is still requested, only with reaction 0.
        EXPECT_EQ(held.knockRequest.words[kBoundWordReaction], withTable ? 1 : 0);
        // The offset the fighter had while held, baseX 300, ends up in its real position, and its
        // height returns to the floor.
        EXPECT_EQ(held.posX, 20000 + 300);
        EXPECT_EQ(held.posY, 0);
        EXPECT_EQ(held.stuckCounter, 0);
        // In the pass with a table the scope object releases once more afterwards, so a release
        // with nothing installed must be harmless.
        ReleaseVectorTable();
    }
    SyntheticBattle b;
    PLAYER_DATA& held = b.P(1);
    held.stuckCounter = 30;
    chara::StepStuckRelease(held);
    EXPECT_EQ(held.stuckCounter, 29);
}

TEST(KnockBack, AirRecoveryConditions)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(1);
    // Sets a fighter that just meets the conditions: the frame count equals the recovery time, and
    // the height is above the limit (up is negative). The knock-out word is not reset here.
    auto ready = [&p] {
        p.airRecoveryAllowed = 1;
        p.airRecoveryTime = 5;
        p.vectorFrames[0] = 5;
        p.PositionState() = 1;
        p.posY = -3000;
        p.wallCount = 0;
        p.guardFlag = 0;
        p.moveState = 0;
        RecoveryMarks(p) = 0;
    };
    ready();
    EXPECT_EQ(chara::CanAirRecover(p, true), 1);
    EXPECT_EQ(RecoveryMarks(p), 0) << "a peek leaves no mark";
    p.moveState = 1;
    EXPECT_EQ(chara::CanAirRecover(p, false), 2);
    EXPECT_EQ(RecoveryMarks(p), 3);
    const struct {
        const char* what;
        void (*spoil)(PLAYER_DATA&);
        int expected;
    } cases[] = {
        {"too low", [](PLAYER_DATA& q) { q.posY = -2048; }, 0},
        {"too low but bounced", [](PLAYER_DATA& q) { q.posY = -100; q.wallCount = 1; }, 1},
        {"time not reached", [](PLAYER_DATA& q) { q.vectorFrames[0] = 4; }, 0},
        {"no air recovery", [](PLAYER_DATA& q) { q.airRecoveryTime = -1; }, 0},
        {"guarding", [](PLAYER_DATA& q) { q.guardFlag = 1; }, 0},
        {"standing", [](PLAYER_DATA& q) { q.PositionState() = 0; }, 0},
        {"knocked out", [](PLAYER_DATA& q) { KoFinishKind(q) = 1; }, 0},
    };
    for (const auto& c : cases) {
        ready();
        // The knock-out case writes this word and ready() leaves it alone, so it is reset
        // separately.
        KoFinishKind(p) = 0;
        c.spoil(p);
        EXPECT_EQ(chara::CanAirRecover(p, true), c.expected) << c.what;
    }
}

TEST(KnockBack, RecoveryDirectionIsRelativeToTheEnemy)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    // Set once for the whole loop, so choosing a direction must not use the counter up.
    RecoveryInputCounter(p) = 2;  // an input made earlier still counts
    // Directions are numbered as on a numeric keypad. Sideways input gives 1 or 2, and turning
    // either fighter round swaps them: 4 gives 2, but 1 once the enemy faces the other way. Up and
    // down both give 3, neutral gives 0.
    const struct { int dir; uint8_t facing, enemyFacing; int32_t expected; } cases[] = {
        {4, 0, 0, 2}, {4, 0, 1, 1}, {6, 0, 0, 1}, {6, 1, 0, 2}, {2, 0, 0, 3}, {8, 0, 0, 3}, {5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The direction sits in the top byte of the input word.
        p.input.current = uint32_t(c.dir) << 24;
        p.facing = c.facing;
        p.enemyFacing = c.enemyFacing;
        // No case expects -9, so a result that was not written would show. The kind returns the
        // raw direction.
        int32_t direction = -9, kind = -9;
        EXPECT_EQ(chara::ChooseRecoveryDirection(p, direction, kind), c.expected) << c.dir;
        EXPECT_EQ(direction, c.expected);
        EXPECT_EQ(kind, c.dir);
    }
    // No recovery input: no direction.
    RecoveryInputCounter(p) = 0;
    int32_t direction = 0, kind = 0;
    EXPECT_EQ(chara::ChooseRecoveryDirection(p, direction, kind), -1);
    EXPECT_EQ(direction, -1);
}

TEST(KnockBack, GroundRecoveryNeedsPermissionOrItsStepSetting)
{
    BTLVECTORSTEP lying = KnockbackStep(30);
    // This special value lets a fighter recover without permission, unlike other negative
    // settings, which refuse even with it.
    lying.ground_ukemi_num = -255;
    TableScope table({{0, {KnockbackStep(30)}}, {1, {lying}}});
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    RecoveryInputCounter(p) = 1;
    RunVector(p, 0);
    EXPECT_FALSE(chara::CheckGroundRecover(p)) << "step -1 and no permission";
    p.groundRecoveryAllowed = 1;
    EXPECT_FALSE(chara::CheckGroundRecover(p)) << "a negative step setting";
    GetVectorTable()->set->statuses[0].tbl[0].ground_ukemi_num = 2;
    EXPECT_TRUE(chara::CheckGroundRecover(p));
    EXPECT_EQ(p.pendingMove.name, "Mv_GroundRecover");
    // The step's setting is passed on to the recovery move through the buttons of the command
    // input.
    EXPECT_EQ(p.GetComInput().buttons, 2);
    p.pendingMove.Clear();
    p.groundRecoveryAllowed = 0;
    RunVector(p, 1);
    EXPECT_TRUE(chara::CheckGroundRecover(p)) << "-255 allows it without permission";
    EXPECT_EQ(RecoveryMarks(p), 3);

    // Without an earlier input the press must be in the history, and a locked command input
    // recognises none.
    ClearInputHistory(p.history);
    for (int i = 0; i < 3; ++i)
        PushInputHistoryWord(p.history, 2u | (CommandDirectionBit(5) << kHistoryDirectionShift), false);
    const struct { uint8_t lock; bool expected; } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        p.pendingMove.Clear();
        // Reset on each pass, since a counter above 0 would count as an earlier input and the
        // history would not decide. Status 1 is still running, so permission plays no part.
        RecoveryInputCounter(p) = 0;
        p.inputLock = c.lock;
        EXPECT_EQ(chara::CheckGroundRecover(p), c.expected) << "lock " << int(c.lock);
    }
}

TEST(KnockBack, ReleaseFreesTheHeldAndApplySetsTheRequest)
{
    TableScope table({{3, {KnockbackStep(9, kStepDown)}}});
    SyntheticBattle b;
    PLAYER_DATA& holder = b.P(0);
    PLAYER_DATA& held = b.P(1);
    holder.linked = held.id;
    holder.linkActive = 1;
    holder.perCombo[0] = 5;
    held.held = 1;
    held.hitStop = 7;
    held.invincibility = {3, 3, 0, 0};
    held.landed = 1;
    // The two cases set different flags, so each permission is seen both granted and refused. A
    // time of 0 means no air recovery at all.
    const struct { uint32_t flags; int32_t time; } cases[] = {{0x20 | 0x40, 15}, {0x10 | 0x4000 | 0x10000, 0}};
    for (const auto& c : cases) {
        HIT_VECTOR_REQUEST r;
        r.vector = 3;
        r.facing = 1;
        r.flags = c.flags | 2;
        r.time = c.time;
        // In the second pass the pair is already separated, and the release still has to return 1
        // and leave the links empty.
        EXPECT_EQ(r.ReleaseAndApply(&holder, held), 1);
        r.Apply(held);
        EXPECT_EQ(holder.linked, 0u);
        EXPECT_EQ(holder.linkActive, 0);
        EXPECT_EQ(holder.perCombo[0], 0);
        EXPECT_EQ(held.held, 0);
        EXPECT_EQ(held.hitStop, 0);
        EXPECT_EQ(held.wallRecoveryAllowed, (c.flags & 0x20) ? 0 : 1);
        EXPECT_EQ(held.groundRecoveryAllowed, (c.flags & 0x10) ? 0 : 1);
        EXPECT_EQ(held.surgeByte, (c.flags & 0x4000) ? 1 : 0);
        EXPECT_EQ(held.recoveryScaling, (c.flags & 0x10000) ? 0 : 1);
        EXPECT_EQ(held.airRecoveryAllowed, c.time ? 1 : 0);
        if (c.time) EXPECT_EQ(held.airRecoveryTime, c.time);
        EXPECT_EQ(held.knockRequest.words[kBoundWordRequestFlag], 1);
        EXPECT_EQ(held.knockRequest.words[kBoundWordStatus], 3);
        EXPECT_EQ(held.knockRequest.words[kBoundWordFramesLeft], 9);
        EXPECT_EQ(held.knockRequest.words[kBoundWordDown], 1);
        EXPECT_EQ(held.knockRequest.words[kBoundWordWallSide], 1);
        EXPECT_EQ(held.knockRequest.words[kBoundWordRequestFlags] & 3, 2);
        EXPECT_EQ(held.invincibility[0], 0);
        EXPECT_EQ(held.landed, 0);
    }
    // Only the first pass has flag 0x40. The count is still 10 after the second, so a request
    // without the flag does not reset it.
    EXPECT_EQ(held.wallCount, 10) << "flag 0x40";
}

} // namespace
