// What a rank series shows over its battles: the quit prompt at the foot of the screen while a
// player may leave the series, and the window that slides in when the opponent has left it.
#pragma once

#include <cstdint>

// The opponent-left window's animation file and its frame names.
constexpr const char* kMatchWindowAnimationPath = "grpdat/Network/new/network00.pat";
constexpr const char* kMatchWindowFramePattern = "network_matchwin%03d";

// While the series is open for quitting and no quit was asked for: the quit prompt centred at the
// foot of the screen (from x 40 when wider than 1201 pixels) in font 3, on a frame of three system
// sheet pieces, layer 800.
void DrawSeriesQuitPrompt();
// Once a battle frame while the opponent has asked to quit the open series: steps the window's
// slide and draws its text and frame at layer 1106 (loading the animation on its first frame).
void UpdateBattleMatchWindow();
// The window's animation data and manager freed (the match session was cleared, or shut-down).
void ReleaseBattleMatchWindow();
// Where the window's shown animation stands now (-1 when the window was never built).
[[nodiscard]] int32_t BattleMatchWindowX();

// The background match notice: its title and key-guide text at the window's place (layer 1034),
// then, while it fades to the match, the screen fade.
void DrawMatchNotice();
// Once a battle frame: the searching banner of a background search (stepped, then drawn), then the
// match notice.
void DrawBackgroundSearchOverlays();

// The battle's connection-quality line at the foot of the screen: with `show` set, the probe's
// round trip, jitter and loss as one text on a key-guide bar piece (layer 1116), its characters
// in the debug line font's 16 x 16 cells, 14 pixels apart, ending near the right edge.
void DrawBattleStatusLine(int show);

// Puts these overlays into the battle's draw pass and gives the match notice the pads, the screen
// fade and its texts.
void ConnectBattleMatchOverlays();
