/*
 * Sets the special gauge's words back to their start or fills them from a character definition.
 */
#include "code/btlfunc/btlcockpit.h"

#include "code/btlfunc/btlscripthost.h"

void SP_GAUGE::Reset()
{
    // Saved because the fill below clears it. Start value, drain rates and timers are not kept, so
    // Configure has to run after Reset.
    const int32_t maximum = words[kMaximum];
    words.fill(0);
    over = 0;
    combo.fill(0);
    flag2 = 0;
    tail.fill(0);
    words[kMaximum] = maximum;
    words[kDisplayMax] = maximum;
    words[kRate] = 100;
}

void SP_GAUGE::Configure(const CHARA_DEFINITION& def)
{
    words[kMaximum] = def.gaugeMax;
    words[kDisplayMax] = def.gaugeMax;
    words[kStartValue] = def.gaugeStart;
    words[kValue] = def.gaugeStart;
    words[kDrainRate] = def.gaugeDrain[0];
    words[kOverDrainRate] = def.gaugeDrain[1];
    words[kTimer1] = def.gaugeTimers[0];
    words[kTimer2] = def.gaugeTimers[1];
    words[kTimer3] = def.gaugeTimers[2];
}
