/*
 * Loads the battle's script tables and text files at the program's request and keeps the shared
 * hit-box view mode. The vector, battle-info and bound-effect loaders each use a table source that
 * lives just for the call, while the two CSV texts stay in this file's own tables.
 */
#include "code/btlfunc/btltables.h"

#include "code/btlfunc/btlbattleinfo.h"
#include "code/btlfunc/btlboundeff.h"
#include "code/btlfunc/btlvectortable.h"
#include "code/loadcharaset/sqtablesource.h"

#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/dxfile.h"

namespace {

CCsvStringTable g_exStrings;
CCsvStringTable g_singlePlayRankText;

}  // namespace

bool LoadVectorTable()
{
    CSqTableSource vm;
    return LoadVectorTable(vm);
}

bool LoadBattleInfo()
{
    CSqTableSource vm;
    return GetBattleInfo().Load(vm);
}
bool LoadBoundEffTable()
{
    CSqTableSource vm;
    return BoundEffTable().Load(vm);
}

int32_t SetupBattleInfoEntries() { return 0; }
bool LoadSinglePlayRankText() { return g_singlePlayRankText.Load("System/str_jp/SinglePlayRankText.csv"); }
bool LoadExStringFile() { return g_exStrings.Load("./System/stringfile.csv"); }
// The menu definitions belong to the pause and training menus, which are not built yet.
char* LoadPauseMenuIni() { return nullptr; }
char* LoadTrainingMenuIni() { return nullptr; }
// Buffers must come from new[]; the null that both menu loaders return is also accepted.
void FreeMenuIniBuffer(char* buffer) { delete[] buffer; }
void SetupTutorialCharacters() {}
void ResetTutorialSelection() {}

// Returned by reference, so callers read and set the same word.
int32_t& BattleHitBoxViewMode()
{
    static int32_t mode = 0;
    return mode;
}
