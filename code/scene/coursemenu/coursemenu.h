// Scene 6, the single-play course menu: arcade, score attack, time attack and training with arcade
// rules, with a route or an opponent for the last three; or a requested course started at once. It
// prepares the local side's route and clock, sets the play kind and leaves for the versus screen,
// or for the title on cancel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/charaselect/playerplate.h"

struct CSceneMessageDlg;
struct D3DTEX_ST;

constexpr int32_t kSceneCourseMenu = 6;

struct ARCADE_MENU_SCENE {
    int32_t done = 0;  // 0 running, 1 versus screen, 255 title
    int32_t state = 0;
    int32_t course = 0;  // 0 arcade, 1 score, 2 time, 3 arcade-rules training, 5 survival, 6, 7 arcade kinds
    int32_t list = 4;    // 4 courses, 7 opponents, 8 and 9 routes
    int32_t cursor = 0;
    int32_t fade = 10000;
    int32_t stateFrames = 0;
    int32_t listFrames = 0;
    int32_t introFrames = 0;
    int32_t option = 0;
    std::array<int32_t, 4> highlight{};
    int32_t lastDirection = 0;
    int32_t loadScreenState = 0;  // 0 not started, 1 loading the challenge, 2 done
    uint8_t showLoadScreen = 0;
    uint8_t startAtOnce = 0;
    // Frames since the last opponent move (9999: no slide, as when the list opens).
    int32_t slideFrames = 9999;
    std::unique_ptr<CSceneMessageDlg> leaveDialog;
    // The local side's player plate, shown at the lower left.
    PLAYER_PLATE plate;
    // The sheets the menu draws from (`kCourseSheet...`), loaded when the menu is shown.
    std::array<D3DTEX_ST*, 10> textures{};
};
// The sheets: the course list (its rows, 720 x 80 each, at v 544 + 80 j, and the highlight at
// v 464), the side panel (per course j three cuts at v 96 j: 208 x 32, 640 x 16 below it and
// 512 x 64 below that, and the 640 x 36 strip at v 400) and the backdrop (320 x 180, drawn
// stretched over the screen).
// The portrait sheet holds the opponents' portraits, 76 x 400 each, thirteen to a row (portrait n
// at u (n mod 13) x 76, v (n / 13) x 400), and after the thirteenth column the frame around the
// chosen portrait (92 x 416 at u 988) and the arrows beside it (48 x 64 at u 1080: pointing left at
// v 0, right at v 64).
enum { kCourseSheetList, kCourseSheetSide, kCourseSheetBackdrop, kCourseSheetPortraits };
constexpr const char* kCourseSheetFiles[4] = {"./grpdat/AcMenu/acmenu_list00", "./grpdat/AcMenu/acmenu_side00",
                                              "./grpdat/AcMenu/acmenu_bg00", "./grpdat/AcMenu/acmenu_face00"};

ARCADE_MENU_SCENE& GetArcadeMenu();
void ArcadeMenuSetup();
void ArcadeMenuUpdate();
void ArcadeMenuDraw();
void ArcadeMenuRelease();
int32_t ArcadeMenuSceneProc();
// The next character of the select order from key in a direction (+1 or -1, wrapping) that may be
// an opponent; key itself when none qualifies.
int32_t NextSelectableCharacter(int32_t key, int32_t direction);
// Requests the versus screen for the run and starts the run's opening talk when the local side
// has not heard it yet.
void StartArcadeRun();
// "AcTraining Start Time" in seconds (setting 0 is first made 4 and stored).
int32_t AcTrainingStartSeconds();
