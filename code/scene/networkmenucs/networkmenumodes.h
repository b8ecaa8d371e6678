// The mode processes the online menu opens from its top menu, each in its own folder: the top
// menu itself (the lobby-match mode) in topmenu/, matching in matching/, the player match in
// playermatch/, the rankings and replay lists in ranking/.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkmatchingmode.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/ranking/networkrankingmode.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchmode.h"
