// Sample data of story mode: the route table "BattleRes/talk/script/99story/_table.txt" (two
// routes of talks, battles, flagged save points and an ending), the menu textures and the sample
// fighter's stage talk.
#pragma once

#include <string>

class CSampleDataBuilder;

// The talk layout sections both talk configurations share: the characters' stage places, the
// name plate and the message place.
std::string TalkLayoutIni();
// The arcade talks' configuration: the shared layout and the win quote's place.
void AddArcadeTalkConfig(CSampleDataBuilder& data);

void AddStorySampleData(CSampleDataBuilder& data);
// What every talk loads (the speaker name table, the font metrics, the story layout, the shared
// talk texts, the window's animation data) and the sample fighter's talk before its first arcade
// stage (talk 50 of stage 1, one page); part of the story data above.
void AddStageTalkSampleData(CSampleDataBuilder& data);
