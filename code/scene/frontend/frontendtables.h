// The front end's, extras' and online menus' tables as game-data initialisation loads them.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"

// Options and gallery.
bool LoadOptionTexts();
bool LoadOptionHelpTexts();
bool LoadGalleryLists();
