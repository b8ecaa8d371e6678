/*
 * Lets a viewer pause, step, slow down, speed up and seek in a played-back replay, or take over
 * one side from a chosen frame. It works by saving the whole battle at the start of each tick and
 * loading a saved state back, together with the read positions of the replay's input streams.
 * StepReplayPlayback handles the buttons first and then ticks, so a request takes effect in the
 * same frame. A takeover goes back to an earlier mark, lets the replay run up to the chosen frame
 * and only then gives the side to the pad. The overlay draws from the same shared state.
 */
#include "code/btlfunc/replay/btlreplayseek.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/training/btlinputhistory.h"
#include "code/replay/replaycontrol.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// Frames the position bar stays up after a pause or step; fast forward renews it while it runs.
constexpr int32_t kShowFrames = 60;
constexpr int32_t kOverlayLayer = 750;

// One takeover for the program, replaced by an empty one whenever a round is created.
REPLAY_TAKEOVER g_takeover;

CReplayControl& Control() { return BattleReplayControl(); }

// Each stream's read position in the order PutCursorsBack expects: frames counted, total frames,
// element index, progress within the element. Without a current block `out` stays as it was, which
// is why Capture clears it first.
bool CursorsOf(std::array<std::array<int32_t, 4>, 4>& out)
{
    REPLAY_INPUT_BLOCK* block = GetReplayControl().replay.CurrentBlock();
    if (block == nullptr) return false;
    for (size_t s = 0; s < out.size() && s < block->streams.size(); ++s) {
        const REPLAY_INPUT_STREAM& stream = block->streams[s];
        out[s] = {stream.framesCounted, stream.totalFrames, stream.currentIndex, stream.elementProgress};
    }
    return true;
}

// Without this the battle would go back in time while the replay went on reading inputs from the
// later position.
void PutCursorsBack(const std::array<std::array<int32_t, 4>, 4>& cursors)
{
    REPLAY_INPUT_BLOCK* block = GetReplayControl().replay.CurrentBlock();
    if (block == nullptr) return;
    for (size_t s = 0; s < cursors.size() && s < block->streams.size(); ++s) {
        REPLAY_INPUT_STREAM& stream = block->streams[s];
        const int32_t elements = int32_t(stream.elements.size());
        stream.framesCounted = cursors[s][0];
        stream.totalFrames = cursors[s][1];
        // The index stays inside the stream (one past the end means "ended").
        stream.currentIndex = std::clamp(cursors[s][2], 0, elements);
        stream.elementProgress = cursors[s][3];
    }
}

} // namespace

REPLAY_TAKEOVER& GetReplayTakeover() { return g_takeover; }

// Leaves a takeover at least 60 frames of run-up, except near the round's start. With an interval
// k above 60, frame 2k + 60 gives 2k, but 2k + 10 gives k; frame 10 would give -k and is raised to
// 0.
int32_t MarkFrameBefore(int32_t frame)
{
    const int32_t k = CReplaySeekControl::kMarkInterval;
    return std::max(0, (frame / k - (frame % k < 60 ? 1 : 0)) * k);
}

// The buffer is only read where a save has just written it, so it is not filled first: its pages are
// then only taken when a replay is played back, not at start-up or at exit.
CReplaySeekControl::CReplaySeekControl() : buffer(std::make_unique_for_overwrite<uint8_t[]>(kSnapshotBlockSize)) {}

// Runs when a round is created. Marks are found by frame number alone, so those of an earlier
// round would be taken for this round's frames if they stayed.
void CReplaySeekControl::Reset()
{
    frameCounter = reserved = markAdded = snapshotSize = 0;
    stepBackRequested = 0;
    pauseState = kPlaying;
    stepForward = 0;
    stepBackOffset = 0;
    // -1 means no seek is waiting; 0 cannot serve, being the frame of the first mark.
    seekTarget = -1;
    marks.clear();
    resumePoint = REPLAY_SEEK_SNAPSHOT{};
    previousFrame = REPLAY_SEEK_SNAPSHOT{};
    capturing = restored = slowMotion = fastForward = 0;
    storeRequest = 0;
    slowAccumulator = 0;
    extraFrame = 0;
    currentCursors_ = {};
}

// Saves the battle into the shared buffer and notes the stream positions that belong to it. The
// state has no frame number yet: KeepCapture gives it one when it copies the buffer out.
void CReplaySeekControl::Capture()
{
    capturing = 1;
    snapshotSize = int32_t(Battle().SaveState(std::span<uint8_t>(buffer.get(), kSnapshotBlockSize)));
    capturing = 0;
    currentCursors_ = {};
    CursorsOf(currentCursors_);
}

void CReplaySeekControl::KeepCapture(REPLAY_SEEK_SNAPSHOT& into, int32_t frame) const
{
    into.frame = frame;
    into.byteCount = snapshotSize;
    // The vectors keep their storage from frame to frame: no allocation once they have grown.
    into.bytes.assign(buffer.get(), buffer.get() + snapshotSize);
    into.cursors = currentCursors_;
}

// Exact match only, null when that frame has no mark. The pointer goes into `marks`, so it must
// not be held across a tick that adds one.
const REPLAY_SEEK_SNAPSHOT* CReplaySeekControl::FindMark(int32_t frame) const
{
    for (const REPLAY_SEEK_SNAPSHOT& mark : marks) {
        if (mark.frame == frame) return &mark;
    }
    return nullptr;
}

// Takes null or an empty snapshot and answers false, so a FindMark result can be passed straight
// in. The stream positions and the frame counter change only after the battle has loaded, which
// keeps the three in step.
bool CReplaySeekControl::Restore(const REPLAY_SEEK_SNAPSHOT* snapshot)
{
    if (snapshot == nullptr || snapshot->byteCount <= 0 || snapshot->bytes.empty()) return false;
    capturing = 1;
    const bool loaded = Battle().LoadState(snapshot->bytes);
    capturing = 0;
    if (!loaded) return false;
    PutCursorsBack(snapshot->cursors);
    frameCounter = snapshot->frame;
    return true;
}

// During playback the offset is ignored and only a pause is asked for. When already paused, the
// offset counts marks, not frames, and the next tick carries it out.
void CReplaySeekControl::StepBackOrPause(int32_t offset)
{
    if (Paused()) {
        stepBackOffset = offset;
        if (offset != 0) stepBackRequested = 1;
    } else {
        pauseState = kPauseRequested;
    }
}

void CReplaySeekControl::StepForward()
{
    if (!Paused()) return;
    // While paused, each tick loads the held frame and the battle runs it again, so the battle
    // already stands one frame past the counter. The increment makes the two agree; Resume needs
    // it for the same reason.
    ++frameCounter;
    pauseState = kPauseRequested;
    stepForward = 1;
}

bool CReplaySeekControl::Resume()
{
    if (Paused()) {
        ++frameCounter;
        stepForward = 0;
        pauseState = kPlaying;
    }
    return true;
}

void CReplaySeekControl::SetSlowMotion(bool on)
{
    slowMotion = on ? 1 : 0;
    if (on) fastForward = 0;
}

void CReplaySeekControl::SetFastForward(bool on)
{
    fastForward = on ? 1 : 0;
    if (on) slowMotion = 0;
}

// Gives -1 for the battle's own pause, 1 when the fight is not running or is held up, and 0 when
// playback may go on.
int32_t CReplaySeekControl::IsPlaybackBlocked() const
{
    // The battle Battle() answers: the running program sets no battle scope around its battle.
    const CBattleWorld& w = Battle();
    if (w.g.PauseFlag) return -1;
    if (w.g.NetworkStop || w.g.BattleStartRequest || !GetReplayControl().IsFightRunning()) return 1;
    return 0;
}

// True on three counters out of four under fast forward: 5, 6 and 7 answer true, 8 false.
bool CReplaySeekControl::IsFastFrame() const
{
    return GetReplayControl().IsPlaying() && IsPlaybackBlocked() == 0 && fastForward && !slowMotion && !Paused() &&
           frameCounter % 4 != 0;
}

// Runs before the battle frame. The order matters: save the state as it stands, settle what the
// last tick left to store, then choose what to load for a pause, a step or a seek, and count the
// frame last. The battle's own pause returns at the top, so it does not end a viewer's pause
// through the blocked branch below.
void CReplaySeekControl::Tick()
{
    if (!GetReplayControl().IsPlaying() || Battle().g.PauseFlag) return;
    restored = 0;
    const bool blocked = IsPlaybackBlocked() != 0;
    // Nothing is saved during a takeover, so the marks remain those of the replay's own play.
    if (!g_takeover.active) {
        Capture();
        // The FindMark test keeps a stretch played again after a step back from adding its marks
        // twice.
        if (frameCounter % kMarkInterval == 0 && !blocked && FindMark(frameCounter) == nullptr && snapshotSize > 0) {
            marks.emplace_back();
            KeepCapture(marks.back(), frameCounter);
            markAdded = 1;
        }
    }
    // A pause cannot be held once the fight stops running: the battle goes on from the resume
    // point as ordinary playback.
    if (blocked && Paused()) {
        pauseState = kPlaying;
        stepForward = 0;
        Restore(&resumePoint);
        ++frameCounter;
    }
    if (storeRequest != 0) {
        // After a step back (1) the battle has run the mark's frame but the counter still names
        // it, so the state is one frame later. After a step forward (2) the counter has already
        // moved on.
        KeepCapture(resumePoint, storeRequest == 1 ? frameCounter + 1 : frameCounter);
        storeRequest = 0;
    }
    const bool stepping = stepForward != 0;
    bool advanced = false;
    if (Paused()) {
        bool beganNow = false;
        if (pauseState == kPauseRequested) {
            // The state saved this tick is where playback would go on, while the picture held on
            // screen is the frame before it.
            KeepCapture(resumePoint, frameCounter);
            pauseState = kPaused;
            beganNow = true;
        }
        const REPLAY_SEEK_SNAPSHOT* chosen = nullptr;
        if (stepBackOffset != 0) {
            int32_t n = stepBackOffset;
            // Between marks the first step back only reaches the mark just passed. With interval k
            // and offset -1, frame 2k + 10 goes to 2k, and frame 2k goes to k.
            if (frameCounter % kMarkInterval != 0) ++n;
            const int32_t target = std::max(0, (n + frameCounter / kMarkInterval) * kMarkInterval);
            chosen = FindMark(target);
            // If the wanted mark does not exist, the last one at or before the current frame is
            // tried.
            if (chosen == nullptr) chosen = FindMark(frameCounter / kMarkInterval * kMarkInterval);
            pauseState = kPausedAfterStepBack;
            storeRequest = 1;
        } else if (pauseState == kPaused) {
            // Loading the previous frame on every tick is what holds the picture: the battle runs
            // that one frame again and again.
            chosen = &previousFrame;
            if (!beganNow) restored = 1;
        } else if (pauseState == kPausedAfterStepBack) {
            chosen = FindMark(frameCounter);
            if (!beganNow) restored = 1;
        }
        if (stepping) {
            // A step plays exactly one frame from the resume point; the next tick stores the state
            // after it as the new resume point.
            Restore(&resumePoint);
            storeRequest = 2;
            stepBackOffset = 0;
            advanced = true;
        } else {
            Restore(chosen);
            stepBackOffset = 0;
        }
    }
    const bool playing = !Paused() && !blocked;
    // Copies the state saved at the top of this tick, so a pause asked for on the next frame has
    // this one to show.
    if (advanced || playing) KeepCapture(previousFrame, frameCounter);
    // Comes after the pause handling so that a seek has the last word. The target is rounded down
    // to a mark and dropped even when no such mark is found.
    if (seekTarget != -1) {
        Restore(FindMark(seekTarget / kMarkInterval * kMarkInterval));
        seekTarget = -1;
    }
    // A held pause does not count, as its counter was just set back to the held frame.
    if (playing || stepping) ++frameCounter;
    stepForward = 0;
    stepBackRequested = 0;
}

CReplaySeekControl& GetReplaySeekControl()
{
    static CReplaySeekControl control;
    return control;
}

// ---- takeover --------------------------------------------------------------------------------------

void StartTakeover()
{
    REPLAY_TAKEOVER& t = g_takeover;
    if (t.active) return;
    CReplaySeekControl& seek = GetReplaySeekControl();
    t.active = 1;
    t.sideWasComputer = Battle().Player(t.side & 1).controlByte != 0 ? 1 : 0;
    // The seek needs a playing state; a pause left on would hold the run-up at its first frame.
    seek.pauseState = CReplaySeekControl::kPlaying;
    seek.stepForward = 0;
    seek.slowMotion = seek.fastForward = 0;
    t.startFrame = seek.frameCounter;
    t.markFrame = MarkFrameBefore(t.startFrame);
    seek.seekTarget = t.markFrame;
    // While `ready` is set the replay still drives the side; SlotHandedOver gives it to the pad
    // once this is cleared.
    t.ready = 1;
}

// Same mark and same start frame again, with the replay driving the run-up once more.
void RetryTakeover()
{
    REPLAY_TAKEOVER& t = g_takeover;
    if (!t.active) return;
    GetReplaySeekControl().seekTarget = t.markFrame;
    t.ready = 1;
}

void EndTakeover()
{
    REPLAY_TAKEOVER& t = g_takeover;
    if (!t.active) return;
    GetReplaySeekControl().seekTarget = t.markFrame;
    t.active = 0;
    t.ready = 0;
    // The mark put back holds the side's own control byte: a computer side is the computer's again.
    t.sideWasComputer = 0;
}

void UpdateTakeover()
{
    REPLAY_TAKEOVER& t = g_takeover;
    const CReplaySeekControl& seek = GetReplaySeekControl();
    // Until the tick has carried out the seek, the counter still stands at the start frame, so
    // without the seekTarget test the side would be handed over before the run-up.
    if (!t.active || !t.ready || seek.seekTarget != -1 || seek.frameCounter < t.startFrame) return;
    t.ready = 0;
    // From here the pad drives the side, also one the computer played.
    Battle().Player(t.side & 1).controlByte = 0;
}

// ---- playback input --------------------------------------------------------------------------------

REPLAY_PLAYBACK_BUTTONS ReadReplayPlaybackButtons()
{
    REPLAY_PLAYBACK_BUTTONS b;
    // While input is locked no pad is read.
    if (GetInputLockLevel() > 0) return b;
    // The four pads are merged, so any of them can work the controls.
    for (int pad = 0; pad < 4; ++pad) {
        CPadState state;
        state.ReadPad(pad, 0);
        if (state.IsEmpty()) continue;
        const auto pressed = [&](int button) { return (state.Button(button) & kPadButtonPressed) != 0; };
        b.inputDisplay |= pressed(kReplayButtonInputDisplay);
        b.guide |= pressed(kReplayButtonGuide);
        b.slowMotion |= pressed(kReplayButtonSlow);
        b.fastForward |= pressed(kReplayButtonFast);
        b.previousRound |= pressed(kReplayButtonPreviousRound);
        b.nextRound |= pressed(kReplayButtonNextRound);
        b.decide |= state.IsConfirm(1);
        // The direction entered this frame.
        const uint8_t entered = DirectionByte(state.Direction(), 1);
        // Only straight left and right count; a diagonal such as 7 is neither.
        b.left |= entered == 4;
        b.right |= entered == 6;
    }
    return b;
}

namespace {

// The playback's input history follows both sides' players; it is shown unless a takeover runs,
// and emptied when the playback controls did not run this frame.
void FeedPlaybackInputHistory(bool controlsRan)
{
    auto* history = dynamic_cast<CBtlInputHistory*>(Control().InputDisplay());
    if (history == nullptr) return;
    for (int side = 0; side < 2; ++side) {
        INPUT_HISTORY_SIDE& s = history->sides[size_t(side)];
        s.player = GetActivePlayerOfSide(side);
        s.mode = g_takeover.active ? INPUT_HISTORY_SIDE::kHidden : INPUT_HISTORY_SIDE::kShown;
    }
    history->Update();
    if (!controlsRan) {
        for (INPUT_HISTORY_SIDE& s : history->sides) s.Empty();
    }
}

// The viewer's buttons; false when the controls do not run (no playback, fight not running or a
// takeover active).
bool RunPlaybackControls(const REPLAY_PLAYBACK_BUTTONS& in, int32_t replayKind)
{
    CReplayControl& control = Control();
    CReplaySeekControl& seek = GetReplaySeekControl();
    if (!control.IsPlaying() || !control.IsFightRunning() || g_takeover.active) return false;
    if (in.inputDisplay) {
        control.inputDisplay ^= 1;
        if (replayKind == 0 || replayKind == 1) control.RememberInputDisplay();
    }
    if (in.guide) {
        control.guideDisplay ^= 1;
        if (replayKind == 0 || replayKind == 1) control.RememberGuide();
    }
    // The two display switches above work even while playback is blocked; everything below needs a
    // running one. The answer is still true, so the input history is not emptied.
    if (seek.IsPlaybackBlocked() != 0 || control.IsSeekStorePending()) return true;
    if (!seek.Paused() && seek.fastForward) control.controlDisplayCountdown = kShowFrames;
    if (in.previousRound) {
        // The first call only asks whether there is a round before this one.
        if (control.SeekRound(-1, false)) control.SkipRound(-1);
        else control.SkipRound(0);  // the first round starts again
    }
    if (in.nextRound) control.SkipRound(1);
    if (in.decide) {
        if (seek.Paused()) {
            seek.Resume();
        } else {
            seek.StepBackOrPause(0);
            control.controlDisplayCountdown = kShowFrames;
        }
    }
    if (in.slowMotion) seek.SetSlowMotion(!seek.slowMotion);
    if (in.fastForward) seek.SetFastForward(!seek.fastForward);
    if (in.left) {
        control.controlDisplayCountdown = kShowFrames;
        // The first press merely pauses; further ones go back mark by mark. Right works alike, but
        // moves on by single frames.
        seek.StepBackOrPause(seek.Paused() ? -1 : 0);
    }
    if (in.right) {
        control.controlDisplayCountdown = kShowFrames;
        if (seek.Paused()) seek.StepForward();
        else seek.StepBackOrPause(0);
    }
    return true;
}

}  // namespace

// The takeover is checked first, so the side changes hands before the battle runs the start frame.
void UpdateReplayPlaybackInput(const REPLAY_PLAYBACK_BUTTONS& in, int32_t replayKind)
{
    UpdateTakeover();
    CReplayControl& control = Control();
    // Lowered before the buttons are handled, so a press shows the bar for its full 60 frames.
    control.controlDisplayCountdown = std::max(0, control.controlDisplayCountdown - 1);
    // Without an input display the viewer's buttons are ignored too, not just the history.
    if (control.InputDisplay() == nullptr) return;
    FeedPlaybackInputHistory(RunPlaybackControls(in, replayKind));
}

namespace {

// Presses seen on the frames slow motion holds, taken by the next battle frame.
REPLAY_PLAYBACK_BUTTONS g_heldPresses;

// A button added to the struct needs a pair here, or its press on a held frame is lost.
void AddPresses(REPLAY_PLAYBACK_BUTTONS& into, const REPLAY_PLAYBACK_BUTTONS& b)
{
    for (auto [to, from] : {std::pair{&into.inputDisplay, b.inputDisplay}, {&into.guide, b.guide},
                            {&into.slowMotion, b.slowMotion}, {&into.fastForward, b.fastForward},
                            {&into.previousRound, b.previousRound}, {&into.nextRound, b.nextRound},
                            {&into.decide, b.decide}, {&into.left, b.left}, {&into.right, b.right}}) {
        *to = *to || from;
    }
}

}  // namespace

void StepReplayPlayback()
{
    if (!GetReplayControl().IsPlaying()) return;
    CReplaySeekControl& seek = GetReplaySeekControl();
    // The pads are read once per shown frame; the extra frames of fast forward only play on.
    if (seek.extraFrame == 0) {
        REPLAY_PLAYBACK_BUTTONS buttons = ReadReplayPlaybackButtons();
        // A button pressed both on a held frame and now counts as one press, so a switch flips
        // once and not back again.
        AddPresses(buttons, g_heldPresses);
        g_heldPresses = {};
        UpdateReplayPlaybackInput(buttons, 0);
    }
    seek.Tick();
}

// Has a side effect and is meant to be asked once per shown frame. The first call brings the sum
// to 5 and holds, the second reaches 10, takes it back to 0 and lets the battle run: half speed.
bool ReplaySlowMotionHolds()
{
    CReplaySeekControl& seek = GetReplaySeekControl();
    if (!GetReplayControl().IsPlaying() || seek.slowMotion == 0 || seek.Paused()) {
        seek.slowAccumulator = 0;
        return false;
    }
    seek.slowAccumulator += 5;
    if (seek.slowAccumulator < 10) {
        // A press on a held frame is not lost: the next battle frame takes it.
        AddPresses(g_heldPresses, ReadReplayPlaybackButtons());
        return true;
    }
    seek.slowAccumulator -= 10;
    return false;
}

// ---- overlay ---------------------------------------------------------------------------------------

void DrawReplayPlaybackOverlay()
{
    CReplayControl& control = GetReplayControl();
    const CReplaySeekControl& seek = GetReplaySeekControl();
    const REPLAY_TAKEOVER& t = g_takeover;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (t.active) {
        if (t.ready) {
            // At least 1, because a takeover at frame 0 has its mark there too and the bar's width
            // is divided by this.
            const int32_t span = std::max(1, t.startFrame - t.markFrame);
            const int32_t left = std::clamp(t.startFrame - seek.frameCounter, 0, span);
            DrawColorRectSolid(nullptr, 546, 226, 188, 10, 0xFFFFFFFFu, kOverlayLayer, false);
            DrawColorRectSolid(nullptr, 548, 228, 184, 6, 0xFF000000u, kOverlayLayer + 1, false);
            // The bar shrinks as the start frame nears: with 30 of 120 frames left it is 180 * 30
            // / 120 = 45 wide.
            DrawColorRectSolid(nullptr, 550, 230, 180 * left / span, 2, 0xFFFFFFFFu, kOverlayLayer + 2, false);
        }
        return;
    }
    const int32_t blocks = control.replay.BlockCount();
    if (control.controlDisplayCountdown < 1 || blocks == 0) return;
    std::vector<int32_t> lengths(size_t(blocks), 0);
    int32_t total = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        REPLAY_INPUT_BLOCK& block = *control.replay.BlockAt(b);
        // The longest of a block's streams counts as the round's length.
        for (REPLAY_INPUT_STREAM& s : block.streams) lengths[size_t(b)] = std::max(lengths[size_t(b)], int32_t(s.TotalFrames()));
        total += lengths[size_t(b)];
    }
    // Also guards the divisions by `total` below.
    if (total <= 0) return;
    constexpr int32_t kX = 140, kY = 550, kWidth = 1000;
    DrawColorRectSolid(nullptr, kX, kY, kWidth, 6, 0x64FFFFFFu, kOverlayLayer, false);
    int32_t at = 0;
    for (int32_t b = 0; b + 1 < blocks; ++b) {
        at += lengths[size_t(b)];
        // A divider at each round's end except the last. Rounds of 600 and 1,800 frames put it at
        // 600 * 1000 / 2400 = 250 from the left; the 64-bit product keeps long replays from
        // overflowing.
        DrawColorRectSolid(nullptr, kX + int32_t(int64_t(at) * kWidth / total), kY, 1, 6, 0xFF000000u, kOverlayLayer + 2, false);
    }
    int32_t elapsed = 0;
    const int32_t current = std::clamp(control.replay.currentBlock, 0, blocks - 1);
    for (int32_t b = 0; b < current; ++b) elapsed += lengths[size_t(b)];
    if (const REPLAY_INPUT_BLOCK* block = control.replay.BlockAt(current)) {
        int32_t counted = 0;
        for (const REPLAY_INPUT_STREAM& s : block->streams) counted = std::max(counted, s.framesCounted);
        elapsed += counted;
    }
    // Only the bar is capped at the total; the time text uses the uncapped count.
    const int32_t width = int32_t(int64_t(std::min(elapsed, total)) * kWidth / total);
    DrawColorRectSolid(nullptr, kX, kY, width, 6, 0xFFFFFFFFu, kOverlayLayer + 1, false);
    if (font != nullptr) {
        char text[16];
        // Minutes and seconds at 60 frames a second: 4,500 frames give 01:15.
        std::snprintf(text, sizeof text, "%02d:%02d", elapsed / 3600, elapsed / 60 % 60);
        font->DrawText(nullptr, kX + width, 560, text, 0xFFFFFFFFu, kOverlayLayer + 2);
    }
}

// Drawn only during playback with the display switched on, and never during a takeover.
void DrawReplayInputHistory()
{
    const CReplayControl& control = GetReplayControl();
    const auto* history = dynamic_cast<const CBtlInputHistory*>(control.InputDisplay());
    if (history != nullptr && control.IsPlaying() && control.inputDisplay != 0 && !g_takeover.active) history->Draw();
}
