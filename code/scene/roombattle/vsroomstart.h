// The versus screen in a player-match room: the room's part of the screen's entry, and the end
// of loading that the two fighters agree on through the room before the battle starts.
#pragma once

#include <cstdint>

// A room battle: an online battle of a player match while a room is joined.
[[nodiscard]] bool IsRoomBattle();
// Entry of the versus screen: the room's end-of-load agreement starts afresh; a match the room
// has just started (room state 21) is reported to the owner by the first fighter (state 22).
void PrepareRoomVersus();
// The end of loading in a room battle (called every frame once loaded): 1 when the battle may
// start, else 0. With the room menu behind the screen the battle starts at once; otherwise the
// loaded screen takes the room to its battle start barrier (state 22 becomes 23), and once every
// member passed it and the battle sides are set (state 24) the rollback session is waited for, the
// fighters exchange their loaded
// marks (151 from the second fighter, 152 from the first once both are set) and the agreed start
// moment is waited for. A connection that is not ready in time stays waiting (the match layer's
// failure mark is up; the online interruption ends the screen).
int32_t RoomVsStartAnswer();
void ResetRoomVsStart();
// The battle's data are loaded: the room's in-battle mark (unless the room menu keeps its own).
void MarkRoomBattleLoaded();
// The room's battle sides (its hook): the local member's side plays with the online menus' pad.
void SetRoomBattleSides(int32_t ownSide);
