/*
 * Owns the single battle cockpit and switches its fade words between hidden and shown.
 */
#include "code/btlfunc/battlecockpit.h"

#include <memory>

namespace {
std::unique_ptr<CBattleCockpit> g_cockpit;
}  // namespace

void CBattleCockpit::HideForRoundStart()
{
    fadeState = 2;
    slideFactor = 1.0f;
    fadeLevel = fadeLevel2 = fadeFrames = 0;
    ready[0] = ready[1] = 0;
    shown = 0;
}

void CBattleCockpit::ShowImmediately(int32_t force)
{
    if (shown && !force) return;
    fadeState = 0;
    slideFactor = 0.0f;
    ready[0] = ready[1] = 1;
    shown = 1;
}

CBattleCockpit* GetBattleCockpit() { return g_cockpit.get(); }

CBattleCockpit& CreateBattleCockpitObject()
{
    // A cockpit that already exists is destroyed here, so pointers and references to it must not
    // be kept across this call.
    g_cockpit = std::make_unique<CBattleCockpit>();
    return *g_cockpit;
}

void ReleaseBattleCockpit() { g_cockpit.reset(); }
