// What the hit application asks of the running battle's neighbours: hit marks as common effects
// with their script moves, the system list's hit sound, the cockpit's gauge shake and the bound
// effects; the knock-out request is the round flow's (the interface's own form).
#pragma once

#include "code/btlfunc/hits/btlhitapply.h"

class CBattleHitLink final : public IHitApplicationServices {
public:
    // The common effect pattern named `name` at (x, y) pixels relative to the parent (mirrored by
    // its facing), with the parent's facing, playing the script move "Mv_<name>"; nothing when the
    // common effect data has no pattern of that name.
    void SpawnHitMark(CHARA_DATA& parent, const std::string& name, int32_t x, int32_t y) override;
    // The active effects playing (or about to play) the mark's script move.
    int32_t CountHitMarks(const std::string& name) override;
    void StartBoundEffect(CHARA_DATA& target, int32_t number) override;
    // "normal_se" elements through the battle's sound neighbour; a stop cuts the element at once.
    void PlaySystemSound(int32_t number) override;
    void StopSystemSound(int32_t number) override;
    // The side's cockpit face shakes for the frames given.
    void SetGaugeShake(int side, int32_t frames) override;
};

class CBattleWorld;

// Makes the link the battle's hit application neighbour (the battle's set-up).
void ConnectBattleHits(CBattleWorld& battle);
