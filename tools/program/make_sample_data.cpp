// make_sample_data <folder>: writes a data folder the program can start in. Each content group
// adds its files with one call below.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/sample_netmenu.h"
#include "tools/sample_matchprep.h"
#include "tools/sample_savedata.h"
#include "tools/sample_replayview.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_boot.h"
#include "tools/sample_character.h"
#include "tools/sample_charaselect.h"
#include "tools/sample_effects.h"
#include "tools/sample_endscreens.h"
#include "tools/sample_frontend.h"
#include "tools/sample_customize.h"
#include "tools/sample_gallery.h"
#include "tools/sample_hud.h"
#include "tools/sample_options.h"
#include "tools/sample_ranking.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_single.h"
#include "tools/sample_vsscreen.h"
#include "tools/sample_story.h"
#include "tools/sample_pat.h"
#include "tools/sample_commandlist.h"
#include "tools/sample_screenparts.h"
#include "tools/sample_sound.h"
#include "tools/sample_stage.h"
#include "tools/sample_netdialog.h"
#include "tools/sample_storefront.h"
#include "tools/sampledata.h"
#include "tools/sample_text.h"
#include "tools/sample_tutorial.h"
#include "tools/sample_windemo.h"
#include "tools/sample_acresult.h"
#include "tools/sample_training.h"

namespace {

// Takes the stream so that requested help goes to standard output and the usage after a wrong call
// to standard error.
void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "usage: make_sample_data <folder>\n"
                     "Writes a data folder the game can start in (the folder is made when missing).\n");
}

}  // namespace

// Ends with 0 only when Finish succeeded, 1 when it failed, and 2 when just the usage was printed,
// for --help too.
int main(int argc, char** argv)
{
    // One argument, the folder; anything that looks like an option is not taken for a folder name.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 2;
    }
    // The count is tested first, so argv[1] is read only when it is there. A folder whose name
    // starts with a dash can still be given as ./-name; an empty name is refused.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        // Only a lone dashed argument is named; two arguments or none get the usage alone.
        if (argc == 2 && argv[1][0] == '-') std::fprintf(stderr, "make_sample_data: unknown option %s\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    // One builder collects all the groups. No result is checked between the calls; Finish is the
    // one place where failure is tested.
    CSampleDataBuilder data(argv[1]);
    AddCoreSampleData(data);
    AddPatSampleData(data);
    AddHudSampleData(data);
    AddTextSampleData(data);
    AddSaveDataSampleData(data);
    AddReplayViewSampleData(data);
    AddScreenPartSampleData(data);
    AddCommandListSampleData(data);
    AddTrainingSampleData(data);
    // The fighter is spread over several groups: its sprites come from here, its palettes from the
    // battle data, its status, moves and commands from the battle scripts. The last two write to
    // data/sample, so renaming that folder means changing both.
    AddCharacterSampleData(data);
    AddBattleDataSampleData(data);
    AddEffectSampleData(data);
    AddSoundSampleData(data);
    AddStageSampleData(data);
    // Calls AddComSampleData itself, so that group has no line of its own here.
    AddBattleScriptSampleData(data);
    AddStorefrontSampleData(data);
    AddNetworkDialogSampleData(data);
    AddMatchOverlaySampleData(data);
    AddBgSelectSampleData(data);
    AddBootSampleData(data);
    AddEndScreenSampleData(data);
    AddFrontEndSampleData(data);
    AddOptionSampleData(data);
    AddCharaSelectSampleData(data);
    AddMatchPrepSampleData(data);
    AddTutorialSampleData(data);
    AddSingleMenuSampleData(data);
    AddVsScreenSampleData(data);
    AddWinDemoSampleData(data);
    AddAcResultSampleData(data);
    AddStorySampleData(data);
    AddReplayViewerSampleData(data);
    AddNetworkMenuSampleData(data);
    AddRankingSampleData(data);
    AddGallerySampleData(data);
    AddCustomizeSampleData(data);

    std::string problem;
    // Comes after the last group; on failure the text it leaves in `problem` is printed.
    if (!data.Finish(&problem)) {
        std::fprintf(stderr, "make_sample_data: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
