#include "code/scene_sub/netwidgets/netnowloading.h"

#include "code/panimanager/pani_frame.h"
#include "code/sceneproc/loading/nowloading.h"

void DrawSharedNowLoading()
{
    GetNowLoading().Draw();
}

void UpdateSharedNowLoading()
{
    GetNowLoading().Update();
}

void SetNowLoadingPriority(int32_t priority)
{
    CNowLoading& loading = GetNowLoading();
    loading.frameCounter = 0;
    loading.shown = 0;
    loading.alpha = 0;
    loading.animationLayer = priority;
    if (loading.built == 0) return;
    loading.animations.Reset();
    if (CPaniData_Anime* anime = loading.animations.GetCAnime("data")) {
        anime->SetPrio(priority);
        anime->colour &= 0x00FFFFFFu;
    }
}
