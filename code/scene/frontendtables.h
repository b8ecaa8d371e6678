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
