/*
 * Holds one program-wide copy each of the pad assignment, the screen timers and the name-entry
 * character pointer, and hands them out through getters. The character pointer is null until
 * SetupNameEntryChars has run, so that call has to come before GetNameEntryChars is used.
 */
#include "code/sceneproc/screentables.h"

#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/dxtools/dxfile.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

constexpr const char* kNameEntryChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @";

const char* g_nameEntryChars = nullptr;
PlayerPadAssignment g_padAssignment;
ScreenTimers g_screenTimers;

}  // namespace

// The shared screen parts are not built yet: their tables load nothing.
void LoadSystemWindowResources() {}
bool LoadCommandDefinitions() { return false; }
bool ReloadCommandLists() { return false; }
bool CBgSelect::LoadBgmList() { return false; }
bool LoadColorEditInfo() { return FileExists("./grpdat/coloredit/coloreditinfo.txt"); }
bool LoadIpPlusDialogText() { return false; }

void SetupNameEntryChars()
{
    g_nameEntryChars = kNameEntryChars;
}

const char* GetNameEntryChars()
{
    return g_nameEntryChars;
}

// Returns the shared object itself, so what one caller writes the next one reads.
PlayerPadAssignment& GetPlayerPadAssignment()
{
    return g_padAssignment;
}

void DebugMenuResultToScene(int32_t result)
{
    switch (result) {
    case -1: ChangeScene(3); break;
    default: break;  // the menus and mode starts it leads to are not built yet
    }
}

bool CheckSceneInterrupt()
{
    return false;
}

void LeaveSceneForInterrupt()
{
    ChangeScene(3);
}

ScreenTimers& GetScreenTimers()
{
    return g_screenTimers;
}

void ResetScreenTimers(int32_t flag)
{
    g_screenTimers.flag = flag;
    g_screenTimers.frames = 0;
    g_screenTimers.seconds = 0.0f;
    StopBgm();
    // The boot record restarts as active at frame 0; screenActive is the one field left as it was.
    g_screenTimers.bootActive = 1;
    g_screenTimers.bootFrames = 0;
}
