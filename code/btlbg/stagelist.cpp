#include "code/btlbg/stagelist.h"

#include "librariesandsdks/dxtools/dxfile.h"

namespace {
// The stage records belong to the stage code; the least form only keeps whether the list loaded.
bool g_stageListLoaded = false;
}  // namespace

void FreeStageList()
{
    g_stageListLoaded = false;
}

bool LoadStageList()
{
    g_stageListLoaded = FileExists("./bg/BgList.txt");
    return g_stageListLoaded;
}
