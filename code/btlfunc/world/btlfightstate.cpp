#include "code/btlfunc/world/btlfightstate.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"

bool IsBattleFrozen(const CBattleWorld& w)
{
    return IsBattleFrozen(w.g);
}

bool IsTrainingBattle(const CBattleWorld& w)
{
    return (w.status.battleMode == 0 && w.status.playKind == 1) || w.status.battleMode == 3;
}

bool IsTrainingBattle() { return IsTrainingBattle(Battle()); }

int IsRoundFlowIdle()
{
    const CBattleWorld& w = Battle();
    return w.roundFlow.state == 0 && w.roundFlow.koDelay == 0;
}

int IsFightInProgress()
{
    return Battle().g.CharaMoveMode == kCharaMoveModeEnable && IsRoundFlowIdle();
}

int IsBattleTimeFlowing()
{
    CBattleWorld& w = Battle();
    return IsFightInProgress() && !w.stopList.IsStopped(kFullStopId, 0) && w.cutIn.active < 0 && !w.roundTimer.hold;
}

bool IsBattleFastForwarding()
{
    const CBattleWorld& w = Battle();
    return w.g.BattleFastForward && !IsBattleFrozen(w);
}

int32_t RefreshBattleHaltFlags()
{
    BATTLE_PROCESS_STATE& g = Battle().g;
    g.PauseFlag = g.PauseRequest;
    g.BattleHalted = (g.NetworkStop != 0 || g.PauseFlag != 0) ? 1 : 0;
    return g.BattleHalted;
}

FIGHTER_ORDER GetFightersByDrawPriority()
{
    CBattleWorld& w = Battle();
    FIGHTER_ORDER order;
    // The list's fighter entries, in list order: a frame asks for this order several times, and
    // the walk need not touch every effect in the list.
    for (int16_t i : w.charaList.FighterEntries()) {
        if (order.count >= int(order.fighters.size())) break;
        CHARA_DATA* o = w.charaList.Valid(i);
        if (o && o->IsFighter()) order.fighters[size_t(order.count++)] = o;
    }
    // Highest draw priority first; fighters of equal priority keep their list order.
    std::stable_sort(order.fighters.begin(), order.fighters.begin() + order.count,
                     [](const CHARA_DATA* a, const CHARA_DATA* b) { return a->drawPriority > b->drawPriority; });
    return order;
}
