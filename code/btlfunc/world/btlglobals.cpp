// The battle world's lifetime: its objects, the effect pool, its neighbours and its points.
#include "code/btlfunc/world/btlglobals.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

CBattleWorld* battle_detail::UnboundCurrentBattle()
{
    BattleBinding::CheckUnboundReach();
    return g_programBattleBound.load(std::memory_order_acquire) ? &BattleBinding::Program() : nullptr;
}

void BindProgramBattle()
{
    if (BattleBinding::Bound() == nullptr) BattleBinding::BindProgramForThread();
    battle_detail::g_programBattleBound.store(true, std::memory_order_release);
}

EFFECT_POOL::EFFECT_POOL()
{
    for (size_t i = 0; i < objects.size(); ++i) objects[i].inUse.KeepIn(inUse[i]);
}

CBattleWorld::CBattleWorld() : effects_(std::make_unique<EFFECT_POOL>())
{
    for (int i = 0; i < kObjectCount; ++i) Object(ObjectId(i + 1))->id = ObjectId(i + 1);
    for (int i = 0; i < kFighterSlots; ++i) {
        PLAYER_DATA& p = players_[size_t(i)];
        p.afterImage.owner = p.id;
        if (i < kAuraRecordCount) {
            p.aura = &auraRecords[size_t(i)];
            auraRecords[size_t(i)].owner = p.id;
        }
    }
    stopList.Reset();
    trainingSnapshot.reserve(0);
    ResetServices();
}

CBattleWorld::~CBattleWorld() = default;

PL_EFFECT* CBattleWorld::AcquireEffect()
{
    // Once around the pool from the cursor: with every object in use the search ends empty.
    for (int n = 0; n < kEffectPoolSize; ++n) {
        const int index = (effectCursor + n) % kEffectPoolSize;
        if (!EffectInUse(index)) {
            effectCursor = (index + 1) % kEffectPoolSize;
            return &Effect(index);
        }
    }
    return nullptr;
}

int CBattleWorld::SkipFreeEffects(int from) const
{
    const uint8_t* table = effects_->inUse.data();
    int i = std::max(from, 0);
    while (i < kEffectPoolSize && table[i] == 0) {
        // Thirty-two free objects from here are passed with one test, else eight; else the walk
        // goes on by one. Every save searches the pool's end, mostly one long free run.
        uint64_t words[4] = {1, 1, 1, 1};
        if (i + 32 <= kEffectPoolSize) std::memcpy(words, table + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0) {
            i += 32;
            continue;
        }
        uint64_t eight = 1;
        if (i + 8 <= kEffectPoolSize) std::memcpy(&eight, table + i, sizeof eight);
        i += eight == 0 ? 8 : 1;
    }
    return i;
}

void CBattleWorld::ResetServices()
{
    services_ = BATTLE_SERVICES{};
    ConnectServices(defaultServices_);
}

void CBattleWorld::SetScriptHost(IBattleScriptHost* host)
{
    scripts_ = host ? host : &defaultScripts_;
}

void CBattleWorld::AddBonusPoints(int32_t side, int64_t points)
{
    if (side != 0 && side != 1) return;
    int64_t& held = bonusPoints[size_t(side)];
    held = std::clamp<int64_t>(held + points, 0, kMaxBonusPoints);
}
