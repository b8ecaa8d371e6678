#include "tools/sample_battledata.h"

#include <algorithm>

#include "tools/charapalettewriter.h"
#include "tools/sampledata.h"

namespace {

// Blues like the sprite container's own palette, and a warmer alternate of the same shades.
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
    "    { name_short = \"sample\", name_long = \"Sample Fighter\", name_str = \"Sample\",\r\n"
    "      order = 1, stage = 1, bgm = 1 },\r\n"
    "  ],\r\n"
    "  SelectTable = [ [0] ],\r\n"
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

}  // namespace

void AddBattleDataSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("System/BtlCharaTbl.txt", kCharaTable);
    data.AddLooseText("System/BtlCharaTbl_str.ini", kCharaNames);
    data.AddLoose("data/sample/sample.pal", WriteCharaPaletteFile({Shades(false), Shades(true)}));
    data.AddLooseText("BattleRes/BattleTable/battle_table_sample.txt", kStageTable);
}
