#include "tools/sample_matchprep.h"

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/sampledata.h"

#include <cstdint>
#include <vector>

namespace {

// The parry finishes silently; the punch is announced.
constexpr const char* kFinishList = R"(// Finishing moves of the sample fighter.
FinishList_Table <- [
    { name = "Mv_Parry", type = 0, category = 1, noannounce = 1 },
    { name = "Mv_Punch", type = 0, category = 2 },
];
)";

// The fighter's sounds: a hit and a voice. The result word names the opposing fighter.
constexpr const char* kSeList = R"(// Sounds of the sample fighter.
SeFunc.SetParam(31, SeFunc.GetParam(30));
SeList_Table <- {
    Volume = 10000,
    TableNum = 1,
    Path = ["data/sample/se/"],
    Status = {
        [0] = { file = "sample_hit", category = 0, prio = 0 },
        [1] = { file = "sample_voice", volumetype = 1 },
    }
};
)";

}  // namespace

void AddMatchPrepSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("data/sample/_finish_list.txt", kFinishList);
    data.AddLooseText("data/sample/sample_se_list.txt", kSeList);
    data.AddLoose("data/sample/se/sample_hit.wav", soundfile::ToneWav(220.0, 0.08, 0.4f));
    data.AddLoose("data/sample/se/sample_voice.wav", soundfile::ToneWav(440.0, 0.25, 0.4f));
}
