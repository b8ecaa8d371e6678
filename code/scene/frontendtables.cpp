#include "code/scene/frontendtables.h"

// The screens that read these tables are not built yet; the tables load nothing.
bool LoadNetworkMenuCsvFiles() { return false; }
bool LoadNetworkMessageCsv() { return false; }

int32_t& PlayEntryLockFlag()
{
    static int32_t flag = 0;
    return flag;
}
