/*
 * These tests run command tables written in script through the battle VM and check what the C++
 * side makes of them. A table text is written to a temporary file, run by LoadSkillCommandList and
 * turned into entries; CheckSkillCommands then scans those entries against the fighter's input
 * history and calls their script Check functions. Other tests call the BCMDTbl and BMvTbl queries
 * directly and compare integer results. Those queries read the fighter on top of the status stack,
 * so a test pushes one before it expects real values. The VM host is shared by the tests, so each
 * test destroys it at its end.
 */
#include "code/sqfunccpp/cmdchecktable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlskillcmdlist.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

// The program's battle VM over a synthetic battle whose fighter 0 reads a command table.
struct CommandTables {
    TempDataFolder folder;
    BattleScriptHost& host = GetBattleScriptHost();
    SyntheticBattle b;
    std::shared_ptr<CBtlSkillCommandList> list = std::make_shared<CBtlSkillCommandList>();

    CommandTables()
    {
        // Minimal scripts stand in the temporary folder before LoadBattleScript runs, so the tests
        // depend only on what the program itself registers in the VM.
        for (const char* path : {"script/Battle_Init.txt", "script/Battle_Std.txt", "data/_combase.txt"})
            folder.Write(path, "Loaded <- 1;\n");
        EXPECT_TRUE(LoadBattleScript());
        b.P(0).skillState.commands = list;
    }
    ~CommandTables()
    {
        // The struct only holds a reference to the host, so the VM would outlast the test without
        // this call. It runs in the destructor body, while the folder, the battle and the list
        // still exist.
        host.Destroy();
        SetSqDefaultPrintFunction(nullptr);
    }
    CSquirrel& Vm() { return *GetBattleScriptVM(); }
    // The path and the root slot name are fixed, so the text must create SAMPLE_CommandTable
    // itself, and a second Load replaces the first table.
    int Load(const std::string& text)
    {
        folder.Write("data/sample/sample_cmd.txt", text);
        return LoadSkillCommandList(*list, &Vm(), "data/sample/sample_cmd.txt", "SAMPLE_CommandTable");
    }
    // Runs the expression as an assignment to the root slot Result and reads that slot back as an
    // integer, with -999 as the default. An expression that yields something else, such as a bool
    // or null test, has to be turned into a number first.
    int Call(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(Vm().LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(Vm().GetVM()), "Result", -999);
    }
};

TEST(SkillCommandList, EntriesReadFieldByFieldWithTheirDefaults)
{
    CommandTables t;
    // Five array elements give four entries. The bare 5 at index 2 is dropped but still counts as
    // an index, so "third" at index 3 gets number 3 while it sits at position 2 of the list.
    ASSERT_EQ(t.Load("SAMPLE_CommandTable <- [\n"
                     "  { num = 10, name = \"punch\", command = \"A\", posstatus = _PosState_Ground,\n"
                     "    UpdateTable = { name = \"Mv_Punch\", cmdparam = 4, code0 = 7 } },\n"
                     "  { name = \"special\", command = [\"236A\", 5, \", ,\"], flags = [\"airskill\", \"unknown\"] },\n"
                     "  5,\n"
                     "  { name = \"third\" },\n"
                     "  { num = 3, name = \"duplicate\" },\n"
                     "];\n"),
              1);
    const auto& e = t.list->entries;
    ASSERT_EQ(e.size(), 4u) << "the integer element is skipped";
    EXPECT_EQ(std::tuple(e[0].number, e[0].name, e[0].posStatus, e[0].commands.size()),
              std::tuple(10, std::string("punch"), 5u, size_t(1)));
    // The UpdateTable fields land in the move request: cmdparam 4 in kind2 and code0 7 in the
    // first word.
    EXPECT_EQ(std::tuple(e[0].request.name, e[0].request.kind2, e[0].request.words[0]),
              std::tuple(std::string("Mv_Punch"), 4, 7));
    // Of the three command elements only "236A" survives; the integer and the string of separators
    // yield no command. The unknown flag name adds no bit to the 8 of "airskill", and a missing
    // posstatus becomes 7.
    EXPECT_EQ(std::tuple(e[1].number, e[1].flags, e[1].commands.size(), e[1].posStatus), std::tuple(1, 8u, size_t(1), 7u));
    EXPECT_EQ(e[1].commands[0].text, "236A");
    EXPECT_EQ(e[2].number, 3) << "the array index is the default number";
    // Two entries carry number 3, and the lookup returns the earlier one, at position 2.
    EXPECT_EQ(t.list->FindIndex(3), 2);
    EXPECT_FALSE(e[2].condition) << "an entry without Check never wins";
    EXPECT_EQ(LoadSkillCommandList(*t.list, nullptr, "x", "y"), 0);

    // Loading again removes the old script and root slot first; a file that does not run leaves
    // the list empty.
    ASSERT_EQ(t.Load("SAMPLE_CommandTable <- [ { name = \"again\" } ];"), 1);
    EXPECT_EQ(t.list->entries.size(), 1u);
    int scripts = 0;
    for (size_t i = 0; i < t.Vm().GetScriptCount(); ++i) scripts += t.Vm().GetScript(i)->GetName() == "SAMPLE_CommandTable";
    EXPECT_EQ(scripts, 1);
    // The result is 1 even though the text does not run, so a caller learns of the failure from
    // the empty list and not from the return value.
    EXPECT_EQ(t.Load("this is not a script"), 1);
    EXPECT_TRUE(t.list->entries.empty());
    EXPECT_TRUE(Sqrat::RootTable(t.Vm().GetVM()).GetSlot("SAMPLE_CommandTable").IsNull());
}

TEST(SkillCommandList, ScriptConditionsDecideTheScanAndFailTimesSkipIt)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    p.currentMove.name = "Mv_Neutral";
    // The command "!" matches without any input, which leaves the decision to the Check functions.
    // The first refuses because the fighter is not in the air; the second accepts because
    // Mv_Neutral is in its list.
    ASSERT_EQ(t.Load("SAMPLE_CommandTable <- [\n"
                     "  { command = \"!\", Check = function() { return BCMDTbl.CheckPosState(_PosState_Air); },\n"
                     "    UpdateTable = { name = \"Mv_Air\" } },\n"
                     "  { command = \"!\", Check = function() { return BCMDTbl.CheckMoveName([\"Mv_Walk\", \"Mv_Neutral\"]); },\n"
                     "    UpdateTable = { name = \"Mv_Chosen\" } },\n"
                     "];\n"),
              1);
    // The result is the winner's position in the list, not its number. Position and number are
    // both 1 here because the entry has no num field.
    EXPECT_EQ(CheckSkillCommands(p, 0), 1);
    EXPECT_EQ(p.currentMove.name, "Mv_Chosen");
    EXPECT_EQ(p.currentMove.kind1, 1);

    // A fail time of 3 skips three scans; the fourth finds the entry again.
    t.list->entries[1].coolDown = 3;
    int found = 0;
    for (int scan = 1; scan <= 4; ++scan) {
        // A successful scan replaces the current move and leaves a request behind. Both are put
        // back before each scan, so that only the fail time can keep the second entry from being
        // chosen.
        p.currentMove.name = "Mv_Neutral";
        p.pendingMove.Clear();
        if (CheckSkillCommands(p, 0) == 1) {
            found = scan;
            break;
        }
    }
    EXPECT_EQ(found, 4);

    // The fail times and the special-use word travel with the battle image.
    t.list->entries[0].coolDown = 5;
    t.list->spUseWord = 9;
    const std::vector<uint8_t> image = t.b.world.SaveState();
    // Zeroed after the save, so the 5 and 9 read below can come only from the image.
    t.list->entries[0].coolDown = 0;
    t.list->spUseWord = 0;
    ASSERT_TRUE(t.b.world.LoadState(image));
    EXPECT_EQ(std::pair(t.list->entries[0].coolDown, t.list->spUseWord), std::pair(5, 9));
    // The fighter's state reset zeroes them.
    p.ResetState(kObjClassFighter);
    EXPECT_EQ(std::pair(t.list->entries[0].coolDown, t.list->spUseWord), std::pair(0, 0));
}

// A condition can tell a skill chosen by its number (a direct skill) from one entered by command.
TEST(SkillCommandList, ConditionsTellADirectChoiceFromACommand)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    // Direct starts at -1, which neither answer of IsDirectCommand uses, so a Check that never ran
    // would show. The :: prefix puts the value in the root table, where Call can read it
    // afterwards.
    ASSERT_EQ(t.Load("Direct <- -1;\n"
                     "SAMPLE_CommandTable <- [\n"
                     "  { num = 7, command = \"!\", Check = function() { ::Direct = BCMDTbl.IsDirectCommand(); return 1; },\n"
                     "    UpdateTable = { name = \"Mv_Chosen\" } },\n"
                     "];\n"),
              1);
    EXPECT_EQ(CheckSkillCommands(p, 0), 0);
    EXPECT_EQ(t.Call("::Direct"), 0) << "entered by command";
    p.pendingMove.Clear();
    // A nonzero second argument picks the entry by its number, 7, while the result is still its
    // list position, 0.
    EXPECT_EQ(CheckSkillCommands(p, 7), 0);
    EXPECT_EQ(t.Call("::Direct"), 1) << "chosen by number";
    EXPECT_EQ(t.Call("BCMDTbl.IsDirectCommand()"), 0) << "outside a check";
}

// The condition reads which of its entry's commands matched and that command's button word.
TEST(SkillCommandList, ConditionsReadTheCommandThatMatched)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    ASSERT_EQ(t.Load("Seen <- [];\n"
                     "SAMPLE_CommandTable <- [\n"
                     "  { num = 1, command = [\"B\", \"A\"],\n"
                     "    Check = function() { ::Seen = [BCMDTbl.GetSuccessButtonPos(), BCMDTbl.GetSuccessButton()]; return 1; },\n"
                     "    UpdateTable = { name = \"Mv_Chosen\" } },\n"
                     "];\n"),
              1);
    ClearInputHistory(p.history);
    constexpr uint32_t kButtonA = 1;
    // A neutral word comes first so that A appears as a new press in the next one. The history
    // word keeps the buttons in its low bits and the direction bit above them.
    PushInputHistoryWord(p.history, CommandDirectionBit(5) << kHistoryDirectionShift, false);
    PushInputHistoryWord(p.history, kButtonA | (CommandDirectionBit(5) << kHistoryDirectionShift), false);
    EXPECT_EQ(CheckSkillCommands(p, 0), 0);
    // The position counts from zero: "B" is 0 and did not match, "A" is 1. The button value below
    // is also 1, but as the bit of button A.
    EXPECT_EQ(t.Call("::Seen[0]"), 1) << "the second command, A";
    EXPECT_EQ(t.Call("::Seen[1]"), 1) << "button A's word";
}

// The CmdInfo words are copies of the owner's command input records: record 0 the last and
// previous skill starts with the frames count at the previous one, record 1 the second skill-check
// record led by the running frames-since-skill counter.
TEST(CommandCheckTable, CmdInfoCopiesTheOwnersCommandInputRecords)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    // Each skill start fills ten words in field order, so the last one takes words 0 to 9 and the
    // previous one words 10 to 19, followed by the frame count in word 20. For example, the
    // previous start's five flags are words 13 to 17, and word 16 is the fourth of them, 1.
    p.skillState.last = {12, 3, 255, {1, 0, 1, 0, 1}, 4, 5};
    p.skillState.previous = {7, 0, 255, {0, 1, 0, 1, 0}, 6, 8};
    p.skillState.framesAtPrevious = 21;
    p.skillState.framesSinceSkill = 9;
    // The values differ from word to word, so a wrong offset shows in the result: 30 is word 0 and
    // 49 is word 19.
    p.secondSkillCheck[0] = {30, 0, 0, 0, 0, 0, 0, 0, 0, 39};
    p.secondSkillCheck[1] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    // Nothing on the status stack: the shared record of zeros.
    EXPECT_EQ(t.Call("BCMDTbl.GetCmdInfo().GetNum(0) + BCMDTbl.GetCmdInfo().GetFrame()"), 0);
    // Pushes p on the status stack, which makes it the owner the queries read. It must stay in
    // scope for all the calls below.
    CBtlStatusStack_Auto current(p);
    struct Case {
        const char* call;
        int expected;
    };
    for (const Case& c : {
             Case{"BCMDTbl.GetCmdInfo().GetNum(0)", 12},           // word 0: last skill
             Case{"BCMDTbl.GetCmdInfo().GetNum(1)", 7},            // word 10: previous skill
             Case{"BCMDTbl.GetCmdInfo().GetLastButton(0)", 5},     // word 9
             Case{"BCMDTbl.GetCmdInfo().GetCancel(1)", 255},       // word 12: previous move-able byte
             Case{"BCMDTbl.GetCmdInfo().GetCancel(6)", 1},         // word 16
             Case{"BCMDTbl.GetCmdInfo().GetCancel(3)", 0},         // other kinds: word 11
             Case{"BCMDTbl.GetCmdInfo().GetCancelFlag(1)", 6},     // word 18
             Case{"BCMDTbl.GetCmdInfo().GetFrame()", 21},          // word 20
             Case{"BCMDTbl.GetCmdInfoEx(0).GetNum(0)", 12},
             Case{"BCMDTbl.GetCmdInfoEx(1).GetNum(0)", 30},
             Case{"BCMDTbl.GetCmdInfoEx(1).GetLastButton(1)", 49},
             Case{"BCMDTbl.GetCmdInfoEx(1).GetFrame()", 9},
             // Indexes outside the records, and words outside a record, read 0.
             Case{"BCMDTbl.GetCmdInfoEx(2).GetNum(0)", 0},
             Case{"BCMDTbl.GetCmdInfoEx(-1).GetFrame()", 0},
             Case{"BCMDTbl.GetCmdInfo().GetNum(3)", 0},
             Case{"BCMDTbl.GetCmdInfo().GetCancelFlag(4)", 0},
             // A script-made instance is zero-filled.
             Case{"BCMDTbl.CmdInfo().GetNum(0) + BCMDTbl.CmdInfo().GetFrame()", 0},
         })
        EXPECT_EQ(t.Call(c.call), c.expected) << c.call;
    // A copy: a later skill start does not change a record already taken.
    EXPECT_EQ(t.Call("(function() { local r = BCMDTbl.GetCmdInfo(); ::Hold <- r; return 0; })()"), 0);
    p.skillState.last.skill = 99;
    EXPECT_EQ(t.Call("::Hold.GetNum(0)"), 12);
    EXPECT_EQ(t.Call("BCMDTbl.GetCmdInfo().GetNum(0)"), 99);
}

TEST(CommandCheckTable, QueriesOfTheCurrentFighter)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    EXPECT_EQ(t.Call("BCMDTbl.GetCmdInfo().GetNum(0) + BCMDTbl.GetCmdInfo().GetFrame()"), 0);
    CBtlStatusStack_Auto current(p);
    struct Case {
        int kind, standing, crouching, air;
    };
    // The kinds are not a mask of positions: 3 and 6 match nothing, although they share bits with
    // 5, which matches standing and crouching, and 7, which matches all three.
    for (const Case& c : {Case{3, 0, 0, 0}, Case{5, 1, 1, 0}, Case{6, 0, 0, 0}, Case{7, 1, 1, 1}}) {
        const std::string call = "BCMDTbl.CheckPosState(" + std::to_string(c.kind) + ")";
        p.PositionState() = 0;
        // The position is set through the override, with frames left on it, while the underlying
        // state stays 0. The override values are 0 standing, 2 crouching and 1 in the air.
        p.overrides.posStatus.value = 0;
        p.overrides.posStatus.frames = 10;
        EXPECT_EQ(t.Call(call), c.standing) << c.kind;
        p.overrides.posStatus.value = 2;
        EXPECT_EQ(t.Call(call), c.crouching) << c.kind;
        p.overrides.posStatus.value = 1;
        EXPECT_EQ(t.Call(call), c.air) << c.kind;
    }
    p.overrides.posStatus.Clear();
    // One matching element is enough, and names and numbers can be mixed: the unknown name fails,
    // but pattern 0 is the current one. An empty list, as below, matches nothing.
    EXPECT_EQ(t.Call("BCMDTbl.CheckPattern([\"nothing\", 0])"), 1);
    EXPECT_EQ(t.Call("BCMDTbl.CheckPattern(3)"), 0);
    EXPECT_EQ(t.Call("BCMDTbl.CheckMoveName([])"), 0);
    // Pending exceeds the value, and the Ex query then reads 0 instead of a negative number. The
    // plain query still gives the full 3000.
    p.gauge.value = 3000;
    p.gauge.pending = 5000;
    EXPECT_EQ(t.Call("BCMDTbl.GetComboGaugeEx()"), 0);
    EXPECT_EQ(t.Call("BCMDTbl.GetComboGauge()"), 3000);
    // The current index answers 255, which sets it apart from an index that is merely marked in
    // the set. Index 5 is bit 5 of the first word and answers 1; 1024 and -1 lie outside the set
    // and answer 0.
    p.comboLimitIndex = 12;
    p.comboLimitSet[0] = 1u << 5;
    EXPECT_EQ(t.Call("BCMDTbl.CheckComboLimit(12)"), 255);
    EXPECT_EQ(t.Call("BCMDTbl.CheckComboLimit(5)"), 1);
    EXPECT_EQ(t.Call("BCMDTbl.CheckComboLimit(1024)"), 0);
    EXPECT_EQ(t.Call("BCMDTbl.CheckComboLimit(-1)"), 0);
    EXPECT_EQ(t.Call("BCMDTbl.CheckUserParam(20) + BCMDTbl.CheckFireballLimit(10) + BCMDTbl.CheckFireballLimit(-1)"), 0);
    EXPECT_EQ(t.Call("BCMDTbl.CheckAirJump(1)"), 1);
    t.Call("BCMDTbl.SetAirJump(0)");
    EXPECT_EQ(t.Call("BCMDTbl.CheckAirJump(1)"), 0);
    // The value goes into the fighter's command list, which the fixture has attached even though
    // no table was loaded.
    EXPECT_EQ(t.Call("BCMDTbl.SetSpUseBufferTmp({ value = 9 })"), 1);
    EXPECT_EQ(t.list->spUseWord, 9);
    EXPECT_EQ(t.Call("BCMDConst._SkillType_ExSpecial + _SpCommandFlag_BC"), 7);
    EXPECT_EQ(t.Call("(debugfontL.draw(1, 2, \"x\") == null) ? 1 : 0"), 1);
}

TEST(MoveInputScripts, HeldInputStickHistoryCommandsAndFailTimes)
{
    CommandTables t;
    PLAYER_DATA& p = t.b.P(0);
    CBtlStatusStack_Auto current(p);
    struct Hold {
        uint32_t buttons;
        int expected;
    };
    // For the mask 3, exactly the two buttons give 255, both with another button held give 100,
    // only one of them gives 1 and none gives 0. A caller that tests for nonzero therefore also
    // accepts a partial hold.
    for (const Hold& h : {Hold{1 | 2, 255}, Hold{1 | 2 | 4, 100}, Hold{2, 1}, Hold{8, 0}}) {
        p.input.SetButtons(h.buttons);
        EXPECT_EQ(t.Call("BMvTbl.CheckButtonHold(3)"), h.expected) << h.buttons;
    }
    // Direction 5 is neutral: the mask 0 asks for it, and GetStickHold reports it as 0. Other
    // directions are tested by the bit 1 << direction.
    p.input.SetDirection(5);
    EXPECT_EQ(std::pair(t.Call("BMvTbl.CheckStickHold(0)"), t.Call("BMvTbl.GetStickHold()")), std::pair(1, 0));
    p.input.SetDirection(6);
    EXPECT_EQ(t.Call("BMvTbl.CheckStickHold(0)"), 0);
    EXPECT_EQ(t.Call("BMvTbl.CheckStickHold(1 << 6)"), 1);

    // Facing left, the listed 6 reads the history's 4; a list longer than 12 uses its first 12.
    p.facing = p.enemyFacing = 1;
    ClearInputHistory(p.history);
    PushInputHistoryWord(p.history, CommandDirectionBit(4) << kHistoryDirectionShift, false);
    // The result is the zero-based position in the list, with -1 for no match, so 0 here is a
    // success.
    EXPECT_EQ(t.Call("BMvTbl.CheckLastStick([\"6\", \"4\"])"), 0);
    EXPECT_EQ(t.Call("BMvTbl.CheckLastStick({ stick = \"8\" })"), -1);
    EXPECT_EQ(t.Call("BMvTbl.CheckLastStick([\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"8\",\"6\"])"), -1);
    // Here positions count from one and 0 means no match: "236A" fails and "!" is second. The
    // input lock below blocks even "!".
    EXPECT_EQ(t.Call("BMvTbl.CheckCommandString([\"236A\", \"!\"])"), 2);
    p.inputLock = 1;
    EXPECT_EQ(t.Call("BMvTbl.CheckCommandString(\"!\")"), 0);
    p.inputLock = 0;

    ASSERT_EQ(t.Load("SAMPLE_CommandTable <- [ { name = \"first\", command = \"236A\" },\n"
                     "  { num = 7, name = \"second\", command = \"!\" } ];"),
              1);
    EXPECT_EQ(t.Call("BMvTbl.CheckCommand([\"first\", \"second\"])"), 2);
    EXPECT_EQ(t.Call("BMvTbl.CheckCommand(7)"), 1);
    EXPECT_EQ(t.Call("BMvTbl.CheckCommand(\"none\")"), 0);
    {
        // The Try functions take their fighter from the status stack, so the list is pushed
        // together with p. They return a list position or -1, and they accept "second" although it
        // has no Check, so they test less than a full scan does.
        CBtlStatusStack_Auto onList(*t.list, {&p, 0});
        EXPECT_EQ(TrySkillEntry(*t.list, t.list->entries.size()), -1);
        EXPECT_EQ(TrySkillEntry(*t.list, 0), -1);
        EXPECT_EQ(TrySkillByName(*t.list, "second"), 1);
        EXPECT_EQ(TrySkillByNum(*t.list, 7), 1);
        EXPECT_EQ(TrySkillByNum(*t.list, 99), -1);
    }
    // Entries are named by name or by number in the same list. The unknown name is passed over and
    // does not change the result of 1.
    EXPECT_EQ(t.Call("BMvTbl.SetCommandFailTime({ time = 3, command = [\"first\", 7, \"unknown\"] })"), 1);
    EXPECT_EQ(std::pair(t.list->entries[0].coolDown, t.list->entries[1].coolDown), std::pair(3, 3));
    EXPECT_EQ(t.Call("BMvTbl.CheckCommandFailTime({ command = 7 })"), 1);
    EXPECT_EQ(t.Call("BMvTbl.CheckCommandFailTime({ command = \"unknown\" })"), 0);
    EXPECT_EQ(t.Call("BMvTbl.ClearCommand()"), 1);
    EXPECT_EQ(p.history.entries[0].duration, 123456u);
}

// The sample fighter's command table: the special starts on the frame its command completes.
TEST(SkillCommandList, SampleSpecialStartsWhenItsCommandCompletes)
{
    TempDataFolder folder;
    BattleScriptHost& host = GetBattleScriptHost();
    // The sample files must be finished in the temporary folder before anything is loaded, since
    // the character, the battle scripts, the move list and the command table are all read from
    // there.
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    AddCharacterSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    SyntheticBattle b;
    CJudraDataPtr sample(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", sample.get(), kJudraModeSeparate));
    SetupFighter(b.world, 0, sample.get(), 0, -20000);
    ASSERT_TRUE(LoadBattleScript());
    PLAYER_DATA& p = b.P(0);
    ASSERT_TRUE(BuildPlayerMoveList(p, "./data/sample/sample_mv.txt", "sample"));
    auto list = std::make_shared<CBtlSkillCommandList>();
    p.skillState.commands = list;
    ASSERT_EQ(LoadSkillCommandList(*list, GetBattleScriptVM(), "./data/sample/sample_cmd.txt", "SAMPLE_CommandTable"), 1);
    ASSERT_EQ(list->entries.size(), 6u);
    p.currentMove.name = "Mv_Neutral";
    // The sample frames carry no position byte: the fighter stands by override.
    p.overrides.posStatus.value = 0;
    p.overrides.posStatus.frames = 1000;
    ClearInputHistory(p.history);
    constexpr uint32_t kButtonA = 1;  // the history word's button A
    struct Step {
        int dir;
        uint32_t buttons;
        bool starts;
    };
    // The steps spell 236A from neutral, each direction held for two frames, which also shows that
    // holding a direction does not break the command. None of the first eight scans may find a
    // skill.
    for (const Step& s : {Step{5, 0, false}, Step{2, 0, false}, Step{3, 0, false}, Step{6, 0, false}, Step{6, kButtonA, true}}) {
        for (int frame = 0; frame < 2; ++frame) {
            PushInputHistoryWord(p.history, s.buttons | (CommandDirectionBit(s.dir) << kHistoryDirectionShift), false);
            // For the step that starts the skill this is true on frame 0 already, so the special
            // has to be found on the very first frame of the button press.
            const bool last = frame == 1 || s.starts;
            const int found = CheckSkillCommands(p, 0);
            if (!s.starts) EXPECT_EQ(found, -1) << s.dir;
            if (s.starts && last) {
                EXPECT_EQ(found, 0);
                EXPECT_EQ(p.currentMove.name, "Mv_Shot");
                // The special is at list position 0, but the move request carries the entry's
                // number, 10.
                EXPECT_EQ(p.currentMove.kind1, 10);
                break;
            }
        }
    }
    // The sample data is declared after the battle and so is destroyed before it; the fighter
    // gives up its data here, while the sample still exists.
    p.ReleaseData();
    host.Destroy();
    SetSqDefaultPrintFunction(nullptr);
}

}  // namespace
