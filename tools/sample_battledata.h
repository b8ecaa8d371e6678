// The battle tables of the sample data folder: the character table with its display names (one
// character, the sample character), the sample character's palettes, and its stage table.
#pragma once

class CSampleDataBuilder;

// "System/BtlCharaTbl.txt", "System/BtlCharaTbl_str.ini", "data/sample/sample.pal" and
// "BattleRes/BattleTable/battle_table_sample.txt". The character's hit-box project and sprites
// come from AddCharacterSampleData.
void AddBattleDataSampleData(CSampleDataBuilder& data);
