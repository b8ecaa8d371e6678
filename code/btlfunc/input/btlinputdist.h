// Character input distribution: every battle frame, before any object acts, each fighter gets this
// frame's direction and buttons from its side's pad or keyboard (through a per-side delay line),
// from the computer opponent, from a replay or from the network. The input is mirrored for a
// fighter facing left, written into its two input records and appended to its player's input
// history. The replay control records and plays one input code per fighter slot and frame here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "base/bytestream.h"
#include "code/btlfunc/input/btlinputstate.h"

void ReadSidePadInputs(int side);
void ReadPadSnapshot(int side, int& direction, unsigned& buttons);
void BuildInputWord(unsigned& word, int side, int facing);
unsigned GetSideButtons(int device, const SIDE_INPUT_SLOT& slot);
void DistributeCharacterInput();
void PushInputHistory(PLAYER_DATA& player, bool replaceShort);
// Recording: the fighter slot's input of this frame goes into the replay. Playback: the recorded
// input replaces it.
void RecordOrPlayReplayInput(CHARA_DATA& o, int slot, int& direction, uint32_t& buttons);
void RecordReplayPair(int side, int facing);
int ReadInputForSkillCheck(CHARA_DATA& o, int& fromRecording);
// The skill check of one fighter as the character update runs it: the direct choice of the
// training dummy, computer or lesson (ReadInputForSkillCheck), then CheckSkillCommands. True when a
// move was started.
bool RunFighterSkillCheck(CHARA_DATA& fighter);
// The history word of a fighter's main record as seen on the screen (mirrored back when it faces
// left).
uint32_t ScreenHistoryWord(const CHARA_DATA& o);

// The input steps of the character update: the side inputs of this frame (the network's when
// present, else both pads through the delay line of the battle's current delay), then
// DistributeCharacterInput.
void ReadAndDistributeInput();
// The dummy input recorder's playback step: the recorded pair of this frame becomes the input
// pair (state 2 only).
void StepInputPairPlayback();
