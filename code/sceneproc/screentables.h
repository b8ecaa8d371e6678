// The shared screen parts' tables as game-data initialisation loads them (window resources,
// command definitions, the stage select's BGM list, colour-edit information, the point-gain
// notice text, the name-entry characters), and the few scene-framework steps the debug menu and
// the black waiting screen take.
#pragma once

#include <cstdint>

void LoadSystemWindowResources();
bool LoadCommandDefinitions();
// Reads every character's command list again (after a language change).
bool ReloadCommandLists();
class CBgSelect {
public:
    static bool LoadBgmList();
};
// Reads "./grpdat/coloredit/coloreditinfo.txt".
bool LoadColorEditInfo();
bool LoadIpPlusDialogText();
// The name-entry characters "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @".
void SetupNameEntryChars();
const char* GetNameEntryChars();

// Two pad slots (-1 = none), two companion words and the second-side flag the game-mode start reads.
struct PlayerPadAssignment {
    int32_t padSlot[2] = {-1, -1};
    int32_t companion[2] = {0, 0};
    int32_t secondSide = 0;
};
PlayerPadAssignment& GetPlayerPadAssignment();

// The debug menu's result as a scene change or a game-mode start.
void DebugMenuResultToScene(int32_t result);
// True when a pending online event must pull the current offline scene back.
bool CheckSceneInterrupt();
void LeaveSceneForInterrupt();

// The screen timers of the waiting screens.
struct ScreenTimers {
    int32_t flag = 0;
    int32_t frames = 0;
    float seconds = 0.0f;
    int32_t bootActive = 0;
    int32_t bootFrames = 0;
    int32_t screenActive = 0;  // set by every frame of the black waiting screen
};
ScreenTimers& GetScreenTimers();
// Stores the flag, zeroes the frame counter and seconds, stops the BGM and resets the boot record.
void ResetScreenTimers(int32_t flag);
