// The battle's system frame: first in every battle frame, before anything moves. It decides
// whether a player asks for the pause menu and opens it, services the open menu and carries out
// its action (resume, leave to character select or the title, restart, replay round and takeover
// commands). Around it sits the pause control: the pause request, the applied pause flag (both in
// the battle's globals), the pausing player and the pause kind.
#pragma once

#include <cstdint>
#include <span>

#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/world/btlpausecontrol.h"
#include "code/btlfunc/world/btlservices.h"

// The running battle's pause control.
PAUSE_CONTROL& GetPauseControl();

void RequestPause(int32_t flag);
void RequestQuickMenu(int32_t player);
void ClearPause();
// The four words (paused, request, player, kind) big-endian in 16 bytes; both return 16 (0 when the
// buffer is shorter).
size_t SavePauseControl(std::span<uint8_t> out);
size_t LoadPauseControl(std::span<const uint8_t> in);

// Whether the player's pause button fires: `held` any start button held, else pressed this frame.
// Player kAnyPausePad asks for any of the four pads (a replay played back pauses from any).
// Tests install a scripted reader; null restores the pads.
constexpr int32_t kAnyPausePad = -1;
using PauseButtonReader = bool (*)(int32_t player, bool held);
void SetPauseButtonReader(PauseButtonReader reader);
bool TestPauseButton(int32_t player, bool held);
// Whether a decide press on any pad fired this frame (a demo battle ends on it).
using DemoDecideReader = bool (*)();
void SetDemoDecideReader(DemoDecideReader reader);
int32_t IsPauseAllowedNow();
bool CanPlayerPause(int32_t player, bool held);

void BattleSystemFrame();
// Hold-to-pause: with the game option on, a versus battle that is neither played back nor online
// opens its pause menu only once a player has held the pause button for 20 frames.
constexpr int32_t kHoldToPauseFrames = 20;
bool IsHoldToPauseActive();
void DrawHoldToPauseIndicator(int32_t player, int32_t frames, int32_t needed);
void ResetHoldTracking();
// The slow speeds of training (0 normal): settings 1-5 hold one game frame each time their sum
// reaches 10, 6-9 hold 2, 3, 4 and 9 game frames after each battle frame; -1 skips this frame's
// present. A wanted menu, a halted battle or any other setting ends the slow-down.
void BattleSpeedStep(int32_t setting, bool menuWanted);

// The system frame and the drawing of every battle object as the battle's part, for the battle
// scene to connect.
class CBattleSystemFramePart : public IBattleSystemFrameServices {
public:
    void BattleSystemFrame() override;
    void VisualStep(bool logic, bool draw, CHARA_DATA& o) override;
};
