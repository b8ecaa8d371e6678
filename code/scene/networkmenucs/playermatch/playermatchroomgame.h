// The game's links of the room screen and the in-room view.
#pragma once

#include "code/scene/networkmenucs/playermatch/playermatchroomview.h"

CPlayerMatchRoomViewLink& GamePlayerMatchRoomViewLink();
// Reads the room and builds the member tables the room screen draws (once a frame in the room).
void RefreshPlayerMatchRoomMembers();
