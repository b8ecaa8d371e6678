// The per-slot sound-effect lists of a battle: each player slot 0-11 has its own list, named by the
// slot number in decimal, built from the character's "<name>_se_list.txt" in three steps: the file
// is read into a pending record (any thread), the pending bytes run as a list script with the
// caller's 32 parameter words (one thread, slot by slot), and the list's sound files load.
#pragma once

#include <cstdint>
#include <span>
#include <string>

constexpr int32_t kPlayerSeSlots = 12;

// The list file of a character name: talk characters ("npc..." names) under "./data/_talk", others
// under "./data"; inside the character's own folder when it exists, else beside it.
std::string PlayerSE_GetListPath(const char* name);
// The list name of a slot ("%d").
std::string PlayerSE_ListName(int32_t slot);
// Replaces the slot's pending record by one holding the file's bytes (none when it cannot be
// read). Returns 1; 0 for a slot outside 0-11.
int PlayerSE_MakeListTmp(const char* name, int32_t slot);
// Removes the slot's list, builds it anew from the pending bytes and drops the pending record; the
// list loader's result, 0 without a pending record or bytes.
int PlayerSE_ApplyListTmp(int32_t slot);
// Loads the sound files of the slot's list; 0 when there is no such list.
int PlayerSE_ReloadList(int32_t slot);
// Clears every play record, then removes the slot's list. Returns 1.
int PlayerSE_RemoveList(int32_t slot);
void PlayerSE_ClearListTmp();
// True while the slot has a pending record (tests and the loaders' checks).
bool PlayerSE_HasListTmp(int32_t slot);
// The parameter block the list scripts read (SeFunc.GetParam/SetParam); word 31 is the result.
void PlayerSE_SetParams(std::span<const int32_t, 32> words);
int32_t PlayerSE_GetParamResult();
