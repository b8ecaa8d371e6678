// The file names of a character's data: its folder, the status script, move, command and
// computer-opponent files and the graphics description, by variant (ordinary, boss, talk).
#pragma once

#include <cstdint>
#include <string>

// The battle character table's short name of a character; empty for no entry.
std::string CharaShortName(int32_t chara);

// Variant 999 names a talk character's files ("./data/_talk"); variant 9 a boss side's (numbered
// with the boss number when above 0, else 9); any other variant the ordinary "_0" files. No name
// falls back to another.
std::string BuildCharaFolderPath(int32_t variant, const char* name);
std::string BuildStatusScriptPath(const char* name, int32_t variant, int32_t number);
std::string BuildMoveListPath(const char* name, int32_t variant, int32_t number);
std::string BuildCommandListPath(const char* name, int32_t variant, int32_t number);
// Variants 0, 9, 100 (ranking modes) and 999; any other variant gives an empty path.
std::string BuildComFilePath(const char* name, int32_t variant, int32_t number);
// The graphics description; the folder handed back through `folder` when given. Variant 999 names
// the talk character "npc%03d" of charaIndex. Empty for a battle character that is no entry.
std::string BuildCharaDataPath(int32_t charaIndex, int32_t variant, int32_t number, std::string* folder = nullptr);
