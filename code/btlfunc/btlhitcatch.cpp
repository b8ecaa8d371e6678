#include "code/btlfunc/btlhitcatch.h"

// The least form: nothing is seized. Weak, so the hit application's own definition replaces it.
__attribute__((weak)) bool TryCatchObject(CHARA_DATA&, CHARA_DATA&)
{
    return false;
}
