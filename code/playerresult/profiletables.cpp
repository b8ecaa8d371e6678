#include "code/playerresult/profiletables.h"

#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace {

PlayBonusTable g_playBonus = kDefaultPlayBonusTable;

}  // namespace

bool LoadPlayBonusTable()
{
    CSquirrel vm(1024);
    const bool loaded = vm.LoadFile("./System/PlayBonusTbl.txt", "PlayBonus") != 0;
    PlayBonusTable& t = g_playBonus;
    t = kDefaultPlayBonusTable;
    if (!loaded) return false;
    const Sqrat::Object table = Sqrat::RootTable(vm.GetVM()).GetSlot("PlayBonus_Table");
    if (table.GetType() != OT_TABLE) return false;
    // Each key falls back as the table's order gives: VsStart to the VsWin default, VsWin to the
    // VsStart just read.
    t[0] = uint32_t(SqGetIntSlot(table, "GameStart", int(t[0])));
    t[2] = uint32_t(SqGetIntSlot(table, "VsStart", int(t[1])));
    t[1] = uint32_t(SqGetIntSlot(table, "VsWin", int(t[2])));
    t[3] = uint32_t(SqGetIntSlot(table, "DayBonus", 0));
    t[4] = uint32_t(SqGetIntSlot(table, "LevelVal_Base", 100));
    t[5] = uint32_t(SqGetIntSlot(table, "LevelVal_Plus", 1));
    return true;
}

PlayBonusTable& GetPlayBonusTable()
{
    return g_playBonus;
}

uint32_t PlayLevelThreshold(uint32_t level)
{
    const PlayBonusTable& t = g_playBonus;
    return t[4] + t[5] * level * (level - 1) / 2;
}

uint32_t CalcPlayerLevel(uint32_t points)
{
    if (points == 0) return 1;
    uint32_t level = 1;
    uint32_t previous = 0;
    while (true) {
        const uint32_t threshold = PlayLevelThreshold(level);
        if (threshold == 0 || points < threshold) break;
        // A curve that stops rising (a table with LevelVal_Plus 0) would never reach the points:
        // the level where it flattens is the last one.
        if (level > 1 && threshold == previous) break;
        previous = threshold;
        ++level;
    }
    return level;
}

const char* GetCardServiceText(int32_t kind)
{
    switch (kind) {
    case 5: return "ボタン１を押し続けると、携帯電話やKardoカードのアクセスコードを調べることが出来ます。";
    case 6: return "ただいまオフラインとなっており、Kardoを使用してのプレイが出来ません。";
    default: return nullptr;
    }
}
