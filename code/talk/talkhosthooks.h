// What the talk player asks of the game that hosts it (the route, the pad, the dialogs, the
// battle stage and characters behind a talk, the scenes it leaves for); the game installs them
// once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkinput.h"
#include "code/talk/talkpausemenu.h"

// What the start functions take from the running play: the script set of the mode (-1 none), the
// current side's character, its route's current battle index and that battle's opponent (-1
// when the index lies outside the route), and the chapter sub-folder (-1 none).
struct TalkRouteContext {
    int32_t scriptSet = -1;
    int32_t chara = -1;
    int32_t battleIndex = 0;
    int32_t opponent = -1;
    int32_t subFolder = -1;
    // The story mode's first ending counter of character 6 (the branch rule of conditional jumps).
    int32_t endingCount6 = 0;
    // The opponents of the route's stages before the current one, and the play's running
    // play-time total (the conditions of conditional jumps).
    std::vector<int32_t> earlierOpponents{};
    int32_t playTimeTotal = 0;
    // The side the run is played on: on side 1 the talk layout is mirrored.
    int32_t side = 0;
    // The play type (0 single player) and the mode code of the play (0 arcade, 5 story).
    int32_t playType = 0;
    int32_t modeCode = -1;
    // The character's ending route: set, its ending talk goes on to talk 95 after the staff roll.
    int32_t endingRoute = 0;
};
// The requests the talk makes of the battle characters in player slots 4-10: a pattern change
// (from frame 0), a command of the character's command table, a named move; and the pattern a
// slot's character is in (-1 without a character).
struct TalkBattleCharas {
    void (*setPattern)(int32_t slot, int32_t pattern) = nullptr;
    void (*setCommand)(int32_t slot, int32_t command) = nullptr;
    void (*setMove)(int32_t slot, const char* move) = nullptr;
    int32_t (*pattern)(int32_t slot) = nullptr;
};
// The talk characters of player slots 4-10, through the front end's character-slot loader: a
// request prepares the slot for a character (-1 empties it), the load reads its files (on the
// talk's loader thread) and the finish binds them (game thread); place puts the slot's battle
// character at (x, y) pixels with its facing (0 or 1; negative turns it round).
struct TalkNpcSlots {
    void (*request)(int32_t slot, int32_t chara, int32_t colour) = nullptr;
    void (*load)(int32_t slot) = nullptr;
    void (*finish)(int32_t slot) = nullptr;
    void (*place)(int32_t slot, int32_t x, int32_t y, int32_t facing) = nullptr;
};

// The front end supplies these; without them a talk has no route (every numbered start fails),
// no input, and its scene changes are not made.
struct TalkHostHooks {
    TalkRouteContext (*route)() = nullptr;
    // The 16 input pairs of the current side's pad this frame (bit n: pair n).
    uint32_t (*input)() = nullptr;
    // The now-loading animation while a talk loads: restarted, stepped, drawn.
    void (*loadingRestart)() = nullptr;
    void (*loadingUpdate)() = nullptr;
    void (*loadingDraw)() = nullptr;
    // The choice dialog: opened with the choice texts, then polled once a frame; the poll answers
    // the row taken, or -1 while the dialog is open.
    void (*choiceOpen)(const std::vector<std::string>& choices) = nullptr;
    int32_t (*choicePoll)() = nullptr;
    void (*choiceDraw)() = nullptr;
    // The versus screen (scene 15) with its quick-load and keep-loaded words.
    void (*toVersus)(int32_t quickLoad, int32_t keepLoaded) = nullptr;
    // The title (scene 3) with an entry value and title entry mode 1.
    void (*toTitle)(int32_t entryValue) = nullptr;
    // Whether a loaded battle stage is in use behind the talk (the cover board then shows).
    bool (*stageInUse)() = nullptr;
    // Moves the battle stage behind the talk by the talk's shake (pixels); 0, 0 puts it back.
    void (*stageShake)(int32_t x, int32_t y) = nullptr;
    // The pause menu's yes/no questions, and the window and key-guide bar of the views over a talk.
    TalkConfirmDialog confirmDialog{};
    TalkMenuDrawers menuDrawers{};
    // The options screen with one page (1 sound, 15 message) drawn from the layer; stepped once a
    // frame with its settings applied, true once it has closed (and is gone); drawn.
    void (*optionsOpen)(int32_t pageKind, int32_t layer) = nullptr;
    bool (*optionsStep)() = nullptr;
    void (*optionsDraw)() = nullptr;
    // Frees the battle stage (the ending shows need none).
    void (*stageRelease)() = nullptr;
    // The battle characters of player slots 4-10 on the talk screen (nothing for an empty slot).
    TalkBattleCharas battleCharas{};
    // The stage the battle has loaded (-1 none), and loading a stage behind the talk.
    int32_t (*loadedStage)() = nullptr;
    // The stage's 3-D scene, read on the talk's loader thread (0: not loaded); then, on the game
    // thread, the stage's battle resources.
    int32_t (*stageSceneLoad)(int32_t stage) = nullptr;
    void (*stageLoad)(int32_t stage) = nullptr;
    TalkNpcSlots npcSlots{};
    // The battle's character draw-order flag.
    void (*battleCharaView)(int32_t flag) = nullptr;
    // The stage lighting the talk's characters are drawn with: released, then loaded for the
    // stage and the common stage.
    void (*stageLighting)(int32_t stage) = nullptr;
    // The game's music at the sound settings' BGM volume (the music playing behind the talk).
    void (*reapplyGameBgmVolume)() = nullptr;
    // The shared message settings of the options screen: word 0 the message window shown (1),
    // word 1 instant text (1).
    int32_t& (*messageSetting)(int32_t word) = nullptr;
};
void SetTalkHostHooks(const TalkHostHooks& hooks);
const TalkHostHooks& GetTalkHostHooks();
// The current play's route and script set, as the front end gives them.
TalkRouteContext CurrentTalkRoute();
