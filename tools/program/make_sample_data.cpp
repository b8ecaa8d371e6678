// make_sample_data <folder>: writes a data folder the program can start in. Each content group
// adds its files with one call below.
#include <cstdio>
#include <string>

#include "tools/sample_battledata.h"
#include "tools/sample_character.h"
#include "tools/sample_pat.h"
#include "tools/sample_screenparts.h"
#include "tools/sample_storefront.h"
#include "tools/sampledata.h"
#include "tools/sample_text.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data <folder>\n");
        return 2;
    }
    CSampleDataBuilder data(argv[1]);
    AddCoreSampleData(data);
    AddPatSampleData(data);
    AddTextSampleData(data);
    AddScreenPartSampleData(data);
    AddCharacterSampleData(data);
    AddBattleDataSampleData(data);
    AddStorefrontSampleData(data);

    std::string problem;
    if (!data.Finish(&problem)) {
        std::fprintf(stderr, "make_sample_data: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
