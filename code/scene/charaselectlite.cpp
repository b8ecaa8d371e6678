/*
 * Holds the one select record, created on first use and shared by its callers.
 */
#include "code/scene/charaselectlite.h"

CCharaSelectLite& GetCharaSelectLite()
{
    static CCharaSelectLite record;
    return record;
}
