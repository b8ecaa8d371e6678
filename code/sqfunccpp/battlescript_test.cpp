#include "code/sqfunccpp/battlescript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/savedata/trainingsetting.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/btlsqdebug.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/sqfunccpp/charastatus.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

// The process-wide host, destroyed again when the test ends.
struct HostScope {
    BattleScriptHost& host = GetBattleScriptHost();
    ~HostScope()
    {
        host.Destroy();
        SetSqDefaultPrintFunction(nullptr);
    }
};

int RootInt(CSquirrel& sq, const char* name) { return SqGetIntSlot(Sqrat::RootTable(sq.GetVM()), name, -999); }

int RunText(CSquirrel& sq, const std::string& text) { return sq.LoadBuffer(text.data(), int32_t(text.size()), "test"); }

TEST(BattleScriptHost, RegistrationLoadsTheScriptsInOrderOncePerName)
{
    TempDataFolder folder;
    HostScope scope;
    folder.Write("script/Battle_Init.txt", "Order <- [\"init\"]; InitSawConst <- (\"vConst\" in getroottable()) ? 1 : 0;");
    folder.Write("script/Battle_Std.txt", "Order.append(\"std\"); StdSawTable <- BMvTbl.GetMvName();");
    folder.Write("data/_combase.txt", "Order.append(\"com\");");
    ASSERT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    CSquirrel* sq = scope.host.GetSquirrel();
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(GetBattleScriptVM(), sq);
    EXPECT_EQ(RootInt(*sq, "InitSawConst"), 0);  // vConst comes after the battle scripts
    EXPECT_EQ(RunText(*sq, "assert(vConst._ValAdd == 2 && BMvConst._ValAdd == 2 && BMvTbl.GetMvName() == \"\");"), 1);
    // Constants written before a script is compiled are bare names in it.
    EXPECT_EQ(RunText(*sq, "assert(_StatusFlag1_GuardRev == -2147483648 && _JudraFlag_FlagEx24 == 0x20000000 && "
                           "_AtkFlag_ArmorBreak == 0x8000 && tPAniConst._PAniFrame_IpNone == 7);"),
              1);
    // Run twice: one entry per script, the two battle scripts at the end of the list.
    ReloadBattleScriptData();
    for (const char* name : {"BattleInit", "BattleScript", "_com_base_"}) {
        int count = 0;
        for (size_t i = 0; i < sq->GetScriptCount(); ++i) count += sq->GetScript(i)->GetName() == name;
        EXPECT_EQ(count, 1) << name;
    }
    // A later VM prints through the battle print hook.
    EXPECT_EQ(GetSqDefaultPrintFunction(), &BattleScriptPrint);
}

TEST(BattleScriptHost, ExtendedStringsAndTheTrainingDummyQuery)
{
    TempDataFolder folder;
    HostScope scope;
    folder.Write("System/stringfile.csv", "System/ex_a.csv\r\nSystem/missing.csv\r\nSystem/ex_b.csv\r\n");
    folder.Write("System/ex_a.csv", "TAG_A,First\r\n,orphan\r\nTAG_B,\r\n");
    folder.Write("System/ex_b.csv", "TAG_A,Later\r\nTAG_C,Third\r\n");
    ASSERT_TRUE(LoadExStringFile());
    LoadBattleScript();
    CSquirrel* sq = scope.host.GetSquirrel();
    EXPECT_EQ(RunText(*sq, "assert(sqfunc.GetExStringText(\"TAG_A\") == \"Later\" && sqfunc.GetExStringText(\"TAG_C\") == "
                           "\"Third\" && sqfunc.GetExStringText(\"TAG_B\") == \"*\" && sqfunc.GetExStringText(\"\") == "
                           "\"*\" && sqfunc.GetExStringText(\"NONE\") == \"*\");"),
              1);

    SyntheticBattle b;
    TRAINING_SETTING& setting = GetTrainingSetting();
    const int32_t kept = setting[TRAINING_SETTING::kDummyReplayType];
    struct Case {
        int32_t battleMode, playKind, replayType, expected;
    };
    for (const Case& c : {Case{3, 0, 1, 1}, Case{0, 1, 1, 1}, Case{3, 0, 2, 0}, Case{1, 0, 1, 0}, Case{0, 0, 1, 0}}) {
        b.world.status.battleMode = c.battleMode;
        b.world.status.playKind = c.playKind;
        setting[TRAINING_SETTING::kDummyReplayType] = c.replayType;
        RunText(*sq, "Dummy <- BtlTrainingMenu.CheckTrainingDummyReplayMoveEnemy();");
        EXPECT_EQ(RootInt(*sq, "Dummy"), c.expected) << c.battleMode << "/" << c.playKind << "/" << c.replayType;
    }
    setting[TRAINING_SETTING::kDummyReplayType] = kept;
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();  // the table is replaced whole
    EXPECT_EQ(GetExStringText("TAG_A"), "*");
}

TEST(BattleScriptHost, ScreenScriptsReachTheScreensLiveRecords)
{
    TempDataFolder folder;
    HostScope scope;
    LoadBattleScript();
    CSquirrel* sq = scope.host.GetSquirrel();
    CSceneVS_PlayerSt& vs = GetSceneVsPlayerStatus();
    vs.Player1 = "sample";
    CSceneWinDemo_St& demo = GetSceneWinDemoStatus();
    demo.Winner = "sample";
    demo.WinStreak = 3;
    WinMesTableLotCallbackInfo& lot = GetWinMesTableLotCallbackInfo();
    lot.MessageNum = 4;
    // Records reached by pointer change the screen's own record; the lot information is a copy.
    EXPECT_EQ(RunText(*sq, "local st = tSceneVS.GetStatus(); assert(st.Player1 == \"sample\" && st.Player2 == \"\");"
                           "st.Stage = 7; st.Player2 = \"other\";"
                           "local d = tSceneWinDemo.GetStatus(); assert(d.Winner == \"sample\" && d.WinStreak == 3);"
                           "assert(d.NetworkWinDemoType == null && d.IsStageBG == false); d.Rank = 12; d.Clear = true;"
                           "tSceneOpenSecChar.GetStatus().OpenChar = 5;"
                           "local info = tWinMessageTableCSVCallback.GetWinMesTableLotCallbackInfo();"
                           "assert(info.MessageNum == 4); info.MessageNum = 9;"
                           "local made = WinMesTableLotCallbackInfo(); assert(made.Average == 0 && made.ExclusiveMes == false);"
                           "assert(WinMesTableConst._eMessageNo_Default == -1 && _MODE_TYPE__VERSUS == 4 && "
                           "WinMesTableConst._defBtlFinish_ExSpecial == 3 && BMvConst._eWinType_MissionEnd == 4);"),
              1);
    EXPECT_EQ(vs.Stage, 7);
    EXPECT_EQ(vs.Player2, "other");
    EXPECT_EQ(demo.Rank, 12);
    EXPECT_TRUE(demo.Clear);
    EXPECT_EQ(GetSceneOpenSecCharStatus().OpenChar, 5);
    EXPECT_EQ(lot.MessageNum, 4);
    vs = {};
    demo = {};
    lot = {};
    GetSceneOpenSecCharStatus() = {};
}

TEST(BattleScriptHost, AFailedBattleInitSkipsTheOtherScripts)
{
    TempDataFolder folder;
    HostScope scope;
    folder.Write("script/Battle_Init.txt", "Broken <- ;");
    folder.Write("script/Battle_Std.txt", "StdRan <- 1;");
    folder.Write("data/_combase.txt", "ComRan <- 1;");
    EXPECT_FALSE(LoadBattleScript());
    CSquirrel* sq = scope.host.GetSquirrel();
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(RootInt(*sq, "StdRan"), -999);
    EXPECT_EQ(RootInt(*sq, "ComRan"), -999);
    EXPECT_EQ(sq->GetScriptCount(), 0u);
    // The tables of the registration stay.
    EXPECT_FALSE(Sqrat::RootTable(sq->GetVM()).GetSlot("BMvTbl").IsNull());
    EXPECT_FALSE(Sqrat::RootTable(sq->GetVM()).GetSlot("tKVB").IsNull());
}

TEST(MoveDataImages, StatusRecordsRoundTripByteForByte)
{
    // MvStatus: CharaNo 3, CallCount -1, FrameCallCount 2, MvCount 0x01020304, MvCountFrame -2,
    // then 13 words 1..13.
    std::vector<uint8_t> status = {0x00, 0x03, 0xFF, 0xFF, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE};
    for (int i = 1; i <= 13; ++i) status.insert(status.end(), {0x00, uint8_t(i)});
    ASSERT_EQ(status.size(), kMvStatusImageSize);
    BtlMvFunc::MvStatus s;
    ASSERT_EQ(ReadMvStatus(s, status), kMvStatusImageSize);
    EXPECT_EQ(s.CallCount, -1);
    EXPECT_EQ(s.MvCount, 0x01020304);
    EXPECT_EQ(s.isUpdate, 1);
    EXPECT_EQ(s.Param3, 13);
    std::vector<uint8_t> out(kMvStatusImageSize);
    ASSERT_EQ(WriteMvStatus(s, out), kMvStatusImageSize);
    EXPECT_EQ(out, status);
    EXPECT_EQ(ReadMvStatus(s, std::span(status).first(39)), 0u);

    const std::vector<uint8_t> hit = {0x00, 0x07, 0x00, 0x05, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF};
    BtlMvFunc::MvHitStatus h;
    ASSERT_EQ(ReadMvHitStatus(h, hit), kMvHitStatusImageSize);
    EXPECT_EQ(h.Count, 4);
    EXPECT_EQ(h.isMoveable, -1);
    std::vector<uint8_t> hitOut(kMvHitStatusImageSize);
    ASSERT_EQ(WriteMvHitStatus(h, hitOut), kMvHitStatusImageSize);
    EXPECT_EQ(hitOut, hit);
}

TEST(MoveDataImages, StatusStackKeepsBattleIdsNotAddresses)
{
    SyntheticBattle b;
    CBtlStatusStack stack;
    stack.Push({&b.P(1), 0});
    stack.Push({&b.P(0), 7});
    std::vector<uint8_t> image(StatusStackImageSize(stack));
    ASSERT_EQ(image.size(), 28u);
    ASSERT_EQ(WriteStatusStack(stack, image), 28u);
    const uint8_t id1 = uint8_t(b.P(1).id);
    const uint8_t id0 = uint8_t(b.P(0).id);
    const std::vector<uint8_t> expected = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, id1, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, id0, 0, 0, 0, 7};
    EXPECT_EQ(image, expected);
    CBtlStatusStack loaded;
    loaded.Push({&b.P(2), 0});
    ASSERT_EQ(ReadStatusStack(loaded, image), 28u);
    ASSERT_EQ(loaded.Depth(), 2u);
    EXPECT_EQ(loaded.Entry(0).object, &b.P(1));
    EXPECT_EQ(loaded.Top().object, &b.P(0));
    EXPECT_EQ(loaded.Top().word, 7u);
    // A record claiming more entries than it holds is refused and changes nothing.
    std::vector<uint8_t> lying = image;
    lying[3] = 200;
    EXPECT_EQ(ReadStatusStack(loaded, lying), 0u);
    EXPECT_EQ(loaded.Depth(), 2u);
    // An id that names no object reads as an empty entry.
    std::vector<uint8_t> unknown = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ReadStatusStack(loaded, unknown), 16u);
    EXPECT_EQ(loaded.Top().object, nullptr);
}

TEST(MoveRequest, DeleteFlagOnlyForThreeDotsAndPriorityRule)
{
    struct Case {
        const char* name;
        int32_t pending, offered;
        int copied, erase;
    };
    const Case cases[] = {{"...", 0, 0, 1, 1}, {"....", 0, 0, 1, 0}, {"Mv_A", 5, 5, 1, 0}, {"Mv_A", 5, 4, 0, 0}};
    for (const Case& c : cases) {
        CMvRequest pending;
        pending.SetPriority(c.pending);
        pending.words[CMvRequest::kFinalizeCodeWord] = 9;
        CMvRequest offered;
        offered.name = c.name;
        offered.SetPriority(c.offered);
        offered.words[CMvRequest::kFinalizeCodeWord] = 3;
        EXPECT_EQ(pending.AssignIfPriority(offered, false), c.copied) << c.name;
        EXPECT_EQ(pending.words[CMvRequest::kEraseWord], c.erase) << c.name;
        EXPECT_EQ(pending.words[CMvRequest::kFinalizeCodeWord], 9) << c.name;  // never copied
    }
}

// A battle of two synthetic fighters whose move lists live in a real battle VM.
struct ScriptedBattle {
    TempDataFolder folder;
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    CBtlMoveList lists[2];
    CBattleMoveScripts scripts;

    explicit ScriptedBattle(const std::string& moveTable)
    {
        RegisterMoveTableScriptApi(squirrel.GetVM());
        RegisterVConstTable(squirrel.GetVM());
        folder.Write("data/chara_mv.txt", moveTable);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(lists[i].Load(&squirrel, "data/chara_mv.txt", i == 0 ? "P0_MoveTable" : "P1_MoveTable"));
            scripts.SetMoveList(battle.P(i).id, &lists[i]);
        }
        battle.world.SetScriptHost(&scripts);
    }
    ~ScriptedBattle() { battle.world.SetScriptHost(nullptr); }

    void Request(int slot, const char* move)
    {
        CMvRequest r;
        r.name = move;
        battle.P(slot).pendingMove.AssignIfPriority(r, true);
    }
    std::vector<std::string> Log()
    {
        std::vector<std::string> out;
        SQ_ObjectArray log(Sqrat::RootTable(squirrel.GetVM()).GetSlot("Log"));
        Sqrat::Object item;
        for (int i = 0; i < log.GetSize(); ++i) {
            if (log.GetAt(item, i)) out.push_back(item.Cast<std::string>());
        }
        return out;
    }
};

const char* kMoveTable =
    "Log <- [];\n"
    "function Note(text) { ::Log.append(BMvTbl.GetMvName() + \":\" + text); }\n"
    "getroottable()[\"P0_MoveTable\"] <- {\n"
    "  Mv_Neutral = {\n"
    "    function Init() { BMvTbl.SetPattern(0); Note(\"Init\"); }\n"
    "    function LastUpdate() { Note(\"LastUpdate\"); }\n"
    "  },\n"
    "  Mv_Punch = {\n"
    "    function Init() { BMvTbl.SetPattern(1); BMvTbl.SetMoveCodeEx(3, 33); BMvTbl.SetMoveCodeEx(9, 1); Note(\"Init\"); }\n"
    "    function Finalize() { Note(\"Finalize\"); BMvTbl.SetNextMoveTable(\"Mv_Neutral\"); }\n"
    "    function LastUpdate() { Note(\"LastUpdate \" + BMvTbl.FromFinalize()); }\n"
    "  },\n"
    "  function GeneralInterrupt(info) { info.Param0 = info.type + 1; return 1; }\n"
    "};\n"
    "P1_MoveTable <- P0_MoveTable;\n";

TEST(MoveScripts, PunchPlaysFinalizesAndReturnsToNeutral)
{
    ScriptedBattle b(kMoveTable);
    for (int i = 0; i < 2; ++i) {
        b.Request(i, "Mv_Neutral");
        chara::ApplyMoveRequest(b.battle.P(i), true);
        EXPECT_EQ(b.battle.P(i).currentMove.name, "Mv_Neutral");
    }
    b.Request(0, "Mv_Punch");
    std::string reached;
    for (int frame = 0; frame < 30 && reached != "back"; ++frame) {
        UpdateBattleCharacters();
        if (b.battle.P(0).currentMove.name == "Mv_Punch") reached = "punch";
        else if (reached == "punch" && b.battle.P(0).currentMove.name == "Mv_Neutral") reached = "back";
    }
    EXPECT_EQ(reached, "back");
    EXPECT_EQ(b.battle.P(0).player.pattern, 0);
    EXPECT_EQ(b.battle.P(1).currentMove.name, "Mv_Neutral");
    EXPECT_EQ(b.battle.P(0).previousMove.name, "Mv_Punch");
    EXPECT_EQ(b.battle.P(0).previousMove.words[3], 33);  // the move codes travel to the previous move
    EXPECT_EQ(b.Log(), (std::vector<std::string>{"Mv_Neutral:Init", "Mv_Neutral:Init", "Mv_Neutral:LastUpdate",
                                                 "Mv_Punch:Init", "Mv_Punch:Finalize", "Mv_Punch:LastUpdate 1",
                                                 "Mv_Neutral:Init"}));
    EXPECT_TRUE(BattleStatusStack().Empty());
}

// The fighter keeps the status of the move it leaves; a script remembers another object's move
// serial and learns whether that object has started a new move since.
TEST(MoveScripts, StatusBeforeTheMoveChangeAndTheRememberedMoveSerial)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    b.Request(0, "Mv_Neutral");
    chara::ApplyMoveRequest(p, true);
    auto ask = [&](const std::string& expression) {
        CBtlStatusStack_Auto current(p);
        EXPECT_EQ(RunText(b.squirrel, "A <- " + expression + ";"), 1) << expression;
        return RootInt(b.squirrel, "A");
    };
    b.Request(0, "Mv_Punch");
    chara::ApplyMoveRequest(p, true);
    EXPECT_EQ(ask("BMvTbl.GetMvStatus().GetDataPattern()"), 1);
    EXPECT_EQ(ask("BMvTbl.GetMvStatusBF().GetDataPattern()"), 0);  // taken in Mv_Neutral

    const std::string check = "BMvTbl.CheckMvUniqueID({ datatype = 1, setid = 1 })";
    EXPECT_EQ(ask(check), 0);  // first look: remembered now
    EXPECT_EQ(ask(check), 1);  // same move since
    EXPECT_EQ(ask("BMvTbl.CheckMvUniqueID({ datatype = 3, setid = 1 })"), 0);
    EXPECT_EQ(ask("BMvTbl.CheckMvUniqueID({ datatype = 2, setid = 1 })"), 0);  // no linked object
    b.Request(0, "Mv_Neutral");
    chara::ApplyMoveRequest(p, true);
    EXPECT_EQ(ask("BMvTbl.GetMvStatusBF().GetDataPattern()"), 1);
    EXPECT_EQ(ask("BMvTbl.CheckMvUniqueID({ datatype = 1 })"), 0);  // a new move; nothing remembered
    EXPECT_EQ(ask("BMvTbl.CheckMvUniqueID({ datatype = 1 })"), 0);
    EXPECT_EQ(ask(check), 0);
    EXPECT_EQ(ask(check), 1);
}

TEST(MoveScripts, MoveListCallsAndRootFunctionsReachTheRecords)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    CBtlStatusStack_Auto onList(b.lists[0], {&p, 0});
    EXPECT_TRUE(b.lists[0].CallMoveFunction("", "Init"));  // an empty move name: nothing to call
    EXPECT_FALSE(b.lists[0].CallMoveFunction("Mv_None", "Init"));
    EXPECT_FALSE(b.lists[0].CallMoveFunction("Mv_Neutral", "Finalize"));
    EXPECT_TRUE(b.lists[0].CallMoveFunction("Mv_Neutral", "Init"));
    BtlMvFunc::MvInterruptInfo info;
    info.type = 41;
    EXPECT_TRUE(b.lists[0].CallRootFunction("GeneralInterrupt", &info));
    EXPECT_EQ(info.Param0, 42);
    EXPECT_FALSE(b.lists[0].CallRootFunction("AttackImpact", &info));
    // A released list calls nothing and its table is gone from the VM.
    b.lists[0].Release();
    EXPECT_FALSE(b.lists[0].CallMoveFunction("Mv_Neutral", "Init"));
    EXPECT_TRUE(Sqrat::RootTable(b.squirrel.GetVM()).GetSlot("P0_MoveTable").IsNull());
    EXPECT_EQ(b.squirrel.FindScript("P0_MoveTable"), -1);
}

TEST(MoveScripts, FrameControlAndNoObjectResults)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    // Without a current object every function gives its no-object value.
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvTbl.Frame_Proc(1, _ValSet); B <- BMvTbl.GetMvName(); "
                              "C <- BMvTbl.GetMoveCodeEx(2); D <- BMvCore.GetMyCharaData().isdone();"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 0);
    EXPECT_EQ(RootInt(b.squirrel, "C"), 0);
    EXPECT_EQ(RootInt(b.squirrel, "D"), 0);
    // Frame_Proc(-3, _ValAdd) keeps frame 2 and moves frame 5 back to 2 (pattern 2 has 32 frames).
    CBtlStatusStack_Auto onStack(p);
    chara::ChangePattern(p, 2, 2);
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvTbl.Frame_Proc(-3, _ValAdd);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 2);
    chara::ChangePattern(p, 2, 5);
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvTbl.Frame_Proc(-3, _ValAdd); P <- BMvTbl.CheckPattern([0, 2]);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 2);
    EXPECT_EQ(RootInt(b.squirrel, "P"), 1);
    // Pattern 1 frame 2 ends the pattern (one tick long); frame 0 does not.
    chara::ChangePattern(p, 1, 2);
    ASSERT_EQ(RunText(b.squirrel, "E <- BMvTbl.CheckFrameFinalize(1);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "E"), 1);
    chara::ChangePattern(p, 1, 0);
    ASSERT_EQ(RunText(b.squirrel, "E <- BMvTbl.CheckFrameFinalize(1);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "E"), 0);
    chara::ChangePattern(p, 2, 5);
    // A record names its object by id and pushes it as the current object.
    ASSERT_EQ(RunText(b.squirrel, "local me = BMvCore.GetMyCharaData(); D <- me.isdone(); me.push();"
                              "N <- BMvCore.GetCharaNo(); me.pop(); BMvCore.PopCharaData(); BMvCore.PopCharaData();"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "D"), 1);
    EXPECT_TRUE(BattleStatusStack().Empty());  // popping past the bottom is a no-op
    BattleStatusStack().Push({&p, 0});
    // A status record's 16-bit members keep the low bits.
    ASSERT_EQ(RunText(b.squirrel, "local s = BMvTbl.GetMvStatus(); S <- s.GetDataPattern(); s.CharaNo = 70000; "
                              "C <- s.CharaNo; s.DataPattern = 65535; Q <- s.GetDataPattern();"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "S"), 2);
    EXPECT_EQ(RootInt(b.squirrel, "C"), 4464);
    EXPECT_EQ(RootInt(b.squirrel, "Q"), -1);
    ASSERT_EQ(RunText(b.squirrel, "local n = BMvTbl.MvNetworkInfo(); M <- n.NetworkVsMode;"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "M"), -1);

    // The children walk: every child in slot order, then nothing.
    PL_EFFECT* e1 = SpawnEffect(b.battle.world, p, b.battle.data.get(), 4, false);
    PL_EFFECT* e2 = SpawnEffect(b.battle.world, p, b.battle.data.get(), 4, false);
    ASSERT_TRUE(e1 && e2);
    p.children = {e1->id, 0, e2->id};
    p.childCount = 2;
    ASSERT_EQ(RunText(b.squirrel, "local f = BMvCore.CFindObject(); local a = f.Get(-1), b = f.Get(-1), c = f.Get(-1);\n"
                                  "F <- a.isdone() + b.isdone() * 10 + c.isdone() * 100;\n"
                                  "f.SetFirst(); a = f.Get(-1); a.push(); K <- BMvTbl.GetMvName() == \"\" ? 1 : 0; a.pop();"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "F"), 11);
    EXPECT_EQ(RootInt(b.squirrel, "K"), 1);

    // The event parameter character is only set while an attack catch check runs (see the catch
    // scenario below); outside it, and for any index but 0, there is none.
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvCore.GetParamCharaData(0).IsDone; B <- BMvCore.GetParamCharaData(1).IsDone;"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 0);
    EXPECT_EQ(RootInt(b.squirrel, "B"), 0);

    struct ModeCase {
        int32_t mode, kind, single;
    };
    const ModeCase modes[] = {{0, 0, 1}, {0, 2, 1}, {0, 5, 0}, {1, 0, 0}, {2, 0, 0}, {5, 9, 1}};
    for (const ModeCase& m : modes) {
        b.battle.world.status.battleMode = m.mode;
        b.battle.world.status.playKind = m.kind;
        ASSERT_EQ(RunText(b.squirrel, "S <- tKVB.IsSingleMode(); T <- BMvCore.GetTagStatus();"), 1);
        EXPECT_EQ(RootInt(b.squirrel, "S"), m.single) << m.mode << "/" << m.kind;
        EXPECT_EQ(RootInt(b.squirrel, "T"), -1);
    }
}

// Side 0 plays as a tag team (slots 0 and 2, slot 2 waiting): the tag queries read the team and
// the switch brings the partner into play.
TEST(CoreScripts, TagSideQueriesAndTheSwitch)
{
    ScriptedBattle b(kMoveTable);
    auto call = [&](const std::string& expression) {
        RunText(b.squirrel, "Result <- " + expression + ";");
        return RootInt(b.squirrel, "Result");
    };
    SetupFighter(b.battle.world, 2, b.battle.data.get(), 0, -30000);
    PLAYER_DATA& lead = b.battle.P(0);
    PLAYER_DATA& partner = b.battle.P(2);
    partner.playerFlags |= kPlayerWaiting;
    SideTeamInfo(0) = SIDE_TEAM_INFO{1, {0, 2}, 0};
    {
        CBtlStatusStack_Auto current(lead);
        EXPECT_EQ(call("BMvCore.GetTagStatus()"), 1);
        EXPECT_EQ(call("BMvCore.GetPertnerCharaData().push()"), 1);
        EXPECT_EQ(call("BMvTbl.GetPlayerNo()"), 2) << "the partner is on the status stack";
        call("BMvCore.PopCharaData()");
    }
    {
        CBtlStatusStack_Auto current(partner);
        EXPECT_EQ(call("BMvCore.GetTagStatus()"), 0);
    }
    {
        CBtlStatusStack_Auto current(b.battle.P(1));
        EXPECT_EQ(call("BMvCore.GetTagStatus()"), -1) << "side 1 is no tag side";
        EXPECT_EQ(call("BMvCore.Brannwe_CallSwitch()"), 0);
    }
    {
        CBtlStatusStack_Auto current(lead);
        EXPECT_EQ(call("BMvCore.Brannwe_CallSwitch()"), 1);
    }
    EXPECT_EQ(SideTeamInfo(0).activeMember, 1);
    {
        CBtlStatusStack_Auto current(partner);
        EXPECT_EQ(call("BMvCore.GetTagStatus()"), 1);
    }

    // The boss words: the side's boss flag and the battle's boss rush.
    GetPcInfo(1).setupWords[1] = 1;
    b.battle.world.status.bossRush = 1;
    {
        CBtlStatusStack_Auto current(b.battle.P(1));
        EXPECT_EQ(call("BMvCore.GetBossFlag()"), 1);
        EXPECT_EQ(call("BMvCore.GetBossRushFlag()"), 1);
    }
    EXPECT_EQ(call("BMvCore.GetBossFlag()"), 0) << "no object";
    SideTeamInfo(0) = SIDE_TEAM_INFO{};
    GetPcInfo(0) = BATTLE_PC_INFO{};
    GetPcInfo(1) = BATTLE_PC_INFO{};
}

TEST(MoveScripts, FrameIdsFindJumpAndReserveFrames)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvTbl.GetFrameID(); B <- BMvTbl.JumpFrameID(0);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 0);
    EXPECT_EQ(RootInt(b.squirrel, "B"), -1);
    CJudraPattern& pattern = *b.battle.data->patterns[2];
    ASSERT_GE(pattern.FrameCount(), 8);
    pattern.frames[5]->afid = -7;  // signed 16-bit
    pattern.frames[5]->afpa[1] = 200;
    pattern.frames[6]->afid = -7;  // a second frame of the same ID is never reached
    pattern.frames[7]->afid = 30;
    CBtlStatusStack_Auto onStack(p);
    chara::ChangePattern(p, 2, 1);
    ASSERT_EQ(RunText(b.squirrel, "J <- BMvTbl.JumpFrameID(-7); I <- BMvTbl.GetFrameID(); "
                                  "P <- BMvTbl.GetFrameParam(1); Q <- BMvTbl.GetFrameParam(4); "
                                  "U <- BMvTbl.JumpFrameID(99);"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "J"), 5);
    EXPECT_EQ(RootInt(b.squirrel, "I"), -7);
    EXPECT_EQ(RootInt(b.squirrel, "P"), 200);  // unsigned
    EXPECT_EQ(RootInt(b.squirrel, "Q"), 0);    // outside the four bytes
    EXPECT_EQ(RootInt(b.squirrel, "U"), -1);
    EXPECT_EQ(p.player.frame, 5);
    // The status record carries the frame's ID and parameter bytes.
    ASSERT_EQ(RunText(b.squirrel, "local s = BMvTbl.GetMvStatus(); M <- s.GetFrameID() * 1000 + s.GetParam1();"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "M"), -7 * 1000 + 200);
    // A reservation waits for the player's step; an immediate frame change drops it.
    ASSERT_EQ(RunText(b.squirrel, "R <- BMvTbl.JumpFrameID_Reserve(30); N <- BMvTbl.JumpFrameID_Reserve(99);"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "R"), 7);
    EXPECT_EQ(RootInt(b.squirrel, "N"), -1);
    EXPECT_EQ(p.player.frame, 5);
    EXPECT_EQ(p.player.pendingFrame, 7);
    ASSERT_EQ(RunText(b.squirrel, "BMvTbl.JumpFrameID(-7);"), 1);
    EXPECT_EQ(p.player.pendingFrame, -1);
    // A reserved pattern wins over a reserved frame at the next step and starts at frame 0; an
    // unknown name reserves nothing.
    ASSERT_EQ(RunText(b.squirrel, "BMvTbl.SetPattern_Reserve(1); BMvTbl.JumpFrameID_Reserve(30);"
                                  "BMvTbl.SetPattern_Reserve(\"no such pattern\");"),
              1);
    EXPECT_EQ(std::pair(p.player.pattern, p.player.frame), std::pair(2, 5));
    UpdateBattleCharacters();
    EXPECT_EQ(std::pair(p.player.pattern, p.player.frame), std::pair(1, 0));
}

TEST(MoveScripts, SoundDrawsFromTheBattleGeneratorAndTimersRun)
{
    ScriptedBattle b(kMoveTable);
    RegisterBMvDebTable(b.squirrel.GetVM());
    CRandomGenerator& random = b.battle.world.random;
    struct Case {
        const char* call;
        int32_t draws;
    };
    const Case cases[] = {
        {"BSound.SE_Play({ num = 3 });", 0},
        {"BSound.SE_Play({ avg = 100, num = [5, -1, 7] });", 1},
        {"BSound.SE_Play({ avg = 50, num = [5, -1, 7] });", -1},  // one or two draws: see below
        {"BSound.SE_Play({ num = [-1, null] });", 0},
        {"BSound.SE_Play(5);", 0},
    };
    for (const Case& c : cases) {
        const int32_t before = random.DrawCount();
        ASSERT_EQ(RunText(b.squirrel, c.call), 1) << c.call;
        const int32_t drawn = random.DrawCount() - before;
        if (c.draws >= 0) EXPECT_EQ(drawn, c.draws) << c.call;
        else EXPECT_TRUE(drawn == 1 || drawn == 2) << c.call;
    }
    ASSERT_EQ(RunText(b.squirrel, "local t = BMvDeb.ProcTimer(); for (local i = 0; i < 2000; i++) {}\n"
                                  "Running <- t.GetNowTime() > 0 ? 1 : 0; t.End(); local a = t.GetTime();\n"
                                  "for (local i = 0; i < 2000; i++) {} Frozen <- (t.GetNowTime() == a) ? 1 : 0;\n"
                                  "t.ReStart(); Again <- t.GetNowTime() < a + 1 ? 1 : 0;"),
              1);
    EXPECT_EQ(RootInt(b.squirrel, "Running"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "Frozen"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "Again"), 1);
}

TEST_F(SoundManagerTest, ScriptsStopReadAndFadeTheSoundLists)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    CSEff_ElementList* normal = CSoundEffect_Manager::AddList("normal_se");
    CSEff_ElementList* own = CSoundEffect_Manager::AddList(std::to_string(int(p.ownerSlot)).c_str());
    CSEff_ElementList* other = CSoundEffect_Manager::AddList("stage");
    CSoundEffect_Element* shared = AddElement(*normal, 0);
    CSoundEffect_Element* mine = AddElement(*own, 1);
    CSoundEffect_Element* stage = AddElement(*other, 0);
    shared->userParam = 7;
    mine->userParam = 9;

    struct ReadCase {
        const char* call;
        int32_t withObject, withoutObject;
    };
    const ReadCase reads[] = {
        {"BSound.SE_GetUserParam({ num = 0 })", 7, 7},
        {"BSound.SE_GetUserParam({ type = 3, num = 0 })", 7, 7},  // any other type reads "normal_se"
        {"BSound.SE_GetUserParam({ type = 0, num = 1 })", 9, 0},  // the object's own list
        {"BSound.SE_GetUserParam({ num = 5 })", 0, 0},
        {"BSound.SE_GetUserParam({ num = -1 })", 0, 0},
        {"BSound.SE_GetUserParam({ num = \"0\" })", 0, 0},
        {"BSound.SE_GetUserParam(0)", 0, 0},
        {"BSound.SE_GetBufferSize({ type = 0, num = 1 }) == 4410 * 2 ? 1 : 0", 1, 0},
        {"BSound.SE_GetBufferSize({ type = 0, num = 0 })", 0, 0},
    };
    for (int withObject = 0; withObject < 2; ++withObject) {
        std::optional<CBtlStatusStack_Auto> onStack;
        if (withObject) onStack.emplace(p);
        for (const ReadCase& r : reads) {
            ASSERT_EQ(RunText(b.squirrel, std::string("R <- ") + r.call + ";"), 1) << r.call;
            EXPECT_EQ(RootInt(b.squirrel, "R"), withObject ? r.withObject : r.withoutObject) << r.call;
        }
    }

    // Stopping needs a current object; type -1 stops "normal_se" only, another type every list.
    for (CSoundEffect_Element* e : {shared, mine, stage}) e->Play();
    ASSERT_EQ(RunText(b.squirrel, "BSound.SE_Stop({});"), 1);
    EXPECT_TRUE(shared->IsPlaying());
    CBtlStatusStack_Auto onStack(p);
    ASSERT_EQ(RunText(b.squirrel, "BSound.SE_Stop({ type = 0, num = 0 }); BSound.SE_Stop({});"), 1);
    EXPECT_FALSE(shared->IsPlaying());
    EXPECT_TRUE(mine->IsPlaying());
    EXPECT_TRUE(stage->IsPlaying());
    ASSERT_EQ(RunText(b.squirrel, "BSound.SE_Stop({ type = 0, num = 1 });"), 1);
    EXPECT_FALSE(mine->IsPlaying());
    ASSERT_EQ(RunText(b.squirrel, "BSound.SE_Stop({ type = 3, fadetime = 30 });"), 1);
    EXPECT_EQ(stage->fadeTotal, 30) << "every list fades out over the given frames";

    // Fades and the battle music number.
    const int32_t bgmNumber = GetBattleBgmNumber();
    ASSERT_EQ(RunText(b.squirrel, "BSound.SE_SetFade({ val = 40, time = 10 }); BSound.Voice_SetFade({ val = -5 });"
                                  "BSound.BGM_SetFade({ val = 150, time = 5 }); BSound.BGM_SetFade(3); BSound.BGM_SetNum(12);"),
              1);
    EXPECT_EQ(GetSeFade(0)->targetLevel, 40);
    EXPECT_EQ(GetSeFade(0)->totalFrames, 10);
    EXPECT_EQ(GetSeFade(1)->targetLevel, 0);
    EXPECT_EQ(GetSeFade(1)->totalFrames, 0);
    EXPECT_EQ(GetBgmFade().targetLevel, 100);
    EXPECT_EQ(GetBgmFade().totalFrames, 5);
    EXPECT_EQ(GetBattleBgmNumber(), 12);
    GetBgmFade().Reset();
    SetBattleBgmNumber(bgmNumber);
}

TEST_F(SoundManagerTest, TheSystemListScriptReadsADrawThirtyZerosAndMinusOne)
{
    TempDataFolder folder;
    SyntheticBattle b;
    CRandomGenerator expected = b.world.random;
    folder.Write("se/normal_se_list.txt",
                 "SeList_Table <- { Path = [\"se/\"], Status = {\n"
                 "  [SeFunc.GetParam(0) % 1000 + 1000] = { file = \"draw\" },\n"
                 "  [SeFunc.GetParam(30) + 20] = { file = \"zero\" },\n"
                 "  [SeFunc.GetParam(31) + 10] = { file = \"last\" },\n"
                 "} };");
    EXPECT_EQ(LoadNormalSeListWithParams(), 1);
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("normal_se");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CountElements(), 3);
    EXPECT_NE(list->Get(expected.Next() % 1000 + 1000), nullptr);
    EXPECT_NE(list->Get(20), nullptr);
    EXPECT_NE(list->Get(9), nullptr);
    // Without the file no list is built and the step still answers 1.
    CSoundEffect_Manager::RemoveAllLists();
    std::filesystem::remove(folder.path() / "se/normal_se_list.txt");
    EXPECT_EQ(LoadNormalSeListWithParams(), 1);
    EXPECT_EQ(CSoundEffect_Manager::GetList("normal_se"), nullptr);
    SetSeFuncParams(std::array<int32_t, 32>{});
}

TEST(SampleBattleScripts, LoadAndRunTheSampleFighters)
{
    TempDataFolder folder;
    HostScope scope;
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    CSquirrel* sq = scope.host.GetSquirrel();
    ASSERT_NE(sq->FindScript("_com_base_"), -1);

    std::unique_ptr<CharaStatusData> status;
    ASSERT_EQ(CharaStatusData_LoadFromFile_Sq("./data/sample/sample_status.txt", sq, status), 1);
    EXPECT_EQ(status->HpDivRatio, (std::array<int32_t, 4>{100, 0, 0, 0}));
    EXPECT_EQ(status->KXT.MaxKeepTime, 600);
    EXPECT_EQ(status->KXT.BreakTime, 600);

    SyntheticBattle b;
    std::strcpy(b.data->patterns[0]->name, "stand");
    std::strcpy(b.data->patterns[1]->name, "punch");
    CBtlMoveList list;
    ASSERT_TRUE(list.Load(sq, "data/sample/sample_mv.txt", "sample_MoveTable"));
    CBattleMoveScripts scripts;
    for (int i = 0; i < 2; ++i) scripts.SetMoveList(b.P(i).id, &list);
    b.world.SetScriptHost(&scripts);
    for (int i = 0; i < 2; ++i) {
        CMvRequest r;
        r.name = "Mv_Neutral";
        b.P(i).pendingMove.AssignIfPriority(r, true);
        chara::ApplyMoveRequest(b.P(i), true);
    }
    CMvRequest punch;
    punch.name = "Mv_Punch";
    b.P(1).pendingMove.AssignIfPriority(punch, true);
    bool punched = false;
    for (int frame = 0; frame < 30; ++frame) {
        UpdateBattleCharacters();
        punched = punched || (b.P(1).currentMove.name == "Mv_Punch" && b.P(1).player.pattern == 1);
        if (punched && b.P(1).currentMove.name == "Mv_Neutral") break;
    }
    EXPECT_TRUE(punched);
    EXPECT_EQ(b.P(1).currentMove.name, "Mv_Neutral");
    EXPECT_EQ(b.P(1).player.pattern, 0);
    EXPECT_EQ(b.P(1).previousMove.words[0], 1);  // the punch's move code
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Neutral");
    b.world.SetScriptHost(nullptr);
}

TEST(CoreScripts, HitPointsSourceDamageModeAndReverseCorrection)
{
    ScriptedBattle b(kMoveTable);
    auto call = [&](const std::string& expression) {
        RunText(b.squirrel, "Result <- " + expression + ";");
        return RootInt(b.squirrel, "Result");
    };
    EXPECT_EQ(call("tKVB.HP_Add({ hp = 5 })"), 0);  // no current object
    GetSceneVsCharaNo() = 6;
    EXPECT_EQ(call("BMvCore.VsScreen_GetCharaNo()"), 6);  // needs no object
    GetSceneVsCharaNo() = 0;
    PLAYER_DATA& p = b.battle.P(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.definition->maxLife = 12000;
    p.definition->regenDelay = 30;
    p.health = p.recoverableHealth = 10000;
    CBtlStatusStack_Auto current(p);
    // Nobody held and no tag side: both partners are no object.
    EXPECT_EQ(call("BMvCore.GetCaptureCharaData().IsDone + BMvCore.GetPertnerCharaData().IsDone"), 0);
    EXPECT_EQ(call("BMvCore.GetMyCharaData().IsDone"), 1);

    struct HpCase {
        const char* args;
        int32_t result, health, recoverable;
    };
    for (const HpCase& c : {HpCase{"{ hp = -3000, hpsource = -1000 }", 1, 7000, 9000},
                            HpCase{"{ hp = 9000 }", 1, 12000, 12000},  // both at most the maximum
                            HpCase{"{ hp = -99999, hpsource = 5 }", 1, 0, 12000},
                            HpCase{"7", 1, 0, 12000}}) {  // a non-table adds nothing
        p.regenDelay = 0;
        EXPECT_EQ(call(std::string("tKVB.HP_Add(") + c.args + ")"), c.result) << c.args;
        EXPECT_EQ(p.health, c.health) << c.args;
        EXPECT_EQ(p.recoverableHealth, c.recoverable) << c.args;
        EXPECT_EQ(p.regenDelay, 30) << c.args;
    }
    b.battle.world.g.PauseFlag = 1;
    EXPECT_EQ(call("tKVB.HP_Add({ hp = 100 })"), 0);
    EXPECT_EQ(p.health, 0);
    b.battle.world.g.PauseFlag = 0;

    // The source-damage mode keeps a running value when the new flag carries 0x80.
    TIMED_OVERRIDE<uint8_t>& mode = p.overrides.damageSourceMode;
    EXPECT_EQ(call("tKVB.HP_SourceDamMode({ value = 3, time = 5, flag = 0x80 })"), 1);
    EXPECT_EQ(std::tuple(mode.value, mode.frames, mode.clearMask), std::tuple(uint8_t(3), 5, uint8_t(0x80)));
    EXPECT_EQ(call("tKVB.HP_SourceDamMode({ value = 9, time = 20, flag = 0x80 })"), 1);
    EXPECT_EQ(std::tuple(mode.value, mode.frames, mode.clearMask), std::tuple(uint8_t(3), 5, uint8_t(0x80)));
    EXPECT_EQ(call("tKVB.HP_SourceDamMode({ value = 0x1ff, time = 20, flag = 0x101 })"), 1);
    EXPECT_EQ(std::tuple(mode.value, mode.frames, mode.clearMask), std::tuple(uint8_t(0xff), 20, uint8_t(1)));

    // The reverse correction stays in 0..10000; a shorter recovery keeps the running one.
    p.reductionValue = 500;
    p.reductionDelay = 90;
    EXPECT_EQ(call("tKVB.ReverseCorrect_Set({ hosei = -20000, recovery = 30 })"), 0);
    EXPECT_EQ(std::pair(p.reductionValue, p.reductionDelay), std::pair(0, 90));
    call("tKVB.ReverseCorrect_Set({ hosei = 6000 })");
    call("tKVB.ReverseCorrect_Set({ hosei = 6000, recovery = 120 })");
    EXPECT_EQ(std::pair(p.reductionValue, p.reductionDelay), std::pair(10000, 120));
}

// The replay control and the match layer as the mode checks read them.
struct MatchState : IBattleReplayServices, IBattleOnlineServices {
    int32_t replayMode = 0;
    bool online = false;
    int32_t sides[2] = {-1, -1};
    int32_t ReplayMode() override { return replayMode; }
    bool IsNetworkBattle() override { return online; }
    int32_t MatchSideNumber(int which) override { return sides[which & 1]; }
};

TEST(CoreScripts, PlayModeAndEnemySideFollowTheDemoReplayAndMatchLayer)
{
    ScriptedBattle b(kMoveTable);
    MatchState match;
    b.battle.world.ConnectServices(match);
    struct Case {
        int32_t demo, replayMode;
        bool online;
        int32_t side0, side1, slot, notPlay, notEnemy;
    };
    for (const Case& c : {Case{0, 0, false, -1, -1, 0, 0, 0}, Case{1, 0, false, -1, -1, 0, 1, 0},
                          Case{0, 2, false, -1, -1, 0, 1, 0}, Case{0, 1, false, -1, -1, 0, 0, 0},
                          Case{0, 0, true, -1, -1, 0, 1, 1}, Case{0, 0, true, 0, 1, 0, 0, 0},
                          Case{0, 0, true, 0, 1, 1, 0, 1}}) {
        b.battle.world.status.demo = c.demo;
        match.replayMode = c.replayMode;
        match.online = c.online;
        match.sides[0] = c.side0;
        match.sides[1] = c.side1;
        CBtlStatusStack_Auto current(b.battle.P(c.slot));
        RunText(b.squirrel, "A <- tKVB.IsNotPlayMode(); B <- tKVB.IsNotEnemySide();");
        EXPECT_EQ(RootInt(b.squirrel, "A"), c.notPlay) << c.demo << c.replayMode << c.online << c.slot;
        EXPECT_EQ(RootInt(b.squirrel, "B"), c.notEnemy) << c.demo << c.replayMode << c.online << c.slot;
    }
    b.battle.world.status.demo = 0;
    b.battle.world.ResetServices();
}

// A script hands one pattern command to the battle's interpreter; the clamp command (type 29:
// keep the screen x on one side of params[1]) shows which parameters arrived.
TEST(MoveScripts, StdCallReadsIntegerParametersAndHonoursTheStopList)
{
    ScriptedBattle b(kMoveTable);
    RunText(b.squirrel, "function Std(t) { ::Result <- BMvIf.StdCall(t); }");
    auto call = [&](const std::string& argument) {
        RunText(b.squirrel, "Std(" + argument + ");");
        return RootInt(b.squirrel, "Result");
    };
    EXPECT_EQ(call("{ type = 29 }"), 0);  // no current object
    PLAYER_DATA& p = b.battle.P(1);
    auto screenX = [&] { return (p.posX >> 7) + 320; };
    {
        CBtlStatusStack_Auto current(p);
        EXPECT_EQ(call("{ type = 0, param = [1] }"), 0);
        EXPECT_EQ(call("5"), 0);
        p.posX = (600 - 320) * 128;
        EXPECT_EQ(call("{ type = 29, param = [0, 400, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12] }"), 1);
        EXPECT_EQ(screenX(), 400);
        // Only integer elements count; anything else passes 0.
        EXPECT_EQ(call("{ type = 29, param = [0, 2.5, 1] }"), 1);
        EXPECT_EQ(screenX(), 0);
        b.battle.world.stopList.AddFullStop(10);
        b.battle.world.stopList.Step([](const BTL_STOP_ENTRY&) { return false; });  // no longer new
        EXPECT_EQ(call("{ type = 29, param = [0, 300, 0] }"), 0);  // the stop list holds the object
        EXPECT_EQ(screenX(), 0);
    }
}

// Match preparation on the sample data folder: both fighters get the sample character's hit-box
// data, their move lists through the builder and their status into their definitions; the battle
// reaches the lists through the program's script host that the game-data start-up installs.
TEST(MatchPreparation, SampleFightersPlayAPunchThroughTheProgramScriptHost)
{
    TempDataFolder folder;
    HostScope scope;
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    AddCharacterSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    SyntheticBattle b;
    CJudraDataPtr sample(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", sample.get(), kJudraModeSeparate));
    SetupFighter(b.world, 0, sample.get(), 0, -20000);
    SetupFighter(b.world, 1, sample.get(), 1, 20000);
    ASSERT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    EXPECT_EQ(&b.world.Scripts(), &GetBattleMoveScripts());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(BuildPlayerMoveList(b.P(i), "./data/sample/sample_mv.txt", "sample"));
        ASSERT_NE(GetPlayerMoveList(b.P(i)), nullptr);
        EXPECT_EQ(GetPlayerMoveList(b.P(i))->GetName(), "sample_MoveTable");
        ASSERT_EQ(LoadPlayerCharaStatus(b.P(i), "./data/sample/sample_status.txt"), 1);
        const CHARA_DEFINITION& def = *b.P(i).definition;
        EXPECT_EQ(def.attackRate, 105);
        EXPECT_EQ(def.guardRange, 48000);
        EXPECT_EQ(def.vsAtkVal, 25);
        EXPECT_EQ(def.vsDefValHp, (std::array<int32_t, 4>{0, 5, 10, 15}));
        EXPECT_EQ(def.cpVecMinusAir, (std::vector<std::array<int32_t, 2>>{{10, 2}, {20, 4}}));
        EXPECT_EQ(def.word1, 1);  // the cleared definition's own values stay
    }
    EXPECT_EQ(LoadPlayerCharaStatus(b.P(0), "./data/sample/missing_status.txt"), 0);
    EXPECT_EQ(b.P(0).definition->attackRate, 105);

    for (int i = 0; i < 2; ++i) {
        CMvRequest r;
        r.name = "Mv_Neutral";
        b.P(i).pendingMove.AssignIfPriority(r, true);
        chara::ApplyMoveRequest(b.P(i), true);
        EXPECT_EQ(b.P(i).player.pattern, 0);
    }
    CMvRequest punch;
    punch.name = "Mv_Punch";
    b.P(0).pendingMove.AssignIfPriority(punch, true);
    int punchFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        UpdateBattleCharacters();
        if (b.P(0).currentMove.name == "Mv_Punch" && b.P(0).player.pattern == 1) ++punchFrames;
        if (punchFrames > 0 && b.P(0).currentMove.name == "Mv_Neutral") break;
    }
    EXPECT_GT(punchFrames, 10);  // the punch pattern plays its three frames (14 ticks)
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Neutral");
    EXPECT_EQ(b.P(0).player.pattern, 0);
    EXPECT_EQ(b.P(0).previousMove.name, "Mv_Punch");
    EXPECT_EQ(b.P(1).currentMove.name, "Mv_Neutral");
    EXPECT_TRUE(BattleStatusStack().Empty());

    // A released player drops its list; the VM's end releases the lists still loaded into it.
    b.P(0).ReleaseData();
    EXPECT_EQ(GetPlayerMoveList(b.P(0)), nullptr);
    CBtlMoveList* left = GetPlayerMoveList(b.P(1));
    EXPECT_EQ(left->IsLoaded(), 1);
    scope.host.Destroy();
    EXPECT_EQ(left->IsLoaded(), 0);
    EXPECT_EQ(left->GetVM(), nullptr);
    EXPECT_FALSE(b.world.Scripts().CallMoveEvent(b.P(1), "Update"));
}

}  // namespace

namespace {

TEST(MoveScripts, StdCallRunsOnePatternCommand)
{
    ScriptedBattle b(kMoveTable);
    PLAYER_DATA& p = b.battle.P(0);
    CBtlStatusStack_Auto onStack(p);
    // Type 29 clamps x at 200 pixels from the screen's left; a string element reads 0.
    p.posX = (10 - 320) * 128;
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvIf.StdCall({ type = 29, param = [0, 200, \"x\"] });"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 1);
    EXPECT_EQ(p.posX, (200 - 320) * 128);
    ASSERT_EQ(RunText(b.squirrel, "A <- BMvIf.StdCall({ type = 0, param = [0, 300] });"), 1);
    EXPECT_EQ(RootInt(b.squirrel, "A"), 0) << "type 0 does nothing";
    EXPECT_EQ(p.posX, (200 - 320) * 128);
}

}  // namespace

namespace {

TEST(MoveScripts, CatchCheckSeesTheCandidate)
{
    const std::string table = std::string(kMoveTable) +
                              "P0_MoveTable.CheckAttackCatch <- function(width) {\n"
                              "  ::Width <- width; ::Seen <- BMvCore.GetParamCharaData(0).isdone(); return 0; };\n";
    ScriptedBattle b(table);
    // One frame with a catch box in extra slot 9 and an attack box with its record.
    CJudraDataPtr data(NewJudraData());
    auto pattern = std::make_unique<CJudraPattern>();
    auto f = std::make_unique<CJudraFrame>();
    f->own = std::make_unique<CJudraRecordStore>();
    f->duration = 60;
    f->endCode = 3;
    f->state = &f->own->states.emplace_back();
    f->bodySlots.resize(10, nullptr);
    f->bodySlots[0] = &f->own->boxes.emplace_back(CJudraBox{-10, -80, 10, 0, 0});
    f->bodySlots[9] = &f->own->boxes.emplace_back(CJudraBox{0, -90, 40, 0, 0});
    f->attackSlots.push_back(&f->own->boxes.emplace_back(CJudraBox{0, -60, 40, -40, 0}));
    f->attack = &f->own->attacks.emplace_back();
    f->attack->atgd = 1;
    pattern->frames.push_back(std::move(f));
    data->patterns[0] = std::move(pattern);
    PLAYER_DATA& catcher = b.battle.P(0);
    PLAYER_DATA& attacker = b.battle.P(1);
    for (PLAYER_DATA* p : {&catcher, &attacker}) {
        p->player.data = p->patternTable = data.get();
        chara::ChangePattern(*p, 0, 0);
    }
    catcher.posX = -1000;
    attacker.posX = 1000;
    attacker.hitsLeft = 1;
    catcher.overrides.catchRequest = ATK_CATCH_REQUEST{0, 0, 0, 10, 0, 0x1};
    b.battle.world.charaList.Build();
    ASSERT_EQ(RunText(b.squirrel, "Seen <- -1; Outside <- BMvCore.GetParamCharaData(0).isdone();"), 1);
    EXPECT_EQ(CheckAttackCatch(catcher.overrides.catchRequest, catcher), 0) << "the script refused";
    EXPECT_EQ(RootInt(b.squirrel, "Seen"), 1) << "the candidate was readable during the check";
    EXPECT_GT(RootInt(b.squirrel, "Width"), 0) << "the script is told the overlap width";
    EXPECT_EQ(RootInt(b.squirrel, "Outside"), 0);
    EXPECT_EQ(ParamCharaData(), nullptr);
}

// While "CheckSousai" decides, the parameter character is the other attack: pushed, it answers
// with its own move.
TEST(MoveScripts, ClashCheckSeesTheOtherAttack)
{
    const std::string table = std::string(kMoveTable) +
                              "P0_MoveTable.CheckSousai <- function() {\n"
                              "  local c = BMvCore.GetParamCharaData(0);\n"
                              "  if (c.push()) { ::Seen <- BMvTbl.GetMvName(); c.pop(); } return 0; };\n";
    ScriptedBattle b(table);
    CJudraDataPtr data(NewJudraData());
    auto pattern = std::make_unique<CJudraPattern>();
    auto f = std::make_unique<CJudraFrame>();
    f->own = std::make_unique<CJudraRecordStore>();
    f->duration = 60;
    f->endCode = 3;
    f->state = &f->own->states.emplace_back();
    f->bodySlots.resize(2, nullptr);
    f->bodySlots[0] = &f->own->boxes.emplace_back(CJudraBox{-10, -80, 10, 0, 0});
    f->attackSlots.push_back(&f->own->boxes.emplace_back(CJudraBox{0, -60, 40, -40, 0}));
    f->attack = &f->own->attacks.emplace_back();
    f->attack->atgd = 1;
    pattern->frames.push_back(std::move(f));
    data->patterns[0] = std::move(pattern);
    for (int i = 0; i < 2; ++i) {
        PLAYER_DATA& p = b.battle.P(i);
        p.player.data = p.patternTable = data.get();
        chara::ChangePattern(p, 0, 0);
        p.posX = i == 0 ? -1000 : 1000;
        p.hitsLeft = 1;
        p.overrides.clashClass = {1, 0, 0, 30};
    }
    b.battle.P(1).currentMove.name = "Mv_Punch";
    b.battle.world.charaList.Build();
    EXPECT_TRUE(CheckSousai(b.battle.P(0)));
    EXPECT_EQ(SqGetStdStringSlot(Sqrat::RootTable(b.squirrel.GetVM()), "Seen", ""), "Mv_Punch");
    EXPECT_EQ(b.battle.P(0).hitsLeft, 1) << "the script refused the clash";
    EXPECT_EQ(ParamCharaData(), nullptr);
}

}  // namespace
