// The main menu's states, input and decisions.
#include "code/scene/mainmenu/mainmenu.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizescene.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/title/titlescene.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/padselect.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

// The same length serves the fade in after loading and the fade out before a decision.
constexpr int32_t kMainMenuFadeFrames = 12;
constexpr int32_t kMenuMusic = 40;
constexpr int32_t kMoveSe = 150, kDecideSe = 156, kCancelSe = 143;
constexpr int32_t kOptionPageLayer = 50;
constexpr int32_t kMainMenuPadSelectLayer = 40;
constexpr int32_t kSceneCustomize = 45, kSceneCharaSelect = 24, kSceneTutorial = 40;

CMainMenuCS& Menu()
{
    return CMainMenuCS::Instance();
}

// A non-zero entry value is what tells a scene's frame function to set itself up;
// MainMenuSceneFrame tests it in that way.
void EnterScene(int32_t scene, int32_t entry = 1)
{
    GetSceneState().sceneId = scene;
    GetSceneState().entryParameter = entry;
}

// The sides that no local pad plays; the pad join check reads them from the pad layer, so it never
// asks for the pad of a side the computer plays.
void SetSideFlags(int32_t left, int32_t right)
{
    CPadSelect& select = CPadSelect::Instance();
    select.sideFlag[0] = left;
    select.sideFlag[1] = right;
    SetPlayerPadExemption(0, left);
    SetPlayerPadExemption(1, right);
}

// Puts pad 0 on side 0 and pad 1 on side 1 with no exempt side. It runs on entry and after a
// cancelled pad selection, and also takes back the join check mode 1 that the watch row sets.
void ResetPadSelection()
{
    CPadSelect& select = CPadSelect::Instance();
    select.padOfSide[0] = 0;
    select.padOfSide[1] = 1;
    SetSideFlags(0, 0);
    CPadJoinCheck::Instance().Mode() = 0;
}

// The first of pads 0 to 3 pressing confirm this frame; -1 when none.
int32_t FindMenuConfirmingPad()
{
    for (int32_t pad = 0; pad < 4; ++pad)
        if (IsConfirmPressedOnPad(pad)) return pad;
    return -1;
}

// The row must already be in work.decided, because state 4 leads through StepPadSelect to
// MainMenuDecide, which reads it.
void StartPadSelect(int32_t players)
{
    CPadSelect& select = CPadSelect::Instance();
    select.Reset(players);
    select.layer = kMainMenuPadSelectLayer;
    select.Start();
    Menu().state = 4;
}

// Only starts the fade; MainMenuDecide acts on work.decided once it has ended, so that row must be
// set by then.
void FadeOutAndDecide()
{
    StartScreenFade(kMainMenuFadeFrames);
    Menu().state = 5;
}

// Lets FinishLoading leave the music alone when track 40 is already running, so that it doesn't
// start over.
bool IsMenuMusicPlaying()
{
    const BgmMusicState& music = GetBgmState();
    return GetCurrentBgm() != 0 && music.fileKind != 0 && music.fileKind != 2 && GetCurrentBgmNumber() == kMenuMusic;
}

// Plays at most one row voice at a time by stopping the last one. A row without a voice, or one
// whose sound is not loaded yet, stays silent and leaves the current voice playing.
void PlayRowVoice(MainMenuWork& work, int32_t row)
{
    if (row < 0 || row >= kMainMenuRows || work.items.rowVoice[size_t(row)] < 0) return;
    CSoundEffect_Element* voice = work.voices[size_t(row)].get();
    if (voice == nullptr || !voice->IsLoaded()) return;
    CMainMenuCS& menu = Menu();
    if (menu.currentVoice != nullptr) {
        menu.currentVoice->StopNow();
        menu.currentVoice->Reset();
    }
    voice->category = 1;
    voice->ApplyCategoryVolume();
    voice->Play();
    // A borrowed pointer into work.voices, so it must not be used once that sound is gone.
    menu.currentVoice = voice;
}

// Play type of versus: 1 when both sides have a pad, else 2 (versus the computer).
int32_t VersusPlayType()
{
    const CPadSelect& select = CPadSelect::Instance();
    return select.padOfSide[0] >= 0 && select.padOfSide[1] >= 0 ? 1 : 2;
}

// extraB is the value GetStartModeValue reports, so it reads -1 after this.
void ResetGameModeWords()
{
    GetBtlStatus().battleMode = 0;
    GameModeWords& words = GetGameModeWords();
    GetBtlStatus().requestedKind = -1;
    words.extraA = -1;
    words.extraB = -1;
}

// A top-level cursor is a plain index; in a submenu it is group * 100 + index, so 203 is item 3 of
// group 2. The old group is hidden before the cursor changes and the new one shown after, as both
// calls take the cursor.
void MoveCursor(MainMenuWork& work, int32_t direction)
{
    CMainMenuCS& menu = Menu();
    // 0 is a stored move up and 1 a stored move down; 3 is neither, so the move now being made is
    // not repeated.
    work.pendingMove = 3;
    MainMenuHideGroup(work, menu.cursor);
    if (work.inSubmenu == 0) {
        const int32_t count = work.items.topCount;
        // Moving up adds count - 1 so that the remainder never goes negative: with 6 items, up
        // from 0 gives 5.
        if (count > 0) menu.cursor = (menu.cursor + (direction < 0 ? count - 1 : 1)) % count;
    } else {
        const int32_t group = menu.cursor / 100;
        const int32_t index = menu.cursor % 100;
        const int32_t subs = group < kMainMenuTopSlots ? work.items.subCount[size_t(group)] : 0;
        int32_t next = index + direction;
        if (next >= subs) next = 0;
        if (next < 0) next = subs > 0 ? subs - 1 : 0;
        menu.cursor = group * 100 + next;
    }
    MainMenuShowGroup(work, menu.cursor);
    CSoundEffect_Manager::PlaySystemSe(kMoveSe);
}

// Turns the cursor into a row and starts that row's path: fade out at once, open a submenu, open
// an option page or ask for pads. A row outside the known range is ignored without a sound.
void Confirm(MainMenuWork& work)
{
    CMainMenuCS& menu = Menu();
    work.decided = work.items.FindRow(menu.cursor);
    const int32_t row = work.decided;
    if (row < 0 || row > kRowLastAction) return;
    switch (row) {
    case kRowSingle:
    case kRowCustomize:
    case kRowGallery:
    case kRowOptions:
    case kRowTitle:
    case kRowDebug: FadeOutAndDecide(); break;
    case kRowReplay: {
        CPadSelect& select = CPadSelect::Instance();
        // The pad that confirmed takes side 0, and -1 leaves side 1 without a pad.
        select.padOfSide[0] = FindMenuConfirmingPad();
        select.padOfSide[1] = -1;
        SetSideFlags(0, 0);
        FadeOutAndDecide();
        break;
    }
    case kRowOnline:
        StopBgm();
        FadeOutAndDecide();
        break;
    case kRowSubmenuA:
    case kRowSubmenuB: MainMenuOpenSubmenu(work, menu.cursor); break;
    case kRowVersus:
    case kRowVersusCpu:
    case kRowWatch:
        // Gives page kinds 10, 11 and 12, which StepOptionPage switches on, so the three row
        // constants must stay consecutive and in this order.
        OpenOptionPage(10 + (row - kRowVersus), kOptionPageLayer);
        menu.state = 13;
        break;
    case kRowTraining:
    case kRowTutorial:
    case kRowSkillTraining:
    case kRowSurvival:
    case kRowTimeAttack:
    case kRowScoreAttack: StartPadSelect(1); break;
    default: break;
    }
    // Kept because the row is carried out frames later, when the press is over; StepOptionPage and
    // MainMenuDecide read it then. It is -1 when none of pads 0 to 3 reports the press.
    menu.decidingPad = FindMenuConfirmingPad();
    CSoundEffect_Manager::PlaySystemSe(kDecideSe);
    PlayRowVoice(work, row);
}

void StepOptionPage(MainMenuWork& work)
{
    CMainMenuCS& menu = Menu();
    OptionCS_Update();
    OptionCS_ApplySettings();
    if (!IsOptionPageDone()) return;
    // The default is back to the menu, which is what a page closed without acceptance gets; an
    // accepted page replaces it with state 4 or 5 below.
    menu.state = 3;
    if (IsOptionPageAccepted()) {
        switch (GetOpenOptionPageKind()) {
        case 10: StartPadSelect(2); break;
        case 11: StartPadSelect(1); break;
        // Watching needs no pad selection: the confirming pad takes side 0, and side 1 is flagged
        // as having no local pad.
        case 12: {
            work.side = 0;
            CPadSelect& select = CPadSelect::Instance();
            select.padOfSide[0] = menu.decidingPad;
            select.padOfSide[1] = -1;
            AssignPlayersFromPadSelection();
            SetSideFlags(0, 1);
            CPadJoinCheck::Instance().Mode() = 1;
            FadeOutAndDecide();
            break;
        }
        default: break;
        }
    }
    // Comes last because the acceptance and the page kind are read from the open page above.
    OptionCS_Finalize();
}

// Result 0 keeps the selection running. A decision stores the side before the fade starts, since
// MainMenuDecide needs it later; a cancel restores the default pads and returns to the menu.
void StepPadSelect(MainMenuWork& work)
{
    CPadSelect& select = CPadSelect::Instance();
    select.Update();
    select.Draw();
    if (select.result == 1) {
        work.side = select.lastDecidedSide;
        select.ApplyAssignment();
        AssignPlayersFromPadSelection();
        FadeOutAndDecide();
    } else if (select.result == 2) {
        ResetPadSelection();
        Menu().state = 3;
    }
    if (select.result != 0) select.Close();
}

void FinishLoading(MainMenuWork& work)
{
    ReloadCommandLists();
    if (!IsMenuMusicPlaying()) StartBgm();
    // From here on MainMenuUpdate steps the visuals, beginning in this same frame.
    work.visible = 1;
    StartScreenFadeIn(kMainMenuFadeFrames);
    Menu().state = 2;
}

void StepFadeIn()
{
    CMainMenuCS& menu = Menu();
    StepScreenFade();
    if (IsScreenFading()) return;
    menu.state = 3;
    // The point notice goes before the automatic save. When both are due the states run 7, 6, 3,
    // because state 7 checks for the save again once its dialog closes.
    if (PendingPoints() > 0) {
        ShowPointGainNotice();
        menu.state = 7;
    } else if (IsAutoSaveDue() != 0) {
        BeginSystemSave();
        menu.state = 6;
        // MainMenuUpdate raised this flag at the start of the frame, and state 6 lowers it only
        // from the next one.
        ScreenInterruptibleFlag() = 0;
    }
}

}  // namespace

FrontEndSelectionWords& GetFrontEndSelectionWords()
{
    static FrontEndSelectionWords words;
    return words;
}

CMainMenuCS& CMainMenuCS::Instance()
{
    static CMainMenuCS menu;
    return menu;
}

CMainMenuCS::CMainMenuCS() : message_(std::make_unique<CSceneMessageDlg>()) {}
// Defaulted here, where CSceneMessageDlg is a complete type, which deleting it through a
// std::unique_ptr requires.
CMainMenuCS::~CMainMenuCS() = default;

// Builds fresh work for a visit, releasing any left from the last one first. The cursor belongs to
// the menu object and not to the work, so the player returns to the same top-level item.
void MainMenuSceneEnter()
{
    CMainMenuCS& menu = Menu();
    if (menu.work) MainMenuRelease();
    menu.work = std::make_unique<MainMenuWork>();
    menu.work->Reset();
    // A submenu cursor comes back as its group's top-level item.
    if (menu.cursor >= 100) menu.cursor /= 100;
    CNowLoading& loading = GetNowLoading();
    // The loading screen gets its own current layer and black-screen setting back, so the restart
    // keeps both.
    loading.Restart(loading.animationLayer, loading.blackScreen);
    menu.state = 0;
    if (menu.Message().state != 0) menu.Message().Reset();
    ResetPadSelection();
    if (GetSceneState().menuRequest == 1) GetSceneState().menuRequest = 0;
    // Clearing this keeps the next frame from entering the scene again.
    GetSceneState().entryParameter = 0;
}

// An open message takes the whole frame. Otherwise a move comes before confirm and cancel and ends
// the frame, so a button pressed together with a move is not acted on.
int32_t MainMenuInput()
{
    CMainMenuCS& menu = Menu();
    MainMenuWork& work = *menu.work;
    CPadState pad;
    pad.ReadAll();
    if (menu.Message().state != 0) {
        menu.Message().Update();
        return 0;
    }
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    const bool up = direction == 8, down = direction == 2;
    // Moves are carried out only in gate state 2. In other states the latest direction is stored
    // in pendingMove and played when the gate returns to 2, while confirm and cancel are still
    // read below.
    if (MainMenuGateState(work, menu.cursor) != 2) {
        if (up) work.pendingMove = 0;
        else if (down) work.pendingMove = 1;
    } else if (up || work.pendingMove == 0) {
        MoveCursor(work, -1);
        return 0;
    } else if (down || work.pendingMove == 1) {
        MoveCursor(work, 1);
        return 0;
    }
    if (pad.IsConfirm(1)) {
        Confirm(work);
    } else if (pad.IsCancelPressed()) {
        if (work.inSubmenu != 0) {
            MainMenuCloseSubmenu(work, menu.cursor);
        } else {
            // Cancelling at the top level takes the same path as choosing the title row.
            work.decided = kRowTitle;
            FadeOutAndDecide();
        }
        CSoundEffect_Manager::PlaySystemSe(kCancelSe);
    }
    return 0;
}

// Returns 0 while the screen is still fading and -1 once the row has been carried out, which makes
// MainMenuSceneFrame release the menu.
int32_t MainMenuDecide()
{
    StepScreenFade();
    if (IsScreenFading()) return 0;
    MainMenuWork& work = *Menu().work;
    const int32_t side = work.side;
    BTL_STATUS& play = GetBtlStatus();
    CPadSelect& select = CPadSelect::Instance();
    switch (work.decided) {
    case kRowSingle:
        play.localSide = 0;
        CSceneControl::RequestSingleMenu(1);
        select.mode = 1;
        select.padOfSide[0] = Menu().decidingPad;
        select.padOfSide[1] = -1;
        break;
    case kRowVersus:
    case kRowVersusCpu:
        // The versus row becomes play type 2 when a side has no pad: padOfSide {0, -1} gives 2 and
        // {0, 1} gives 1.
        StartGameMode(side, work.decided == kRowVersus ? VersusPlayType() : 2, -1, 8, true, -1);
        break;
    case kRowWatch:
        // Watching starts with play type 1, the same as versus with two pads, so this word is what
        // sets it apart.
        GetCpuVsCpuMode() = CpuVsCpuMode{1, 0};
        StartGameMode(side, 1, -1, 8, true, -1);
        break;
    case kRowReplay: CSceneControl::RequestReplayViewer(); break;
    case kRowOnline:
        // With no known confirming pad, the word keeps its earlier value.
        if (Menu().decidingPad >= 0) OnlineMenuPadZeroWord() = Menu().decidingPad;
        EnterScene(kSceneOnlineMenu);
        break;
    case kRowTraining: EnterTrainingSelect(side); break;
    case kRowTutorial:
        play.localSide = side != 0 ? 1 : 0;
        GetSceneState().sceneFlag = 0;
        ApplyMenuMusicVolume();
        StartGameMode(side, 4, -1, 8, true, -1);
        break;
    case kRowSkillTraining: StartGameMode(side, 5, -1, 8, true, -1); break;
    case kRowCustomize:
        // The main menu has one background, number 0.
        CustomizeBackgroundNumber() = 0;
        EnterScene(kSceneCustomize);
        break;
    case kRowGallery:
        CSceneControl::RequestGallery();
        ResetGameModeWords();
        break;
    case kRowOptions: CSceneControl::RequestOptions(); break;
    case kRowTitle:
        Battle().g.PauseRequest = 0;
        Battle().g.PauseFlag = 0;
        GetSceneState().titleEntryMode = 0;
        EnterScene(kSceneTitle);
        break;
    case kRowDebug:
        CSceneControl::RequestDebugMenu(side);
        ResetGameModeWords();
        break;
    // These three rows differ only in the fourth argument: 4, 3 and 2.
    case kRowSurvival: StartGameMode(side, 0, -1, 4, true, -1); break;
    case kRowTimeAttack: StartGameMode(side, 0, -1, 3, true, -1); break;
    case kRowScoreAttack: StartGameMode(side, 0, -1, 2, true, -1); break;
    default: break;
    }
    return -1;
}

// Runs one frame of the state machine: 0 starts the loader, 1 waits for it, 2 fades in, 3 takes
// input, 4 selects pads, 5 fades out and decides, 6 saves, 7 shows the point notice and 13 runs an
// option page. Only state 5 produces an answer; the visuals and the leave checks follow in every
// state.
int32_t MainMenuUpdate()
{
    CMainMenuCS& menu = Menu();
    MainMenuWork& work = *menu.work;
    ScreenInterruptibleFlag() = 1;
    int32_t answer = 0;
    switch (menu.state) {
    case 0:
        work.loader.threadId = 1111;
        // The thread gets a plain pointer to the work, so the work must outlive it; state 1 waits
        // until the thread no longer runs before closing it.
        if (work.loader.Start(&MainMenuLoaderThread, &work) == 0) {
            // Without a loader thread the menu loads on the game thread rather than wait forever.
            MainMenuLoaderThread(&work);
        }
        menu.state = 1;
        break;
    case 1:
        ++work.frameCount;
        if (work.loader.GetState() == 1) break;
        work.loader.Close();
        FinishLoading(work);
        break;
    case 2: StepFadeIn(); break;
    case 3: MainMenuInput(); break;
    case 4: StepPadSelect(work); break;
    case 5: answer = MainMenuDecide(); break;
    case 6:
        ScreenInterruptibleFlag() = 0;
        UpdateSaveLoadDialog();
        if (!IsSaveLoadBusy()) menu.state = 3;
        break;
    case 7:
        ScreenInterruptibleFlag() = 0;
        GetPointGainDialog().Update();
        if (GetPointGainDialog().state == 0) {
            if (IsAutoSaveDue() != 0) {
                BeginSystemSave();
                menu.state = 6;
            } else {
                menu.state = 3;
            }
        }
        break;
    case 13: StepOptionPage(work); break;
    default: break;
    }
    if (work.visible != 0) StepMainMenuVisuals(work);
    // This leaves before the interrupt check, and the -1 makes the caller release the menu.
    if (GetSceneState().sceneId == kSceneLanguageReload) {
        SetSystemDataChanged(1);
        return -1;
    }
    if (CheckSceneInterrupt()) {
        // The local work reference must not be used after this, hence the immediate return.
        MainMenuRelease();
        LeaveSceneForInterrupt();
        return 0;
    }
    return answer;
}

int32_t MainMenuSceneFrame()
{
    CMainMenuCS& menu = Menu();
    if (GetSceneState().entryParameter != 0 || !menu.work) MainMenuSceneEnter();
    const int32_t answer = MainMenuUpdate();
    // An interrupt has already released the work inside MainMenuUpdate, so there is nothing left
    // to draw.
    if (!menu.work) return 1;
    MainMenuDraw();
    // Released after drawing, so the menu is still drawn in the frame that leaves it.
    if (answer == -1) MainMenuRelease();
    return 1;
}
