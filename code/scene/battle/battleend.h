// What follows a battle: the battle-end command the round flow, the system frame, replay playback
// or the tutorial writes is dispatched once the battle has ended (win demo, next arcade battle,
// ending, title, boot screens, versus after a challenger, next round). Also the restart of a round
// with its pre-run, the fighters' start positions and the intro's skip test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CHARA_DATA;

// False in single play with play kind 1 and in battle modes 3, 4 and 5.
bool IsMatchCountingMode();

// The battle-end command word (0 none) as the battle keeps it; 4 big-endian bytes in snapshots
// (0, nothing done, for a short buffer).
int32_t* ClearBattleEndCommand();
size_t SaveBattleEndCommand(std::span<uint8_t> out);
size_t LoadBattleEndCommand(std::span<const uint8_t> in);

// Decides what follows the ended battle; 1 when it scheduled a scene change that leaves the battle.
int BattleEndDispatch(int32_t command);

// Puts the running battle back to the start of a round (roundIndex -1 keeps the current one) and
// runs the six-frame pre-run.
void RestartBattleForRound(int32_t roundIndex);
// 1 while the restart's pre-run runs (the current battle's word).
int32_t& IntroPreRunWord();

// Start positions: every active fighter on its side (wide: +-1280 x 128), followers beside their
// leader; a changed facing mirrors the input words.
void PlaceFightersAtSides(bool wide = false);
void PlaceFighterAtSide(int32_t slot, int32_t side, bool wide);
// The script's start position: the object at its side's start x, facing by its player number's
// parity; returns its world x.
int32_t MoveToStartPosition(CHARA_DATA& o);
// The placement codes (2, 10, 11, 20, 21, 30, 110, 111, 120, 121, 130, 200) over the current stage
// width; any other code places by side.
void PlaceFightersByEntranceCode(int32_t code);

// A human asks to skip the round intro (round index 0 only).
bool IsSkipRequested();

// The challenger switch: the battle becomes a versus battle.
void SwitchToVersusMode();
