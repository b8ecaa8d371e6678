#include "network/netdialogtables.h"

// The network dialog tables and the request worker belong to the match layer, which is not built
// yet: no table loads and no request is ever busy.
void ResetNetworkDialogState() {}
bool LoadNetworkDialogTable() { return false; }
bool LoadNetworkDialogKeyTable() { return false; }
void StopRequestWorker() {}
