// Replay playback controls: while a replay plays back the viewer can pause, step one frame
// forward, step back to earlier points, play slowly or fast, jump between rounds and take over one
// side from an earlier point.
//
// Stepping back works on whole-battle images: every playback frame the battle is captured into one
// fixed buffer, and every 300th frame (five seconds) a copy is kept as a mark. Putting an image
// back restores the battle and the four input streams' cursors of the replay's current block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CReplayControl;

// One captured playback frame: the battle image and the current block's stream cursors (frames
// counted, total frames, element index, progress in the element).
struct REPLAY_SEEK_SNAPSHOT {
    int32_t frame = 0;
    int32_t byteCount = 0;
    std::vector<uint8_t> bytes;
    std::array<std::array<int32_t, 4>, 4> cursors{};
};

// The side taken over from a replay: while in the ready phase the replay plays again from the
// mark frame towards the start frame; then the pad drives that side.
struct REPLAY_TAKEOVER {
    uint8_t active = 0;
    int32_t side = 0;
    uint8_t ready = 0;
    int32_t markFrame = 0;
    int32_t startFrame = 0;
    uint8_t sideWasComputer = 0;
};
REPLAY_TAKEOVER& GetReplayTakeover();

// The mark at least 60 frames before a frame: (frame / 300 - (1 when frame mod 300 < 60)) x 300,
// not below 0.
int32_t MarkFrameBefore(int32_t frame);

class CReplaySeekControl {
public:
    static constexpr int32_t kMarkInterval = 300;
    static constexpr int32_t kPlaying = 0, kPauseRequested = 1, kPaused = 100, kPausedAfterStepBack = 101;

    CReplaySeekControl();

    void Reset();
    // Frees the marks (battle release).
    void ReleaseMarks() { marks.clear(); }
    // Once per battle frame while a replay plays back and the battle's own pause screen is not up.
    void Tick();
    // Puts a captured frame back; false for none or an empty one.
    bool Restore(const REPLAY_SEEK_SNAPSHOT* snapshot);

    void StepBackOrPause(int32_t offset);
    void StepForward();
    bool Resume();

    [[nodiscard]] bool Paused() const { return pauseState != kPlaying; }
    [[nodiscard]] bool StepForwardPending() const { return stepForward != 0; }
    [[nodiscard]] bool RestoredThisFrame() const { return restored != 0; }
    void ClearRestored() { restored = 0; }
    [[nodiscard]] bool Capturing() const { return capturing != 0; }
    void SetSlowMotion(bool on);
    void SetFastForward(bool on);
    // -1 while the battle's pause screen is up, 1 while a round is being set up, the network holds
    // the battle or the fight is not running, else 0.
    [[nodiscard]] int32_t IsPlaybackBlocked() const;
    // A fast-forward frame that is run without drawing.
    [[nodiscard]] bool IsFastFrame() const;
    // The mark kept for a frame, or null.
    [[nodiscard]] const REPLAY_SEEK_SNAPSHOT* FindMark(int32_t frame) const;

    int32_t frameCounter = 0;
    int32_t reserved = 0;
    int32_t markAdded = 0;
    int32_t snapshotSize = 0;
    std::unique_ptr<uint8_t[]> buffer;  // the current frame's image, one snapshot block
    uint8_t stepBackRequested = 0;
    int32_t pauseState = kPlaying;
    uint8_t stepForward = 0;
    int32_t stepBackOffset = 0;
    int32_t seekTarget = -1;
    std::vector<REPLAY_SEEK_SNAPSHOT> marks;
    REPLAY_SEEK_SNAPSHOT resumePoint;
    REPLAY_SEEK_SNAPSHOT previousFrame;
    uint8_t capturing = 0;
    uint8_t restored = 0;
    uint8_t slowMotion = 0;
    uint8_t fastForward = 0;
    int32_t storeRequest = 0;
    // Slow motion's accumulator (5 per shown frame, a battle frame at 10) and the mark of a fast
    // forward frame run after the shown one within the same display frame.
    int32_t slowAccumulator = 0;
    uint8_t extraFrame = 0;

private:
    void Capture();
    void KeepCapture(REPLAY_SEEK_SNAPSHOT& into, int32_t frame) const;
    std::array<std::array<int32_t, 4>, 4> currentCursors_{};
};

CReplaySeekControl& GetReplaySeekControl();

// Takeover of the side written into the takeover record.
void StartTakeover();
void RetryTakeover();
void EndTakeover();
void UpdateTakeover();

// The replay viewer's buttons this frame (pressed, not held).
struct REPLAY_PLAYBACK_BUTTONS {
    bool inputDisplay = false, guide = false, slowMotion = false, fastForward = false;
    bool previousRound = false, nextRound = false, decide = false, left = false, right = false;
};
// Game buttons of the viewer's functions: input display, guide, slow motion, fast forward,
// previous round, next round.
constexpr int32_t kReplayButtonInputDisplay = 0, kReplayButtonGuide = 1, kReplayButtonSlow = 5,
                  kReplayButtonFast = 4, kReplayButtonPreviousRound = 7, kReplayButtonNextRound = 6;
// Reads the four pads into the viewer's buttons (the default reader of the battle).
REPLAY_PLAYBACK_BUTTONS ReadReplayPlaybackButtons();
// Once per frame during playback; `replayKind` 0 and 1 remember the display switches for later
// replays.
void UpdateReplayPlaybackInput(const REPLAY_PLAYBACK_BUTTONS& buttons, int32_t replayKind);
// The replay layer's per-frame step of the battle scene frame: the playback input and the seek
// control.
void StepReplayPlayback();
// Slow motion, once per shown frame: true when the battle waits this frame.
bool ReplaySlowMotionHolds();
// The progress bar, the takeover texts and bars (texts through the drawer below).
void DrawReplayPlaybackOverlay();
// The input history while the viewer has it switched on and no takeover runs.
void DrawReplayInputHistory();
