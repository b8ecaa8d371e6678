/*
 * Holds the single overlay object and its set-up: Reset clears the set-up mark but not
 * windowLoaded, so a SetUp after it reuses the two window animations instead of adding them to the
 * manager again.
 */
#include "code/scene/watchmode.h"

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kMatchWindowPat = "grpdat/Network/new/network00.pat";
CWatchModeSubFunc g_watch;

}  // namespace

void CWatchModeSubFunc::SetUp()
{
    if (windowWanted != 0 && windowLoaded == 0) {
        windowData.Load(kMatchWindowPat);
        for (int32_t i = 0; i < 2; ++i) {
            window[i] = windows.Add(&windowData, "Window");
            AddNumberedFrames("network_matchwin%03d", *window[i], i, 1, 1);
        }
        windowLoaded = 1;
    }
    setUp = 1;
    if (hidden == 0) visible = 1;
}

void CWatchModeSubFunc::Reset()
{
    setUp = 0;
    visible = 1;
}

CWatchModeSubFunc& GetWatchModeSubFunc() { return g_watch; }
