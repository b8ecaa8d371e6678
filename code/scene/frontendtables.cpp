#include "code/scene/frontendtables.h"

// The screens that read these tables are not built yet; the tables load nothing.
bool LoadNetworkMenuCsvFiles() { return false; }
