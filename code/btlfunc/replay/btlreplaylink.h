// The battle's side of the replay control: what it reads and writes of the running battle (the
// fight phase, each side's carried information, the round-win records, the special gauges of the
// four character slots, the random generators) and the points at which the battle calls it.
#pragma once

#include <cstdint>

class CReplayControl;
class IBattleReplayServices;

// The replay control with the battle's link installed.
CReplayControl& BattleReplayControl();
// Start-up: the control with the battle's link and the playback's input history display, recording.
void InitBattleReplayControl();
// Program exit: the control's input history display freed and its replay emptied.
void ShutdownBattleReplayControl();
// The battle's replay services of the running program: the mode of that control.
IBattleReplayServices& BattleReplayServices();

// A round was created: the control's round initialisation and round start.
void ReplayRoundCreated();
// The running round starts again (the battle's restart, result command 200): the round block of
// the replay's current round goes back into the battle, in both modes. While recording, that
// block's inputs are emptied, to be recorded again from the restarted round's first frame; the
// replay's error text is emptied.
void ReplayRoundRestarted();
// The round flow handed over: true when the next round follows (the control's next block exists
// in playback), false when the replay has ended.
bool ReplayNextRound();
// True from a round's hand-over until the next round is created: frames no round's inputs hold.
bool ReplayBetweenRounds();
// A match ended with this winner (-1 none).
void ReplayMatchEnded(int32_t winner);
