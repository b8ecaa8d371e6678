// Scene 21: the operator-style settings screen. A list of named items with their values, drawn
// with the system grid font on a flat background, a panel of clocks and play-time figures and the
// mask of unlocked secret characters. It edits the game-setting, extended game-setting and
// sound-setting save blocks in place; "Exit" saves them, cancel leaves without saving (the values
// stay in effect until the blocks are read again); both go to the title.
#pragma once

#include <cstdint>
#include <string>

// Item types of the list.
enum ArcadeOptionType : int32_t {
    kArcadeDifficulty = 0,
    kArcadeDamage = 1,
    kArcadeTimeSpeed = 2,
    kArcadeWinCount = 3,
    kArcadeWinCountVs = 4,
    kArcadeCharaSelectTime = 6,
    kArcadeBgmVolume = 7,
    kArcadeSeVolume = 8,
    kArcadeVoiceVolume = 9,
    kArcadeVsModeType = 11,
    kArcadeDemoSound = 12,
    kArcadeGameSpeed = 13,
    kArcadeBgm = 15,
    kArcadeScreenFilter = 16,
    kArcadeAspectRatio = 17,
    kArcadeTrainingStart = 18,
    kArcadeTrainingBonus = 19,
    kArcadeDefault = 20,
    kArcadeExit = 21,
};

struct ArcadeOptionItem {
    int32_t type;
    const char* name;  // null ends the table
    int32_t xStep;
    int32_t yStep;
};

constexpr int32_t kArcadeOptionSceneId = 21;
constexpr int32_t kArcadeOptionItemCount = 19;

// The item table, ended by a record without a name.
const ArcadeOptionItem* GetArcadeOptionItems();

// The scene's frame function; 1.
int32_t ArcadeOptionMenuProc();
// One frame of drawing and input: -1 when the screen is to be left, else 0.
int32_t ArcadeOptionMenuStep();
void DrawArcadeVolumeBar(int32_t x, int32_t y, int32_t volume);
void DrawArcadeTimePanel();
// Line 0..6 of the panel: the run-time clock, the system clock (or its error line), then the
// play-time figures.
[[nodiscard]] std::string ArcadeTimePanelLine(int32_t line);
void PlayArcadeMenuSe();

// The screen state: cursor (item index) and the last step's result.
[[nodiscard]] int32_t GetArcadeOptionCursor();
// The value text the item shows now (empty for the bars and the command items).
[[nodiscard]] const char* ArcadeOptionValueText(int32_t item);

// The system clock read; tests replace it to make it fail (null restores the clock).
using ArcadeClockReader = int32_t (*)(int32_t (&fields)[6]);
void SetArcadeClockReaderForTesting(ArcadeClockReader reader);
