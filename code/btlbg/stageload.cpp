/*
 * Takes one stage at a time through load, use and release, tracked by three file-wide flags.
 * Loading the scene sets the current stage index, which the target creation and the battle
 * resources then read, so it has to come first. The flags let those later steps run once;
 * releasing the scene clears all three, while releasing only the graphics leaves them as they are.
 */
#include "code/btlbg/stageload.h"

#include <cstdio>

#include "code/btlbg/stagedraw.h"
#include "code/btlbg/stagelight.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageobjects.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/fbxex/fbxexrender.h"

namespace {

int32_t SceneLoaded = 0;
int32_t TargetsCreated = 0;
int32_t ResourcesLoaded = 0;

}  // namespace

int LoadStageFbxScene(int32_t index)
{
    const STAGE_LIST_ENTRY* entry = GetStageListEntry(index);
    if (entry == nullptr) return 0;
    int result = 0;
    if (entry->dataFile[0] != '\0') {
        char path[96];
        // Folder S1 under the root bg gives bg\S1\bg.fbx; a path over 95 characters is cut, not
        // written past the buffer.
        std::snprintf(path, sizeof(path), "%s\\%s\\bg.fbx", GetStageRootFolder(), entry->dataFile);
        LoadModelScene(path);
        SceneLoaded = 1;
        // The folder is recorded so that the loaded-folder query answers for this stage.
        SetLoadedStageFolder(entry->dataFile);
        // Targets made for another stage do not belong to this one.
        TargetsCreated = 0;
        result = 1;
    }
    LoadStageLighting(index);
    SetCurrentStageIndex(index);
    return result;
}

int EnsureStageRenderTargets()
{
    if (TargetsCreated) return 1;
    if (GetStageListEntry(GetCurrentStageIndex()) != nullptr) CreateStageTargets();
    TargetsCreated = 1;
    return 1;
}

int LoadBattleStageResources()
{
    if (ResourcesLoaded) return 1;
    // Has to come before the load hook, because it calls the matching release hook.
    ReleaseStageGraphics();
    if (const auto load = GetStageBlackoutHooks().load) load();
    // The scripts ask the battle for its stage's number.
    Battle().scriptWords.bgNumber = GetCurrentStageIndex();
    // The result is ignored: a stage without an object file still counts as having its resources
    // in.
    ReloadStageObjects();
    ResourcesLoaded = 1;
    return 1;
}

int RecreateStageTargets()
{
    return CreateStageTargets();
}

bool IsStageReady()
{
    // Index 0 is a real stage and -1 means none, hence the comparison with >= 0.
    return GetCurrentStageIndex() >= 0 && SceneLoaded && ResourcesLoaded && TargetsCreated;
}

bool AreStageResourcesLoaded() { return ResourcesLoaded != 0; }

void ReleaseStageGraphics()
{
    if (const auto release = GetStageBlackoutHooks().release) release();
    ReleaseStageSurfaces();
    ReleaseStageObjects();
}

bool IsStageSceneLoaded() { return SceneLoaded != 0; }
bool AreStageTargetsCreated() { return TargetsCreated != 0; }

void ReleaseStageScene()
{
    SetCurrentStageIndex(-1);
    SceneLoaded = 0;
    SetLoadedStageFolder("");
    ReleaseModelScene();
    ResourcesLoaded = 0;
    TargetsCreated = 0;
}

void ReleaseStage()
{
    ClearStageLighting();
    ReleaseStageGraphics();
    ReleaseStageScene();
}
