// The battle pause menu: the list window shown when a player pauses a battle outside training (a
// versus or single-player battle, a replay with or without a takeover, a lesson, a mission). Its
// rows come from "./System/str_jp/pausemenu.ini"; which rows appear depends on the mode and the
// flag word the battle passes. The menu never changes the battle: it ends with a result code that
// the battle turns into an action. The lesson options and the takeover side are written back when
// it closes.
//
// At most one menu exists; it lives in the battle's pause slot (the action, the menu, the ready
// flag).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "code/scene_sub/scenedlgbase.h"

class CCommandView;
class COptionSound;
class CPadSetCS;
class CKeyboardSetCS;
struct D3DTEX_ST;

struct PauseMenuRequest {
    int32_t mode = 0;
    int32_t flags = 0;
    int32_t reserved[2] = {0, 0};
    int32_t resumeAllowed = 1;
    int32_t initialCursorId = 0;
};

// Row kinds (the ids of the rows).
enum PauseRowKind : int32_t {
    kPauseContinue = 0, kPauseCommandList = 1, kPauseSound = 2, kPauseButtons = 3, kPauseToTrainingMode = 4,
    kPauseKeyboard = 5, kPauseCharaSelect = 6, kPauseSinglePlayMenu = 7, kPauseExit = 8, kPauseRepMenu = 9,
    kPauseNetExit = 10, kPauseRetry = 11, kPauseChallengeRestart = 12, kPauseNextChallenge = 13,
    kPauseChallengeSelect = 14, kPauseToTraining = 15, kPauseBattleSpeed = 16, kPauseViewDemo = 17,
    kPauseAssistOn = 18, kPauseAssistOff = 19, kPauseChallengeHint = 20, kPauseInputDisplay = 21,
    kPauseBackToLesson = 22, kPauseNextRound = 23, kPausePrevRound = 24, kPauseToReplayAssist = 25,
    kPauseReplayAssistEnd = 26, kPauseReplayAssistRetry = 27,
};

// What one input step of the menu read from the pausing player's pad.
struct PauseMenuInput {
    int32_t direction = 0;  // repeat-processed numpad direction
    bool confirm = false;
    bool cancel = false;  // the cancel button or a start button pressed this frame
};
using PauseMenuInputReader = void (*)(int32_t player, PauseMenuInput& input);
// Tests install a scripted reader; null restores the pads.
void SetPauseMenuInputReader(PauseMenuInputReader reader);

class CBtlPauseMenu : public CSceneDlgBase {
public:
    static constexpr int32_t kIdle = 0, kOpening = 2, kOpen = 3, kClosing = 4, kFading = 5, kFailed = 7;
    static constexpr int32_t kVisibleRows = 17;

    CBtlPauseMenu() = default;
    ~CBtlPauseMenu() override;
    CBtlPauseMenu(const CBtlPauseMenu&) = delete;
    CBtlPauseMenu& operator=(const CBtlPauseMenu&) = delete;

    void Reset();
    void StartLoad();
    void Update();
    void Draw();
    void Release();

    int32_t loaded = 0;
    std::atomic<int32_t> loaderFinished{0};
    int32_t mode = 0;
    int32_t flags = 0;
    int32_t reserved[2] = {0, 0};
    int32_t resumeAllowed = 1;
    int32_t initialCursorId = 0;
    int32_t layer = 752;
    int32_t player = -1;
    int32_t fadeToBlack = 0;
    int32_t dimAlpha = 0;
    int32_t menuVisible = 0;
    int32_t menuAlpha = 0;
    int32_t inputActive = 0;
    int32_t result = 0;
    int32_t state = kIdle;
    int32_t stateFrames = 0;
    int32_t activeFrames = 0;
    int32_t chosenKind = 0;
    int32_t cursor = 0;
    int32_t topRow = 0;
    // The animated cursor drawn on the selected row.
    CSceneDlgCursor rowCursor;
    CSceneDlgItemList rows;
    std::unique_ptr<CSceneMessageDlg> confirmation;
    int32_t confirmationKind = 0;
    // The sub-screens a row opens over the menu (one at a time).
    std::unique_ptr<CCommandView> commandView;
    std::unique_ptr<COptionSound> soundPage;
    std::unique_ptr<CPadSetCS> padSet;
    std::unique_ptr<CKeyboardSetCS> keyboardSet;
    [[nodiscard]] bool SubScreenOpen() const { return commandView || soundPage || padSet || keyboardSet; }
    // 1 while the embedded lesson select (the course's lesson menu) runs over the hidden menu.
    int32_t lessonSelect = 0;

private:
    void OpenSubScreen(int32_t kind);
    // Steps the open sub-screen; when it has finished it is deleted and the menu comes back.
    void UpdateSubScreen();
    void ReleaseSubScreens();
    void OpenLessonSelect();
    // Steps the lesson menu; once it ends a chosen lesson closes the menu, anything else brings it back.
    void UpdateLessonSelect();
    // The pad of the pausing player, -1 when none is assigned.
    [[nodiscard]] int32_t PausingPad() const;
    bool BuildRows();
    void InputStep();
    void Close(int32_t kind);
    void OpenConfirmation(int32_t kind);
    void MoveCursor(int32_t delta);
    void DecideResult();
    // The y of the visible row at the list height and the opening height (the list opens from its
    // centre as the menu fades in).
    static int32_t RowY(int32_t visibleIndex, int32_t listHeight, int32_t openHeight, int32_t centre);

    std::thread loader_;
    std::atomic<int32_t> loaderRunning_{0};
    bool built_ = false;
};

// The result's action for the battle: 1 -> 0, 2 -> 4, 3 -> 3, 4 -> 5, 101 -> 6, 102 -> 7, 103 -> 8,
// 104 -> 9, 105 -> 10, 106 -> 11, 110 -> 13, 200 -> 21, 201 -> 22, 202 -> 14, 203 -> 12, 204 -> 15,
// 205 -> 16, 206 -> 17, 210 -> 18, 211 -> 19, 212 -> 20; -1 no action.
int32_t PauseMenuActionOf(int32_t result);

// The texture of the button icons key tags are drawn with: the second pad icon set when the
// button-icon option is set, else the first.
D3DTEX_ST* GetButtonIconTexture();

// The sound page as the battle's menus show it (their input and layout mode), opened at the layer.
std::unique_ptr<COptionSound> OpenBattleSoundPage(int32_t layer);
// Steps an open battle sound page; the volumes follow it while it is open. True once it has closed.
bool UpdateBattleSoundPage(COptionSound& page);

// The pause slot.
int32_t OpenBattlePauseMenu(int32_t player, const PauseMenuRequest& request);
void UpdateBattlePauseMenu();
void UpdatePauseMenuAndMapResult();
void DrawBattlePauseMenu();
void CloseBattlePauseMenu();
int32_t ClosePauseMenuIfResult();
[[nodiscard]] int32_t GetPauseMenuAction();
[[nodiscard]] bool IsPauseMenuOpen();
[[nodiscard]] bool IsPauseMenuActionReady();
[[nodiscard]] CBtlPauseMenu* GetBattlePauseMenu();
