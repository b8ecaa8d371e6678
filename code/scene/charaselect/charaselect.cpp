#include "code/scene/charaselect/charaselect.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/playerresult/charrecords.h"
#include "code/scene/tutorial/missionprogress.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/btlbg/stagelight.h"
#include "code/btlbg/stagelist.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/profileselector.h"
#include "code/savedata/savedata.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/coursemenu/coursemenu.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/gamemode/presetselections.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/matchoverlays.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/roombattle/roomextramenustep.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/match/netmatchwords.h"
#include "network/transport/networkstatus.h"
#include "network/room/roombattle.h"
#include "network/profile/localpublish.h"
#include "network/profile/networkprofile.h"
#include "network/match/selectcursor.h"
#include "network/profile/shownrecords.h"

namespace {

CSelSceneWork g_work;
CvcSwitchRecord g_cvc;
std::optional<WholeFile> g_helpFile;
std::array<std::string, 3> g_helpCells;
std::array<int32_t, 2> g_lastCursorChara{-1, -1};
// Frames the loader has been seen failing (the failure is logged once).
int32_t g_loaderFailed = 0;
// Two players choosing are not interrupted by the missing-pad notice: the pad watch's notice
// switch as the screen found it, given back when the screen is left.
bool g_padWatchHeld = false;
int32_t g_padWatchSaved = 0;

// The mission rate texts as last built, for the local side and its character; built again when
// either changes and at each set-up of the screen.
struct MissionRateCache {
    bool built = false;
    int32_t side = 0;
    int32_t chara = 0;
    std::vector<MissionRateText> texts;
};
MissionRateCache g_missionRates;

constexpr int32_t kSeLoaded = 273, kSeFirst = 281;
constexpr int32_t kSelectBgm = 99;
constexpr int32_t kCharaSelectExitDialogLayer = 1010;
constexpr std::array<int32_t, 5> kLayoutDefaults = {340, 670, 940, 670, 100};
constexpr std::array<const char*, 5> kLayoutKeys = {"position_1pX", "position_1pY", "position_2pX", "position_2pY",
                                                    "brannwe_distance"};

int32_t BattleMode()
{
    return GetBtlStatus().battleMode;
}

int32_t CharaSelectLocalSide()
{
    return GetBtlStatus().localSide;
}

void HoldPadWatchForVersus()
{
    if (g_padWatchHeld || (BattleMode() != 1 && BattleMode() != 2) || IsReplayPlayback()) return;
    CPadJoinCheck& watch = CPadJoinCheck::Instance();
    g_padWatchSaved = watch.Suppressed();
    watch.Suppress();
    g_padWatchHeld = true;
}

void ReleasePadWatch()
{
    if (!g_padWatchHeld) return;
    CPadJoinCheck::Instance().Suppressed() = g_padWatchSaved;
    g_padWatchHeld = false;
}

// One voice list per character 0-99: the two idle lines and the decided line. The preview loader
// thread fills the cache as it loads a character; the game thread only plays what is there. The
// lock guards the slots; a list once in its slot stays until the screen's release, which runs
// after the loader has ended.
struct VoiceList {
    std::array<std::unique_ptr<CSoundEffect_Element>, 3> lines;
};
std::array<std::unique_ptr<VoiceList>, 100> g_voiceCache;
std::mutex g_voiceCacheLock;
// The voices play at the voice volume of the sound-effect manager.
constexpr int32_t kSelectVoiceVolumeType = 1;

VoiceList* FindSelectVoices(int32_t chara)
{
    if (chara < 0 || chara >= int32_t(g_voiceCache.size())) return nullptr;
    std::lock_guard guard(g_voiceCacheLock);
    return g_voiceCache[size_t(chara)].get();
}

// Loads a character's three voices into its cache slot once (the preview loader thread).
void LoadSelectVoices(int32_t chara)
{
    // The cache covers characters 0-99; any other number gets no slot.
    if (chara < 0 || chara >= int32_t(g_voiceCache.size()) || FindSelectVoices(chara) != nullptr) return;
    char path[160];
    if (!BuildSelectVoicePath(0, chara, path, sizeof path)) return;
    auto list = std::make_unique<VoiceList>();
    for (int32_t line = 0; line < 3; ++line) {
        list->lines[size_t(line)] = std::make_unique<CSoundEffect_Element>();
        list->lines[size_t(line)]->volumeType = kSelectVoiceVolumeType;
        BuildSelectVoicePath(line, chara, path, sizeof path);
        if (list->lines[size_t(line)]->LoadFile(path) == 0)
            std::fprintf(stderr, "\n>>>> voice not loaded C=%d %s\n", chara, path);
    }
    std::lock_guard guard(g_voiceCacheLock);
    g_voiceCache[size_t(chara)] = std::move(list);
}

void StopVoices(int32_t chara)
{
    if (VoiceList* list = FindSelectVoices(chara))
        for (auto& e : list->lines)
            if (e != nullptr) e->StopNow();
}

void PlayVoice(int32_t chara, int32_t line)
{
    VoiceList* list = FindSelectVoices(chara);
    if (list == nullptr) return;
    StopVoices(chara);
    if (CSoundEffect_Element* e = list->lines[size_t(line)].get(); e != nullptr && e->IsLoaded()) {
        // The volume as it stands now (0 while the voices are muted), then the line.
        e->ApplyCategoryVolume();
        e->Play();
    }
}

// No card reader serves this screen: the selectors of the sides that take part (both in versus
// play, else the local side) start with their cancel request set and prepare guest records.
void StartProfileSelectors()
{
    GetCardServiceState().serviceOn = 0;
    InitProfileSelectors();
    for (int32_t side = 0; side < 2; ++side) {
        if (BattleMode() == 1 || side == CharaSelectLocalSide()) EnableProfileSelector(side);
    }
}

void ResetFade()
{
    g_work.fade = CharaSelectFade{};
}

void UpdateFade()
{
    CharaSelectFade& f = g_work.fade;
    switch (f.state) {
    case 0:
        if (++f.counter >= 40) f.state = 1;
        break;
    case 1:
        f.level = std::min(10000, f.level + 500);
        if (f.level >= 10000) f.state = 255;
        break;
    case 255:
        f.done = 1;
        f.state = 256;
        break;
    default: break;
    }
}

void DrawFade()
{
    if (g_work.fade.level <= 0) return;
    DrawColorRectSolid(GetDefaultDrawList(), 0, 0, 1280, 720, uint32_t(g_work.fade.level * 255 / 10000) << 24, 999, true);
}

void SetupControlTypes()
{
    for (CSelControlType& t : g_work.controlType) {
        t.Reset();
        t.SetReady();
    }
}

// Each side's credit line on the screen: a versus series shows the sides' runs in it, every other
// mode no line of its own.
void SetCharaSelectCreditTexts()
{
    const int32_t mode = BattleMode();
    if (mode == 1 || mode == 2) SetVersusCreditTexts();
    else ClearCreditSideTexts();
}

}  // namespace

void SetupCharaSelectScreen(bool withPreview)
{
    // The set the loader applied is the one the system sound list now holds.
    SelectSystemVoiceEntry();
    if (withPreview) {
        for (CSelPreviewRecord& r : g_work.previewPair) r = CSelPreviewRecord{};
        g_work.previews = std::make_unique<CSelPreviewPair>();
        SetPreviewPairDistance(g_work.layout[4] != 0 ? g_work.layout[4] : 100);
        g_work.previews->SetVoiceLoader(&LoadSelectVoices);
        if (g_work.autoDecided == 0) g_work.previews->StartLoader();
        g_work.previewReady = 1;
        g_work.ready = 0;
        g_work.timerShown = 0;
    }
    ClearSelPeerCursors();
    ResetSentSelectCursors();
    // The computer-versus-computer switch is the menus' watch flag: with it the local side picks
    // for both computer sides, and their random picks are remembered for the next battle.
    g_cvc.on = GetCpuVsCpuMode().active;
    ResetCharaSelectSides(0);
    InitCharaSelectTimer();
    g_work.setupFrames = 0;
    ResetFade();
    GetAppCredit().SetCreditTextKind(1);
    SetCharaSelectCreditTexts();
    g_lastCursorChara = {-1, -1};
    g_missionRates = MissionRateCache{};
    std::copy_n(StageBgmRecord(), CBgSelect::kRecordSize, GetBgSelect().flagSnapshot.begin());
}

namespace {

// States 0-2; true while loading.
bool UpdateCharaSelectLoading()
{
    CSelSceneWork& w = g_work;
    if (w.state > 2) return false;
    CNowLoading& loading = GetNowLoading();
    loading.Update();
    if (w.autoDecided != 0) {
        SetupControlTypes();
        SetupCharaSelectScreen(true);
        SetCharaSelectState(7);
        return true;
    }
    switch (w.state) {
    case 0:
        loading.Restart(loading.animationLayer, loading.blackScreen);
        g_loaderFailed = 0;
        GetCharaSelectLoader().Start();
        SetCharaSelectState(2);
        break;
    case 1:
        GetCharaSelectLoader().Start();
        SetCharaSelectState(2);
        break;
    case 2:
        if (GetCharaSelectLoader().IsRunning() != 0) break;
        GetCharaSelectLoader().Join();
        if (GetCharaSelectLoader().GetResult() == 1) {
            SetupControlTypes();
            SetupCharaSelectScreen(true);
            CSoundEffect_Manager::Play("normal_se", kSeLoaded);
            StartBgm();
            SetCharaSelectState(7);
        } else if (g_loaderFailed++ == 0) {
            // A loader that did not report success would leave the screen loading for ever: the
            // failure is logged and the player goes back to the title.
            LogDataError(__func__, __LINE__, "character select: the screen did not load; back to the title");
            LeaveCharaSelectToTitle();
        }
        break;
    default: break;
    }
    loading.Draw();
    return true;
}

// The open settings screen, pad or keyboard (null when none).
CButtonSetScreen* OpenSettingsScreen()
{
    if (g_work.keyboardSetScreen != nullptr) return g_work.keyboardSetScreen.get();
    return g_work.padSetScreen.get();
}

// A settings request (bit 29) of a controller slot opens the key-setting screen when it came from
// the keyboard, else the pad-setting screen, over the selection.
void OpenSettingsOnRequest()
{
    if (OpenSettingsScreen() != nullptr || g_work.ready == 0 || g_work.state != 3) return;
    if (CharaSelectNetworkBattle() != 0 && (BattleMode() == 1 || BattleMode() == 2)) return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        if ((GetCharaSelectPad(slot).buttons & (1u << 29)) == 0) continue;
        if (g_work.useKeyboardSetScreen != 0) {
            auto screen = std::make_unique<CKeyboardSetCS>();
            screen->layer = 800;
            screen->SetPlayerColumns();
            screen->Open();
            g_work.keyboardSetScreen = std::move(screen);
        } else {
            auto screen = std::make_unique<CPadSetCS>();
            screen->layer = 800;
            screen->SetColumnPad(0, GetPlayerPad(slot));
            screen->Open();
            g_work.padSetScreen = std::move(screen);
        }
        CSoundEffect_Manager::Play("normal_se", 151);
        return;
    }
}

void CloseSettingsScreens()
{
    if (g_work.padSetScreen != nullptr) g_work.padSetScreen->Release();
    g_work.padSetScreen.reset();
    if (g_work.keyboardSetScreen != nullptr) g_work.keyboardSetScreen->Release();
    g_work.keyboardSetScreen.reset();
    g_work.useKeyboardSetScreen = 0;
}

void UpdateSettingsScreen()
{
    CButtonSetScreen* screen = OpenSettingsScreen();
    if (screen == nullptr) return;
    screen->Update();
    if (screen->finished != 0) CloseSettingsScreens();
}

void UpdateStageSelect()
{
    CBgSelect& panel = GetBgSelect();
    if (g_work.stateEntered != 0) {
        g_work.stateEntered = 0;
        g_work.timerRunning = 0;
        panel.Open(1, 0);
        panel.inputMode = 1;
        panel.player = g_work.bgSelectController;
        panel.result = 0;
        panel.Start();
    }
    switch (panel.result) {
    case 1:
        SetCharaSelectState(8);
        CharaSelectChosenStage() = panel.decidedStageId;
        if (g_cvc.on != 0) {
            g_cvc.stage = panel.decidedStageId;
            g_cvc.stageRandom = panel.decidedStageId == 0 ? 1 : 0;
        }
        break;
    case 2: ReturnToCharaSelect(); break;
    default: break;
    }
    if (g_work.anim != nullptr) g_work.anim->SetTimeLayer(998);
}

// The lesson modes: the chosen character's lesson course (its missions in mission play) loads
// behind the select and its lesson menu opens; a chosen lesson goes on to the finish, leaving the
// menu returns to the grid.
void UpdateLessonLoadState()
{
    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    if (g_work.stateEntered != 0) {
        g_work.stateEntered = 0;
        const int32_t chara = GetCharaSelectSide(CharaSelectLocalSide()).chara;
        CTutorialManager& lessons = GetTutorialManager();
        lessons.courseChara = chara;
        lessons.talkReader.Reset();
        screen.Begin(chara, BattleMode() == 5 ? kCourseMission : kCourseTutorial, 990, 2, false);
    }
    const int32_t result = screen.UpdateAndTakeResult();
    if (result == 0) return;
    // The courses stay loaded: the game's lesson lists are read once at start.
    screen.End(false);
    // The versus load starts a chosen lesson and sets its fighters over the selection.
    if (result == 1) SetCharaSelectState(8);
    else ReturnToCharaSelect();
}

// An online rank match hands this machine's choice to the match layer as its entry record: side
// 0's character and colour, the panel's stage (0: a random one) and music, and the control word
// (the parameter's low four bits, the control type above them).
void StoreRankMatchEntry()
{
    CNetworkPlayerProfile& profile = GetLocalProfile();
    CNetworkEntryRecord& entry = profile.entry;
    const CSelSideState& side = GetCharaSelectSide(0);
    entry.Reset();
    entry.valid = 1;
    entry.charaIndex = side.chara;
    entry.colourSlot = side.color;
    const int32_t stage = CharaSelectChosenStage();
    entry.SetStage(stage);
    entry.stageRandom = stage == 0 ? 1 : 0;
    const CBgSelect& panel = GetBgSelect();
    entry.bgmIndex = panel.chosenBgm;
    entry.bgmFlag = panel.randomChosen != 0 ? 1 : 0;
    entry.packedOptions = uint32_t(side.param & 15) | uint32_t(g_work.controlType[0].value) << 4;
    // An edited colour carries its values, and the character's colour record follows the choice.
    SetEntryColourValues(side.chara, side.color);
    SetCharaRecordFromSelection(side.chara, side.color);
    EvaluateProfileAttribute(true, 0, -1, profile);
    entry.ready = 1;
}

void RunFinishState()
{
    if (g_work.stateEntered != 0) {
        if (g_work.autoDecided != 0) {
            // A preset selection takes the preset characters, colours, stage and music.
            ApplyPresetSelections();
            CharaSelectChosenStage() = GetPresetSelections().stage;
            g_work.fade.level = 10000;
            g_work.fade.state = 255;
        }
        g_work.timerRunning = 0;
        CommitCharaSelection();
        g_work.stateEntered = 0;
        if (g_work.autoDecided == 0 && g_work.anim != nullptr) g_work.anim->SetTimeLayer(990);
    }
    UpdateFade();
    if (g_work.fade.done == 0) return;
    if (IsCharaSelectOnlineVersus() && CharaSelectRankMatch() != 0) StoreRankMatchEntry();
    for (int32_t side = 0; side < 2; ++side) {
        BATTLE_PC_INFO& info = GetPcInfo(side);
        switch (g_work.preparation[size_t(side)][2]) {
        case 1: info.ResetForNewMatch(); break;
        case 2: info.ClearStageHistory(); break;
        default: break;
        }
    }
    if (BattleMode() == 0) {
        // Single play goes on to the course menu, or straight into the run (with its opening
        // talk when the run has not played it yet).
        if (GetBtlStatus().playKind == -1)
            CSceneControl::RequestArcadeMap();
        else
            StartArcadeRun();
    } else {
        CSceneControl::RequestVersusLoad(IsPresetActive() ? 1 : 0, 0);
    }
    GetSceneState().entryParameter = 1;
    if (g_work.entryKind == 255) g_work.entryKind = 1;
    CheckStageBgmFlagsChanged();
}

void StateStep()
{
    switch (g_work.state) {
    case 3: {
        const int32_t result = UpdateCharaSelectSides();
        if (result == 254) SetCharaSelectState(4);
        else if (result == 253) {
            SetCharaSelectState(5);
            CharaSelectChosenStage() = LessonStageIndex();
        }
        else if (result == 255) SetCharaSelectState(8);
        break;
    }
    case 4: UpdateStageSelect(); break;
    case 5: UpdateLessonLoadState(); break;
    case 7:
        if (g_work.controlType[0].ready != 0 && g_work.controlType[1].ready != 0) {
            SetCharaSelectState(g_work.autoDecided != 0 ? 8 : 3);
        }
        break;
    case 8: RunFinishState(); break;
    default: break;
    }
}

void UpdateAnimationRecords()
{
    if (g_work.anim == nullptr) return;
    CSel_PAni& anim = *g_work.anim;
    for (int32_t side = 0; side < 2; ++side) {
        CSelSideAnimState& a = anim.Side(side);
        const CSelSideState& s = GetCharaSelectSide(side);
        if (g_work.ready != 0) {
            a.flashRequest = g_work.previewPair[size_t(side)].decidedFlash == 2 ? 1 : 0;
            a.onRandom = CellAtCursorIsRandom(side) ? 1 : 0;
            a.cursorVisible = s.controller >= 0 || s.committed != 0 ? 1 : 0;
            // Online each machine shows only its own side's cursor.
            if (IsCharaSelectOnlineVersus() && side != CharaSelectLocalOnlineSide()) a.cursorVisible = 0;
            a.cursorChara = s.controller == kNoController ? -1 : s.chara;
            if (a.cursorChara != g_lastCursorChara[size_t(side)]) a.restartFace = 1;
            g_lastCursorChara[size_t(side)] = a.cursorChara;
        } else {
            a.cursorChara = -1;
        }
    }
    anim.time = g_work.timerShown == 0 ? 1000.0f : g_work.timeUp != 0 ? 0.0f : g_work.timeLeft;
    anim.Update();
    anim.Render();
}

void FeedStagePanel()
{
    if (IsLessonBattleMode(BattleMode())) return;
    CBgSelect& panel = GetBgSelect();
    if (g_work.state == 4) {
        const CSelPadInput& pad = GetCharaSelectPad(g_work.bgSelectController);
        const uint8_t d = pad.direction;
        panel.injectedDirection = d == 2 || d == 4 || d == 6 || d == 8 ? d : 0;
        panel.injectedDecide = HasAnyStatusBit(pad) ? 1 : 0;
        panel.injectedCancel = (pad.buttons & kCSelCancelBit) != 0 ? 1 : 0;
    }
    panel.Update();
}

// The fighters behind the colour windows, at x 170 and 1110.
void DrawPreviews()
{
    if (g_work.previews == nullptr || g_work.ready == 0) return;
    for (int32_t side = 0; side < 2; ++side) {
        CSelPreviewLoad& load = g_work.previews->Record(side);
        if (load.loadState.load(std::memory_order_acquire) != 0) continue;
        std::lock_guard guard(load.lock);
        DrawPreviewPair(load.preview, side, side == 0 ? 170 : 1110);
    }
}

// The control-type choice of a side choosing one: a window under the side's preview with the
// type shown between arrows and what it does.
constexpr const char* kControlTypeNames[kControlTypeCount] = {"STANDARD", "RAPID", "RAPID PLUS", "RAPID LIGHT"};
constexpr const char* kControlTypeLines[kControlTypeCount] = {
    "Every button plays its own attack.", "Press an attack button again and again for a combo.",
    "Rapid combos from every attack button, ending in a special.", "Rapid combos from the light attack button only."};
constexpr int32_t kControlTypeLayer = 560;

void DrawControlTypeChoice(int32_t side)
{
    const CSelSideState& s = GetCharaSelectSide(side);
    const CSelControlType& type = g_work.controlType[size_t(side)];
    if (s.subState != 1 || type.IsReady() || !SideHasController(side)) return;
    const int32_t x = side == 0 ? 376 : 904;
    const int32_t value = std::clamp(type.value, 0, kControlTypeCount - 1);
    DrawColorRectSolid(nullptr, x - 220, 540, 440, 110, 0xD0101828u, kControlTypeLayer, true);
    DrawColorRectSolid(nullptr, x - 220, 540, 440, 2, 0xFFFFE800u, kControlTypeLayer + 1, true);
    DrawFontTextCentred(x, 548, "CONTROL TYPE", nullptr, 0xFFFFE800u, kControlTypeLayer + 1, 0, 80, 80, -1);
    char shown[48];
    std::snprintf(shown, sizeof shown, "<  %s  >", kControlTypeNames[value]);
    DrawFontTextCentred(x, 576, shown, nullptr, 0xFFFFFFFFu, kControlTypeLayer + 1, 0, 100, 100, -1);
    DrawFontTextCentred(x, 614, kControlTypeLines[value], nullptr, 0xFFC0C8E0u, kControlTypeLayer + 1, 0, 70, 70, -1);
}

void DrawScreen()
{
    DrawPreviews();
    DrawControlTypeChoice(0);
    DrawControlTypeChoice(1);
    if (g_work.colorList != nullptr) {
        UpdateColorList(*g_work.colorList);
        DrawColorList(g_work.colorList->sides[0]);
        DrawColorList(g_work.colorList->sides[1]);
    }
    DrawCharaSelectKeyGuide();
    for (int32_t side = 0; side < 2; ++side) {
        if (GetPcInfo(side).matchWord == 0) continue;
        PLAYER_PLATE& plate = g_work.plates[size_t(side)];
        plate.side = side;
        plate.SetPanelChara(GetCharaSelectSide(side).chara == kRandomCell ? -1 : GetCharaSelectSide(side).chara);
        if (GetSidePlayerResultInUse(side) == 0) plate.DrawSelectPanel(side == 0 ? 376 : 904);
    }
    DrawFade();
    if (g_work.messageWindow != nullptr) g_work.messageWindow->Draw();
    if (CButtonSetScreen* screen = OpenSettingsScreen(); screen != nullptr && (screen->state == 3 || screen->state == 4))
        screen->Draw();
    if (!IsLessonBattleMode(BattleMode()) && g_work.state == 4) GetBgSelect().Draw();
    DrawMissionRateTexts();
    DrawVersusLimitText();
    if (g_work.state == 5) GetTutorialLoadScreen().Draw();
    // A match search going on in the background shows its banner and its notice over the screen.
    UpdateSearchingBanner();
    DrawSearchingBanner();
    DrawMatchNotice();
}

}  // namespace

// ---- records and accessors ---------------------------------------------------------------------

CSelSceneWork& GetCharaSelectWork()
{
    return g_work;
}

int32_t StepControlType(int32_t value, int32_t step)
{
    return ((value + step) % kControlTypeCount + kControlTypeCount) % kControlTypeCount;
}

int32_t& SideControlType(int32_t side)
{
    static std::array<int32_t, 2> types{};
    return types[size_t(side & 1)];
}

CvcSwitchRecord& GetCvcSwitchRecord()
{
    return g_cvc;
}

int32_t CharaSelectNetworkBattle()
{
    return IsOnlineBattle() ? 1 : 0;
}

int32_t CharaSelectRankMatch()
{
    return IsRankMatch() ? 1 : 0;
}

int32_t& CharaSelectChosenStage()
{
    static int32_t stage = 0;
    return stage;
}

RoomBattleChoices& CharaSelectChoices()
{
    static RoomBattleChoices choices;
    return choices;
}

int32_t GetSidePlayerResultInUse(int32_t side)
{
    return GetSidePlayerResult(side).inUse;
}

bool CellAtCursorIsRandom(int32_t side)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    const int32_t cursor = GetCharaSelectSide(side).cursor;
    return columns > 0 && cursor >= 0 && table.GetSelectCell(cursor / columns, cursor % columns) == kRandomCell;
}

void SetCharaSelectState(int32_t state)
{
    g_work.state = state;
    g_work.stateFrames = 0;
    g_work.stateEntered = 1;
}

bool IsCharaSelectLoading()
{
    return g_work.state < 3;
}

bool IsCharaSelectSelecting()
{
    return g_work.state == 3;
}

bool IsCharaSelectSettingsOpen()
{
    return OpenSettingsScreen() != nullptr;
}

bool SideHasController(int32_t side)
{
    const int32_t c = GetCharaSelectSide(side).controller;
    return c != -1 && c != kNoController;
}

// ---- the scene ---------------------------------------------------------------------------------

int32_t CharaSelectSceneProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter == 1) {
        ReleaseCharaSelectScreen();
        HoldPadWatchForVersus();
        GetTutorialLoadScreen().End(false);
        // From here on the pad watch looks at the pads of the two sides (a side without a pad, the
        // computer's, is not asked for).
        CPadJoinCheck::Instance().Mode() = 1;
        // Sprite pictures cached by the last screen or battle are built again as they are drawn.
        ClearSpriteTextureCache();
        ResetRoundFlowState();
        g_work.bgSelectController = CharaSelectLocalSide();
        SetCharaSelectState(0);
        StopBgm();
        scene.entryParameter = 0;
        g_work.firstSePlayed = g_work.autoDecided;
        CharaSelectMessageDialog() = nullptr;
        // The completion rates of the lessons and missions come from their saved results.
        if (IsLessonBattleMode(BattleMode())) RefreshMissionProgress();
        StartProfileSelectors();
    }
    ++g_work.stateFrames;
    const bool loading = UpdateCharaSelectLoading();
    if (!loading) {
        if (g_work.firstSePlayed == 0) {
            CSoundEffect_Manager::PlaySystemSe(kSeFirst);
            g_work.firstSePlayed = 1;
        }
        UpdateProfileSelectors();
        for (int32_t side = 0; side < 2; ++side) DrawProfileListDialog(GetProfileSelector(side));
        UpdateCharaSelectInput();
        OpenSettingsOnRequest();
        g_work.bannerRequest = 0;
        StateStep();
        TickCharaSelectTimer();
        UpdatePreviewCharacters();
        if (g_work.setupFrames >= 90) g_work.timerShown = 1;
        if (g_work.setupFrames >= 120) g_work.ready = 1;
        RefreshColorListSides();
        UpdateCharaSelectSideDisplay();
        if (g_work.messageWindow != nullptr) {
            g_work.messageWindow->Update();
            if (g_work.messageWindow->result != 0) {
                const int32_t result = g_work.messageWindow->result;
                g_work.messageWindow.reset();
                CharaSelectMessageDialog() = nullptr;
                if (result == 2) LeaveCharaSelectToTitle();
            }
        }
        if (CharaSelectNetworkBattle() != 0) StepCharaSelectOnline();
        UpdateSettingsScreen();
        FeedStagePanel();
        UpdateAnimationRecords();
        DrawScreen();
    }
    if (OpenSettingsScreen() == nullptr) StepRoomExtraMenuOverScreen(false);
    // A lost peer or room, or a network notice, takes the player out of the selection once the
    // screen is up; the change of scene below releases the screen on this frame.
    ScreenInterruptibleFlag() = loading ? 0 : 1;
    if (CheckSceneInterrupt()) LeaveSceneForInterrupt();
    if (scene.sceneId != kSceneCharaSelectId || scene.entryParameter != 0) {
        g_work.keepVoicePick = 0;
        ReleaseCharaSelectScreen();
        ClearPresetActive();
    }
    ++g_work.setupFrames;
    return 1;
}

void ReleaseCharaSelectScreen()
{
    // However the screen is left (its own leave, the title, the global teardown), the pad watch's
    // notice switch goes back to what the screen found.
    ReleasePadWatch();
    CloseRoomExtraMenu();
    if (g_work.state == 5) GetTutorialLoadScreen().End(false);
    g_work.messageWindow.reset();
    CharaSelectMessageDialog() = nullptr;
    GetCharaSelectLoader().Join();
    g_work.anim.reset();
    ReleaseSystemPlate();
    g_work.colorList.reset();
    g_work.previewReady = 0;
    // The loader thread ends with the screen; the pair goes after it.
    g_work.previews.reset();
    for (CSelPreviewRecord& r : g_work.previewPair) r = CSelPreviewRecord{};
    ReleaseSelectVoices();
    GetBgSelect().ReleaseResources();
    ReleaseCharaSelectHelpText();
    CloseSettingsScreens();
    GetTutorialLoadScreen().End(false);
    // A released screen neither selects nor takes input until its next set-up.
    g_work.state = 0;
    g_work.ready = 0;
}

void LeaveCharaSelectToTitle()
{
    CSceneControl::ReturnToTitle(BattleMode() == 0 && GetBtlStatus().specialArcade != 0 ? kEntryRunEnded : 1);
    GetSceneState().titleEntryMode = 1;
    CheckStageBgmFlagsChanged();
}

int32_t CharaSelectExitLine()
{
    // Online the question names the screen the player goes back to: the room or the online menu
    // from an online match, the menu whose search runs behind a waiting battle, the room from a
    // room's training.
    if (CharaSelectNetworkBattle() != 0) return GetNetMatchWords().roomJoined != 0 ? kExitToNetRoom : kExitToNetMenu;
    if (IsWaitingBattleRunning())
        return OnlineModeWord() == kOnlineModeRoomMatch ? kExitToCasualMatchMenu : kExitToRankMatchMenu;
    if (IsInRoomWithoutMatch()) return kExitToNetRoom;
    return BattleMode() == 0 && Battle().arcadeCabinetSwitch != 0 ? kExitToSinglePlayMenu : kExitToMainMenu;
}

void OpenCharaSelectExitDialog()
{
    auto dialog = std::make_unique<CSceneMessageDlg>();
    dialog->Setup(0, 0);
    // The window stands above the screen's fade and time display.
    dialog->layer = dialog->secondLayer = kCharaSelectExitDialogLayer;
    dialog->SetMessageText(GetSysString(CharaSelectExitLine()), 0);
    for (int32_t player = 0; player < 2; ++player) dialog->SetInputOption(0, player);
    dialog->Open();
    g_work.messageWindow = std::move(dialog);
    CharaSelectMessageDialog() = g_work.messageWindow.get();
}

void ReturnToCharaSelect()
{
    for (int32_t side = 0; side < 2; ++side) {
        CSelSideState& s = GetCharaSelectSide(side);
        const int32_t keepCursor = s.cursor;
        s = CSelSideState{};
        s.controller = side;
        s.cursor = keepCursor;
        s.chara = DefaultCharaOfSide(side);
    }
    ResetCharaSelectSides(1);
    SetCharaSelectState(3);
    g_work.timerRunning = 1;
}

void CommitCharaSelection()
{
    const int32_t mode = BattleMode();
    for (int32_t side = 0; side < 2; ++side) {
        const CSelSideState& s = GetCharaSelectSide(side);
        PLAYER_SELECT& e = GetPlayerSelect(side);
        e.chara = s.chara;
        e.color = SanitizeColor(s.color);
        e.param = s.param;
        e.ownerSide = side;
    }
    for (int32_t side = 0; side < 2; ++side) {
        const bool played = mode != 0 || side == CharaSelectLocalSide();
        const int32_t chara = GetPlayerSelect(side).chara;
        if (played && chara >= 0 && chara < 64) ++GetSideCharaRecord(side, chara).useCount;
        // A side played with a record in use earns the play bonuses (the game start, and the
        // versus start in versus play), marks the decision and counts the play in its time band.
        CPlayerResult& record = GetSidePlayerResult(side);
        if (played && chara >= 0 && chara < 256) record.block[record_block::kSelectedChara] = uint8_t(chara);
        if (record.inUse != 0) {
            if (played) record.AddPlayBonus(0);
            if (mode == 1) record.AddPlayBonus(2);
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            record.MarkCharaDecision();
            record.CountPlayTimeBandAt(local.tm_hour);
        }
        if (played) CheckBattleStartAchievements(side, chara, 0);
        if (played && SideHasController(side)) SideControlType(side) = g_work.controlType[size_t(side)].value;
    }
    for (int32_t side = 0; side < 2; ++side) {
        std::array<int32_t, 3>& prep = g_work.preparation[size_t(side)];
        BATTLE_PC_INFO& info = GetPcInfo(side);
        const PLAYER_SELECT& e = GetPlayerSelect(side);
        const bool keeps = info.chara != -1 && info.chara == e.chara;
        if (mode == 0 && side != CharaSelectLocalSide())
            prep = {0, 1, 0};
        else if ((mode == 0) || (mode == 1 && g_work.entryKind != 0))
            prep = keeps ? std::array<int32_t, 3>{0, 0, 0} : std::array<int32_t, 3>{1, 0, 1};
        else if (mode == 1)
            prep = {1, 0, 1};
        else if (mode == 3)
            prep = {0, 0, 2};
        else
            prep = {1, 0, 1};
        info.color = e.color;
        if (prep[1] != 0) {
            info.chara = -1;
            info.setupWords[0] = 0;
        } else {
            if (prep[0] != 0) {
                info.ClearStageHistory();
                info.ResetForNewMatch();
            }
            info.chara = e.chara;
            info.setupWords[0] = e.param;
        }
        if (g_work.entryKind != 0) ++info.playWord1;
        info.tagWord = e.chara;
    }
}

bool CvcCharaPickPending()
{
    for (uint8_t b : g_cvc.pickedRandom)
        if (b != 0) return true;
    return false;
}

void RepickCvcRandomSelections()
{
    if (g_cvc.stageRandom == 0 && !CvcCharaPickPending()) return;
    CharaSelectChosenStage() = g_cvc.stageRandom != 0 ? 0 : g_cvc.stage;
    if (CvcCharaPickPending()) {
        for (int32_t i = 0; i < 2; ++i)
            if (g_cvc.pickedRandom[size_t(i)] != 0) GetCharaSelectSide(i).committed = 0;
        for (int32_t i = 0; i < 2; ++i) {
            if (g_cvc.pickedRandom[size_t(i)] == 0) continue;
            CSelSideState& s = GetCharaSelectSide(i);
            s.chara = PickRandomChara(-1);
            std::array<int32_t, kColorCount> list{};
            const int32_t count = ListSelectableColors(i, s.chara, list);
            int32_t color = 0;
            for (int32_t k = 0; k < count; ++k)
                if (list[size_t(k)] == g_cvc.colors[size_t(i)]) color = g_cvc.colors[size_t(i)];
            s.color = ResolveColorClash(i, color);
            s.committed = 1;
        }
    }
    CommitCharaSelection();
}

const char* VersusLimitText()
{
    static char text[32];
    switch (GetSaveDataSet().gameSetting.record.vsModeType) {
    case 1: return "EVENT MODE";
    case 2:
    case 3:
    case 4:
    case 5:
        std::snprintf(text, sizeof text, "VS %dWINS LIMIT", int32_t(GetSaveDataSet().GetVsWinLimit()));
        return text;
    default: return "";
    }
}

void DrawVersusLimitText()
{
    const char* text = VersusLimitText();
    if (*text == '\0' || !GetSysGrpFont().loaded()) return;
    const int32_t x = 640 - int32_t(std::strlen(text)) * 14 / 2;
    DrawSysFontText(x, 660, text, 900);
}

std::vector<MissionRateText> MissionRateTexts(int32_t localSide, int32_t chara)
{
    const auto& progress = MissionProgress();
    int64_t lessons = 0, cleared = 0;
    bool anyCompleted = false;
    for (const MissionProgressEntry& e : progress) {
        lessons += e.lessons;
        cleared += e.cleared;
        anyCompleted = anyCompleted || e.completed != 0;
    }
    const int32_t x = localSide == 1 ? 326 : 1230;
    const auto rateText = [](int64_t done, int64_t of) {
        const int64_t rate = of > 0 ? done * 1000 / of : 0;
        char text[32];
        std::snprintf(text, sizeof text, "%3d.%01d%%", int32_t(rate / 10), int32_t(rate % 10));
        return std::string(text);
    };
    std::vector<MissionRateText> texts;
    if (lessons > 0) texts.push_back({x, 382, rateText(cleared, lessons), anyCompleted ? 0xFF40FF40u : 0xFFFFFFFFu});
    if (chara >= 0) {
        // A character beyond the progress table has no lessons.
        const MissionProgressEntry e = chara < kMissionProgressEntries ? progress[size_t(chara)] : MissionProgressEntry{};
        texts.push_back({x, 356, rateText(e.cleared, e.lessons), e.completed != 0 ? 0xFF40FF40u : 0xFFFFFFFFu});
    }
    return texts;
}

void DrawMissionRateTexts()
{
    if (!IsLessonBattleMode(BattleMode()) || g_work.ready == 0) return;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr || !font->loaded()) return;
    const int32_t side = CharaSelectLocalSide();
    const int32_t chara = GetCharaSelectSide(side).chara;
    if (!g_missionRates.built || g_missionRates.side != side || g_missionRates.chara != chara)
        g_missionRates = MissionRateCache{true, side, chara, MissionRateTexts(side, chara)};
    for (const MissionRateText& t : g_missionRates.texts)
        font->DrawTextRightAligned(GetDefaultDrawList(), t.x, t.y, t.text.c_str(), t.colour, 460);
}

// ---- the loader -------------------------------------------------------------------------------

CCSelResourceThread::~CCSelResourceThread()
{
    Join();
}

int CCSelResourceThread::Run()
{
    ApplySystemVoiceSetting(g_work.keepVoicePick);
    ShowSystemPlate();
    g_work.anim = std::make_unique<CSel_PAni>();
    g_work.colorList = std::make_unique<COLOR_LIST_PANEL>();
    ResetColorList(*g_work.colorList);
    LoadCharaSelectHelpText();
    GetBgSelect().layerBase = 999;
    GetBgSelect().LoadResources();
    LoadCharaSelectLayout();
    // The previews stand on no stage: they are lit by the common stage, not the last battle's.
    LoadCommonStageTextures();
    OpenBgmStream(kSelectBgm);
    SetResult(1);
    return 1;
}

CCSelResourceThread& GetCharaSelectLoader()
{
    static CCSelResourceThread loader;
    return loader;
}

void LoadCharaSelectHelpText()
{
    ReleaseCharaSelectHelpText();
    g_work.windowTexture = LoadTextureFile("./grpdat/CSel/csel_win00");
    g_work.colorTemplateTexture = LoadTextureFile("./grpdat/CSel/csel_color_temp00");
    g_helpFile = ReadWholeFile("System/str_jp/CharaSelectHelpText.csv");
    if (!g_helpFile) return;
    // The first three cells in file order, across line ends; a missing or empty cell (an empty
    // line counts as one) gives no line.
    const std::string_view text(g_helpFile->text(), g_helpFile->size);
    size_t cell = 0, start = 0;
    for (size_t i = 0; i <= text.size() && cell < g_helpCells.size(); ++i) {
        const bool lineEnd = i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n';
        if (i < text.size() && text[i] != ',' && !lineEnd) continue;
        g_helpCells[cell] = std::string(text.substr(start, i - start));
        g_work.helpLine[cell] = g_helpCells[cell].empty() ? nullptr : g_helpCells[cell].c_str();
        ++cell;
        start = lineEnd ? i + 2 : i + 1;
        if (lineEnd) ++i;
    }
}

void ReleaseCharaSelectHelpText()
{
    for (std::string& c : g_helpCells) c.clear();
    g_helpFile.reset();
    g_work.helpLine = {};
    for (D3DTEX_ST** t : {&g_work.windowTexture, &g_work.colorTemplateTexture}) {
        if (*t != nullptr) ReleaseTexture(*t);
        *t = nullptr;
    }
    g_work.bannerRequest = 0;
    g_work.bannerStep = 0;
}

void LoadCharaSelectLayout()
{
    CIniFile ini;
    if (!ini.Load("./grpdat/CSel/charaselect.txt")) return;
    for (size_t i = 0; i < kLayoutKeys.size(); ++i)
        g_work.layout[i] = ini.GetInt("data", kLayoutKeys[i], kLayoutDefaults[i]);
}

bool UsesStandardKeyGuide()
{
    return g_work.entryKind == 0 && !(CharaSelectNetworkBattle() != 0 && (BattleMode() == 1 || BattleMode() == 2));
}

const char* CharaSelectKeyGuideText()
{
    const bool standard = UsesStandardKeyGuide();
    // In an online room the standard guide takes its room variant when the data has one.
    const bool inRoom = IsInRoom();
    if (g_work.state == 3) {
        if (!standard) return g_work.helpLine[1];
        return inRoom && g_work.helpLine[2] != nullptr ? g_work.helpLine[2] : g_work.helpLine[0];
    }
    if (g_work.state == 4) {
        if (!standard) return GetBgSelect().HelpText(1);
        const char* online = GetBgSelect().HelpText(4);
        return inRoom && online != nullptr && *online != '\0' ? online : GetBgSelect().HelpText(0);
    }
    return nullptr;
}

void DrawCharaSelectKeyGuide()
{
    if (g_work.ready == 0 || g_work.messageWindow != nullptr || IsCharaSelectSettingsOpen()) {
        g_work.keyGuideFrames = 0;
        return;
    }
    const char* text = CharaSelectKeyGuideText();
    const int32_t layer = g_work.state == 4 ? GetBgSelect().layerBase + 10 : 500;
    // The in-room extra menu brings its own key guide.
    const bool roomMenu = IsInRoom() && IsRoomExtraMenuOpen();
    if (text != nullptr && *text != '\0' && g_work.keyGuideFrames > 10 && !roomMenu) DrawKeyGuideBar(0, 684, 0, text, 0xFFFFFFFFu, layer, g_work.keyGuideFrames);
    ++g_work.keyGuideFrames;
}

// ---- previews and voices -------------------------------------------------------------------

bool BuildSelectVoicePath(int32_t line, int32_t chara, char* out, std::size_t size)
{
    if (line < 0 || line > 2 || chara < 0) return false;
    const char* name = GetCharaShortName(uint32_t(chara));
    if (name == nullptr || *name == '\0') return false;
    std::snprintf(out, size, "./se/charaselect_se/%s/%s_00_400%d", name, name, line);
    return true;
}

void ReleaseSelectVoices()
{
    std::lock_guard guard(g_voiceCacheLock);
    for (auto& list : g_voiceCache)
        if (list != nullptr)
            for (auto& e : list->lines)
                if (e != nullptr) e->StopNow();
    for (auto& list : g_voiceCache) list.reset();
}

void UpdatePreviewCharacters()
{
    if (g_work.ready == 0) return;
    for (int32_t side = 0; side < 2; ++side) {
        CSelPreviewRecord& r = g_work.previewPair[size_t(side)];
        const CSelSideState& s = GetCharaSelectSide(side);
        if (r.decidedFlash != 0) ++r.decidedFlash;
        if (r.brightnessCount > 0) --r.brightnessCount;
        if (s.controller == -1 || s.controller == kNoController) {
            r.requestChara = -1;
            if (g_work.previews != nullptr) g_work.previews->Request(side, -1);
            continue;
        }
        if (g_work.previews != nullptr) StepSidePreview(side, s);
        if (r.requestChara != s.chara) {
            r.requestChara = s.chara;
            r.steppedWhileActive = 0;
        }
        // The pending line plays once its character's voices are the current list.
        if (r.pendingLine >= 0 && r.pendingChara == r.listChara) {
            PlayVoice(r.pendingChara, r.pendingLine);
            r.pendingLine = -1;
        }
        ++r.voiceFrames;
        if (s.active != 0 && s.committed == 0 && s.chara != kRandomCell && s.chara >= 0) {
            // The idle lines count from the first step of the preview while the side chooses.
            if (r.voiceState == 0 && r.steppedWhileActive != 0) {
                r.voiceState = 1;
                r.voiceFrames = 0;
            } else if (r.voiceState == 1 && r.voiceFrames >= 300) {
                r.pendingLine = 0;
                r.pendingChara = s.chara;
                r.voiceState = 2;
                r.voiceFrames = 0;
            } else if (r.voiceState == 2 && r.voiceFrames >= 600) {
                r.pendingLine = 1;
                r.pendingChara = s.chara;
                r.voiceState = 10;
            }
        }
        // The decided line waits until the decided character's voices are the current list.
        if (r.decided != 0 && r.decidedChara == r.listChara) {
            r.pendingLine = 2;
            r.pendingChara = r.decidedChara;
            r.voiceState = 255;
            r.voiceFrames = 0;
            r.decided = 0;
        }
    }
}

void StepSidePreview(int32_t side, const CSelSideState& s)
{
    CSelPreviewPair& pair = *g_work.previews;
    pair.Request(side, s.chara, s.color);
    CSelPreviewRecord& r = g_work.previewPair[size_t(side)];
    if (pair.TakeLoaded(side)) {
        // The loaded character's voices (the loader filled their cache slot) become the side's
        // list; what the last list was saying stops.
        StopVoices(r.listChara);
        r.listChara = pair.Record(side).voiceChara;
        r.steppedWhileActive = 0;
        r.voiceState = 0;
        r.voiceFrames = 0;
    }
    PreviewFrameStep step;
    step.chara = s.chara;
    step.colour = s.color;
    // Outside the colour window the preview stays loaded but is not shown.
    step.open = s.subState == 3 || s.subState == 4;
    step.counted = s.active != 0;
    step.brightness = std::array<int32_t, 2>{r.brightnessCount, r.brightnessTotal};
    if (pair.StepFrame(side, step) && step.counted) r.steppedWhileActive = 1;
}

void PickDecidedPoses()
{
    for (int32_t side = 0; side < 2; ++side) {
        CSelPreviewRecord& r = g_work.previewPair[size_t(side)];
        if (r.poseRequest == 1) {
            r.poseRequest = 10;
            continue;
        }
        if (r.poseRequest != 10 || g_work.previews == nullptr) continue;
        CSelPreviewLoad& load = g_work.previews->Record(side);
        if (load.loadState.load(std::memory_order_acquire) != 0) continue;
        std::lock_guard guard(load.lock);
        // The pose waits until the decided fighter is shown.
        if (load.preview.state != CHARA_PREVIEW::kReady || load.preview.shownFrames == 0) continue;
        StartDecidedPose(load.preview, GetCharaSelectRandom().Next());
        r.poseRequest = 0;
    }
}
