#include "code/scene/frontend/frontendscenes.h"

#include "code/scene/acresult/acresult.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/arcadeoption/arcadeoptionmenu.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/battle/battlescene.h"
#include "code/scene/charaselect/bgselectlinks.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/charaselect/charaselectlite.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/sideplates.h"
#include "code/scene/coursemenu/coursemenu.h"
#include "code/scene/customize/customizescene.h"
#include "code/scene/ending/endingscene.h"
#include "code/scene/gallery/galleryscene.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/single/memoryepisode.h"
#include "code/scene/story/storyselect.h"
#include "code/scene/ranking/rankingscene.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene/networkmenucs/networkmenuscene.h"
#include "code/scene/networkmenucs/netwidgetsteps.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/title/titlescene.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/scene/talkscene/talkhost.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene_sub/savemessagedlg.h"


namespace {


}  // namespace

void RegisterFrontEndScenes()
{
    // The battle HUD draws the players' name plates.
    InstallBattleNamePlates();
    // The save flows ask their questions in the scene's message dialogs.
    InstallSaveMessageDialogs();
    // The stage and music select panel lists the stage list's stages and plays the characters'
    // stage music.
    InstallBgSelectLinks();
    // The talks the front end's scenes start take their route, input and scene changes from it.
    RegisterTalkHostHooks();
    // The online menu and the replay viewer load the online menu resources' groups, which fill and
    // empty the online widgets' parts through these steps.
    InstallNetworkWidgetResourceSteps();
    // What the scene switch releases of these scenes: character select's screen, the
    // after-battle scene and the single-player menu at shut-down, the match slots with the
    // battle's characters.
    GetSceneProcHooks().releaseCharaSelect = &ReleaseCharaSelectScreen;
    GetSceneProcHooks().releaseAfterBattle = &ReleaseAfterBattleScene;
    GetSceneProcHooks().releaseSingleMenu = &SingleMenuRelease;
    GetSceneProcHooks().releaseMatchSlots = &ReleaseMatchSlots;
    SetSceneFrameFunction(kBootSceneId, &BootSceneFrame);
    SetSceneFrameFunction(kSceneTitle, &TitleSceneFrame);
    SetSceneFrameFunction(kSceneMainMenu, &MainMenuSceneFrame);
    SetSceneFrameFunction(kSplashSceneId, &SplashSceneFrame);
    SetSceneFrameFunction(4, &DevModeListProc);
    SetSceneFrameFunction(kSceneOptions, &OptionCSSceneProc);
    SetSceneFrameFunction(kSceneCharaSelectId, &CharaSelectSceneProc);
    SetSceneFrameFunction(kSceneCourseMenu, &ArcadeMenuSceneProc);
    SetSceneFrameFunction(kArcadeOptionSceneId, &ArcadeOptionMenuProc);
    SetSceneFrameFunction(kSingleMenuSceneId, &SingleMenuProc);
    SetSceneFrameFunction(42, &LightSelectSceneProc);
    SetSceneFrameFunction(48, &MemoryEpisodeProc);
    SetSceneFrameFunction(kSceneTutorial, &TutorialSceneProc);
    // The match loop: versus screen, battle, after-battle scene; the attract demonstration.
    ConnectProgramBattle();
    SetSceneFrameFunction(kSceneVersusLoad, &VsScreenFrame);
    SetSceneFrameFunction(kSceneVersusVariant, &VsDemoFrame);
    SetSceneFrameFunction(kSceneBattle, &BattleSceneProc);
    SetSceneFrameFunction(kSceneWinDemo, &AfterBattleSceneFrame);
    SetSceneFrameFunction(kStorySelectScene, &StorySelectSceneProc);
    RegisterTalkScenes();
    for (int32_t scene : {kAcResultTime, kAcResultScore, kAcResultSurvival}) SetSceneFrameFunction(scene, &AcResultSceneProc);
    SetSceneFrameFunction(kSceneReplayViewerId, &ReplayViewerProc);
    SetSceneFrameFunction(kSceneRankingId, &RankingSceneProc);
    SetSceneFrameFunction(kSceneEndingId, &EndingSceneProc);
    SetSceneFrameFunction(kGallerySceneId, &GallerySceneProc);
    RegisterCustomizeScene();
    SetSceneFrameFunction(kSceneOnlineMenu, &NetworkMenuSceneFrame);
}
