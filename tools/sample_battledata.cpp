#include "tools/sample_battledata.h"

#include <algorithm>

#include "tools/charapalettewriter.h"
#include "tools/sampledata.h"

namespace {

// Blues like the sprite container's own palette (the first colour), and warmer shades of the same
// figure (the second colour, which side 2 gets when both sides pick the same fighter).
CharaPaletteColours Shades(bool warm)
{
    CharaPaletteColours p{};
    for (uint32_t i = 1; i < 256; ++i) {
        const uint32_t v = std::min<uint32_t>(255, i * 4);
        const uint32_t r = warm ? v : v / 4;
        const uint32_t b = warm ? v / 4 : v;
        p[i] = 0xFF000000u | (r << 16) | ((v / 2) << 8) | b;
    }
    return p;
}

constexpr const char* kCharaTable =
    "// The character table: one playable character.\r\n"
    "Chara_Table <- {\r\n"
    "  _FileType = 1,\r\n"
    "  Status = [\r\n"
    "    { name_short = \"sample\", name_long = \"Sample Fighter\", name_str = \"Sample\", name_master = \"sample\",\r\n"
    "      order = 1, stage = 1, bgm = 1 },\r\n"
    "  ],\r\n"
    "  SelectTable = [ [0, 99] ],\r\n"
    "  SelectDefault = [0, 0],\r\n"
    "  AcVsMes0 = \"Waiting for a challenger\",\r\n"
    "};\r\n";

constexpr const char* kCharaNames = "[data]\r\n000=Sample\r\n";

// Three opponents for every run: the open ones are drawn at random; the last is the boss.
constexpr const char* kStageTable =
    "local list = [ {\r\n"
    "  InvalidCharaList = [],\r\n"
    "  StageTable = [\r\n"
    "    { enemy = \"sample\", bg = -1, bgm = 1 },\r\n"
    "    { enemy = -1, bg = -1, talkR = 255, talkG = 255, talkB = 255 },\r\n"
    "    { enemy = \"sample\", bg = 1, boss = 1, windemo = 0 },\r\n"
    "  ],\r\n"
    "} ];\r\n"
    "Stage_Table <- { List = list };\r\n"
    "ScoreAttack_Table <- { List = list };\r\n"
    "TimeAttack_Table <- { List = list };\r\n";


// The battle parameters: the gauge rules shrink the defender's gain over long combos.
constexpr const char* kBattleInfo =
    "// Battle parameters.\r\n"
    "BattleInfo <- {\r\n"
    "  SPX_LimitVal_Attack = 48, SPX_GuardPlusVal_Attack = 85, SPX_LimitVal_Defence = 78,\r\n"
    "  SPX_DamagePlusVal = 30, SPX_DamagePlusZero = 111, SPX_GuardPlusVal = 15, SPX_GuardPlusZero = 89,\r\n"
    "  SPX_PlusCorrect = [ { val = 20, param = 80 }, { val = 50, param = 90 }, { val = 999, param = 100 } ],\r\n"
    "  SPX_PlusCorrect_ComboTime = [ { time = 600, param = 50, flags = 1 }, { time = 300, param = 75, flags = 1 },\r\n"
    "                                { time = 0, param = 100 } ],\r\n"
    "  SPX_PlusCorrectMessage = \"Gauge gain x\",\r\n"
    "  DamageVal_Ground = 100, DamageVal_Air = 100, DamageVal_Crouch = 100, DamageVal_Down = 80,\r\n"
    "  KXTJudge_FirstTime = 600, KXTJudge_DefaultTime = 600, KXTJudge_Add = 60, KXTJudge_Limit = 900,\r\n"
    "  KXTBoundTimePlus = [ { time = 60, val = 100 }, { time = 120, val = 150 }, { time = 240, val = 200 } ],\r\n"
    "};\r\n";

// The knock-back vectors: rows [number, x speed, y speed, x acceleration, y acceleration]; a
// stagger on the ground (marked so: a fighter hit again while it staggers takes the hit standing,
// not as one in the air), a launch that bounces off walls and ends lying down, the wall bounce,
// and status 12, the release of a fighter left held by a broken grab.
constexpr const char* kVectorTable =
    "// Knock-back vectors, hit stops and hit marks.\r\n"
    "VectorList <- {\r\n"
    "  Tbl = [\r\n"
    "    [0, 0, 0, 0, 0],\r\n"
    "    [1, -640, 0, 48, 0],\r\n"
    "    [2, -768, -2048, 0, 128],\r\n"
    "    [3, 512, -1536, 0, 128],\r\n"
    "    [4, -256, -1024, 0, 128],\r\n"
    "  ],\r\n"
    "  SetTbl = [\r\n"
    "    { number = 0, name = \"Stagger\", prio_vector = 100, ukemitime = 0,\r\n"
    "      tbl = [ { vector_num = 1, vector_time = 12, hit_pattern = \"hurt\", guard_pattern = \"guard\",\r\n"
    "                flags = [\"isgroundvector\"] } ] },\r\n"
    "    { number = 1, name = \"Launch\", prio_vector = 120, wallbound_vector = 2, ukemitime = 20,\r\n"
    "      tbl = [ { vector_num = 2, vector_time = -1, hit_pattern = \"fall\", flags = [\"boundwall\"] },\r\n"
    "              { vector_num = 0, vector_time = 40, hit_pattern = \"down\", flag_down = true, ground_ukemi_num = 0 } ] },\r\n"
    "    { number = 2, name = \"WallBound\", prio_vector = 120, ukemitime = 15,\r\n"
    "      tbl = [ { vector_num = 3, vector_time = -1, hit_pattern = \"fall\" },\r\n"
    "              { vector_num = 0, vector_time = 40, hit_pattern = \"down\", flag_down = true } ] },\r\n"
    "    { number = 12, name = \"StuckRelease\", prio_vector = 200,\r\n"
    "      tbl = [ { vector_num = 4, vector_time = -1, hit_pattern = \"fall\" } ] },\r\n"
    "  ],\r\n"
    "};\r\n"
    "HitStopList <- {\r\n"
    "  Light = { value = 8, countervalue = 10 }, Middle = { value = 10, countervalue = 13 },\r\n"
    "  Heavy = { value = 12, countervalue = 16 },\r\n"
    "};\r\n"
    "HitMarkList <- {\r\n"
    "  List = [ { name = \"punch\", word = \"Eff_Hit_PunchA\" }, { name = \"kick\", word = \"Eff_Hit_KickA\" } ],\r\n"
    "  Guard = { word = \"Eff_Hit_Guard\" }, GuardEx = { word = \"Eff_Hit_GuardEx\" },\r\n"
    "  CounterHit = { word = \"Eff_Hit_Counter\" },\r\n"
    "};\r\n";

}  // namespace

void AddBattleDataSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("System/BtlCharaTbl.txt", kCharaTable);
    data.AddLooseText("System/BtlCharaTbl_str.ini", kCharaNames);
    data.AddLoose("data/sample/sample.pal", WriteCharaPalettePages({Shades(false), Shades(true)}));
    // The story's talk character wears the sample figure's colours.
    data.AddLoose("data/_talk/npc000/npc000.pal", WriteCharaPalettePages({Shades(false), Shades(true)}));
    // The online menus' avatars and dot faces read the character's palettes from its numbered
    // folder: the same two colours.
    data.AddLoose("data/chr000/sample.pal", WriteCharaPalettePages({Shades(false), Shades(true)}));
    data.AddLooseText("BattleRes/BattleTable/battle_table_sample.txt", kStageTable);
    data.AddLooseText("data/BattleInfo.txt", kBattleInfo);
    data.AddLooseText("data/VectorTable.txt", kVectorTable);
}
