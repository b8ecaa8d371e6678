// The shared network dialog's tables as game-data initialisation reloads them, and the storefront
// storage request that the storage-delete wait screens poll.
#pragma once

#include <cstdint>

void ResetNetworkDialogState();
bool LoadNetworkDialogTable();
bool LoadNetworkDialogKeyTable();

// For an active slot whose request still runs: true; otherwise stores the result, runs the slot's
// completion step and answers false. An inactive slot answers false.
bool PollCloudStorageRequest(int32_t slot);
// Stops the request worker and cancels and frees every pending request job.
void StopRequestWorker();
