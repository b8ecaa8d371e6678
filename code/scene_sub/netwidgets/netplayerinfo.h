// Small helpers shared by the online menus and by the battle and result screens of online
// matches: a side's online rank, mark and name colour, win rates, character names, the menu pad
// snapshot, the menu sounds and the menu number setting.
#pragma once

#include <cstddef>
#include <cstdint>

class CPadState;

// Menu sounds of the "normal_se" list: cursor move, decide, cancel or leave, notice answered.
void PlayCursorSe();
void PlayDecideSe();
void PlayCancelSe();
void PlayMenuSe151();

// The pad that drives the online menus (-1 none).
[[nodiscard]] int32_t GetControllingPad();
// In the replay viewer (scene 46): all pads merged with raw directions, or an empty snapshot while
// an input lock is active; elsewhere the controlling pad with raw directions.
void ReadMenuPadInput(CPadState& out);
// In the replay viewer all pads merged, elsewhere the controlling pad, both with repeat directions.
void ReadMenuPad(CPadState& out);

// "wins x 100 / games" with two decimals ("33.33" for 1 of 3); "0.00" without games.
void FormatWinRate(char* buffer, size_t size, uint32_t games, uint32_t wins);

// The side's rank: in a rank match the profile's grade and step, and with useNewRank the new rank
// of the side's rank change while the match is still before its result; otherwise the outputs keep
// the caller's values.
void GetOnlineRankOfSide(bool useNewRank, int32_t side, int32_t* grade, int32_t* step);
// In a rank match: the side's profile fails the counter-ratio check. Otherwise false.
[[nodiscard]] bool IsOnlineSideMarked(int32_t side);
// Yellow for the local player's own side, red for a marked side, else white; with that alpha.
[[nodiscard]] uint32_t GetOnlinePlayerNameColor(int32_t side, int32_t alpha);
// The number of pixels an online rank icon stands left of a name: 40 in an online battle, else 0.
[[nodiscard]] int32_t GetOnlineRankIconOffset();

// The display name of a character: index 28 the special name (empty until the online resources
// set it), else the character table's name of a valid entry; null for any other index.
const char* GetCharacterDisplayName(int32_t index);
void SetSpecialCharacterName(const char* text);

// The storefront display name of an account into 256 bytes (cut at 255); true.
bool GetPersonaNameText(uint64_t accountId, char (&buffer)[256]);

// Left (kind 4) or right (kind 6) presses move the menu number setting (0..4) by one; a change
// plays the decide sound. Returns whether it changed.
bool AdjustMenuNumberSetting(int32_t kind, bool pressed);
// The same for the direction a pad snapshot entered this frame (a first press or a key repeat).
bool AdjustMenuNumberSetting(const CPadState& pad);
// The shared menu number (0..4) that the settings keep.
[[nodiscard]] int32_t GetMenuNumberSetting();
