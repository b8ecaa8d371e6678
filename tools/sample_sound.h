// The sample data's sounds: the system sound list script and its generated sounds.
#pragma once

class CSampleDataBuilder;

void AddSoundSampleData(CSampleDataBuilder& data);
