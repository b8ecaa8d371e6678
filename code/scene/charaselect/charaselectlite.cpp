#include "code/scene/charaselect/charaselectlite.h"

#include <memory>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kCourseMenuScene = 6;
constexpr int32_t kSkillTrainingMode = 4;
constexpr int32_t kLastModeIndex = 6;

// The loader: the chosen system voice takes effect before the mode starts.
class CCSelLightResourceThread : public CSceneResourceThread {
protected:
    int Run() override
    {
        ApplySystemVoiceSetting(0);
        SetResult(1);
        return 1;
    }
};

struct LightSelectScene {
    int32_t state = -1;
    int32_t stateFrames = 0;
    int32_t frames = 0;
    int32_t finished = 0;
};

LightSelectScene g_charaSelectLiteScene;
std::unique_ptr<CCSelLightResourceThread> g_loader;

void SetState(int32_t state)
{
    g_charaSelectLiteScene.state = state;
    g_charaSelectLiteScene.stateFrames = 0;
}

void StartMode(const CCharaSelectLite& lite)
{
    const LightSelectMode mode = LightSelectModeOf(lite.modeIndex);
    for (int32_t side = 0; side < 2; ++side) AssignPlayerPad(side, lite.pad[size_t(side)], 0);
    StartGameMode(lite.side, mode.playType, lite.startValue, mode.modeCode, false, lite.startExtra);
    const int32_t chara = lite.choice[size_t(lite.side != 0 ? 1 : 0)].chara;
    if (chara >= 0 && chara < kCharaRecordCount) ++GetSideCharaRecord(lite.side != 0 ? 1 : 0, chara).useCount;
    g_loader = std::make_unique<CCSelLightResourceThread>();
    g_loader->Start();
}

// The choice into the per-side records the full character select fills.
void CopyChoices(const CCharaSelectLite& lite)
{
    const int32_t playerSide = lite.side != 0 ? 1 : 0;
    for (int32_t side = 0; side < 2; ++side) {
        const CCharaSelectLite::Choice& c = lite.choice[size_t(side)];
        PLAYER_SELECT& select = GetPlayerSelect(side);
        select.ownerSide = side;
        select.chara = c.chara;
        select.color = c.colour;
        select.param = 0;
        CSelSideState& selectSide = GetCharaSelectSide(side);
        selectSide.chara = c.chara;
        selectSide.color = c.colour;
        selectSide.param = 0;
        // The control type the menu chose is the side's from here on, as a full select commits it.
        GetCharaSelectWork().controlType[size_t(side)].value = c.controlType;
        SideControlType(side) = c.controlType;
        BATTLE_PC_INFO& info = GetPcInfo(side);
        if (side != playerSide) {
            // The mode picks the opponent later.
            info.chara = -1;
            info.color = c.colour;
        } else {
            info.chara = c.chara;
            info.color = c.colour;
            info.ClearStageHistory();
            info.ResetForNewMatch();
            // A route of one cleared stage: the course menu fills or replaces it (survival draws
            // the first opponent into it), and the after-battle booking counts stages against it.
            info.SetSingleStageRoute();
            AssignPlayerPad(side, lite.pad[size_t(side)], 0);
            info.setupWords[0] = 0;
            CPlayerResult& record = GetSidePlayerResult(side);
            record.Reset();
            ++record.setupCount;
            record.inUse = 1;
            record.kind = 1;
            // The player plays as the stored player: its bests are the ones the run's results
            // are judged against.
            CopyLocalPlayerRecordToSide(side);
        }
    }
}

}  // namespace

void CCharaSelectLite::Reset()
{
    choice = {};
    side = 0;
    pad = {-1, -1};
    modeIndex = 0;
    startExtra = -1;
    CSoundEffect_Manager::HoldFades();
}

CCharaSelectLite& GetCharaSelectLite()
{
    static CCharaSelectLite record;
    return record;
}

LightSelectMode LightSelectModeOf(int32_t modeIndex)
{
    switch (modeIndex) {
    case 0: return {0, 0};
    case 1: return {0, 2};
    case 2: return {0, 3};
    case 3: return {0, 4};
    case 4: return {5, 8};
    case 5: return {0, 6};
    case 6: return {0, 7};
    default: return {0, 8};
    }
}

void LightSelectStep()
{
    ++g_charaSelectLiteScene.stateFrames;
    ++g_charaSelectLiteScene.frames;
    CCharaSelectLite& lite = GetCharaSelectLite();
    switch (g_charaSelectLiteScene.state) {
    case 0:
        StartMode(lite);
        SetState(1);
        break;
    case 1:
        // A loader that could not start is not running either: the scene goes on at once.
        if (g_loader != nullptr && g_loader->IsRunning() != 0) break;
        if (g_loader != nullptr) g_loader->Join();
        CSoundEffect_Manager::ResumeFades();
        SetState(2);
        break;
    case 2:
        // The same set-up as the full screen's, without its previews: the side records, the
        // timer and the credit lines start as they would there, then take the menu's choice.
        SetupCharaSelectScreen(false);
        CopyChoices(lite);
        SetState(1000);
        break;
    case 1000:
        g_charaSelectLiteScene.finished = 1;
        SetState(-1);
        break;
    default: break;
    }
}

int32_t LightSelectSceneProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        g_charaSelectLiteScene = LightSelectScene{};
        g_charaSelectLiteScene.state = 0;
        scene.entryParameter = 0;
    }
    LightSelectStep();
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 10, true);
    if (g_charaSelectLiteScene.finished == 0) return 0;
    g_charaSelectLiteScene.finished = 0;
    if (g_loader != nullptr) g_loader->Join();
    g_loader.reset();
    const int32_t mode = GetCharaSelectLite().modeIndex;
    if (mode == kSkillTrainingMode) {
        CSceneControl::RequestVersusLoad(1, 0);
        scene.entryParameter = 1;
    } else if (mode >= 0 && mode <= kLastModeIndex) {
        ChangeScene(kCourseMenuScene);
        scene.entryParameter = 1;
    }
    return 0;
}

int32_t GetLightSelectState() { return g_charaSelectLiteScene.state; }
