#include "tools/sample_battlescript.h"

#include "tools/sample_com.h"
#include "tools/sampledata.h"

#include <string>

namespace {

constexpr const char* kBattleInit =
    "// Battle start-up: the table every move script shares.\n"
    "BattleCommon <- {\n"
    "  NeutralMove = \"Mv_Neutral\",\n"
    "  function ToNeutral() { BMvTbl.SetNextMoveTable(::BattleCommon.NeutralMove); }\n"
    "};\n";

constexpr const char* kBattleStd =
    "// The standard battle script: wall bounces and the standard move helpers.\n"
    "Battle_Std <- {\n"
    "  function GetWallBoundVector() { return -1; }\n"
    "  function FinalizeToNeutral() { if (BMvTbl.FromFinalize() == 0) ::BattleCommon.ToNeutral(); }\n"
    "};\n";

constexpr const char* kStatus =
    "Battle_Status <- {\n"
    "  StartPosition = 320,\n"
    "  AttackRate = 105,\n"
    "  GuardRange = 48000,\n"
    "  VS_AtkVal = 25,\n"
    "  CP_VecMinus_Air = [{ num = 10, minus = 2 }, { num = 20, minus = 4 }],\n"
    "  ComboRate = 96,\n"
    "  HpDivValue = [10000, 0, 0, 0],\n"
    "  HpDivRatio = [100],\n"
    "  MvActionParam = [{ pos = 0, finishtype = 1, gaugeplusval = [100, 100, 100, 100] }],\n"
    "  KXT = { MaxKeepTime = 600 }\n"
    "};\n";

constexpr const char* kMoveTable =
    "sample_MoveTable <- {\n"
    "  Mv_Neutral = {\n"
    "    function Init() { BMvTbl.SetPattern(\"stand\"); }\n"
    "  },\n"
    "  Mv_Punch = {\n"
    "    function Init() { BMvTbl.SetPattern(\"punch\"); BMvTbl.SetMoveCode(1); }\n"
    "    function FrameUpdate() { if (BMvTbl.CheckPattern(\"stand\")) BMvTbl.SetFinalize(0); }\n"
    "    function Finalize() { ::BattleCommon.ToNeutral(); }\n"
    "  }\n"
    "};\n";

}  // namespace

void AddBattleScriptSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("script/Battle_Init.txt", kBattleInit);
    data.AddLooseText("script/Battle_Std.txt", kBattleStd);
    AddComSampleData(data);
    data.AddLooseText("data/sample/sample_status.txt", kStatus);
    data.AddLooseText("data/sample/sample_mv.txt", kMoveTable);
    // The same scripts under the names match preparation builds: ordinary (0) and boss (9) files.
    for (const char* variant : {"0", "9"}) {
        data.AddLooseText(std::string("data/sample/sample_sc_") + variant + ".txt", kStatus);
        data.AddLooseText(std::string("data/sample/sample_mv_") + variant + ".txt", kMoveTable);
    }
}
