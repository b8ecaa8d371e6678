// StartUpInit, InitApplication and ShutdownApplication: what the main thread brings up before the
// first frame and releases after the last, in that order.
#include "code/loadcharaset/charadatacache.h"
#include "code/btlbg/screencompose.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/main/appconfig.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/main/framepace.h"
#include "code/main/gamedata.h"
#include "code/main/gamethread.h"
#include "code/main/mainwindow.h"
#include "code/main/playerrecordsources.h"
#include "code/main/winmain.h"
#include "code/padinput/padinput.h"
#include "code/playerresult/playerresult.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/savedata.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/charapreview.h"
#include "code/scene/charaselect/colorlistpanel.h"
#include "code/scene/customize/customizescene.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/frontend/frontendscenes.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/scene/battle/nameentry.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/networkconnectdialog.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene/optioncs/optiondisplay.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene/roombattle/roomextramenustep.h"
#include "code/scene/talkscene/talkhost.h"
#include "code/scene/title/titlescene.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/scene/watch/watchmode.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/matchoverlays.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/nethelpsequence.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/system/debugmenu.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talk.h"
#include "code/talk/talkplayer.h"
#include "code/toolfunc/exstringlist.h"
#include "host/msgbox.h"
#include "host/window.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/match/framerategrade.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsession.h"
#include "network/match/networkversion.h"
#include "network/profile/localpublish.h"
#include "network/rollback/netplay.h"
#include "network/rollback/rollbackpeers.h"
#include "network/match/netmatchwords.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/transport/netframe.h"
#include "network/transport/networkstatus.h"
#include "platform/cloud/leaderboards.h"
#include "platform/storefront/npaccount.h"

namespace {

OptionDisplayValues ReadDisplayOptions()
{
    const CAppConfig& c = GetAppConfig();
    return {c.GetResolutionType(), c.GetFullScreen(), c.GetUseVSync(), c.GetAntialias(),
            c.GetBrightness(),     c.GetAspectRatio(), c.GetCharacterQualityUp()};
}

// The screen mode goes to the main thread, which applies it between frames and keeps retrying
// until it succeeds; the picture values take effect at once.
void ApplyDisplayOptions(const OptionDisplayValues& v)
{
    GetGameThread().SetPendingRequest({v.fullScreen, v.resolutionType, v.vsync, v.antialias});
    CAppConfig& c = GetAppConfig();
    c.SetBrightness(v.brightness);
    c.SetAspectRatio(v.aspectRatio);
    c.SetCharacterQualityUp(v.characterQualityUp);
    SetPreviewDrawerChoice(v.characterQualityUp != 0 ? 1 : 0);
}


// What an offline screen's interruption check reads of the online layers, from the words each
// layer keeps: the online match's error and its sides, a storefront lobby invitation waiting to be
// joined, the network notice overlay, the storefront connection (its errors, the loss after a
// connection and the second loss, which does not count while the player signs in), the joined room
// and the replay control's playback.
void RefreshSceneInterruptInputs(SceneInterruptInputs& in)
{
    const NetworkLayerStatus& status = GetNetworkLayerStatus();
    in.matchErrorCode = OnlineMatchErrorCode();
    in.joinRequest = GetLobbyJoinRequest() ? 1 : 0;
    in.onlinePlay = IsNetworkMatchSet() ? 1 : 0;
    in.localSide = LocalOnlineSide();
    in.onlineBattlePhase = GetOnlineMatchState().battlePhase;
    in.networkNoticeState = GetMatchNotice().state;
    in.peerLost = status.problemFlag;
    in.serviceErrorA = status.storefrontErrors[0];
    in.serviceErrorB = status.storefrontErrors[1];
    in.serviceFlagsA = status.storefrontStatus;
    in.serviceFlagsB = status.secondStatus;
    in.connectFlowState = GetOnlineConnectFlow().state;
    in.storefrontConnectionError = HasStorefrontConnectionError() ? 1 : 0;
    // The player is in a room from joining it until the room is left: a room that failed (the
    // player was removed from it) still counts, so its removal pulls an offline screen away.
    in.inRoom = IsInRoom() || GetNetworkRoom().State() == RoomState::kFailed ? 1 : 0;
    in.roomMemberState = static_cast<int32_t>(GetNetworkRoom().State());
    in.replayMode = GetReplayControl().mode;
}

// The draw lists start-up makes besides the default list and the debug text list: the 4-layer list
// and the composition list.
CDrawList g_fourLayerList;
CDrawList g_compositionList;
bool g_fourLayerListMade = false;
bool g_compositionListMade = false;
// Room for 2,048 record pointers in the default list, made once per process with the technique
// table.
constexpr size_t kDefaultListPointerReserve = 2048;
bool g_defaultListPointersReserved = false;

void InitListOnce(CDrawList& list, bool& made, int32_t layers, int32_t commands)
{
    if (!made) {
        InitDrawList(&list, layers, commands);
        made = true;
    }
}

void ReleaseListWhenMade(CDrawList& list, bool& made)
{
    if (made) {
        ReleaseDrawList(&list);
        made = false;
    }
}

}  // namespace

CDrawList* GetCompositionDrawList()
{
    return g_compositionListMade ? &g_compositionList : nullptr;
}

CDrawList* GetFrameOverlayDrawList()
{
    return g_fourLayerListMade ? &g_fourLayerList : nullptr;
}

void ApplyBgmVolume()
{
    ReapplyAllVolumes();
}

int32_t StartUpInit()
{
    host::Window* window = GetMainWindowHandle();
    ResetSystemSaveData();
    if (!InitializeInputDevices(window)) {
        GetEventLog().Write("StartUpInit", 280, "failure hid initialized");
        return 0;
    }
    if (GfxCreateDirect3D() == 0) {
        host::MessageBox(window, "Failed in initialization of Direct3D", "Error", host::MB_OK);
        return 0;
    }
    // The full-screen modes render at the adapter's current display mode.
    CAppConfig::SetDisplayModeQuery(GfxCurrentDisplayMode);
    GfxInitDefaultDrawList();
    GfxSetScreenScalingOff();
    if (InitGraphics(window) != 1) {
        return 0;
    }
    SetStorefrontLanguageQuery(LanguageIndexFromStorefront);
    int32_t nextRoot = 0;
    SetupLanguageSearchRoots(nextRoot);
    SetupRegionSearchRoot(nextRoot);
    return 1;
}

void ConnectOnlineBattleServices()
{
    ConstructMatchSession();
    SetBattleSceneQuery([] { return GetSceneState().sceneId == kSceneBattle; });
    ConnectBattleOnline(Battle());
    ConnectBattleMatchOverlays();
    // The online screens the battle's draw pass runs: the disconnect watch of an online replay's
    // playback, the room's extra menu and the spectator overlay.
    InstallOnlineDisconnectWatchHook();
    InstallBattleRoomExtraMenu();
    InstallWatchModeOverlay();
    // The online match's error pulls the battle and the screens around it away, on to the online
    // menu that shows why.
    // So does a storefront invitation, a lost connection while in a room, or a room the player is
    // taken out of.
    SetSceneInterruptSource(RefreshSceneInterruptInputs, DropLobbyJoinRequest);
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
    // The shared character data cache has room for a match's worth of characters from the start.
    ReserveCharaDataCache();

    GetScreenTargetSet().Create1280x720();
    GetDepthOverlayLayer().Create1280x720();

    // Each storefront user keeps its saves in a folder of its own.
    SetStorefrontUserIdQuery(QueryOwnUserId);
    SetSystemSaveFolderQuery(MakeSaveFolderPath);
    GetSaveDataSet().AttachSettingBlocks();
    GetSaveDataSet().AttachRecordBlocks();
    GetSaveDataSet().AttachSoundBlock();

    InitPadConfigs();
    // Both sides of the credit overlay start idle. A side's notice left running (leaving a run's
    // result screen starts one) would otherwise count on into the next start and, when it runs
    // out, end that side's entry: its pad released and its player info cleared in the middle of
    // whatever the player does then.
    GetAppCredit().ResetSides();

    InstallPlayerRecordSources();
    SetupSystemPlayerRecord();
    // Every local battle records from the first one on.
    InitBattleReplayControl();
    GetSceneState().sceneFlag = 1;

    InitSound();
    InitStreamedSoundRequest();
    StopBgmAndResetKind();
    ApplyBgmVolume();

    ReserveTutorialCharacters(100);
    ReleaseBattleCharacters();
    FreeTalkResourceRecorder();

    if (GetToolMode() == 0) {
        RegisterCharaTechniques();
        if (!g_defaultListPointersReserved) {
            GetDefaultDrawList()->pool.reserve(kDefaultListPointerReserve);
            g_defaultListPointersReserved = true;
        }
        EnableSpriteTextureCache();
        GetSysGrpFont().Load();
        ReleaseDebugLineFontTexture();
        LoadDebugLineFontTexture();
        LoadColorSwatchTexture();
        ReloadBitmapFonts();
        CReliableChannel::InitAllRings();
        ResetRttProbeRing();
        ConnectOnlineBattleServices();
        // A score upload stops at once when the network layer has seen the storefront connection
        // lost.
        SetLeaderboardConnectionLostQuery(IsStorefrontConnectionLost);
        // The network version peers compare when they search and join rooms.
        LoadNetworkVersion();
        InstallInRoomWindowHooks();
        // The room's help line shows the help number of the local member's place in the room.
        SetNetworkRoomHelpMessageSource([] { return GetNetworkRoom().UpdateRoomHelpText(); });
        SetBattleFrameEndStep(&StepNetworkPlayerBoardCache);
        // Rank icons of the online texts come from the online menu resources' rank icon sheet, into
        // the list the online texts draw to (a panel's own page while it redraws it).
        SetNetworkRankIconDrawer([](int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer) {
            DrawRankIcon(GetNetworkMenuTextState().iconDrawList, x, y, grade, step, colour, layer);
        });
        InstallGameSelectionSources();
        // The frame-rate grade peers see comes from the frame pacing's ring of per-second counts.
        SetFrameRateSource([] {
            CFramePacer& pacer = GetFramePacer();
            const int32_t average = pacer.GetFrameRateStatsOrZero();
            return FrameRateReading{average, pacer.GetMinimumFrameRate()};
        });
        InstallStageMusicSelectionSources();
        SetupModelShader();
        SetWindowClientSizeSource({[] { return GetAppConfig().GetFullScreen(); },
                                   [](int32_t* w, int32_t* h) {
                                       *w = GetAppConfig().GetScreenWidth();
                                       *h = GetAppConfig().GetScreenHeight();
                                   },
                                   [](int32_t* w, int32_t* h) { return host::GetClientSize(GetMainWindowHandle(), w, h); },
                                   nullptr});
        InitListOnce(g_fourLayerList, g_fourLayerListMade, 4, 200);
        InitListOnce(g_compositionList, g_compositionListMade, 2, 10);
        SetupNowLoading();
        ReleaseGlyphDrawList();
        InitGlyphDrawList();
        ApplyBgmVolume();
        LoadAppMovieTable();
        GetSceneProcHooks().joinWakeupLoader = &JoinWakeupLoaderOnQuit;
        GetSceneProcHooks().releaseBattleScript = &ReleaseBattleScript;
        GetSceneProcHooks().languageReloadJob = static_cast<int32_t (*)()>(&ReloadLanguageResources);
        GetSceneProcHooks().languageReloadEnter = static_cast<void (*)()>(&LanguageReloadEnter);
        GetSceneProcHooks().languageReloadDone = [] {
            GetDefaultGameDataServices().Run(GameDataStep::PointReplaceWordLists);
        };
        GetSceneProcHooks().holdSceneSteps = &SetFrameStepCountdown;
        GetSceneProcHooks().skipFramePresent = [] { GetFrameControl().pacingMode = 2; };
        SetSceneFrameFunction(2, &WakeupSceneFrame);
        RegisterFrontEndScenes();
        SetVsFrameSleepHooks({&GetFrameSleep, &SetFrameSleep});
        SetOptionLanguageChangedHook([](int32_t language) {
            GetAppConfig().SetLanguage(language);
            SaveAppConfig();
        });
        SetOptionDisplayHooks({&ReadDisplayOptions, &ApplyDisplayOptions});
        SetSceneFrameFunction(kDebugMenuSceneId, &DebugMenuScene);
        RegisterEndOfRunScenes();
        SetRandomCharaPicker(&PickRandomChara);
        RegisterTalkHostHooks();
        SetCreditNameEntryStep(&UpdateNameEntry);
        SetCreditNameEntryDone(&IsNameEntryDone);
        GetSceneProcHooks().resetNameEntries = &ResetNameEntriesInactive;
        SetCreditNameEntryDraw([](CDrawList* list, int32_t side, int32_t x, int32_t y) {
            SetNameEntryDrawList(list);
            DrawNameEntrySide(side, x, y);
        });
        CSceneControl::RequestWakeup();
        GetSceneState().sceneFlag = 1;
    }
    InitDebugTextList();
    return 1;
}

int32_t ShutdownApplication()
{
    CSceneResourceThread::JoinTracked();
    JoinWakeupLoaderOnQuit();
    ReleaseBootScene();
    TeardownVsScreen();
    // The title's script leaves the battle script VM before the VM goes; the menus' voices go
    // before the sound device.
    TitleSceneFinalize();
    ReleaseMainMenuScene();
    ReleaseCustomizeScene();

    ClearReplaceWordLists();
    GetImageFontSet().Release();
    ReleaseNetworkTables();
    ReleaseNetworkMenuBoards();
    // Every online activity ends before the program does: threads, requests and the rollback
    // session.
    ShutdownNetworkLayer();
    // A connection lost in this run is not the next run's: left set, it would end every score
    // upload made before the next sign-in.
    GetNetworkLayerStatus() = NetworkLayerStatus{};
    DestroyMatchSession();
    ReleaseReplayViewerList();
    ShutdownBattleReplayControl();
    GetNetworkMenuResourceData().Release(CNetworkMenuResourceData::ReleaseScope::kEverything, 0);
    ReleaseProfileTables();
    ReleasePlayerBoardResourceTables();
    ClearNetworkMessageTable();
    ClearNetworkDialogKeyTable();
    ClearNetworkDialogTable();
    CloseNetworkDialog();
    // A talk still running when the program quits gives its textures back while the graphics
    // lists they are registered in still exist.
    EndTalk();
    TalkMessageConfig().UnloadAll();
    ReleaseSharedWindowTextures();
    // The scenes go before the battle script VM does: the after-battle scene's win demo and its
    // message table finish their scripts on that VM as they are released.
    ReleaseAllScenes();
    ReleaseGameData();
    ReleaseFrontEndCache();

    GetScreenTargetSet().Release();
    GetDepthOverlayLayer().Release();
    ReleaseGlyphDrawList();
    GetSysGrpFont().Release();
    ReleaseDebugLineFontTexture();
    ReleaseColorSwatchTexture();
    ReleaseAllFontSlots();

    FinalizeAnnouncementAnimations();
    ReleaseSceneResourceObject();
    GetGlobalStringKeyList().Clear();
    StopAppMovie();
    SetCurrentMovieIndex(-1);
    StopAppMovie();
    FreeAppMovieManager();

    ReleaseListWhenMade(g_fourLayerList, g_fourLayerListMade);
    ReleaseListWhenMade(g_compositionList, g_compositionListMade);
    ReleaseDebugTextList();
    ReleaseModelShader();

    ResetDrawList(GetDefaultDrawList());
    GfxClearSpriteTextureCache();
    CSoundEffect_Manager::RemoveAllLists();
    ReleaseStreamedSoundRequest();
    ShutdownSound();

    ReleaseInputDevices();
    GfxShutdownDirect3D();
    GfxShutdownDefaultDrawList();
    return 1;
}
