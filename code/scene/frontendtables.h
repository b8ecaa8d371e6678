// The front end's, extras' and online menus' tables as game-data initialisation loads them.
#pragma once

#include <cstdint>

// Online menus.
bool LoadNetworkMenuCsvFiles();
// Reads "grpdat/Network/csv/message.csv".
bool LoadNetworkMessageCsv();
// Options and gallery.
bool LoadOptionTexts();
bool LoadOptionHelpTexts();
bool LoadGalleryLists();

// The entry-lock flag of character select's play entry (the fifth word of the play-entry flags):
// set by the play-entry reset, cleared by its initialisation; while set the frame overlay shows no
// card-service lines.
int32_t& PlayEntryLockFlag();
