// The mode front end's part of every battle frame: the round intro and, once the battle has
// ended, the dispatch of its battle-end command.
#pragma once

#include "code/btlfunc/world/btlservices.h"

class CBattleWorld;

class CBattleSequencer : public IBattleSequencerServices {
public:
    void SequencerStep(bool logic, bool draw) override;
    void BattleEndDispatch() override;
    // A versus battle that interrupted a single play (the after-battle screens' challenger mark).
    bool IsChallengerMatch() override;
    // The interrupted single play's score-attack, time-attack or survival run goes into the
    // side's personal bests, as the arcade result screen would have written it.
    void RecordSingleModeResult(int32_t side, int32_t kind) override;
};

// Makes the front end the battle's sequencer neighbour.
void ConnectBattleSequencer(CBattleWorld& battle);
