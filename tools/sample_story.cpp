#include "tools/sample_story.h"

#include <cstdio>
#include <vector>

#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

// Route 0: a talk, a battle, a save point that sets flag A, a talk that needs A, a battle and the
// ending. Route 1: a battle first, then two talks in one chapter, a save point and a last talk.
constexpr const char* kRouteTable = R"(// The story routes: elements run in order; a save point closes a chapter.
Route_Table <- {
    scriptpath = "./BattleRes/talk/script/99story/",
    List = [
        { StageTable = [
            { type = "talk", script = "100" },
            { type = 0 },
            { type = "savepoint", flag = ["A"] },
            { type = "talk", script = "101", checkFlag = ["A"] },
            { type = 0 },
            { type = "ending" },
        ] },
        { StageTable = [
            { type = 0 },
            { type = "talk", script = "200" },
            { type = "talk", script = "201" },
            { type = "savepoint", flag = ["b"] },
            { type = "talk", script = "202", checkFlag = ["B"] },
        ] },
    ]
};
)";

// The sample fighter's talk before its first arcade stage: one page over the battle.
constexpr const char* kStageTalk = "// Before the first stage.\r\nSample Fighter: The first stage. Ready?\\k\r\n";

std::vector<uint8_t> Plate(uint32_t colour)
{
    return WriteTga(64, 32, std::vector<uint32_t>(64 * 32, colour));
}

}  // namespace

void AddStorySampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("BattleRes/talk/script/99story/_table.txt", kRouteTable);
    AddStageTalkSampleData(data);
    const uint32_t colours[] = {0xFF204060, 0xFF406080, 0xFF6080A0};
    for (int i = 0; i < 3; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "grpdat/csstory/csstory%02d.tga", i);
        data.AddLoose(path, Plate(colours[i]));
    }
}

void AddStageTalkSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_50_01.txt", kStageTalk);
}
