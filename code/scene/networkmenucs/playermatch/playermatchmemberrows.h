// The rows of the room screen's member window: what each of the nine slots shows, taken from the
// room's member table, and the drawers the rows use from the online menu's resources.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netroommemberwindow.h"

struct RoomMemberEntry;

// The row of a member table entry.
[[nodiscard]] RoomMemberRowRecord MakeRoomMemberRow(const RoomMemberEntry& entry);
// Installs the rows' drawers (status icons, avatar cell, rank icon, texts); done once by the room
// screen.
void InstallRoomMemberRowDrawers();
