#include "code/scene/talkhost.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/gamemodehelpers.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/sceneproc.h"

TalkRouteContext FrontEndTalkRoute()
{
    TalkRouteContext route;
    route.scriptSet = GetCurrentModeTableIndex();
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    route.chara = info.chara;
    route.battleIndex = info.stageIndex;
    const bool inRoute = info.route.loaded != 0 && info.stageIndex >= 0 && info.stageIndex < info.route.count &&
                         info.stageIndex < kStageTableMax;
    route.opponent = inRoute ? info.route.entries[info.stageIndex].enemy : -1;
    return route;
}

uint32_t FrontEndTalkInput()
{
    const int pad = GetPlayerPad(Battle().status.localSide);
    if (pad < 0) return 0;
    CPadState state;
    state.ReadPad(pad, 0);
    uint32_t input = 0;
    if (state.IsConfirm(1)) input |= kTalkInputConfirm;
    if (state.Test(kPadMaskStart, 1)) input |= kTalkInputStart;
    return input;
}

void RegisterTalkHostHooks()
{
    TalkHostHooks hooks;
    hooks.route = &FrontEndTalkRoute;
    hooks.input = &FrontEndTalkInput;
    hooks.toVersus = [](int32_t quickLoad, int32_t keepLoaded) { CSceneControl::RequestVersusLoad(quickLoad, keepLoaded); };
    hooks.toTitle = [](int32_t entryValue) {
        CSceneControl::ReturnToTitle(entryValue);
        GetSceneState().titleEntryMode = 1;
    };
    SetTalkHostHooks(hooks);
}
