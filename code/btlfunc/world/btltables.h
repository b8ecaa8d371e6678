// The battle's game-wide tables as game-data initialisation loads them: knock-back vectors,
// battle parameters, bound effects, the battle information entries and the single-play rank texts; and the training and tutorial tables: the
// tag-keyed extra strings, the pause and training menu definitions and the tutorial characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CSquirrel;

// Reads "data/VectorTable.txt" through a temporary 1,024-slot VM; a file that does not run keeps
// the previous tables.
bool LoadVectorTable();
// Reads "./data/BattleInfo.txt" through a temporary 1,024-slot VM into the battle parameters.
bool LoadBattleInfo();
// Reads "./data/BoundEff.txt" (table "Chara_BoundEff_Table") through a temporary 1,024-slot VM; a
// file that does not run leaves the bound-effect table empty.
bool LoadBoundEffTable();

// Registers the flagged entries of the battle information list; 0 when the list is empty.
int32_t SetupBattleInfoEntries();
// Reads "System/str_jp/SinglePlayRankText.csv": the number in the second cell of rows 0-19 becomes
// the single-play rank table (entries 0-4 score thresholds, 5-9 time thresholds in frames, 10-14
// survival thresholds, each group from the best grade down).
constexpr size_t kSinglePlayRankCount = 20;
bool LoadSinglePlayRankText();
const std::array<uint32_t, kSinglePlayRankCount>& GetSinglePlayRankTable();

// Reads "./System/stringfile.csv" and each list file it names (rows of tag, text) into the
// tag-keyed string table, replacing the table whole.
bool LoadExStringFile();
// The text of a tag of that table; "*" when it is empty or unknown.
std::string GetExStringText(std::string_view tag);
// Read the pause-menu and training-menu definitions; each returns its buffer (null when missing),
// which the caller keeps and frees.
char* LoadPauseMenuIni();
// The pause menu definition text last read, until it is freed (null: none).
const char* PauseMenuIniCache();
char* LoadTrainingMenuIni();
void FreeMenuIniBuffer(char* buffer);

// The battle's hit-box debug display (0-2), copied from the debug view settings.
int32_t& BattleHitBoxViewMode();
