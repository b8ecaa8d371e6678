// What the screens around the character select read and write of it: its scene id, the per-side
// selection record, the colour rules a side's choice must keep, the battle set-up's stage choice and
// the choices a room match hands over when its match starts. The character select (scene 24)
// defines them; its own header holds the screen.
#pragma once

#include <cstdint>

#include "network/room/roomselectstate.h"

constexpr int32_t kSceneCharaSelectId = 24;
constexpr int32_t kNoController = -10000;

// The per-side selection record.
struct CSelSideState {
    int32_t active = 0;
    int32_t committed = 0;
    int32_t cursorDirty = 1;
    int32_t controller = 0;  // 0/1 a slot, -1 none yet, -2 handed to the other side, -10000 no part
    int32_t partner = -1;
    int32_t cursor = 0;
    int32_t chara = 0;
    int32_t color = 0;
    int32_t param = 0;
    int32_t autoPick = 0;
    int32_t rouletteFrames = 0;
    int32_t roulettePick = 0;
    int32_t subState = 0;  // 0 cursor, 1 control type, 3 colour, 4 decided, 5 finish, 6 back, 7 ready
    int32_t nextSubState = 0;
    int32_t delayFrames = 0;
    int32_t subStateEntered = 1;
    // Frames in the current sub-state (the 3-frame waits).
    int32_t subStateFrames = 0;
};
CSelSideState& GetCharaSelectSide(int32_t side);

// The quick part of the test below: the basic and custom colours, and any colour of the table on
// the side the peer plays in a player match (its own record unlocked it; ours does not know it).
bool IsColorFreeForSide(int32_t side, int32_t color);
// True when the side may wear the colour with the character: the free colours always, the others
// once unlocked for the character (never on the random cell).
bool IsColorSelectableForSide(int32_t side, int32_t chara, int32_t color);
// The side's saved colour for the character.
int32_t GetSideFavouriteColor(int32_t side, int32_t chara);
// Colours from player records or peers outside 0-46 become 0.
int32_t SanitizeColor(int32_t color);
// The colour, or the next free one when a committed side with a related character wears the same
// base colour (a rank match has no clash rule).
int32_t ResolveColorClash(int32_t side, int32_t color);

// The battle set-up's stage choice word (0 a random stage).
int32_t& CharaSelectChosenStage();
// The chosen values a room match hands to the character select when its match starts: each
// player's character, colour and decided word and the stage values.
RoomBattleChoices& CharaSelectChoices();
