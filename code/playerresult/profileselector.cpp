/*
 * Runs one small state machine per side, advanced by at most one step per update. Enabling a
 * selector resets it and sets its cancel request, so the next update rebuilds the side record as a
 * guest and finishes. A selector that was never enabled goes from 0 through 11 to 17 and leaves
 * its record alone.
 */
#include "code/playerresult/profileselector.h"

#include "code/playerresult/playerresult.h"

namespace {
CCardProfileSelector g_selectors[2];
int32_t g_anyPromptActive = 0;
// Statics of one file are initialised in order, so g_selectors exists by now. Without this call
// both selectors would start as side 0.
const bool g_selectorsReady = [] {
    InitProfileSelectors();
    return true;
}();
}  // namespace

CCardProfileSelector& GetProfileSelector(int32_t side) { return g_selectors[side == 1 ? 1 : 0]; }

int32_t AnyProfilePromptActive() { return g_anyPromptActive; }

void InitProfileSelectors()
{
    g_anyPromptActive = 0;
    for (int32_t side = 0; side < 2; ++side) {
        g_selectors[side].side = side;
        ResetProfileSelector(g_selectors[side]);
    }
}

void ResetProfileSelector(CCardProfileSelector& s)
{
    s.state = 0;
    s.active = s.finished = s.applied = s.enabled = 0;
    s.result = 1;
    s.padIndex = s.side;
}

void EnableProfileSelector(int32_t side)
{
    CCardProfileSelector& s = GetProfileSelector(side);
    ResetProfileSelector(s);
    s.enabled = 1;
    s.cancelRequest = 1;
}

void UpdateProfileSelectors()
{
    g_anyPromptActive = g_selectors[0].active | g_selectors[1].active;
    for (CCardProfileSelector& s : g_selectors) {
        SelectLocalProfile(s);
        if (g_anyPromptActive == 0) g_anyPromptActive = s.active;
    }
}

int32_t SelectLocalProfile(CCardProfileSelector& s)
{
    // The request is never cleared here, so the state check is what stops a second setup.
    if (s.cancelRequest != 0 && s.state != 17) {
        s.chosen = -1;
        GetSidePlayerResult(s.side).fileKey.clear();
        ApplySelectedProfile(s);
        s.state = 17;
        s.finished = 1;
        s.result = 100;
    } else if (s.state == 0 && s.enabled == 0) {
        s.state = 11;
    } else if (s.state == 11) {
        s.state = 17;
        s.finished = 1;
        s.result = 100;
    }
    return s.result;
}

int32_t ApplySelectedProfile(CCardProfileSelector& s)
{
    CPlayerResult& r = GetSidePlayerResult(s.side);
    // Read before Reset, which would lose it.
    const uint8_t selected = r.block[record_block::kSelectedChara];
    r.Reset();
    r.block[record_block::kSelectedChara] = selected;
    r.guest = 1;
    r.inUse = 1;
    ++r.setupCount;
    r.ComputeCharaListIndexes();
    s.applied = 1;
    return 1;
}

void DrawProfileListDialog(const CCardProfileSelector&) {}
