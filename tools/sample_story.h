// Sample data of story mode: the route table "BattleRes/talk/script/99story/_table.txt" (two
// routes of talks, battles, flagged save points and an ending), the menu textures and the sample
// fighter's stage talk.
#pragma once

class CSampleDataBuilder;

void AddStorySampleData(CSampleDataBuilder& data);
// The sample fighter's talk before its first arcade stage (talk 50 of stage 1, one page); part of
// the story data above.
void AddStageTalkSampleData(CSampleDataBuilder& data);
