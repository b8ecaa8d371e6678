#include "tools/sample_effects.h"

#include <string>
#include <vector>

#include "tools/jud6writer.h"
#include "tools/sampledata.h"

namespace {

// A common effect: `frames` frames of `duration` each; the layers stay empty (nothing is drawn from
// sprites). Its first frame carries a vanish command with the end operand set, so the effect is
// erased when the pattern comes back round to that frame.
JudraPatternDesc Effect(int number, const char* name, int frames, int duration)
{
    JudraPatternDesc p;
    p.number = number;
    p.name = name;
    p.lookupName = name;
    for (int i = 0; i < frames; ++i) {
        JudraFrameDesc f;
        f.graphics.duration = static_cast<uint16_t>(duration);
        f.graphics.endCode = i + 1 == frames ? 2 : 1;
        f.graphics.jumpFrame = 0;
        if (i == 0) f.ifRecords.push_back(CJudraIfRecord{2, {0, 0, 1}});
        p.frames.push_back(f);
    }
    return p;
}

constexpr const char* kBoundEff =
    "Chara_BoundEff_Table <- {\r\n"
    "  Status = [\r\n"
    "    null,\r\n"
    "    { times = 40, effinterval = 8, effname = \"Eff_Dust\", colortype = 2, colorinterval = 10,\r\n"
    "      color = [ 0xFF4020, 0x2040FF ] },\r\n"
    "  ],\r\n"
    "};\r\n";

constexpr const char* kSampleStrings =
    "[data]\r\n"
    "000 = Sample\r\n"
    "001 = Take this!   // the projectile call\r\n"
    "002 = Not yet.\r\n";

}  // namespace

void AddEffectSampleData(CSampleDataBuilder& data)
{
    data.AddLoose("data/common/common.dat",
                  WriteJudraFile({Effect(28, "Eff_Hit_PunchA", 3, 2), Effect(29, "Eff_Hit_KickA", 3, 2),
                                  Effect(30, "Eff_Hit_Guard", 2, 2), Effect(31, "Eff_Hit_Counter", 4, 2),
                                  Effect(32, "Eff_Sousai", 4, 3), Effect(33, "Eff_Dust", 2, 4)}));
    // The common effect data set's description: its patterns, without sprites of their own.
    data.AddLooseText("data/effect.txt", "[System]\r\nProjectName = effect\r\n[DataFile]\r\nFileNum = 1\r\nFile00 = common/common.dat\r\n");
    data.AddLooseText("data/BoundEff.txt", kBoundEff);
    data.AddLooseText("data/Sample/_string.txt", kSampleStrings);
}
