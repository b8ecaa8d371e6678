/*
 * Holds the name-entry characters, pad assignment and interruptible flag as file-local state; the
 * last two go out by reference, so callers change them in place.
 */
#include "code/sceneproc/framework/screentables.h"

#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

constexpr const char* kNameEntryChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @";

// Null until SetupNameEntryChars has run.
const char* g_nameEntryChars = nullptr;
PlayerPadAssignment g_padAssignment;
int32_t g_screenInterruptible = 0;

}  // namespace

void SetupNameEntryChars()
{
    g_nameEntryChars = kNameEntryChars;
}

PlayerPadAssignment& GetPlayerPadAssignment()
{
    return g_padAssignment;
}

int32_t& ScreenInterruptibleFlag()
{
    return g_screenInterruptible;
}

void ResetScreenTimers(int32_t flag)
{
    ResetChallengerScene(flag);
}
