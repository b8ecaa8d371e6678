// A character's skill command list read from its command table script (the "_cmd" file): one
// root-table array of entry tables, each giving the entry's number, name, command texts, facing
// rule, flag words, position classes, its Check and CheckAlive functions and the move it requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CBtlSkillCommandList;
class CSquirrel;

// Runs the file in `vm` under `name` and reads the root slot `name` into the list (a loaded list
// is cleared first). 0 without a VM or name; 1 otherwise, also when the file does not run (the
// list then stays empty).
int LoadSkillCommandList(CBtlSkillCommandList& list, CSquirrel* vm, const char* path, const char* name);
// Empties the list; with a VM also removes its script and root slot.
void ClearSkillCommandList(CBtlSkillCommandList& list, CSquirrel* vm);
// Flag bits of the command table's flag words; 0 for a word that is not one.
uint32_t SkillFlagOfWord(const char* word);

// Whether entry `index` has its command input now, for the fighter on top of the list's own
// status stack: the index, else -1 (also for an index outside the list).
int TrySkillEntry(CBtlSkillCommandList& list, size_t index);
// The same for the first entry of that name or number, with the list's top entry made the
// current object for the duration.
int TrySkillByName(CBtlSkillCommandList& list, const std::string& name);
int TrySkillByNum(CBtlSkillCommandList& list, int32_t number);
// The index of the first entry of that name; the entry count when none has it.
size_t FindSkillIndexByName(const CBtlSkillCommandList& list, const std::string& name);
