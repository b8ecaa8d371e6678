#include "code/scene/tutorial/missionprogress.h"

std::array<MissionProgressEntry, kMissionProgressEntries>& MissionProgress()
{
    static std::array<MissionProgressEntry, kMissionProgressEntries> progress{};
    return progress;
}
