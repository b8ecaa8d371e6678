// The training menu's paged dialog: a loader thread builds the pages from the definition, then the
// menu opens, switches pages (R1, L1), moves its cursor with wrap-around and a 12-row scroll window,
// steps row values, hands list rows to the choice window and closes with a result code. The values
// are bound to the training settings by CTrainingMenuCS.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "code/scene/trainingmenu/trainingmenubind.h"
#include "code/scene_sub/commandview.h"

struct D3DTEX_ST;

// One frame of the training player's pad, as presses of this frame.
struct TRAINING_MENU_INPUT {
    int32_t direction = 0;  // numpad, this frame's press or repeat
    int32_t heldDirection = 0;  // numpad, held this frame (0 neutral)
    bool confirm = false, cancel = false, square = false, triangle = false, start = false, select = false;
    bool r1 = false, l1 = false;
    // Held this frame: with a shoulder button held, left and right switch pages.
    bool r1Held = false, l1Held = false, r2Held = false, l2Held = false;
};

// A settings screen the menu opens over itself (sound, pad buttons, keyboard keys). The screens
// belong to the program's option screens, so the program supplies them through the menu's
// sources.
class CTrainingMenuSubScreen {
public:
    virtual ~CTrainingMenuSubScreen() = default;
    // One frame; true once the screen has finished.
    virtual bool Update() = 0;
    virtual void Draw() = 0;
};
// Opens the screen of a settings row (5 sound, 6 pads, 7 keyboard) at `layer` for the training
// player's side, or the mission entry's load screen (row 9: finished once the player's mission
// course is loaded); null when the program has none.
using TrainingSubScreenOpener = std::function<std::unique_ptr<CTrainingMenuSubScreen>(int32_t row, int32_t layer, int32_t side)>;

class CBtlTrainingMenu {
public:
    static constexpr int32_t kIdle = 0, kOpening = 2, kOpen = 3, kClosing = 4, kFading = 5, kMission = 7, kFailed = 8;
    // The mission entry's load screen stands over everything.
    static constexpr int32_t kMissionLoadLayer = 999;
    static constexpr int32_t kShownRows = 12;
    static constexpr int32_t kRowPitch = 36;
    // Opening requests: a quick restart whose position the held direction picks, or from position 0.
    // The menu then restarts the battle without showing itself.
    static constexpr int32_t kQuickRestartByDirection = 0x1000000, kQuickRestartFromStart = 0x2000000;

    ~CBtlTrainingMenu();

    // Starts the loader thread over the definition and BGM list texts (copied).
    void StartLoad(const char* definition, const char* bgmList, const TRAINING_MENU_FACTS& facts,
                   TRAINING_MENU_BATTLE& battle);
    void Update(const TRAINING_MENU_INPUT& input);
    void Release();

    // The row under the cursor (null when the page has no rows).
    CSceneDlgItem* CursorRow();
    const CSceneDlgItem* CursorRow() const { return const_cast<CBtlTrainingMenu*>(this)->CursorRow(); }
    // Queues the page window, its rows, the choice window and the dim behind them.
    void Draw() const;

    CTrainingMenuCS values;  // the rows and their binding to the settings
    int32_t state = kIdle;
    int32_t counter = 0;
    int32_t result = 0;
    int32_t resultValue = 0;
    std::array<int32_t, kTrainingMenuPages> rememberedCursor{};
    int32_t layer = 920;
    // The open confirmation window (its system string, -1 none) and its cursor (0 accept, 1 cancel).
    int32_t confirmWindow = -1;
    int32_t confirmCursor = 1;
    // The menu hidden to view the battle; confirm or select brings it back.
    bool viewing = false;
    // The system strings by id (window questions, choices, key guides); empty texts without one.
    std::function<std::string(int32_t id)> strings;
    // Fades: the page window shows while `shown`, the screen dims while `dimWanted`.
    bool shown = false, dimWanted = true, fadeToBlack = false;
    // Set by the opener before the first update: the quick-restart requests above. (In the
    // arcade-rules menu a start press while the menu fades in restarts at once as well.)
    int32_t requestFlags = 0;
    bool SpecialRequest() const { return (requestFlags & (kQuickRestartByDirection | kQuickRestartFromStart)) != 0; }
    // The quick-restart position: -1 none, -2 armed (start released), 0 and up the chosen position.
    int32_t quickRestart = -1;
    // The open move list (row 4), or none.
    std::unique_ptr<CCommandView> commandView;
    // The open settings screen (rows 5 to 7), or none, and where the menu gets them.
    std::unique_ptr<CTrainingMenuSubScreen> subScreen;
    TrainingSubScreenOpener openSubScreen;
    int32_t menuAlpha = 0, dimAlpha = 0, blink = 0;
    // The rows' slide (-100..100: 100 when the list moved down or to the next page, running back to
    // 0 by 25 a frame); whether the visible rows changed with the move (only then do they slide);
    // the frames since the cursor last moved (the key-guide bar's scroll clock).
    int32_t rowSlide = 0, guideFrames = 0;
    bool rowsSlide = false;
    // The button icon sheet the key guides draw their button tags with (null: text only).
    std::function<D3DTEX_ST*()> buttonIcons;

private:
    void InputStep(const TRAINING_MENU_INPUT& in);
    void QuickRestartStep(const TRAINING_MENU_INPUT& in);
    void SwitchPage(int32_t step);
    void MoveCursor(int32_t step);
    void StepValue(int32_t step);
    void Close(int32_t row);
    int32_t ResultFor(int32_t row) const;
    int32_t Page() const;
    void DrawRow(const CSceneDlgItem& row, int32_t y, bool cursor) const;
    void DrawKeyGuides(D3DTEX_ST* icons) const;
    void DrawGuideLine(const std::string& text, int32_t y, int32_t alpha, D3DTEX_ST* icons) const;
    // Starts the rows' slide after a move (1 down or to the next page, -1 up or back).
    void StartRowSlide(int32_t direction, bool rowsChanged);
    // The vertical shift of the visible rows this frame.
    int32_t RowShift() const { return rowsSlide ? rowSlide * kRowPitch / 100 : 0; }

    std::thread loader_;
    bool loaded_ = false;
    // The page dots: the picture of every page's dot and of the current page's, loaded when the
    // menu opens (null when the data has none; the dots are then left out).
    D3DTEX_ST* pageDot_ = nullptr;
    D3DTEX_ST* currentPageDot_ = nullptr;
    std::string definition_, bgm_;
    TRAINING_MENU_FACTS facts_;
    TRAINING_MENU_BATTLE* battle_ = nullptr;
    int32_t closingRow_ = 0;
    int32_t choiceRow_ = -1;  // the row whose choice window is open
    // The character, stage and music rows (91, 92, 93, 95) and their selections when the menu
    // opened.
    static constexpr std::array<int32_t, 4> kChangeRows{91, 92, 93, 95};
    std::array<int32_t, 4> openedChoice_{-1, -1, -1, -1};
    bool OpenChoiceFor(CSceneDlgItem& row, bool delayWindow);
    void ActOnRow(int32_t id);
    void OpenConfirm(int32_t window, int32_t row);
    void ConfirmStep(const TRAINING_MENU_INPUT& in);
    void AcceptConfirm();
    void View(bool on);
    // The move list opened over the hidden menu; the menu returns once the list closes.
    void OpenCommandList();
    void OpenSettingsScreen(int32_t row);
    // Row 9: loads the mission course over the hidden menu; without a load screen it leaves at once.
    void EnterMission();
    // Runs the open move list or settings screen; true while one is open.
    bool StepSubScreens();
    std::string String(int32_t id) const { return strings ? strings(id) : std::string(); }
    int32_t confirmRow_ = -1;
    void TakeChoice();
};

// The pictures of the training menu's page dots (image names without their extension).
inline constexpr const char* kTrainingPageDotPicture = "./grpdat/System/training_page_dot";
inline constexpr const char* kTrainingCurrentPageDotPicture = "./grpdat/System/training_page_dot_now";

// The choice window's cursor animation: stepped once a frame while the window runs, freed with the
// window (with the menu's row and question cursors).
void StepChoiceWindowCursor();
void ReleaseChoiceWindowCursor();
// The menu's row cursor and its question's cursor: stepped once a frame while the menu runs.
void StepTrainingMenuCursors();
