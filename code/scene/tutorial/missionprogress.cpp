/*
 * Rebuilds a fixed table of per-character progress by joining two sources, the manager's lesson
 * counts and the saved result area, each time a refresh is asked for.
 */
#include "code/scene/tutorial/missionprogress.h"

#include "code/savedata/systemsaveimage.h"
#include "code/scene/tutorial/tutomanager.h"

std::array<MissionProgressEntry, kMissionProgressEntries>& MissionProgress()
{
    static std::array<MissionProgressEntry, kMissionProgressEntries> progress{};
    return progress;
}

void RefreshMissionProgress()
{
    const CTutorialManager& m = GetTutorialManager();
    const uint8_t* area = GetTutorialResultArea().data();
    for (int32_t c = 0; c < kMissionProgressEntries; ++c) {
        MissionProgressEntry& e = MissionProgress()[size_t(c)];
        e.lessons = c < kTutorialSummaryCharacters ? m.missionItemsOf[size_t(c)] : 0;
        // Cleared count sits in the last byte of each 1024-byte block: entry 2 reads offset 2 *
        // 1024 + 1023 = 3071.
        e.cleared = area[kTutorialMissionBlocks + 1024 * size_t(c) + 1023];
        e.completed = e.lessons > 0 && e.cleared >= e.lessons ? 1 : 0;
    }
}
