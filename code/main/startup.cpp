// StartUpInit, InitApplication and ShutdownApplication: what the main thread brings up before the
// first frame and releases after the last, in that order.
#include "code/btlbg/screencompose.h"
#include "code/btlfunc/btlframe.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/main/gamethread.h"
#include "code/main/mainwindow.h"
#include "code/main/winmain.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/savedata.h"
#include "code/scene/frontend.h"
#include "code/sceneproc/sceneproc.h"
#include "code/talk/talk.h"
#include "host/msgbox.h"
#include "librariesandsdks/dxtools/eventlog.h"
#include "librariesandsdks/dxtools/randomgenerator.h"
#include "librariesandsdks/dxtools/strformat.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/netplay.h"
#include "platform/input.h"

namespace {
constexpr int32_t kFullVolume = 10000;
}

int32_t ComputeBgmVolume(int32_t setting, int32_t masterPercent, bool quiet, bool soundInQuietState)
{
    int32_t volume = setting * 100;
    if (volume > kFullVolume) volume = kFullVolume;
    if (volume < 0) volume = 0;
    if (masterPercent != 100) {
        volume = volume * masterPercent / 100;
    }
    if (quiet && !soundInQuietState) {
        return 0;
    }
    return volume;
}

void ApplyBgmVolume()
{
    BgmVolumeState& bgm = GetBgmVolumeState();
    const int32_t volume = ComputeBgmVolume(bgm.bgmSetting, bgm.masterPercent, bgm.quietState != 0,
                                            GetGameSettings().soundInQuietState != 0);
    if (bgm.bgmState <= 5 && bgm.bgmBuffer != nullptr) {
        bgm.bgmBuffer->SetVolume(volume);
    }
    bgm.fullVolume = kFullVolume;
    bgm.settingVolume = ComputeBgmVolume(bgm.bgmSetting, bgm.masterPercent, false, true);
    ApplyVoiceSeVolume();
}

int32_t StartUpInit()
{
    host::Window* window = GetMainWindowHandle();
    ResetSystemSaveImage();
    if (!plx::GetInputDeviceManager().Initialize(window)) {
        GetEventLog().Write("StartUpInit", 280, "failure hid initialized");
        return 0;
    }
    if (GfxCreateDirect3D() == 0) {
        host::MessageBox(window, "Failed in initialization of Direct3D", "Error", host::MB_OK);
        return 0;
    }
    GfxInitDefaultDrawList();
    GfxSetScreenScalingOff();
    if (InitGraphics(window) != 1) {
        return 0;
    }
    return 1;
}

int32_t InitApplication()
{
    GetFrameControl().stepCountdown = 0;

    // The shared buffers and locks of the string helpers come into being here, on the main thread,
    // before any other thread can use them.
    StrToUpper("a");
    StrToLower("a");
    StrFormat("%d", 0);
    std::wstring wide;
    StrFormatAssignW(wide, L"%d", 0);

    ReseedAll();

    CSaveDataSet::AttachSettingBlocks();
    CSaveDataSet::AttachRecordBlocks();
    CSaveDataSet::AttachSoundBlock();

    {
        CPadSetting_Manager padSettings;
        padSettings.Load();
    }

    CPlayerResult::Setup();
    BgmVolumeState& bgm = GetBgmVolumeState();
    bgm.quietState = 1;

    CreateSoundDevice();
    StopBgm();
    bgm.bgmState = 2;
    ApplyBgmVolume();

    ReserveTutorialCharacters(100);
    ReleaseBattleCharacters();
    FreeTalkResourceRecorder();

    if (GetToolMode() == 0) {
        CReliableChannel::InitAllRings();
        ResetRttProbeRing();
        SetupModelShader();
        SetupNowLoading();
        ApplyBgmVolume();
        LoadAppMovieList();
        SceneState& scene = GetSceneState();
        scene.sceneId = 2;
        scene.entryParameter = 1;
        scene.sceneFlag = 1;
    }
    return 1;
}

int32_t ShutdownApplication()
{
    CSceneResourceThread::JoinTracked();

    ReleaseNetworkTables();
    ReleaseReplayViewerList();
    ReleaseProfileTables();
    ClearNetworkMessageTable();
    ClearNetworkDialogKeyTable();
    ClearNetworkDialogTable();
    CloseNetworkDialog();
    CTalkMessageConfig::UnloadAll();
    ReleaseSharedWindowTextures();
    ReleasePauseAndTrainingMenus();
    ReleaseFrontEndCache();

    ReleaseSceneResourceObject();
    StopAppMovie();
    SetCurrentMovieIndex(-1);
    DeleteAppMovie();

    ReleaseModelShader();

    ReleaseAllScenes();
    GfxClearSpriteTextureCache();
    CSoundEffect_Manager::RemoveAllLists();
    ReleaseSoundDevice();

    plx::GetInputDeviceManager().Release();
    GfxShutdownDirect3D();
    GfxShutdownDefaultDrawList();
    return 1;
}
