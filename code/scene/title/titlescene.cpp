#include "code/scene/title/titlescene.h"

#include "code/scene/gamemode/presetselections.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/scene/ranking/rankingscene.h"
#include "code/btlfunc/world/creditdisplay.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/padselect.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/transport/netframe.h"
#include "network/match/matchnotice.h"
#include "network/match/netmatchwords.h"
#include "network/match/onlineflags.h"

namespace {

TitleScene g_title;

constexpr const char* kTitleScript = "./grpdat/Title/title.txt";
constexpr const char* kTitleScriptName = "Scene_Title";
constexpr const char* kTitleTable = "Scene_TitleFunc";
constexpr int32_t kTitleDecideSe = 168;
// The title music, opened by the loader and started once the title call has played.
constexpr int32_t kTitleMusic = 1;
constexpr int32_t kEntryKeepMusic = 2, kEntryOnlineView = 100, kEntrySingleMenu = 10000;
constexpr int32_t kEntryModeKeepMusic = 10;
constexpr int32_t kTitleSceneCharaSelect = 24;
constexpr int32_t kSingleMenuFromTitle = 17;
constexpr int32_t kTitleScreenWidth = 1280, kTitleScreenHeight = 720;
constexpr int32_t kTitleFadeLayer = 1255, kBlackLayer = 256, kKeyGuideLayer = 1250;

void TitleSetState(TitleScene& t, int32_t state)
{
    t.state = state;
    t.frameCount = 0;
}

void TitleEnterScene(int32_t scene, int32_t entry = 1)
{
    GetSceneState().sceneId = scene;
    GetSceneState().entryParameter = entry;
}

// What the previous game left behind: its characters, talk, the voice loader, and the watch mode
// the main menu may have set (left on, the next versus of two players would run computer against
// computer).
void ReleasePreviousGame()
{
    ReleaseBattleCharacters();
    // No talk, battle state or continue voice outlives the game it belonged to.
    EndTalk();
    ReleaseSharedBattleData();
    ReleaseContinueVoice();
    GetSystemSoundLoader().Cancel();
    GetCpuVsCpuMode() = CpuVsCpuMode{};
}

// Entry: the title entry mode against a pending menu request, the music, the teardown of the
// previous game and the attract loop armed again.
void EnterTitle(int32_t entry)
{
    SceneState& scene = GetSceneState();
    if (scene.menuRequest != 0) {
        if (scene.titleEntryMode != 0) {
            scene.titleEntryMode = 0;
        } else {
            scene.titleEntryMode = kEntryModeKeepMusic;
            SetBgmLock(1);
        }
    } else if (scene.titleEntryMode == kEntryModeKeepMusic) {
        SetBgmLock(1);
    }
    CPadJoinCheck::Instance().Suppressed() = 1;
    CPadJoinCheck::Instance().Mode() = 0;
    if (entry == kEntryKeepMusic) {
        scene.titleEntryMode = kEntryModeKeepMusic;
    } else if (IsBgmLocked() == 0) {
        StopBgm();
        DeleteBgmStream();
    }
    // No pause and no new-record mark of the last run carries into the next.
    Battle().g.PauseRequest = 0;
    Battle().g.PauseFlag = 0;
    ClearRankingNewRecordRows(-1);
    if (g_title.finalized == 0) TitleSceneFinalize();
    ResetTitleScene();
    if (entry == 1) {
        StopBgm();
        ApplyMenuMusicVolume();
    }
    SaveAllSettingBlocks();
    ReleasePreviousGame();
    if (entry == kEntryOnlineView || entry == kEntrySingleMenu) {
        g_title.result = entry == kEntryOnlineView ? kTitleOnlineView : kTitleSingleMenu;
        TitleSetState(g_title, 4);
    }
    // The next game starts from the menus' own rules.
    GetBtlRules().SetFromMode();
    RefreshBattleHaltFlags();
    // No side is in play on the title: a line the last mode left (a versus pair's lines have no
    // timer) would stay active and hold the end screens of the next run, which wait for both sides
    // to be idle. The lines stand low, clear of the logo, and idle sides show the credit line.
    CAppCredit& credit = GetAppCredit();
    for (int32_t side : {0, 1}) credit.ResetSideState(side);
    credit.SetDisplayMode(kCreditLinesLow);
    credit.ShowCreditLine();
    scene.sceneFlag = 1;
    ApplyMenuMusicVolume();
    SetBgmLock(0);
    scene.entryParameter = 0;
}

// The pads in order 0 to 3: the first with confirm or start decides and gives the stored side.
void ReadTitlePads()
{
    for (int pad = 0; pad < 4 && g_title.result == 0; ++pad) {
        CPadState state;
        if (GetInputLockLevel() <= 0) state.MergePad(&GetMainPadInput(), pad, 1);
        if (state.IsConfirm(1) || IsStartPressedOnPad(pad)) {
            SetTitleResult(kTitleMainMenu, 1);
            GetSceneState().sceneFlag = 0;
            GetBtlStatus().localSide = pad == 0 ? 0 : 1;
        } else if (state.IsSelectPressed()) {
            // "Game Close" of the key guide: the quit result, and the program ends the way closing
            // the window ends it (the quit scene, which the scene switch answers with 0).
            SetTitleResult(kTitleQuit, 1);
            CSceneControl::RequestQuit();
        }
    }
}

void StepTitleCall(TitleScene& t)
{
    if (t.voiceState == kTitleVoiceDone) {
        StartBgm();
        t.voiceState = kTitleMusicStarted;
    }
    if (t.titleVoice == nullptr) return;
    if (t.frameCount == kTitleCallFrame && t.voiceState == kTitleVoiceIdle) {
        t.titleVoice->category = 1;
        t.titleVoice->ApplyCategoryVolume();
        t.titleVoice->Play();
        t.voiceState = kTitleVoicePlaying;
    } else if (t.voiceState == kTitleVoicePlaying && (!t.titleVoice->IsLoaded() || !t.titleVoice->IsPlaying())) {
        t.voiceState = kTitleVoiceDone;
    }
}

// Online precedence of the dispatch: true when an online return was served (or the notice
// overlay took the hand-over), so the title result is not used.
bool DispatchOnline()
{
    const OnlineMatchState& match = GetOnlineMatchState();
    OnlineReturnFlags& flags = GetOnlineReturnFlags();
    int step = 5;
    if (IsNetworkMatchSet() || flags.roomReturn == 1 || flags.roomClosed == 1 || flags.roomMessage == 1) {
        step = match.battlePhase != 0 ? 2 : 3;
    } else if (match.battlePhase != 0) {
        step = 2;
    } else if (IsLobbyJoinRequestPending() || flags.onlineReturn == 1) {
        step = 3;
    }
    if (step == 5) return false;
    if (step == 2) {
        if (match.lobbyJoin == 0) {
            step = 3;
        } else if ((IsNetworkMatchSet() && LocalOnlineSide() >= 0) || flags.roomMenuState == 1) {
            GetOnlineMatchState().lobbyJoin = 0;
            step = 3;
        } else {
            step = 4;
        }
    }
    if (step == 3) {
        // The background match notice has faded to its match: the title hands it over.
        if (MatchNotice& notice = GetMatchNotice(); notice.state == MatchNotice::kFaded) {
            notice.state = MatchNotice::kHandedOver;
            if (flags.noticeRequestCount == 1) {
                GetNetworkBattleSettings() = NetworkBattleSettings{4, {}};
                ApplyNetworkBattleSettings();
            }
            return true;
        }
    }
    CPadJoinCheck::Instance().Suppressed() = 0;
    if (flags.onlineReturn != 0 || flags.roomMessage != 0 || flags.roomClosed != 0 || flags.roomReturn == 0) {
        TitleEnterScene(kSceneOnlineMenu);
    } else if (flags.roomFlowRequest == 1) {
        GetVsScreenEntryWords() = VsScreenEntryWords{};
        TitleEnterScene(kSceneVersusLoad);
    } else {
        TitleEnterScene(kSceneOnlineMenu);
    }
    return true;
}

// The training entry of the title's pending menu request.
void EnterTrainingFromTitle()
{
    EnterTrainingSelect(GetBtlStatus().localSide);
}

}  // namespace

TitleScene& GetTitleScene()
{
    return g_title;
}

void EnterTrainingSelect(int32_t side)
{
    BTL_STATUS& play = GetBtlStatus();
    play.localSide = side != 0 ? 1 : 0;
    // Both sides' credit lines show the status of a training run.
    ClearCreditSideTexts();
    CAppCredit& credit = GetAppCredit();
    for (int32_t s : {0, 1}) credit.SetSideText(s);
    credit.ShowStatusLine();
    GetSceneState().sceneFlag = 0;
    ApplyMenuMusicVolume();
    play.battleMode = 3;
    GetBtlRules().SetFromMode();
    TitleEnterScene(kTitleSceneCharaSelect);
}

void ApplyMenuMusicVolume()
{
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
}

const char* TitleKeyGuideLine(int32_t language)
{
    struct Texts {
        const char* first;
        const char* second;
    };
    static const Texts kTexts[] = {
        {"\x83\x81\x83\x43\x83\x93\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xd6", "\x83\x51\x81\x5b\x83\x80\x8f\x49\x97\xb9"},
        {"Main Menu", "Game Close"},
        {"\xa5\x44\xb5\xe6\xb3\xe6", "\xb9\x43\xc0\xb8\xb5\xb2\xa7\xf4"},
        {"\xd6\xf7\xb2\xcb\xb5\xa5", "\xd3\xce\xcf\xb7\xbd\xe1\xca\xf8"},
        {"\xb8\xde\xc0\xce\xb8\xde\xb4\xba\xb7\xce", "\xb0\xd4\xc0\xd3\xc1\xbe\xb7\xe1"},
    };
    const Texts& texts = language >= 0 && language <= 4 ? kTexts[language] : kTexts[1];
    static char line[128];
    std::snprintf(line, sizeof line, "%%START%%%%OK%%%s %%SELECT%%%s", texts.first, texts.second);
    return line;
}

void ResetTitleScene()
{
    g_title.loaderDone = 0;
    g_title.state = 1;
    g_title.frameCount = 0;
    g_title.scriptRunning = 0;
    g_title.finalized = 0;
    g_title.result = 0;
    g_title.idleCount = 0;
    g_title.fadeCount = 0;
    g_title.voiceState = kTitleVoiceIdle;
}

void SetTitleResult(int32_t result, int32_t playSound)
{
    if (playSound != 0) {
        // The decide sound is heard even while the attract loop keeps the game quiet. Under the
        // manager's lock, so a loader thread cannot put a new system list in between.
        const auto lock = CSoundEffect_Manager::Lock();
        CSoundEffect_Element* element =
            CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, kTitleDecideSe);
        const uint8_t nomute = element != nullptr ? element->nomute : 0;
        if (element != nullptr) element->nomute = 1;
        CSoundEffect_Manager::PlaySystemSe(kTitleDecideSe);
        if (element != nullptr) element->nomute = nomute;
    }
    g_title.result = result;
    if (result != 0) TitleSetState(g_title, 4);
}

int32_t GetTitleResult() { return g_title.result; }
bool IsTitleFinalized() { return g_title.finalized != 0; }
bool IsTitleScriptRunning() { return g_title.scriptRunning != 0; }

void RestartTitleLoader()
{
    if (g_title.loader.handle != nullptr) {
        g_title.loader.Join();
        g_title.loader.Close();
    }
    g_title.loader.threadId = 1111;
    TitleSetState(g_title, g_title.loader.Start(&TitleLoaderThread, &g_title) != 0 ? 2 : 3);
}

void LoadTitleCallVoice(TitleScene& title)
{
    title.voiceState = kTitleVoiceIdle;
    title.titleVoice = std::make_unique<CSoundEffect_Element>();
    title.titleVoice->volume = CSoundEffect_Element::kFullVolume;
    const std::string path = std::string("./se/mainmenu_se/") + PickNavigatorFolder() + "/sys_010_s_0600";
    if (title.titleVoice->LoadFile(path.c_str()) == 0) title.titleVoice->LoadFile("./se/mainmenu_se/chr100/sys_010_s_0600");
}

uint32_t TitleLoaderThread(void* record)
{
    auto& title = *static_cast<TitleScene*>(record);
    ApplySystemVoiceSetting(0);
    title.script.Unload();
    if (CSquirrel* vm = GetBattleScriptVM(); vm != nullptr) title.script.Load(vm, kTitleScript, kTitleScriptName);
    title.script.CallTableFunction(kTitleTable, "Initialize");
    LoadTitleCallVoice(title);
    OpenBgmStream(kTitleMusic);
    title.loaderDone = 1;
    return 1;
}

void TitleSceneFinalize()
{
    if (GetSceneState().titleEntryMode != kEntryModeKeepMusic) StopBgm();
    if (g_title.finalized != 0) return;
    g_title.loader.Join();
    g_title.loader.Close();
    g_title.titleVoice.reset();
    g_title.script.CallTableFunction(kTitleTable, "Finalize");
    g_title.script.Unload();
    g_title.scriptRunning = 0;
    g_title.finalized = 1;
}

int32_t TitleWaitStart()
{
    ReadTitlePads();
    if (GetSceneState().sceneFlag == 0) ApplyMenuMusicVolume();
    StepTitleCall(g_title);
    if (g_title.result == 0) {
        if (g_title.idleCount > kTitleIdleLimit) {
            g_title.result = kTitleAttractDemo;
            TitleSetState(g_title, 4);
        }
        ++g_title.idleCount;
    }
    return 1;
}

void TitleSceneUpdate()
{
    TitleScene& t = g_title;
    ++t.frameCount;
    switch (t.state) {
    case 1:
        t.scriptRunning = 0;
        t.state = 0;
        t.frameCount = 0;
        if (GetSceneState().titleEntryMode != 0) {
            t.result = kTitleMainMenu;
            TitleSetState(t, 4);
            GetBtlStatus().localSide = 0;
            TitleSceneFinalize();
        } else {
            RestartTitleLoader();
        }
        break;
    case 2:
        if (t.loader.GetState() == 1) break;
        if (t.loader.handle != nullptr) {
            t.loader.Join();
            t.loader.Close();
            if (t.loaderDone != 0) t.scriptRunning = 1;
        }
        SelectSystemVoiceEntry();
        TitleSetState(t, 3);
        break;
    case 3: TitleWaitStart(); break;
    case 4:
        ++t.fadeCount;
        if (GetSceneState().titleEntryMode != 0) {
            t.fadeCount = kTitleFadeFrames;
            TitleLeaveDispatch();
        } else if (t.fadeCount >= kTitleFadeFrames) {
            TitleLeaveDispatch();
        }
        break;
    default: t.idleCount = 0; break;
    }
    if (t.scriptRunning != 0) t.script.CallTableFunction(kTitleTable, "Update");
}

void TitleSceneRender()
{
    if (g_title.fadeCount != 0) {
        const uint32_t alpha = uint32_t(std::min(g_title.fadeCount * 255 / kTitleFadeFrames, 255));
        DrawColorRectSolid(nullptr, 0, 0, kTitleScreenWidth, kTitleScreenHeight, alpha << 24, kTitleFadeLayer, true);
    }
    if (g_title.result == 0) {
        const char* line = TitleKeyGuideLine(GetCurrentLanguage());
        const int32_t width = MeasureKeyGuideText(100, line, 100, -1);
        DrawFontText(kTitleScreenWidth - 40 - width, kTitleScreenHeight - 32, line, GetKeyGuideButtonSheet(), 0xFFFFFFFF,
                     kKeyGuideLayer, 0, 100, 100, -1);
    }
    if (g_title.scriptRunning != 0) {
        g_title.script.CallTableFunction(kTitleTable, "Render");
    } else {
        DrawColorRectSolid(nullptr, 0, 0, kTitleScreenWidth, kTitleScreenHeight, 0xFF000000, kBlackLayer, true);
    }
}

int32_t TitleLeaveDispatch()
{
    if (DispatchOnline()) return 1;
    SceneState& scene = GetSceneState();
    if (scene.menuRequest == 2) {
        g_title.result = kTitleTraining;
        // Training straight from start-up fights the preset characters: the selection is skipped.
        PresetDefaultSelections();
        CPadSelect& select = CPadSelect::Instance();
        select.mode = 1;
        select.padOfSide[0] = 0;
        select.padOfSide[1] = -1;
        select.sideFlag[0] = select.sideFlag[1] = 0;
        AssignPlayersFromPadSelection();
        scene.menuRequest = 0;
    } else if (scene.menuRequest == 3) {
        CPadJoinCheck::Instance().Suppressed() = 0;
        scene.menuRequest = 0;
        TitleEnterScene(kSceneOnlineMenu);
        return 1;
    } else if (scene.menuRequest != 0) {
        scene.menuRequest = 0;
    }
    if (g_title.result >= kTitleQuit) g_title.result = kTitleQuit;
    if (g_title.result != kTitleNone) CPadJoinCheck::Instance().Suppressed() = 0;
    const int32_t side = GetBtlStatus().localSide;
    switch (g_title.result) {
    case kTitleDevModeList: CSceneControl::RequestDevModeList(); break;
    case kTitleMainMenu: CSceneControl::RequestMainMenu(); break;
    case kTitleLocalVersus:
        StartGameMode(side, 1, -1, 8, true, -1);
        CPadSelect::Instance().padOfSide[0] = 0;
        CPadSelect::Instance().padOfSide[1] = 1;
        AssignPlayersFromPadSelection();
        break;
    case kTitleAttractDemo:
        CSceneControl::RequestVersusVariant();
        break;
    case kTitleOnlineView: {
        const int32_t view = GetOnlineReturnFlags().pendingView;
        GetOnlineReturnFlags().pendingView = -1;
        if (view == 0 || view == 1) CSceneControl::RequestReplayViewer();
        else if (view == 2) TitleEnterScene(kSceneOnlineMenu);
        // No list to go back to: the main menu, rather than a title that shows nothing and
        // takes no key.
        else CSceneControl::RequestMainMenu();
        break;
    }
    case kTitleSingleMenu: CSceneControl::RequestSingleMenu(kSingleMenuFromTitle); break;
    case kTitleSinglePlay:
        StartGameMode(side, 0, -1, -1, true, -1);
        CPadSelect::Instance().padOfSide[side != 0 ? 1 : 0] = side != 0 ? 1 : 0;
        AssignPlayersFromPadSelection();
        break;
    case kTitleTraining: EnterTrainingFromTitle(); break;
    default: break;
    }
    return 1;
}

int32_t TitleSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) EnterTitle(scene.entryParameter);
    TitleSceneUpdate();
    TitleSceneRender();
    ScreenInterruptibleFlag() = g_title.scriptRunning != 0 ? 1 : 0;
    bool interrupted = false;
    if (CheckSceneInterrupt()) {
        g_title.result = 0;
        LeaveSceneForInterrupt();
        interrupted = true;
    }
    if (scene.entryParameter != 0 || g_title.finalized != 0) {
        TitleSceneFinalize();
        // Leaving the title: the lines go back to the top, or stay out of the attract
        // demonstration's way.
        if (!interrupted)
            GetAppCredit().SetDisplayMode(g_title.result == kTitleAttractDemo ? kCreditLinesAttract : kCreditLinesTop);
    }
    // The program ends when the title was left with the quit result.
    if (g_title.finalized != 0 && g_title.result == kTitleQuit) return 0;
    return 1;
}
