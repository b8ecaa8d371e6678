// Sample data of the character select: the animation set and its slot table, the sample fighter's
// face set, the random face, the layout file, help texts, window textures, the system plate, the
// single-play rank table and the sample fighter's select voices.
#pragma once

class CSampleDataBuilder;

void AddCharaSelectSampleData(CSampleDataBuilder& data);
