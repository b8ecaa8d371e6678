// The shared network dialog's tables as game-data initialisation reloads them.
#pragma once

#include <cstdint>

void ResetNetworkDialogState();
bool LoadNetworkDialogTable();
bool LoadNetworkDialogKeyTable();

// Stops the request worker and cancels and frees every pending request job.
void StopRequestWorker();
