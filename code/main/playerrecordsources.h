// Connects the player records to the parts of the game they read: the battle (achievement
// deferral and the battle-start check), the save data (the battle-start counters, the stage and
// BGM exclusions, the title words), the stage and BGM lists, the clear counters and the online
// match state and profiles.
#pragma once

#include "code/playerresult/playerresult.h"

class CNetworkPlayerProfile;

void InstallPlayerRecordSources();
// What a record copies of an online profile for an online match: account, card parts, info lines,
// and per character its rating and its matches and wins against each opponent.
OnlineProfileView MakeOnlineProfileView(const CNetworkPlayerProfile& profile);
