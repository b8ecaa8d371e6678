// The game-data initialisation's entry: the character table read in a temporary script VM. Kept
// in a file of its own so the program takes this loader only where it is asked for.
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/sqtablesource.h"

bool LoadBtlCharaTable()
{
    CSqTableSource vm;
    return LoadBtlCharaTable(vm);
}
