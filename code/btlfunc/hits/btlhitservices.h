// The neighbours the hit application (btlhitapply.h) asks, one of the battle's services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"

// What the hit application asks of the effects, the sound set, the round flow, the cockpit and
// training. The defaults record what was asked (hit marks, bound effects, sounds, KO requests) so
// a test sees what the hits did; bound effects start and KO requests go to the round flow, the
// hit marks and sounds are only recorded until the battle set-up connects its neighbours
// (CBattleWorld::ConnectServices).
class IHitApplicationServices {
public:
    virtual ~IHitApplicationServices() = default;
    // A common effect with the script move "Mv_<name>" at (x, y) pixels relative to the parent,
    // with the parent's facing.
    virtual void SpawnHitMark(CHARA_DATA& parent, const std::string& name, int32_t x, int32_t y);
    // How many common effects of that mark now exist (for the mark's limit).
    virtual int32_t CountHitMarks(const std::string& name);
    virtual void StartBoundEffect(CHARA_DATA& target, int32_t number);
    virtual void PlaySystemSound(int32_t number);
    virtual void StopSystemSound(int32_t number);
    // The round flow's KO check for a hit that may knock out; true on a KO.
    virtual bool RequestKo(CHARA_DATA& target, CHARA_DATA& attacker);
    virtual void SetGaugeShake(int side, int32_t frames) { (void)side, (void)frames; }
    virtual void TrainingHit(CHARA_DATA& attacker, CHARA_DATA& target, bool guarded)
    {
        (void)attacker, (void)target, (void)guarded;
    }

    // The least forms' record, newest last (at most 256 entries).
    std::vector<std::string> recorded;

protected:
    void Record(std::string what);
};
