/*
 * Connects talk scenes to the front end they are played from. RegisterTalkHostHooks fills one hook
 * table and installs it; the talk code then calls back through it for the route, the pad input,
 * the loading display and the two exits, to versus and to the title. The route and input hooks
 * read the live battle state on every call and keep nothing between calls.
 */
#include "code/scene/talkhost.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/gamemodehelpers.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/nowloading.h"
#include "code/sceneproc/sceneproc.h"

TalkRouteContext FrontEndTalkRoute()
{
    TalkRouteContext route;
    route.scriptSet = GetCurrentModeTableIndex();
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    route.chara = info.chara;
    route.battleIndex = info.stageIndex;
    // The range tests come first because stageIndex indexes entries directly; outside a loaded
    // route the opponent is -1.
    const bool inRoute = info.route.loaded != 0 && info.stageIndex >= 0 && info.stageIndex < info.route.count &&
                         info.stageIndex < kStageTableMax;
    route.opponent = inRoute ? info.route.entries[info.stageIndex].enemy : -1;
    return route;
}

uint32_t FrontEndTalkInput()
{
    const int pad = GetPlayerPad(Battle().status.localSide);
    // Without a pad for the local side the talk sees no buttons at all.
    if (pad < 0) return 0;
    CPadState state;
    state.ReadPad(pad, 0);
    const uint8_t repeated = DirectionByte(state.Direction(), 1);
    const uint8_t held = DirectionByte(state.Direction(), 0);
    // The position in this list is the bit number in the result, so the order must not change:
    // repeated == 8 stands at index 6 and sets 0x40. Diagonals count only for the held rows, so a
    // held 9 sets bit 12.
    const bool pairs[CTalkInput::kPairs] = {
        state.IsConfirm(1),
        state.IsConfirm(0),
        state.Test(kPadMaskStart, 1),
        state.Test(kPadMaskStart, 0),
        state.IsConfirm(1),
        state.IsCancelPressed(),
        repeated == 8,
        repeated == 2,
        repeated == 4,
        repeated == 6,
        state.Test(1u << 0, 1),
        state.IsCancelPressed(),
        held == 7 || held == 8 || held == 9,
        held == 1 || held == 2 || held == 3,
        state.Test(1u << 0, 0),
        state.Test(1u << 4, 1),
    };
    uint32_t input = 0;
    for (int32_t i = 0; i < CTalkInput::kPairs; ++i) {
        if (pairs[i]) input |= 1u << i;
    }
    return input;
}

void RegisterTalkHostHooks()
{
    TalkHostHooks hooks;
    hooks.route = &FrontEndTalkRoute;
    hooks.input = &FrontEndTalkInput;
    hooks.loadingRestart = [] { GetNowLoading().Restart(GetNowLoading().animationLayer, 0); };
    hooks.loadingUpdate = [] { GetNowLoading().Update(); };
    hooks.loadingDraw = [] { GetNowLoading().Draw(); };
    hooks.toVersus = [](int32_t quickLoad, int32_t keepLoaded) { CSceneControl::RequestVersusLoad(quickLoad, keepLoaded); };
    hooks.toTitle = [](int32_t entryValue) {
        CSceneControl::ReturnToTitle(entryValue);
        GetSceneState().titleEntryMode = 1;
    };
    SetTalkHostHooks(hooks);
}
