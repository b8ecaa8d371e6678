// Match preparation: the two sides' character choices become loaded battle data for the twelve
// player slots. The versus screen's loader threads fill a match set-up record and run two passes:
// LoadMatchCharacterData (graphics data sets, palettes and colours, cockpit faces, the per-slot
// sound-effect lists; one thread per used slot) and PrepareMatchCharacters (status script, speech
// balloon, texts, character set-up, name plate, command, move and finish lists, computer-opponent
// file, training command list, volumes). Also the random stage pick by stage-list kind; the
// per-character file names are in charafilenames.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/charadataset.h"
#include "code/scene/matchprep/charafilenames.h"
#include "code/sceneproc/battle/matchslots.h"

// The record handed to both passes. Even slots belong to side 0, odd ones to side 1; slots 0 and 1
// are the fighters, 2 and 3 their tag partners.
struct MATCH_SETUP {
    int32_t header = 10;
    int32_t second = 0;
    std::array<PLAYER_SELECT, kMatchSlots> slots{};
    uint8_t skipDataLoad = 0;  // entered from a talk scene: the data is loaded already

    // Control 0, colour 0, chara 0 for slots 0 and 1 and -1 above, param 0, owner side slot % 2.
    void Reset();
};
// The versus screen's fill from the selection table: a tag character fills slot s and s + 2 with
// its halves; the param from the side's battle information; computer versus computer makes slots
// 0 and 1 computer slots.
void FillMatchSetup(MATCH_SETUP& setup, bool cpuVsCpu);

// ---- the loading abort ----------------------------------------------------------------------------
// Set by the scene teardown to stop a load in progress; read by every loader thread.
void SetMatchLoadAbort();
void ClearMatchLoadAbort();
bool IsMatchLoadAborted();

// ---- per-slot records -------------------------------------------------------------------------------
// The slots themselves (code/sceneproc/battle/matchslots.h) are filled here.
class PLAYER_DATA;

// The slot's palettes from "<base>.pal" (the colour becomes the current palette when it is one of
// them) and its colour record: a fixed colour of colourChara, else the custom colour slot
// colour - 42 (during replay playback the edited colour the replay recorded for ownerSide; -1 for
// none); then the palette textures.
void LoadSlotPalettes(MATCH_SLOT& record, const std::string& base, int32_t colourChara, int32_t colour, int32_t ownerSide = -1);
// The character's set-up for the battle: the player record takes the slot's data set and the
// choices of the slot (slot number, side, computer control, colour, draw type), its speech balloon
// reset.
void InitMatchCharacter(PLAYER_DATA& p, const PLAYER_SELECT& select, int32_t slot, MATCH_SLOT& record);
// A player's command list and move list from its files of `variant` and `number` (the player is
// the current one on the battle status stack while they load).
void LoadPlayerCommandAndMoveLists(PLAYER_DATA& p, const std::string& name, int32_t variant, int32_t number);
// Releases every slot's data set and clears the marks.
void ReleaseMatchSlots();

// The versus screen's sound-list step: the per-slot lists cleared, then for every used slot a list
// made with the 32-word context {a draw of the shared generator, 0..., word 29 the route stage
// (single play) or -1, word 30 the opposing fighter's character, word 31 -1}; the result word kept.
void BuildMatchSoundLists(const MATCH_SETUP& setup);
// Reads every used slot's list file into its pending record (unless the data is loaded already).
void MakeTempPlayerSeLists(const MATCH_SETUP& setup);

// The first pass: common effects, cockpit resources, one character thread per used slot and
// twelve sound-list threads (all joined), training objects. 1, or 0 when the load was aborted.
int LoadMatchCharacterData(const MATCH_SETUP& setup);
// The character thread's body for one slot.
void LoadMatchSlot(const PLAYER_SELECT& select, int32_t slot);
// The second pass over the loaded slots; 1.
int PrepareMatchCharacters(const MATCH_SETUP& setup);
// The slot's computer-opponent file; 0 when charaIndex is no valid character.
int LoadComFileForPlayer(int32_t slot, int32_t ownerSide, int32_t charaIndex, int32_t bossFlag);

// The boss flag and number of a side (its battle information); the number is -1 without the flag.
int32_t GetSideBossFlag(int32_t side);
int32_t GetSideBossNumber(int32_t side);
// In single play the local side's route stage, else -1.
int32_t GetRouteStageIndex();
int32_t GetVsScreenCharaNo();

// ---- random stage ---------------------------------------------------------------------------------
// Writes the excluded entries of a kind (0 random, 1 random versus, 2 versus, 3 select, 4 random
// but never 22 or 90) ended by -1; returns their count. A stage still locked is excluded from
// every kind but 4.
int32_t BuildStageExclusionList(std::span<int32_t, 101> list, int32_t kind);
// Battle stage 1 (and battle BGM 1 outside online play), then a random entry 1-99 that exists and
// is not excluded.
void PickRandomStageExcept(const int32_t* excluded);
void PickRandomStageOfKind(int32_t kind);

// Creates the global cockpit with its mode: 2 in skill training, 1 in the tutorial, else 0.
void CreateBattleCockpit();
