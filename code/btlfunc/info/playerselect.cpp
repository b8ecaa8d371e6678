/*
 * Keeps one selection entry per side in a table and hands out references, so callers read and
 * change entries in place, while an index outside the table gets a shared scratch entry.
 */
#include "code/btlfunc/info/playerselect.h"

#include "code/loadcharaset/btlcharatbl.h"

namespace {

PLAYER_SELECT g_entries[kPlayerSelectCount];
PLAYER_SELECT g_scratch;

bool IsEntry(int32_t n)
{
    return n >= 0 && n < kPlayerSelectCount;
}

}  // namespace

PLAYER_SELECT& GetPlayerSelect(int32_t n)
{
    if (!IsEntry(n)) {
        // Wiped on every such call, so values written through an earlier bad index do not show up
        // here.
        g_scratch = PLAYER_SELECT{};
        return g_scratch;
    }
    return g_entries[n];
}

void ResetPlayerSelect(int32_t n)
{
    PLAYER_SELECT e;
    e.chara = n == 0 || n == 1 ? 0 : -1;
    e.ownerSide = n % 2;
    GetPlayerSelect(n) = e;
}

const char* GetPlayerSelectCharaName(int32_t n)
{
    if (!IsEntry(n) || g_entries[n].chara < 0) return nullptr;
    const char* name = GetCharaShortName(uint32_t(g_entries[n].chara));
    return name != nullptr && *name != '\0' ? name : nullptr;
}
