// The shared network dialog's tables as game-data initialisation reloads them.
#pragma once

#include <cstdint>

void ResetNetworkDialogState();
bool LoadNetworkDialogTable();
bool LoadNetworkDialogKeyTable();

#include "network/requestworker.h"
