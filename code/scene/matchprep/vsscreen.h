// The versus screen: scene 15 before every match and scene 32 for the attract demonstration. It
// plays the scripted presentation of the two fighters ("grpdat/VsScreen/vsscreen.txt", table
// "Scene_VsScreenFunc") while the battle loads behind it (vsload.h); when both are done the
// loading ends behind a fade to black and the battle, scene 1, follows. A load failure, an
// interruption or a press in the attract demonstration lead to the title.
#pragma once

#include <cstdint>

#include "code/scene/matchprep/vsload.h"
#include "code/squirrelfunc/sqsquirrel.h"

constexpr int32_t kVersusScreenBgm = 84;
// The presentation ends by itself after this many frames.
constexpr int32_t kVersusScreenFrames = 720;
constexpr const char* kVersusScreenScript = "grpdat/VsScreen/vsscreen.txt";

class CScene_VsScreen {
public:
    virtual ~CScene_VsScreen();
    uint32_t frameCounter = 0;
    CSqScriptHandle script;

    void Render();
};
CScene_VsScreen& GetVsScreen();

// One side of the status the versus screen is filled from.
struct VS_SCREEN_PLAYER {
    int32_t chara = 0;
    int32_t spare = 0;
    char name[32] = {};
    int32_t computer = 0;
    int32_t side = 0;
    int32_t color = 0;
};
struct VS_SCREEN_STATUS {
    int32_t playerCount = 2;
    VS_SCREEN_PLAYER players[4];
    int32_t stage = 0;
};
// Slots by the sides' team words; an invalid character gives an empty name.
void BuildVsScreenStatusFromList(const MATCH_CHARA_LIST& list, int32_t stage);
// Copies slots 0 and 1 and the stage into the script's status.
void SetVsScreenStatus(const VS_SCREEN_STATUS& status);

// Loads the script into the battle script VM and calls its "Initialize" (frame counter 0). A
// missing or failing script leaves the handle unloaded: a blank presentation ended by time-out.
void LoadVsScreenScript();

// The per-frame decision of the presentation: -1 leave (wrong scene, load failed, abort), 0 keep
// presenting, 1 end the presentation (time-out, skip, quick-load). `skip` takes a press of this
// frame; in the demonstration a press aborts instead.
int32_t VsScreenDecide(int32_t scene, int32_t& skip, int32_t demo);

// Counts a use of the character a person plays on `side` into the character results of the save
// data (the ranking's usage page reads them), each row stopping at 99,999,999. Nothing is counted
// in a demonstration battle, in replay playback or by a spectator; online, only the other side's
// character counts here.
void CountCharacterUse(int32_t side, int32_t chara);

// Frame functions of scenes 15 and 32.
int32_t VsScreenFrame();
int32_t VsDemoFrame();
// Ends the visit: music stopped, loaders joined, script finalized; with `release` the battle is
// released, with `capture` the next frame is captured.
void FinishVsScreen(int32_t release, int32_t capture, int32_t stopSound);
// Ends everything the screen holds; safe to run more than once.
void TeardownVsScreen();

// The game thread's per-frame sleep, which the screen raises to 4 ms while it runs.
struct VS_FRAME_SLEEP_HOOKS {
    int32_t (*get)() = nullptr;
    void (*set)(int32_t) = nullptr;
};
void SetVsFrameSleepHooks(VS_FRAME_SLEEP_HOOKS hooks);
