/*
 * Runs the training dummy: starts and stops recording into slots, plays them back, reacts when the
 * dummy is hit and decides who controls each side. RecordKeyStep turns the two training keys into
 * recording and playback, DummyReplayStep ends, repeats or triggers playback, and RecoveryMoveStep
 * picks a recovery move; they act through the same start and stop helpers. The shared state is the
 * recorder, the training settings with their runtime words, and g_keys. The replay phase is 0 when
 * idle, 1 while waiting for a trigger and 2 once playback was started.
 */
#include "code/btlfunc/training/btltrainingdummy.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/replay/dummyrecorder.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/trainingsetting.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

constexpr int32_t kHoldToRecord = 30;
constexpr int kRecordKey = 0, kPlayKey = 1;
constexpr int32_t kReleased = 255;

TRAINING_KEY_STATE g_keys;

// Callers read bit 0 as held and bit 1 as newly pressed; a reader given to SetTrainingKeyReader
// must answer in the same form.
uint32_t ReadPadKey(int key)
{
    CPadState s;
    s.ReadPlayerSecondary(Battle().status.localSide);
    return uint32_t(s.Button(10 + key)) & 3u;
}

TrainingKeyReader g_keyReader = ReadPadKey;

CRandomGenerator MakeClockSeeded()
{
    CRandomGenerator g;
    g.Seed(int32_t(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    return g;
}

TRAINING_SETTING& TrainingDummySet() { return GetTrainingSetting(); }
int32_t SettingWord(TRAINING_SETTING::Word w) { return GetTrainingSetting()[w]; }
int LocalSide() { return Battle().status.localSide & 1; }
DUMMY_RECORDER& Rec() { return GetDummyRecorder(); }

void SetController(int side, uint8_t value)
{
    if (CHARA_DATA* c = SideCurrentCharacter(side)) c->controlByte = value;
}

void BothPlayerControlled()
{
    SetController(0, 0);
    SetController(1, 0);
}

bool SomeSlotEnabled() { return !NoPlaybackSlotEnabled(); }
// Looks at the slots' enable words, not at their content: an enabled but empty slot passes, and if
// no other slot is playable PickPlaybackSlot then answers -1, which StartDummyPlayback turns into
// a stop.
bool CanReplay() { return SomeSlotEnabled() && !IsDummyReplayBlocked(); }

// Can act: the pattern's move-able test; a missing character counts as not able.
bool CanAct(const CHARA_DATA& c) { return chara::IsMoveAble(c); }
bool InDamage(const CHARA_DATA& c) { return c.held != 0 || c.boundFlag != 0; }

// While recording, the roles are swapped and the player drives the other side, so the dummy is the
// local one.
int DummySide() { return Rec().state == DUMMY_RECORDER::kRecording ? LocalSide() : 1 - LocalSide(); }

} // namespace

TRAINING_KEY_STATE& TrainingKeys() { return g_keys; }

int32_t& TrainingRuntime(TrainingRuntimeWord word) { return GetTrainingSettingStore().runtime[size_t(word)]; }

void SetTrainingKeyReader(TrainingKeyReader reader) { g_keyReader = reader ? std::move(reader) : ReadPadKey; }

CRandomGenerator& TrainingPickGenerator()
{
    static CRandomGenerator g = MakeClockSeeded();
    return g;
}

CHARA_DATA* SideCurrentCharacter(int side)
{
    if (side < 0 || side > 1) return nullptr;
    PLAYER_DATA* p = GetActivePlayerOfSide(side);
    return p && p->IsActive() ? p : nullptr;
}

// Gives the controlled side controller value 0 and the other side 1. Setting 4 then puts the other
// side on 0 as well, and setting 5 does so only when the controlled side is not the local one, as
// in standby and recording.
void SetDummyControl(int localSide, int controlledSide)
{
    const int other = 1 - (controlledSide & 1);
    SetController(controlledSide & 1, 0);
    SetController(other, 1);
    const int32_t control = SettingWord(TRAINING_SETTING::kDummyControl);
    if (control == 4 || (control == 5 && controlledSide != localSide)) SetController(other, 0);
}

void StartDummyRecording(int32_t slot, int /*side*/)
{
    BothPlayerControlled();
    DUMMY_RECORDER& r = Rec();
    r.state = DUMMY_RECORDER::kRecording;
    DummyRecorderSelectSlot(slot);
    r.advance = 1;
}

// A negative slot, PickPlaybackSlot's answer when nothing can be played, becomes a stop. With
// keepIfSame, a running playback of the same slot goes on from where it is instead of being
// selected again; both controllers are set to 0 in either case.
void StartDummyPlayback(int32_t slot, int side, bool keepIfSame)
{
    if (slot < 0) {
        StopDummy(side);
        return;
    }
    BothPlayerControlled();
    DUMMY_RECORDER& r = Rec();
    if (keepIfSame && r.state == DUMMY_RECORDER::kPlayback && r.slot == slot && r.advance) return;
    r.state = DUMMY_RECORDER::kPlayback;
    DummyRecorderSelectSlot(slot);
    r.advance = 1;
}

void StopDummy(int /*side*/)
{
    BothPlayerControlled();
    Rec().state = DUMMY_RECORDER::kOff;
    Rec().advance = 1;
}

int32_t StopDummyRecording()
{
    DUMMY_RECORDER& r = Rec();
    const int32_t previous = r.state;
    if (r.state == DUMMY_RECORDER::kRecording) {
        r.state = DUMMY_RECORDER::kOff;
        r.counter = r.playLength = 0;
        r.playbackContinues = 1;
        r.inputs = {0, 0};
    }
    return previous;
}

// DummyReset may start playback again at once when the replay type is 1, so true means that
// something was stopped, not that the recorder is now off.
bool StopDummyIfActive()
{
    if (Rec().state != DUMMY_RECORDER::kRecording && Rec().state != DUMMY_RECORDER::kPlayback) return false;
    StopDummy(LocalSide());
    DummyReset(LocalSide(), false);
    return true;
}

bool DummySlotHasData(int32_t slot) { return DummyRecorderSlotFrames(slot) != 0; }
void EraseDummySlot(int32_t slot) { DummyRecorderEraseSlot(slot); }
void EraseAllDummySlots()
{
    for (int32_t k = 0; k < kDummySlotCount; ++k) DummyRecorderEraseSlot(k);
}

int32_t PickPlaybackSlot()
{
    std::vector<int32_t> candidates;
    for (int32_t k = 0; k < kDummySlotCount; ++k) {
        if (DummySlotHasData(k) && TrainingDummySet().words[TRAINING_SETTING::kPlaybackEnables + size_t(k)] != 0) candidates.push_back(k);
    }
    if (candidates.empty()) return -1;
    return candidates[size_t(TrainingPickGenerator().NextBelow(int32_t(candidates.size())))];
}

void StartRandomPlayback()
{
    StopDummyRecording();
    StartDummyPlayback(PickPlaybackSlot(), LocalSide(), false);
    TrainingRuntime(kReplayPhase) = 2;
    // Makes types 2 and 4 wait for a fresh trigger before the next playback.
    TrainingRuntime(kTriggerSeen) = 0;
}

bool NoPlaybackSlotEnabled()
{
    for (int k = 0; k < kDummySlotCount; ++k) {
        if (TrainingDummySet().words[TRAINING_SETTING::kPlaybackEnables + size_t(k)] != 0) return false;
    }
    return true;
}

bool IsDummyReplayBlocked()
{
    return IsTrainingBattle(Battle()) && TrainingDummySet().words[TRAINING_SETTING::kCharaGaugeValues + 1] != 0;
}

// A preset of 0 or more replaces the air, down and quick settings, a negative one lets them
// through; the throw setting is taken in both cases. Preset 3 gives air 3, down 3 and quick 1.
void ApplyTrainingRecoverySettings()
{
    if (!IsTrainingBattle(Battle())) return;
    std::array<int32_t, 4>& r = Battle().status.trainingRecovery;  // air, down, throw, quick
    const int32_t preset = SettingWord(TRAINING_SETTING::kRecoveryPreset);
    if (preset >= 0) {
        r[0] = r[1] = preset;
        r[3] = preset == 3 ? 1 : preset;
    } else {
        r[0] = SettingWord(TRAINING_SETTING::kAirRecovery);
        r[1] = SettingWord(TRAINING_SETTING::kDownRecovery);
        r[3] = SettingWord(TRAINING_SETTING::kQuickRecovery);
    }
    r[2] = SettingWord(TRAINING_SETTING::kThrowRecovery);
}

void ResolveRecoveryMoveNames()
{
    TrainingSettingStore& store = GetTrainingSettingStore();
    for (size_t i = 0; i < store.recoveryMoveNames.size(); ++i) {
        const auto& name = store.recoveryMoveNames[i];
        // The length is bounded by the array size, so a name that fills the array without a
        // terminator is still read correctly.
        const std::string text(name.data(), strnlen(name.data(), name.size()));
        if (text.empty()) continue;
        if (const TrainingCommandEntry* e = FindTrainingCommandByText(text))
            store.setting.words[TRAINING_SETTING::kRecoveryMoves + i] = e->Value();
    }
}

// Brings controllers and playback back in line with the settings. A running recording is kept and
// only the control swapped; else a replay type with an enabled slot starts (type 1) or waits for
// its trigger (types 2 to 5); else the dummy is stopped. Callers that want to end a recording must
// call StopDummy first, or the first branch keeps it running.
void DummyReset(int side, bool keepIfSame)
{
    ApplyTrainingRecoverySettings();
    TrainingRuntime(kReplayPhase) = 0;
    TrainingRuntime(kReactionTrigger) = 0;
    if (Rec().state == DUMMY_RECORDER::kRecording) {
        SetDummyControl(side, 1 - (side & 1));
        return;
    }
    const int32_t type = SettingWord(TRAINING_SETTING::kDummyReplayType);
    if (type != 0 && CanReplay()) {
        StartDummyPlayback(PickPlaybackSlot(), side, keepIfSame);
        if (type == 1) {
            Rec().advance = 1;
            TrainingRuntime(kReplayPhase) = 2;
        } else if (type >= 2 && type <= 5) {
            // Starting and stopping at once leaves the recorder off but with the picked slot
            // selected, and BuildDummyStatusLine shows that slot's number while waiting.
            StopDummy(side);
            TrainingRuntime(kReplayPhase) = 1;
            TrainingRuntime(kTriggerSeen) = 0;
            SetDummyControl(side, side);
        }
        return;
    }
    StopDummy(side);
    SetDummyControl(side, side);
}

void RestartDummyRecorder()
{
    DUMMY_RECORDER& r = Rec();
    if (r.state == DUMMY_RECORDER::kRecording) {
        StartDummyRecording(SettingWord(TRAINING_SETTING::kRecordingSlot), LocalSide());
        DummyReset(LocalSide(), false);
    } else if (r.state == DUMMY_RECORDER::kPlayback) {
        if (r.advance == 0) {
            r.advance = 1;
        } else {
            StartDummyPlayback(PickPlaybackSlot(), LocalSide(), false);
        }
    }
}

void TrainingRoundStartReset()
{
    // The replay control rests in recording; only a played replay keeps the recorder as it runs.
    if (BattleReplayControl().IsPlaying()) {
        RestartDummyRecorder();
    } else {
        DummyReset(LocalSide(), false);
        ResolveRecoveryMoveNames();
    }
    for (size_t i = 0; i < 5; ++i) TrainingDummySet().words[TRAINING_SETTING::kRecoveryRequests + i] = 0;
    g_keys.recordKeyState = TRAINING_KEY_STATE::kIdle;
    g_keys.holdCounter = 0;
    g_keys.standbyTap = 0;
    if (Rec().state == DUMMY_RECORDER::kOff) SetDummyControl(LocalSide(), LocalSide());
    // Keys still held from before the round must be let go before they count.
    g_keys.keyLatch = 1;
}

bool IsRecordPlayComboPressed()
{
    if (g_keys.keyLatch) return false;
    const uint32_t rec = g_keyReader(kRecordKey), play = g_keyReader(kPlayKey);
    return ((rec & 2) && (play & 1)) || ((play & 2) && (rec & 1));
}

void LatchTrainingKeys()
{
    g_keys.keyLatch = 1;
    // -1 makes StepEdge wait for the key to be up first, so letting go of a key that is already
    // down does not count as a release.
    g_keys.keyEdge = {-1, -1};
}

void StepTrainingKeyLatch()
{
    if (g_keys.keyLatch && !(g_keyReader(kRecordKey) & 1) && !(g_keyReader(kPlayKey) & 1)) g_keys.keyLatch = 0;
}

namespace {

// One key's path: -1 waits for the key to be up, 0 is up, 1 is down, kReleased lasts a single
// step. From 0, the inputs held, held, up, up give 1, 1, 255, 0.
void StepEdge(int32_t& edge, bool held)
{
    if (edge < 0) {
        if (!held) edge = 0;
    } else if (edge == 0) {
        if (held) edge = 1;
    } else if (edge == 1) {
        if (!held) edge = kReleased;
    } else if (edge == kReleased) {
        edge = 0;
    }
}

} // namespace

// The record key's path runs from idle to standby on a first press, to armed after a long hold,
// and through leaving back to idle. Leaving lasts until the key is up, so the same press cannot
// open standby again. Releasing the play key cuts across this and starts a playback, except in a
// step that returns early.
void RecordKeyStep()
{
    TRAINING_KEY_STATE& k = g_keys;
    const int local = LocalSide();
    const uint32_t recKey = g_keyReader(kRecordKey), playKey = g_keyReader(kPlayKey);
    StepEdge(k.keyEdge[0], recKey & 1);
    StepEdge(k.keyEdge[1], playKey & 1);
    const bool held = !k.keyLatch && (recKey & 1);
    const bool pressed = !k.keyLatch && (recKey & 2);
    const bool playReleased = k.keyEdge[1] == kReleased;
    const bool recording = Rec().state == DUMMY_RECORDER::kRecording;
    bool trigger = false;
    bool runStep3 = false;

    switch (k.recordKeyState) {
    case TRAINING_KEY_STATE::kIdle:
        if (recording) {
            // A round start sets the key state to idle even while a recording goes on; this picks
            // the recording up again.
            k.recordKeyState = TRAINING_KEY_STATE::kArmed;
            runStep3 = true;
        } else if (held) {
            StopDummyIfActive();
            k.recordKeyState = TRAINING_KEY_STATE::kStandby;
            BothPlayerControlled();
            SetDummyControl(local, 1 - local);
            k.standbyTap = 0;
        }
        break;
    case TRAINING_KEY_STATE::kArmed:
        // The release that follows the starting hold is not seen here, as the edges were set to
        // -1; ending the recording takes a new press and release.
        if (recording && k.keyEdge[0] == kReleased) {
            k.recordKeyState = TRAINING_KEY_STATE::kLeaving;
            StopDummy(local);
            DummyReset(local, false);
            return;
        }
        break;
    case TRAINING_KEY_STATE::kStandby:
        runStep3 = true;
        if (held) {
            // Counting begins on the step after standby was entered, and a release sets it back to
            // 0: 30 held steps in a row start the recording.
            if (++k.holdCounter >= kHoldToRecord) {
                k.recordKeyState = TRAINING_KEY_STATE::kArmed;
                trigger = true;
                k.keyEdge = {-1, -1};
            }
        } else {
            k.holdCounter = 0;
        }
        if (!trigger) {
            // standbyTap is still 0 after the opening step, so it takes a further newly pressed
            // step, then a release before the hold is complete, to leave standby.
            if (!k.standbyTap) {
                if (pressed) k.standbyTap = 1;
            } else if (!held) {
                k.recordKeyState = TRAINING_KEY_STATE::kLeaving;
                SetDummyControl(local, local);
            }
        }
        break;
    case TRAINING_KEY_STATE::kLeaving:
        if (!held) {
            k.recordKeyState = TRAINING_KEY_STATE::kIdle;
            k.holdCounter = 0;
        } else {
            runStep3 = true;
        }
        break;
    default: runStep3 = true; break;
    }

    if (runStep3) {
        if (held && (Rec().state == DUMMY_RECORDER::kRecording || Rec().state == DUMMY_RECORDER::kPlayback) && !trigger) {
            StopDummy(local);
            DummyReset(local, false);
        }
        if (trigger) {
            if (Rec().state == DUMMY_RECORDER::kRecording) {
                StopDummy(local);
                DummyReset(local, false);
            } else {
                const int32_t slot = SettingWord(TRAINING_SETTING::kRecordingSlot);
                StartDummyRecording(slot, local);
                // Enables the recorded slot so that PickPlaybackSlot can choose it; the range
                // check keeps the write within the slots' enable words.
                if (slot >= 0 && slot < kDummySlotCount) TrainingDummySet().words[TRAINING_SETTING::kPlaybackEnables + size_t(slot)] = 1;
                DummyReset(local, false);
                TrainingDummySet()[TRAINING_SETTING::kRecordKeySuspension] = 0;
            }
            return;
        }
    }

    if (playReleased) {
        k.recordKeyState = TRAINING_KEY_STATE::kIdle;
        k.holdCounter = 0;
        k.standbyTap = 0;
        if (Rec().state == DUMMY_RECORDER::kOff) SetDummyControl(local, local);
        Rec().counter = 0;
        if (Rec().state == DUMMY_RECORDER::kRecording || Rec().state == DUMMY_RECORDER::kPlayback) {
            StopDummy(local);
            DummyReset(local, false);
        }
        StartRandomPlayback();
    }
}

// The first dummy-side fighter that is caught and cannot act decides: 2 with its guard flag set, 1
// without; 0 when there is none.
int DummyDamageState()
{
    const int side = DummySide();
    for (int s = 0; s < kFighterSlots; ++s) {
        PLAYER_DATA& p = Battle().Player(s);
        if (!p.IsActive() || (p.side & 1) != side) continue;
        if (CanAct(p) || !InDamage(p)) continue;
        return p.guardFlag != 0 ? 2 : 1;
    }
    return 0;
}

// 1 when each active dummy-side fighter can act, also when there is none; otherwise the first that
// cannot decides: -1 if caught, 0 if busy for another reason.
int DummySideFree()
{
    const int side = DummySide();
    for (int s = 0; s < kFighterSlots; ++s) {
        PLAYER_DATA& p = Battle().Player(s);
        if (!p.IsActive() || (p.side & 1) != side) continue;
        if (CanAct(p)) continue;
        return InDamage(p) ? -1 : 0;
    }
    return 1;
}

void DummyReplayStep()
{
    const int local = LocalSide();
    DUMMY_RECORDER& r = Rec();
    int32_t& trigger = TrainingRuntime(kReactionTrigger);
    if (r.state == DUMMY_RECORDER::kRecording) {
        trigger = 0;
    } else if (DummyDamageState() != 0 && trigger == 0) {
        trigger = 1;
    }
    if (TrainingRuntime(kReplayPhase) == 0) return;
    const int32_t type = SettingWord(TRAINING_SETTING::kDummyReplayType);
    // True already on the last frame: with a length of 100 it holds from counter 99.
    const bool atEnd = r.state == DUMMY_RECORDER::kPlayback && r.counter + 1 >= r.playLength;
    if (type == 1) {
        if (atEnd) {
            r.advance = 0;
            StartDummyPlayback(PickPlaybackSlot(), local, false);
            TrainingRuntime(kReplayPhase) = 2;
        }
    } else if (type >= 2 && type <= 5) {
        if (r.state == DUMMY_RECORDER::kPlayback && DummyRecorderAtEnd()) {
            StopDummy(local);
            TrainingRuntime(kReplayPhase) = 1;
            SetDummyControl(local, local);
        }
    } else if (atEnd) {
        // Reached with type 0 by a playback started from the play key, which therefore runs once.
        r.advance = 0;
        StopDummy(local);
        DummyReset(local, false);
    }
    if (g_keys.recordKeyState == TRAINING_KEY_STATE::kStandby) {
        StopDummy(local);
        SetDummyControl(local, 1 - local);
        TrainingRuntime(kTriggerSeen) = 1;
    }
    int32_t& seen = TrainingRuntime(kTriggerSeen);
    // Type 2 answers the end of being hit: free values -1, 0, 1 set seen, keep it, then start
    // playback.
    if (type == 2) {
        const int free = DummySideFree();
        if (free == -1) seen = 1;
        else if (free == 1 && seen == 1 && CanReplay()) StartRandomPlayback();
    } else if (type == 4) {
        // Type 4 is the reverse: the dummy must have been free once, and being hit then starts
        // playback.
        const int free = DummySideFree();
        if (free == -1 && seen == 1) StartRandomPlayback();
        else if (free == 1) seen = 1;
    } else if (type != 3 && type != 5) {
        seen = 1;
    }
}

// Returns the move due now, or 0. A pending reaction first draws one of the enabled recovery moves
// and stores its delay + 1 as a request; a request of 1 is due. Delay 0 gives 1 and is due in this
// same call, delay 3 gives 4 and needs three countdown steps. Type 3 draws no move and starts a
// playback instead; type 5 starts one along with the move, but only type 3 sets startedPlayback.
int32_t RecoveryMoveStep(CHARA_DATA& character, bool& startedPlayback)
{
    startedPlayback = false;
    const int local = LocalSide();
    if (!IsTrainingBattle(Battle()) || Rec().state == DUMMY_RECORDER::kRecording || (character.side & 1) == local ||
        g_keys.recordKeyState == TRAINING_KEY_STATE::kStandby) {
        return 0;
    }
    TRAINING_SETTING& s = TrainingDummySet();
    const int32_t type = s[TRAINING_SETTING::kDummyReplayType];
    bool ran = false;
    if (TrainingRuntime(kReactionTrigger) == 1) {
        ran = true;
        for (size_t i = 0; i < 5; ++i) s.words[TRAINING_SETTING::kRecoveryRequests + i] = 0;
        if (type != 3) {
            std::vector<size_t> moves;
            for (size_t i = 0; i < 5; ++i) {
                if (s.words[TRAINING_SETTING::kRecoveryEnables + i] != 0 && s.words[TRAINING_SETTING::kRecoveryMoves + i] != 0)
                    moves.push_back(i);
            }
            if (!moves.empty()) {
                const size_t m = moves[size_t(TrainingPickGenerator().NextBelow(int32_t(moves.size())))];
                s.words[TRAINING_SETTING::kRecoveryRequests + m] = s.words[TRAINING_SETTING::kRecoveryDelays + m] + 1;
            }
        }
    }
    int32_t result = 0;
    for (size_t i = 0; i < 5; ++i) {
        if (s.words[TRAINING_SETTING::kRecoveryRequests + i] != 1) continue;
        ran = true;
        result = s.words[TRAINING_SETTING::kRecoveryMoves + i];
        if (type == 5 && CanReplay()) StartRandomPlayback();
        if (type != 1 && Rec().state != DUMMY_RECORDER::kPlayback) SetDummyControl(local, local);
    }
    if (ran) {
        TrainingRuntime(kReactionTrigger) = 0;
        if (type == 3 && CanReplay()) {
            StartRandomPlayback();
            startedPlayback = true;
        }
    }
    return result;
}

// Stops at 1, the value RecoveryMoveStep takes as due; 0 stays no request.
void CountDownRecoveryRequests()
{
    for (size_t i = 0; i < 5; ++i) {
        int32_t& w = TrainingDummySet().words[TRAINING_SETTING::kRecoveryRequests + i];
        if (w > 1) --w;
    }
}

// The line stays empty and not shown when the display setting is 0, except while recording.
DUMMY_STATUS_LINE BuildDummyStatusLine(const TrainingTextSource& texts)
{
    DUMMY_STATUS_LINE line;
    const DUMMY_RECORDER& r = Rec();
    const bool recording = r.state == DUMMY_RECORDER::kRecording;
    if (!recording && SettingWord(TRAINING_SETTING::kDummyStatusDisplay) == 0) return line;
    char text[64];
    if (r.state == DUMMY_RECORDER::kPlayback) {
        std::snprintf(text, sizeof text, "%s[%d]", texts(0, 79).c_str(), r.slot + 1);
        line.left = text;
        if (r.playLength < r.counter) {
            line.right = "----/----";
        } else {
            std::snprintf(text, sizeof text, "%4d/%4d", r.counter, r.playLength);
            line.right = text;
        }
    } else if (recording) {
        std::snprintf(text, sizeof text, "%s[%d]", texts(0, 77).c_str(), r.slot + 1);
        line.left = text;
        if (!(SettingWord(TRAINING_SETTING::kDummyRecordType) == 1 && SettingWord(TRAINING_SETTING::kRecordKeySuspension) == 0)) {
            std::snprintf(text, sizeof text, "%d", r.counter);
            line.right = text;
        }
    } else if (g_keys.recordKeyState == TRAINING_KEY_STATE::kStandby) {
        line.left = texts(1, 81);
        // Multiplying first keeps the fraction: 15 of 30 steps gives 1500 / 30 = 50, while 15 / 30
        // would already be 0.
        if (g_keys.holdCounter >= 1 && g_keys.holdCounter <= kHoldToRecord) line.progressWidth = g_keys.holdCounter * 100 / kHoldToRecord;
    } else if (TrainingRuntime(kReplayPhase) == 1) {
        std::snprintf(text, sizeof text, "%s[%d]", texts(1, 80).c_str(), r.slot + 1);
        line.left = text;
    } else {
        return line;
    }
    line.shown = true;
    return line;
}
