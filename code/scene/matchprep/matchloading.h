// What the versus screen decides about the coming battle: the local player's current arcade route
// entry, the stage substitution, the opponent's music and the battle music.
#pragma once

#include <cstdint>

struct STAGE_TABLE_ENTRY;

// The local player's current route entry: none outside single play, in training with arcade rules
// (play kind 1), without a route, or with an index outside it; survival (play kind 4) reads entry 0.
const STAGE_TABLE_ENTRY* GetArcadeStageEntry();
// The stage's substitute when its trigger character is one of the two (or it triggers on any
// character), else the stage.
int32_t ApplyStageSubstitute(int32_t stage, int32_t charaA, int32_t charaB);

// The music of a single-player battle: outside arcade the opponent's stage music; in arcade a
// pending special opponent plays character 14's; otherwise the route entry's, or the opponent's
// stage music when the entry names none (-1) or there is no entry.
int32_t GetArcadeMatchBgm(int32_t playKind, const STAGE_TABLE_ENTRY* entry, int32_t opponent, bool specialOpponent);
constexpr int32_t kSpecialOpponentChara = 14;

// What the battle music is chosen from besides the route.
struct BATTLE_BGM_CHOICE {
    bool challengerJoin = false;
    bool bgmChosen = false;  // the local player chose a music in the stage and music select
    int32_t bgmWord = 0;
    int32_t onlineKind = 0;  // 1 rank match, 2 room match, 0 offline
    int32_t rankOverride = 0, roomOverride = 0, lobbyOverride = 0;
    bool lobbyMatch = false;
};
// The battle music number of the coming battle (-1: none).
int32_t GetBattleBgm(const BATTLE_BGM_CHOICE& choice);
