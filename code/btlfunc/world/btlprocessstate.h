// What the battle process keeps between frames: the pause, stop and fast-forward words, the
// sequencer's state word and the training snapshot requests.
#pragma once

#include <cstdint>

// CharaMoveMode values.
constexpr int32_t kCharaMoveModeEnable = 0;
constexpr int32_t kCharaMoveModeLimit = 1;
constexpr int32_t kCharaMoveModeDisable = 2;

// What the battle process keeps between frames (the battle-process globals).
struct BATTLE_PROCESS_STATE {
    int32_t BattleStartRequest = 0;
    uint8_t BattleFastForward = 0;
    uint8_t BattleSkipDraw = 0;
    int32_t NetworkStop = 0, NetworkStopPending = 0;
    int32_t PauseFlag = 0;
    int32_t PauseRequest = 0, BattleHalted = 0;  // the pending pause; network stop or pause flag
    int32_t SlowMotionSkip = 0;
    int32_t CharaMoveMode = kCharaMoveModeEnable;
    int32_t BattleEndCommand = 0;
    uint8_t BattleCreated = 0;
    int32_t TrainingSnapshotRequest = 0;
    int32_t TrainingSnapshotSaved = 0;
    int32_t TrainingSnapshotHold = 0;
    uint8_t TrainingSnapshotBusy = 0;
    int32_t CharaLightOverride = 0;
    int32_t ListFilter = 0;
    int32_t TalkPause = 0;
    int32_t SequencerState = 0;      // the battle sequencer's state word
    int32_t NetworkWaitCounter = 0, PeerSeen = 0;
    // The down-status word move scripts raise in lesson battles (2); not part of the image.
    int32_t DownStatus = 0;
    // The training dummy's code of the round and its valid word, set by the round set-up; not part
    // of the image (the round set-up writes them again before any frame).
    int32_t DummyCode = 0, DummyCodeValid = 0;
};
