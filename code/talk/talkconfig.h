// Story mode's tables as game-data initialisation loads them: the talk message configurations
// (8 slots, one current), the ending CG, talk font and talk ending tables, and the native function
// the battle script VM offers the talk scripts.
#pragma once

#include <cstdint>

#include "librariesandsdks/squirrel/squirrel.h"

constexpr int32_t kTalkConfigSlots = 8;

// Loads a configuration ini into a free slot (replacing one of the same name) and makes it
// current; false when all slots are taken.
bool LoadTalkMessageConfig(const char* path);
// Slot 0-7 of a loaded configuration, -1 when not loaded.
int32_t FindTalkMessageConfig(const char* path);
void SetCurrentTalkMessageConfig(int32_t slot);
int32_t GetCurrentTalkMessageConfig();
// The file of a loaded slot; null for a slot outside 0-7 or not loaded.
const char* GetTalkMessageConfigPath(int32_t slot);
void UnloadTalkMessageConfigs();

bool LoadEndingCgInfo();
bool LoadTalkFontDrawInfo();
// Reads "BattleRes/talk/script/talk_ending_info.csv".
bool LoadTalkEndingInfo();

// The native function registered under "TalkSqCallback".
SQInteger UseFileInSquirrel(HSQUIRRELVM vm);
