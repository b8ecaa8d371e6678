// Training's dummy: who controls which character while recording, the record and play keys with
// their standby and hold-to-record rules, the replay types that decide when a recording plays back
// (once, in a loop, after a hit, on a hit, as a reaction), the dummy's recovery moves and the dummy
// reset that runs after every restart. The inputs themselves live in the dummy input recorder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CHARA_DATA;
class CRandomGenerator;

// The record-key machine's words (battle globals).
struct TRAINING_KEY_STATE {
    static constexpr int32_t kIdle = 0, kArmed = 10, kStandby = 100, kLeaving = 255;
    int32_t recordKeyState = kIdle;
    int32_t holdCounter = 0;
    int32_t standbyTap = 0;
    std::array<int32_t, 2> keyEdge{};  // record key, play key: -1 wait for release, 0 up, 1 held, 255 released
    int32_t keyLatch = 0;
};
TRAINING_KEY_STATE& TrainingKeys();

// The run-time words kept after the settings record.
enum TrainingRuntimeWord { kReplayPhase = 0, kTriggerSeen = 1, kReactionTrigger = 2 };
int32_t& TrainingRuntime(TrainingRuntimeWord word);

// The record key (0) and play key (1) of the local side's pad: bit 0 held, bit 1 pressed this
// frame. The default reads pad buttons 10 and 11; tests install their own.
using TrainingKeyReader = std::function<uint32_t(int key)>;
void SetTrainingKeyReader(TrainingKeyReader reader);

// The generator of the slot and recovery-move picks (seeded from the host clock at start).
CRandomGenerator& TrainingPickGenerator();

CHARA_DATA* SideCurrentCharacter(int side);

void SetDummyControl(int localSide, int controlledSide);
void StartDummyRecording(int32_t slot, int side);
void StartDummyPlayback(int32_t slot, int side, bool keepIfSame);
void StopDummy(int side);
int32_t StopDummyRecording();
bool StopDummyIfActive();
int32_t PickPlaybackSlot();
bool DummySlotHasData(int32_t slot);
void EraseDummySlot(int32_t slot);
void EraseAllDummySlots();
void StartRandomPlayback();
void DummyReset(int side, bool keepIfSame);
void RestartDummyRecorder();
void TrainingRoundStartReset();
// The record and play keys as a pause request: one pressed while the other is held, latch clear.
bool IsRecordPlayComboPressed();
// The pause check opened the training menu: the keys wait for a release first.
void LatchTrainingKeys();
// Clears the latch on the first frame on which neither key is held.
void StepTrainingKeyLatch();
void RecordKeyStep();
void DummyReplayStep();
// The recovery-move command value due for `character` this frame (0 none); startedPlayback tells
// the battle that a recording now drives the dummy.
int32_t RecoveryMoveStep(CHARA_DATA& character, bool& startedPlayback);
// The five request words above 1 count down once per frame.
void CountDownRecoveryRequests();
int DummyDamageState();
int DummySideFree();
bool NoPlaybackSlotEnabled();
bool IsDummyReplayBlocked();
// The recovery settings into the battle status's four recovery words (training battles only).
void ApplyTrainingRecoverySettings();
// Each non-empty recovery-move name selects its command list entry's value again.
void ResolveRecoveryMoveNames();

// The status line's two texts (empty when nothing is shown) and the standby progress (0 none).
struct DUMMY_STATUS_LINE {
    bool shown = false;
    std::string left, right;
    int32_t progressWidth = 0;
};
// The system message and string texts it uses: row 77 (recording), 79 (playback), strings 80 and 81.
using TrainingTextSource = std::function<std::string(int kind, int32_t number)>;
DUMMY_STATUS_LINE BuildDummyStatusLine(const TrainingTextSource& texts);
