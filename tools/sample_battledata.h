// The battle tables of the sample data folder: the character table with its display names (one
// character, the sample character), the sample character's palettes, its stage table, the battle
// parameters and the knock-back vectors.
#pragma once

class CSampleDataBuilder;

// "System/BtlCharaTbl.txt", "System/BtlCharaTbl_str.ini", "data/sample/sample.pal",
// "BattleRes/BattleTable/battle_table_sample.txt", and the battle parameters and knock-back
// vector tables ("data/BattleInfo.txt", "data/VectorTable.txt"). The character's hit-box project and sprites
// come from AddCharacterSampleData.
void AddBattleDataSampleData(CSampleDataBuilder& data);
