#include "code/scene/ending/endingscene.h"

#include <cstdio>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/scene/ending/endingbook.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kGameOverScene = 18;

CScene_Ending g_ending;

// What the ending frees of the battle, on set-up and on leaving.
void ReleaseBattleLeftovers()
{
    ReleaseBattleCharacters();
}

void DrawPlaceholder(const CScene_Ending& ending)
{
    DrawSysFontText(100, 100, "Ending Scene !!!!", 1);
    char line[64];
    const uint32_t n = ending.frameCounter;
    std::snprintf(line, sizeof line, "%u:[%u:%u]", n, n / 60, (n % 60) * 100 / 60);
    DrawSysFontText(100, 120, line, 1);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF006400u, 0, true);
}

}  // namespace

int32_t EndingSceneProc()
{
    SceneState& scene = GetSceneState();
    CScene_Ending& ending = g_ending;
    SceneRequestWords& words = GetSceneRequestWords();
    if (scene.entryParameter != 0) {
        // Only a cleared single-player arcade run is booked; a second entry books a second clear.
        if (IsNormalBattle()) {
            const int32_t side = GetBtlStatus().localSide != 0 ? 1 : 0;
            BookArcadeRunClear(GetPcInfo(side).chara, GetGameModeWords().extraB);
        }
        ReleaseBattleLeftovers();
        // The ending's talk runs without the battle's stage: no floor reflections.
        SetTalkWordC(0);
        StopBgm();
        StartBgm();
        ending.frameCounter = 0;
        ending.finished = 0;
        // The special arcade variants end with talk 80, the others with talk 90.
        const int32_t set = CurrentTalkRoute().scriptSet;
        ending.talkRunning = set == 6 || set == 7 ? StartTalk80(0) : StartTalk90(0);
        scene.entryParameter = 0;
    }
    if (ending.talkRunning != 0) {
        const bool failed = IsTalkFailed();
        const bool over = failed || UpdateTalkAndCheckEnd();
        DrawTalkScene();
        if (over) {
            // A talk left from its pause menu for the title has asked for the title itself.
            const int32_t leftForTitle = failed ? 0 : ApplyTalkExitRequest();
            EndTalk();
            ending.talkRunning = 0;
            ending.finished = 1;
            if (leftForTitle != 0) {
                ReleaseBattleLeftovers();
                return 1;
            }
        }
    } else if (ending.finished == 0) {
        if (ending.frameCounter > uint32_t(kEndingPlaceholderFrames)) ending.finished = 1;
        ++ending.frameCounter;
        DrawPlaceholder(ending);
    }
    ScreenInterruptibleFlag() = 1;
    if (CheckSceneInterrupt()) {
        EndTalk();
        ending.talkRunning = 0;
        words.endingNextScene = kEndingInterrupted;
        LeaveSceneForInterrupt();
        StopBgm();
        ReleaseBattleLeftovers();
        return 1;
    }
    if (ending.finished == 0 && scene.entryParameter == 0) return 1;
    if (words.endingNextScene == kEndingToGameOver) {
        // The end screen waits for the credit sides to be idle: the player's side closes.
        GetAppCredit().CloseSideAtRunEnd(GetBtlStatus().localSide);
        ChangeScene(kGameOverScene);
    } else {
        words.demoBattle[0] = words.demoBattle[1] = 0;
        scene.titleEntryMode = 1;
        ChangeScene(kSceneTitle);
    }
    StopBgm();
    ReleaseBattleLeftovers();
    return 1;
}
