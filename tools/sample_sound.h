// The sample data's sounds: the system sound list script and its generated sounds.
#pragma once

#include <cstdint>

class CSampleDataBuilder;

// The system list's element of the sample fighter's punch swing (its first frame's sound command).
constexpr int32_t kSampleSwingSound = 40;

void AddSoundSampleData(CSampleDataBuilder& data);
