// The mode front end's part of every battle frame: the round intro and, once the battle has
// ended, the dispatch of its battle-end command.
#pragma once

#include "code/btlfunc/world/btlservices.h"

class CBattleWorld;

class CBattleSequencer : public IBattleSequencerServices {
public:
    void SequencerStep(bool logic, bool draw) override;
    void BattleEndDispatch() override;
};

// Makes the front end the battle's sequencer neighbour.
void ConnectBattleSequencer(CBattleWorld& battle);
