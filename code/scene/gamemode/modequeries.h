// Queries about the current game mode: the mode table index that talk scripts and records are
// keyed by, the per-mode talk-file prefixes, the start value, and the local side's route.
#pragma once

#include <cstdint>

// Mode table index: 0 arcade, 1 score attack, 2 time attack, 4 survival, 5 story, 6 boss rush,
// 7 special arcade; -1 for any other combination (training with arcade rules among them).
int32_t GetModeTableIndex(int32_t battleMode, int32_t playKind);
int32_t GetCurrentModeTableIndex();
// The flag word of the mode's talk table entry (1 for indexes 0 and 6) and, when asked, its file
// prefix ("cs_st_" for story, "br_" for the boss rush, else empty); 0 and "" outside 0..7.
int32_t GetModeTalkInfo(int32_t index, const char** prefix);
const char* GetSpecialVariantPrefix();
bool IsStoryPlay();
// The value the mode was started with.
int32_t GetStartModeValue();

// Route queries on the local side's battle information: the stage number (stage index + 1), the
// current opponent (-1 without a route or past its end), and whether a stage before the current one
// had the opponent.
int32_t GetRouteStageNumber();
int32_t GetCurrentRouteEnemy();
bool IsEnemyInRouteSoFar(int32_t chara);
