/*
 * Chooses the arcade route entry, the stage and the music of the coming battle from the battle
 * globals, the tables and the caller's choices, storing nothing. GetBattleBgm looks up the route
 * entry itself through GetArcadeStageEntry, while GetArcadeMatchBgm is handed one by its caller.
 */
#include "code/scene/matchprep/matchloading.h"

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/stagetable.h"

const STAGE_TABLE_ENTRY* GetArcadeStageEntry()
{
    const BTL_STATUS& s = Battle().status;
    if (s.battleMode != 0 || s.playKind == 1) return nullptr;
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    const int32_t index = s.playKind == 4 ? 0 : info.stageIndex;
    if (!info.route.loaded || index < 0 || index >= info.route.count || index >= kStageTableMax) return nullptr;
    return &info.route.entries[index];
}

int32_t ApplyStageSubstitute(int32_t stage, int32_t charaA, int32_t charaB)
{
    const int32_t substitute = GetStageBranch(stage, charaA, charaB);
    return substitute >= 0 ? substitute : stage;
}

int32_t GetArcadeMatchBgm(int32_t playKind, const STAGE_TABLE_ENTRY* entry, int32_t opponent, bool specialOpponent)
{
    if (playKind != 0) return GetCharaStageBgm(opponent);
    if (specialOpponent) return GetCharaStageBgm(kSpecialOpponentChara);
    // Without a route entry nothing names the music: the opponent's own stage music plays.
    if (!entry || entry->bgm == -1) return GetCharaStageBgm(opponent);
    return entry->bgm;
}

int32_t GetBattleBgm(const BATTLE_BGM_CHOICE& c)
{
    // A route entry overrules everything in the choice, and its -1 is returned as it is, without
    // GetArcadeMatchBgm's fall back to the opponent's music.
    if (const STAGE_TABLE_ENTRY* entry = GetArcadeStageEntry()) return entry->bgm;
    if (c.challengerJoin) return -1;
    int32_t bgm = c.bgmChosen ? c.bgmWord : -1;
    // A chosen 0 withstands the overrides; no choice is -1, which an override still replaces.
    if (bgm != 0) {
        if (c.onlineKind == 1) bgm = c.rankOverride;
        else if (c.onlineKind == 2) bgm = c.roomOverride;
        else if (c.lobbyMatch) bgm = c.lobbyOverride;
    }
    return bgm;
}
