// The sample character's files of match preparation: its finish list (one silent finish) and its
// sound-effect list with its sounds.
#pragma once

class CSampleDataBuilder;

void AddMatchPrepSampleData(CSampleDataBuilder& data);
