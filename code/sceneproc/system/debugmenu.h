// The developer debug menu (scene 31), the small debug text drawer with the built-in debug font,
// the black waiting screen and a few one-line scene steps.
#pragma once

#include <cstdint>
#include <optional>

#include "code/loadcharaset/charadataset.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"

// One debug menu entry; a null label ends its page. The system's table has no entries.
struct DebugMenuEntry {
    int32_t keyCode = 0;
    const char* label = nullptr;
    void (*handler)(int32_t index) = nullptr;
    int32_t xStep = 0;
    int32_t yStep = 0;
};
constexpr int32_t kDebugMenuPageCount = 2;
constexpr int32_t kDebugMenuPageSize = 48;
// The table the menu shows (zeroed at start; nothing fills it).
DebugMenuEntry (&GetDebugMenuTable())[kDebugMenuPageCount][kDebugMenuPageSize];

struct DebugMenuState {
    int32_t pendingKey = 0;
    int32_t cursor = 0;
    int32_t page = 0;
    int32_t modeKind = 0;
};
DebugMenuState& GetDebugMenuState();

// The key code 0xF0000000 leaves the menu for the title.
constexpr int32_t kDebugMenuLeaveKey = static_cast<int32_t>(0xF0000000u);

// One frame of the debug menu scene; the result goes to DebugMenuResultToScene.
int32_t DebugMenuSceneFrame();
constexpr int32_t kDebugMenuSceneId = 31;
// The scene switch's frame of scene 31: one menu frame, its result acted on. Returns 1.
int32_t DebugMenuScene();
// Moves the cursor and page by the numpad direction; with confirm, the key code under the cursor
// and the confirming pad (0 when none pressed); else 0.
int32_t DebugMenuInputFrom(int32_t direction, bool confirm, int32_t pressedPad, int32_t* pad);
int32_t DebugMenuInput(int32_t* pad);
void DrawDebugMenu();
void RunDebugMenuKey();
int32_t ClearDebugMenuKey();
int32_t GetDebugMenuModeKind();

// The side is the pad's parity; both slots are cleared, the side's slot receives the pad and the
// second-side flag is 1 for side 1. An odd negative pad (side -1) fills no slot.
void SetDebugPlayerPad(int32_t pad);

// Storage-delete wait screens: true when the storage request of slot 0 is done (the request jobs
// are then stopped and the pending key cleared).
bool WaitMultiSlotDelete();
bool WaitTusDataDelete();

// Debug text with the built-in debug font: 8 x 10 cells 6 pixels apart at scale 1, each line over a
// box of black at alpha 160; a line feed moves down one cell height.
void DrawDebugFontText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, uint32_t color,
                       int32_t layer);
void DrawDebugFontTextAt(int32_t x, int32_t y, const char* text);
void InitDebugTextList();
void ResetDebugTextList();
void ReleaseDebugTextList();

// Frees the per-frame temporary list and shuts the graphics device down; 1.
int32_t ShutdownGraphicsLayer();

// A message box titled "Error" with an OK button.
void ShowErrorBox(void* window, const char* text);

// The black waiting screen: after 2.5 seconds it moves on to scene 15.
int32_t BlackWaitSceneFrame();
int32_t StepSceneSeconds();
int32_t ResetBlackWaitScreen();
int32_t DrawBlackScreen();

// Small records the scenes set up in one line.
struct CounterRecord {
    int32_t state = 0;
    int32_t count = 0;
    int32_t limit = 0;
};
// Sets the record to (1, 0, 1000) and returns it.
CounterRecord* SetupCounterRecord(CounterRecord* record);
// State 1 becomes 2 (result 1); any other state is left (result 0).
int32_t AdvanceStateOneToTwo(CounterRecord* record);
struct PairRecord {
    int32_t first = 0;
    int32_t second = 0;
};
void SetupPairRecord(PairRecord* record);

// One request record per side, and the busy flag that holds requests back.
struct SideRequestRecord {
    int32_t request = 0;
    int32_t next = 0;
};
struct SideRequests {
    int32_t busy = 0;
    SideRequestRecord sides[2];
};
SideRequests& GetSideRequests();
// Unless busy (result -1): the current side's record (the second-side flag of the pad assignment)
// gets request 0 and next value 14; result 14.
int32_t RequestCurrentSide();

// The developer tools' one-shot request to refresh the battle's halt flags.
uint8_t& BattleHaltRefreshRequest();
// When the request is 1: it is cleared, the battle's pause request becomes 1 and the battle's halt
// flags are refreshed.
void RefreshBattleHalt();

// One process-wide character data set with its pattern state. The set exists only between the
// construct operation and the end of the process; the destroy operations clear it and leave it in
// place, and do nothing before it was constructed.
struct GlobalCharaData {
    std::optional<CCharaDataSet> set;
    CJudraAnimPlayer patState;
    int32_t count = 0;
    int32_t link = -1;
};
GlobalCharaData& GetGlobalCharaData();
// Clears the set, resets the pattern state, count 0.
void DestroyGlobalCharaData();
// The same, and the set's palette is released as well.
void DestroyGlobalCharaDataWithPalette();
// A fresh set (a set already there is destroyed first), the pattern state reset, count 0, link -1.
void ConstructGlobalCharaData();

// Sort predicates ("greater" comparisons): by second x 1000 / first, descending (a zero first
// value counts as ratio 0); by one 32-bit field, descending; by an unsigned value, ascending.
bool GreaterByRatio(const PairRecord& a, const PairRecord& b);
bool LessUnsigned(uint32_t a, uint32_t b);

// Accepts a format and arguments and does nothing.
void DebugPrintf(const char* format, ...);
