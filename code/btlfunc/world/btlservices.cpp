/*
 * Routes the battle's scene questions and reports through one shared record of function pointers:
 * owners write their hooks into it through GetBattleSceneHooks, and each wrapper tests its pointer
 * before calling.
 */
#include "code/btlfunc/world/btlservices.h"

BATTLE_SCENE_HOOKS& GetBattleSceneHooks()
{
    // A function-local static is built on the first call, so a hook can be installed even from
    // another file's static initialiser.
    static BATTLE_SCENE_HOOKS hooks;
    return hooks;
}

int32_t BattleSceneId()
{
    const BATTLE_SCENE_HOOKS& hooks = GetBattleSceneHooks();
    return hooks.sceneId ? hooks.sceneId() : 0;
}

bool IsDemoBattleRequested()
{
    const BATTLE_SCENE_HOOKS& hooks = GetBattleSceneHooks();
    return hooks.demoBattleRequested && hooks.demoBattleRequested();
}

void CountBattleAchievementStat(int32_t index)
{
    if (const BATTLE_SCENE_HOOKS& hooks = GetBattleSceneHooks(); hooks.addAchievementStat) hooks.addAchievementStat(index);
}

void ReportOnlineDamage(const OnlineDamageEvent& event, int32_t damage)
{
    if (const BATTLE_SCENE_HOOKS& hooks = GetBattleSceneHooks(); hooks.onlineDamage) hooks.onlineDamage(event, damage);
}

bool IsTrainingMenuUndecided()
{
    const BATTLE_SCENE_HOOKS& hooks = GetBattleSceneHooks();
    return hooks.trainingMenuUndecided && hooks.trainingMenuUndecided();
}
