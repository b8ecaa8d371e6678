#include "network/netdialogtables.h"

// The network dialog tables belong to the match layer, which is not built yet: no table loads.
void ResetNetworkDialogState() {}
bool LoadNetworkDialogTable() { return false; }
bool LoadNetworkDialogKeyTable() { return false; }
