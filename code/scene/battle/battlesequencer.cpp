#include "code/scene/battle/battlesequencer.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/acresult/acresult.h"
#include "code/scene/afterbattlescene.h"

namespace {
CBattleSequencer g_sequencer;
// The dispatch runs once per ended battle: a command the dispatch leaves standing (a mode that only
// ends its sound) is not dispatched again on the next frame.
bool g_dispatched = false;
}  // namespace

void CBattleSequencer::SequencerStep(bool logic, bool draw) { StepBattleIntro(logic, draw); }

void CBattleSequencer::BattleEndDispatch()
{
    const int32_t command = Battle().g.BattleEndCommand;
    if (command == 0) {
        g_dispatched = false;
        return;
    }
    if (g_dispatched) return;
    g_dispatched = true;
    ::BattleEndDispatch(command);
    if (Battle().g.BattleEndCommand == 0) g_dispatched = false;
}

bool CBattleSequencer::IsChallengerMatch() { return GetAfterBattleState().challengerReturn != 0; }

void CBattleSequencer::RecordSingleModeResult(int32_t side, int32_t kind) { CommitAcResultRecords(side, kind); }

void ConnectBattleSequencer(CBattleWorld& battle) { battle.ConnectServices(g_sequencer); }
