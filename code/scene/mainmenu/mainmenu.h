// The main menu (scene 5): a vertical list of top-level items with a navigator; two of them open
// a submenu beside them. What each item does is fixed by its row in the item table
// "System/str_jp/MainMenuCSText.csv"; the file gives texts, placement ids, label images and voice
// lines. Deciding leads straight to a scene, through the pad selection, or through one option page
// first. Pictures, animations and voices load on a loader thread behind the now-loading animation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/mainmenu/menulistwidgets.h"
#include "librariesandsdks/dxtools/system/threadobject.h"

class CSoundEffect_Element;
struct CSceneMessageDlg;
struct D3DTEX_ST;

constexpr int32_t kMainMenuRows = 24;
constexpr int32_t kMainMenuTopSlots = 14;
constexpr int32_t kMainMenuSubSlots = 7;
constexpr const char* kMainMenuItemTable = "System/str_jp/MainMenuCSText.csv";
constexpr const char* kMainMenuHelpTable = "System/str_jp/MainMenuCSHelpText.csv";

// Item rows and what confirming them does (the row number is the action).
enum MainMenuRow : int32_t {
    kRowSingle = 0, kRowSubmenuA = 1, kRowVersus = 2, kRowVersusCpu = 3, kRowWatch = 4, kRowReplay = 5,
    kRowOnline = 6, kRowSubmenuB = 7, kRowTraining = 8, kRowTutorial = 9, kRowSkillTraining = 10,
    kRowCustomize = 11, kRowGallery = 12, kRowOptions = 13, kRowTitle = 14, kRowDebug = 15, kRowSurvival = 16,
    kRowTimeAttack = 17, kRowScoreAttack = 18, kRowLastAction = 18,
};

// The item table as read: per row its text, placement id, label image and voice; the top-level
// items by position and each group's sub-items by index.
struct MainMenuItems {
    std::array<std::string, kMainMenuRows> itemText;
    std::array<int32_t, kMainMenuRows> rowId{};
    std::array<int32_t, kMainMenuRows> rowImage{};
    std::array<int32_t, kMainMenuRows> rowVoice{};
    std::array<int32_t, kMainMenuRows> rowShown{};  // 0 for a row whose id lies outside the slots
    std::array<int32_t, kMainMenuTopSlots> topRow{};
    std::array<int32_t, kMainMenuTopSlots> topImage{};
    std::array<std::array<int32_t, kMainMenuSubSlots>, kMainMenuTopSlots> subRow{};
    std::array<std::array<int32_t, kMainMenuSubSlots>, kMainMenuTopSlots> subImage{};
    std::array<int32_t, kMainMenuTopSlots> subCount{};
    int32_t rowCount = 0;
    int32_t topCount = 0;
    int32_t subTotal = 0;

    void Clear();
    // The row whose placement id equals the id; -1 when none.
    [[nodiscard]] int32_t FindRow(int32_t id) const;
};
// Reads the item table; false when the file is missing (no items). Rows with placement ids
// outside the 14 top-level and 7 sub-item slots are kept for their texts but not shown.
bool LoadMainMenuItems(const char* path, MainMenuItems& items);

struct MainMenuWork {
    MainMenuWork();
    ~MainMenuWork();

    int32_t side = 0;
    std::atomic<int32_t> frameCount{0};
    int32_t decided = -1;
    MainMenuItems items;
    int32_t inSubmenu = 0;
    int32_t pendingMove = 3;  // 0 up, 1 down, 3 none
    int32_t visible = 0;
    std::string helpText;

    // Visuals (loaded on the loader thread).
    D3DTEX_ST* labelStrip = nullptr;
    D3DTEX_ST* arrowPicture = nullptr;
    std::array<MenuListButton, kMainMenuRows> rowButtons;
    std::array<MenuListCursor, kMainMenuRows> rowCursors;
    MenuListCursor movingCursor;
    std::array<MenuListButton, 2> arrows;
    std::array<int32_t, 2> arrowItem{-1, -1};
    CPaniData backgroundSet;
    CPaniData cursorSet;
    CPaniData navigatorSet;
    CPaniData_AnimeManager background;
    CPaniData_AnimeManager navigator;
    CPaniData_Anime* subListBackground = nullptr;
    std::array<std::unique_ptr<CSoundEffect_Element>, kMainMenuRows> voices;
    std::string navigatorFolder;
    CThreadObject loader;

    void Reset();
};

// The front end's selection words: a byte set while the selection is the offline one, and the
// selection mode (2: the online rules for the character and stage choices). The online menu puts
// both on the online side when it is entered and when it is left for the title.
struct FrontEndSelectionWords {
    uint8_t offlineSelection = 0;
    int32_t selectionMode = 0;
};
FrontEndSelectionWords& GetFrontEndSelectionWords();

// The scene's singleton: its message window and the current visit's work.
class CMainMenuCS {
public:
    static CMainMenuCS& Instance();
    CMainMenuCS();
    virtual ~CMainMenuCS();

    [[nodiscard]] CSceneMessageDlg& Message() { return *message_; }
    std::unique_ptr<MainMenuWork> work;
    // The menu state: 0 start, 1 loading, 2 fade-in, 3 choosing, 4 pad selection, 5 deciding,
    // 6 saving, 7 points notice, 13 option page.
    int32_t state = 0;
    // Top level: the item's position; inside a submenu: group x 100 + index. Kept across visits.
    int32_t cursor = 0;
    int32_t decidingPad = -1;
    // The navigator voice that played last, and the voices of the last visit, kept until the next
    // visit so a voice line is not cut when the menu is left.
    CSoundEffect_Element* currentVoice = nullptr;
    std::array<std::unique_ptr<CSoundEffect_Element>, kMainMenuRows> keptVoices;

private:
    std::unique_ptr<CSceneMessageDlg> message_;
};

// Scene frame function of scene 5 (the scene switch adds the idle sound around it).
int32_t MainMenuSceneFrame();
void MainMenuSceneEnter();
// 0 normally; -1 when the work must be released (decision carried out or language reload).
int32_t MainMenuUpdate();
int32_t MainMenuInput();
int32_t MainMenuDecide();
void MainMenuDraw();
void MainMenuRelease();
// Shut-down: the work and the navigator voices kept from the last visit, before the sound device goes.
void ReleaseMainMenuScene();
uint32_t MainMenuLoaderThread(void* work);
void LoadMainMenuResources(MainMenuWork& work);
void BuildMainMenuVisuals(MainMenuWork& work);
// One frame of the visual objects while the work is visible.
void StepMainMenuVisuals(MainMenuWork& work);

// The submenu animation steps around a cursor change.
void MainMenuHideGroup(MainMenuWork& work, int32_t cursor);
void MainMenuShowGroup(MainMenuWork& work, int32_t cursor);
void MainMenuOpenSubmenu(MainMenuWork& work, int32_t& cursor);
void MainMenuCloseSubmenu(MainMenuWork& work, int32_t& cursor);
// The row button of the top-level item that gates movement (2 = settled).
[[nodiscard]] int32_t MainMenuGateState(const MainMenuWork& work, int32_t cursor);
