// Connects the player records to the parts of the game they read: the battle (achievement
// deferral and the battle-start check), the save data (the battle-start counters, the stage and
// BGM exclusions, the title words), the stage and BGM lists, the clear counters and the online
// match state.
#pragma once

void InstallPlayerRecordSources();
