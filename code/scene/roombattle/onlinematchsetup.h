// The set-ups the online menus apply to the battle before they enter the versus screen: the two
// fighters as the match agreed them, the stage, the battle music of rank and room battles and the
// online layers' words for the battle.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene_sub/coloredit.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

struct BATTLE_BGM_CHOICE;
struct CNetworkEntryRecord;
class CPlayerResult;

// Four rows of three words: per side (character, colour, extra word); (stage, BGM, word A0);
// (word B0, word A1, word B1).
using ONLINE_MATCH_RECORD = std::array<std::array<int32_t, 3>, 4>;

// Both sides become human players of their own team with the record's characters and colours (a
// mirror match on the same colour moves side 1 to colour 1, or 0 when the shared colour is not 0);
// the stage, the rank battle's music and the online words are kept.
void ApplyRankMatchSetup(const ONLINE_MATCH_RECORD& record);
// The same for a room battle, whose music is the room's; without a music the room picks one from
// the music list unless the room fights on its agreed stage.
void ApplyRoomMatchSetup(const ONLINE_MATCH_RECORD& record);
// The match layer's sides for an online battle: the local side plays with `localPad`, the other
// side has no pad here (its input comes from the peer); the battle's generator takes the match
// seed, so both peers draw the same numbers, and the network battle flag is set.
void PrepareOnlineBattleSides(int32_t localPad);
// Checks a record from the peers against this machine's tables: a character outside the table
// becomes 0, a stage that cannot be fought the first versus stage, a music below -2 (none) -1
// (the automatic music); both peers repair alike. False when something was repaired.
bool RepairOnlineMatchRecord(ONLINE_MATCH_RECORD& record);
// The first stage the versus stage panel offers.
[[nodiscard]] int32_t FirstVersusStage();
// A random stage choice of an online battle: one draw of `random` (which every peer has seeded
// alike) over the stages the versus panel offers and a random choice may give, in the panel's
// order; the first versus stage when there are none.
[[nodiscard]] int32_t DrawOnlineRandomStage(CRandomGenerator& random);

// The online part of the battle music choice: the battle's kind and the agreed music.
void FillOnlineBgmChoice(BATTLE_BGM_CHOICE& choice);
// The stage an online battle shows and loads: the agreed stage when the online menus fight on it
// (stage-setting byte 1), else the given stage.
[[nodiscard]] int32_t OnlineBattleStage(int32_t stage);

// An online battle shows each player's edited colour as the player made it: the entry's colour
// number (42 and up) and its six colour words become the only custom colour of the side's player
// record (every other slot of the record's table is cleared). A standard colour stores nothing.
// The character is the one the side fights (after any repair).
void StoreEntryColourInRecord(int32_t chara, const CNetworkEntryRecord& entry, CPlayerResult& record);
// The edited colour `colour` (42 and up) of `chara` as side `side` fights with it: in an online
// battle the one the side's player record carries, else the local player's own. 0 when the colour
// is not an edited one.
int32_t LoadSideColourSlot(int32_t side, int32_t chara, int32_t colour, ColorRecord& out);
