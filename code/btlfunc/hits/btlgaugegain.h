// Special gauge gain: what attacker and defender gain when a hit or a guard lands, and the one
// routine every gauge addition of the battle goes through (the object's KXT-state rates, then the
// gauge of the side's active fighter). Also each side's break (KXT) gauge as far as the damage pass
// and the gain read it, and the finish-list lookups of a finishing hit.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/objects/battlefinishlist.h"
#include <string>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/gauge/kxtgauge.h"


// While set, no gauge is added anywhere in the current battle.
int32_t& SpGainDisabled();

// The gauge-limit and gauge-block marks of an object's owner: its gauge's limit and block timers
// run (are not 0).
bool GaugeLimitMark(const CHARA_DATA& o);
bool GaugeBlockMark(const CHARA_DATA& o);

// Adds `amount` to the special gauge of the active fighter of o's side (negative removes, never
// with rates); with applyRates, a positive amount is first scaled by the KXT-state rates of o's
// definition. Returns the change made.
int32_t AddSpGauge(CHARA_DATA& o, int32_t amount, bool applyRates);

struct HIT_GAIN_RECORD {
    const CJudraAttack* attack = nullptr;
    int32_t guardResult = 0;  // 0 hit
    int32_t damage = 0;       // the hit's damage
    int32_t attackerGain = 0; // results
    int32_t defenderGain = 0;
};
void ApplyHitGaugeGain(HIT_GAIN_RECORD& rec, CHARA_DATA& defender, CHARA_DATA& attacker);
// The skill-level scale: the definition's level table value for a skill level of 1 or more (at
// least 1), else 1.
int32_t GetSkillLevelScale(const CHARA_DATA& o);

// The finish entries of an object: looked up in its root fighter's finish list (the default entry
// when the fighter has none).
FINISH_ENTRY GetFinishEntryByPattern(const CHARA_DATA& o);
FINISH_ENTRY GetFinishEntryByMove(const CHARA_DATA& o);
int32_t GetFinishNoAnnounce(const CHARA_DATA& o);
