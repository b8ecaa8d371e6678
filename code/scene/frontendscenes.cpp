/*
 * Ties each scene id below to the function that runs its frames. Only function addresses are
 * handed over, so no scene code runs during registration.
 */
#include "code/scene/frontendscenes.h"

#include "code/scene/arcadeoption/arcadeoptionmenu.h"
#include "code/scene/bootscene.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/coursemenu/coursemenu.h"
#include "code/scene/ending/endingscene.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/ranking/rankingscene.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/title/titlescene.h"
#include "code/sceneproc/sceneproc.h"

void RegisterFrontEndScenes()
{
    SetSceneFrameFunction(kBootSceneId, &BootSceneFrame);
    SetSceneFrameFunction(kSceneTitle, &TitleSceneFrame);
    SetSceneFrameFunction(kSceneMainMenu, &MainMenuSceneFrame);
    SetSceneFrameFunction(kSplashSceneId, &SplashSceneFrame);
    // This id is a bare number while the other calls use named constants, so a search for a scene
    // constant will not find it. A change of the developer list's id has to be made here by hand.
    SetSceneFrameFunction(4, &DevModeListProc);
    SetSceneFrameFunction(kSceneOptions, &OptionCSSceneProc);
    SetSceneFrameFunction(kSceneCharaSelectId, &CharaSelectSceneProc);
    // The id and the function carry different names here; this line is what joins the two.
    SetSceneFrameFunction(kSceneCourseMenu, &ArcadeMenuSceneProc);
    SetSceneFrameFunction(kArcadeOptionSceneId, &ArcadeOptionMenuProc);
    SetSceneFrameFunction(kSingleMenuSceneId, &SingleMenuProc);
    SetSceneFrameFunction(kSceneReplayViewerId, &ReplayViewerProc);
    SetSceneFrameFunction(kSceneRankingId, &RankingSceneProc);
    SetSceneFrameFunction(kSceneEndingId, &EndingSceneProc);
}
