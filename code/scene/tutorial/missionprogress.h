// The lesson and mission progress of each of the 32 character entries: whether the character's
// lessons are completed, how many are cleared and how many there are. The lesson courses fill it;
// the character select reads it for its completion rates.
#pragma once

#include <array>
#include <cstdint>

struct MissionProgressEntry {
    uint8_t completed = 0;
    int32_t cleared = 0;
    int32_t lessons = 0;
};
constexpr int32_t kMissionProgressEntries = 32;
std::array<MissionProgressEntry, kMissionProgressEntries>& MissionProgress();
// Fills the table from the course statistics (lessons of each character's course) and the
// lesson result area (each character's cleared count); a character is completed when every lesson
// of its course is cleared.
void RefreshMissionProgress();
