// The stage side of the cut-in blackout: the stage loads, releases, updates and draws the battle's
// blackout, and its object pass dims background objects by the blackout's stage dim level.
#pragma once

#include "code/btlbg/stagedraw.h"
#include "code/btlbg/stageobjects.h"
#include "code/btlfunc/effects/btlcutin.h"

// Makes the blackout that `Current` gives at each call the stage's blackout: the stage loads,
// releases, updates and draws it, reads its dim level, sets its render flag, and the object pass
// dims by its stage dim level above its base layer (extra priority while a background-priority
// word is set).
template <class Blackout, Blackout& (*Current)()>
void ConnectBlackoutSource()
{
    StageBlackoutHooks hooks;
    hooks.load = [] { Current().Load(); };
    hooks.release = [] { Current().Release(); };
    hooks.update = [] { Current().Update(); };
    hooks.draw = [] { Current().Draw(); };
    hooks.dimLevel = [] { return Current().GetDimLevel(); };
    hooks.setRenderFlag = [](int32_t flag) { Current().renderFlag = flag; };
    SetStageBlackoutHooks(hooks);
    SetStageObjectDimSource([] {
        const Blackout& b = Current();
        return StageObjectDim{b.GetStageDimLevel(), b.baseLayer, b.FindBgPrio().first};
    });
}

template <class Blackout>
struct RegisteredBlackout {
    static inline Blackout* current = nullptr;
    static Blackout& Get() { return *current; }
};

// Makes `blackout` itself the stage's blackout.
template <class Blackout>
void ConnectBlackoutToStage(Blackout& blackout)
{
    RegisteredBlackout<Blackout>::current = &blackout;
    ConnectBlackoutSource<Blackout, &RegisteredBlackout<Blackout>::Get>();
}

// Makes the current battle's blackout the stage's blackout.
inline void ConnectBattleBlackoutToStage()
{
    ConnectBlackoutSource<CBtlCutInBlackOut, &CutInBlackOut>();
}
