// Sample data of story mode: the route table "BattleRes/talk/script/99story/_table.txt" (two
// routes of talks, battles, flagged save points and an ending) and the menu textures.
#pragma once

class CSampleDataBuilder;

void AddStorySampleData(CSampleDataBuilder& data);
