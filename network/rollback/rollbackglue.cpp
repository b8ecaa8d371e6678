/*
 * Drives a network battle through GGPO. Each frame, RollbackFrameStep hands the local input to the
 * session, fetches both sides' inputs and runs one battle frame through the installed hooks, or
 * shows a wait when the session refuses. When the kit rolls back, it calls LoadState, then
 * AdvanceFrame for the frames to repeat, then AfterResimulation. Saves go into pooled buffers
 * whose checksums are kept by frame number. Session state is found through the calling thread's
 * context, while the hooks are shared by all sessions. A session must be adopted before its
 * players are added, because adopting clears the peer table.
 */
#include "network/rollback/rollbackglue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/ggpo/p2p.h"
#include "librariesandsdks/ggpo/timesync.h"
#include "network/match/matchsession.h"
#include "network/match/networklog.h"
#include "network/rollback/rollbackpeers.h"
#include "network/rollback/rollbackrelay.h"
#include "network/transport/rttprobe.h"
#include "platform/storefront/onlinecontext.h"

// The caller owns the returned buffer until it passes it to Give. A reused buffer still holds an
// earlier frame's bytes and a new one is uninitialised, so only the length written by the save has
// meaning.
uint8_t* RollbackBufferPool::Take()
{
    ++inUse_;
    if (!idle_.empty()) {
        uint8_t* b = idle_.back().release();
        idle_.pop_back();
        return b;
    }
    ++made_;
    return new uint8_t[kRollbackSnapshotBytes];
}

// Takes ownership back, so the buffer must come from Take and be given once: a second Give would
// put one allocation under two owners and delete it twice.
void RollbackBufferPool::Give(uint8_t* buffer)
{
    if (buffer == nullptr) return;
    --inUse_;
    idle_.emplace_back(buffer);
}

void SavedFrameChecksums::EnterSummed(int32_t frame, int32_t checksum)
{
    // Frames share 64 slots by remainder: frame 70 lands in slot 6 and replaces frame 6. The null
    // bytes mark the entry as already summed.
    entries_[size_t(frame) % entries_.size()] = {frame, checksum, nullptr, 0};
}

void SavedFrameChecksums::EnterUnsummed(int32_t frame, const uint8_t* bytes, size_t length)
{
    entries_[size_t(frame) % entries_.size()] = {frame, 0, bytes, length};
}

// Must run before the buffer is filled again, or an unsummed entry would later sum another frame's
// bytes. Summed entries hold null bytes, so they outlive their buffer; this is also why null
// returns early, as it would match and wipe all of them.
void SavedFrameChecksums::Release(const uint8_t* bytes)
{
    if (bytes == nullptr) return;
    for (ENTRY& e : entries_) {
        if (e.bytes == bytes) e = ENTRY{};
    }
}

bool SavedFrameChecksums::Find(int32_t frame, int32_t& checksum)
{
    // Empty entries carry frame -1, and -1 converted to size_t falls in slot 63, so without this
    // test an empty slot could answer for frame -1 with checksum 0.
    if (frame < 0) return false;
    ENTRY& e = entries_[size_t(frame) % entries_.size()];
    // The slot may hold another frame with the same remainder: after frame 70 is entered, asking
    // for frame 6 finds 70 and fails.
    if (e.frame != frame) return false;
    if (e.bytes != nullptr) {
        e.checksum = RollbackChecksum({e.bytes, e.length});
        e.bytes = nullptr;
    }
    checksum = e.checksum;
    return true;
}

namespace {

// The battle's hooks, installed once by the program for every session it runs.
ROLLBACK_BATTLE_HOOKS g_rollbackHooks;

// The calling thread's match-session context's rollback session.
ROLLBACK_GLUE_SESSION& Glue() { return RollbackGlueSession(); }

// The sound manager back to normal mode at sound frame 0, as before a session.
void ResetSoundFrames()
{
    SoundEffectManagerState& sound = GetSoundEffectManagerState();
    sound.soundFrame = sound.resimFrame = 0;
    sound.soundMode = 0;
}

bool Active() { return Glue().state.rollbackEnabled && !Glue().state.simulationStopped; }

void ResetSharedState()
{
    GetWaitFrameSpreader().Reset();
    const bool failed = Glue().state.connectionFailed;  // the room's error classification clears it
    Glue().state = ROLLBACK_GLUE_STATE{};
    Glue().state.connectionFailed = failed;
    ResetSoundFrames();
    Glue().savedChecksums.Clear();
    if (g_rollbackHooks.clearBattleNetworkFlags) g_rollbackHooks.clearBattleNetworkFlags(true);
}

// The kit's transport: the storefront client of the calling thread's online context, the
// monotonic millisecond clock, and the endpoint's network simulation from the environment.
SessionTransport StorefrontTransport()
{
    SessionTransport t;
    t.client = GetStorefrontClient();
    return t;
}

// A session that compares checksums gets each one summed while the frame is written; any other
// (a two-peer session reads none) leaves the sum until it is asked for.
bool SaveState(ROLLBACK_GLUE_SESSION& glue, unsigned char** buffer, int* length, int* checksum, int frame)
{
    // The buffer passes to the kit only on success. On failure it goes back to the pool here,
    // since the kit never learns of it. With no session adopted yet there is nothing to ask
    // whether checksums are read, so the sum is taken at once.
    uint8_t* b = glue.buffers.Take();
    const bool sumNow = glue.session == nullptr || glue.session->ReadsSavedChecksums();
    CRollbackChecksum sum = sumNow ? CRollbackChecksum(b) : CRollbackChecksum::Deferred(b);
    const size_t written = g_rollbackHooks.saveSnapshot ? g_rollbackHooks.saveSnapshot({b, kRollbackSnapshotBytes}, sum) : 0;
    if (g_rollbackHooks.saveSnapshot != nullptr && written == 0) {
        glue.buffers.Give(b);
        return false;  // the battle does not fit a saved frame; the kit carries on without it
    }
    *buffer = b;
    *length = int(written);
    if (sumNow) {
        *checksum = sum.Finish(b + written);
        glue.savedChecksums.EnterSummed(frame, *checksum);
    } else {
        // The entry only points into the buffer the kit now holds; free_buffer drops the entry
        // when the kit lets go.
        glue.savedChecksums.EnterUnsummed(frame, b, written);
    }
    return true;
}

bool LoadState(unsigned char* buffer, int length, int framesBack)
{
    // While rollback is off or the simulation is stopped, the battle stays as it is and the kit is
    // still told the load succeeded. AdvanceFrame makes the same test, so no frames are run again
    // on the unrestored state.
    if (!Active()) return true;
    if (g_rollbackHooks.loadSnapshot) g_rollbackHooks.loadSnapshot({buffer, size_t(length > 0 ? length : 0)});
    ++Glue().state.rollbacks;
    CSoundEffect_Manager::BeginResimulation(framesBack);
    return true;
}

bool AdvanceFrame(int)
{
    // The battle stands still, but the session's frame count must still move on for each frame the
    // kit asks for.
    if (!Active()) {
        if (Glue().session) Glue().session->IncrementFrame();
        return true;
    }
    uint8_t block[32] = {};
    if (Glue().session) Glue().session->SyncInput(block, sizeof block, nullptr);
    // Mode 2 marks the frame as re-simulated. RunRollbackFrame also calls IncrementFrame, so it
    // must not be called again here.
    RunRollbackFrame(block, 2);
    CSoundEffect_Manager::AdvanceResimFrame();
    return true;
}

bool AfterResimulation()
{
    CSoundEffect_Manager::EndResimulation();
    return true;
}

void WaitFrame()
{
    if (!Glue().state.waitIndicatorShown && g_rollbackHooks.showWaitIndicator) g_rollbackHooks.showWaitIndicator();
    Glue().state.waitIndicatorShown = true;
    if (g_rollbackHooks.stepWaitIndicator) g_rollbackHooks.stepWaitIndicator();
}

}  // namespace

void SetRollbackBattleHooks(const ROLLBACK_BATTLE_HOOKS& hooks) { g_rollbackHooks = hooks; }

const ROLLBACK_BATTLE_HOOKS& GetRollbackBattleHooks() { return g_rollbackHooks; }

ROLLBACK_GLUE_STATE& GetRollbackGlueState() { return Glue().state; }

GGPOSessionCallbacks MakeRollbackCallbacks()
{
    // Save and free keep this pointer and work from whichever thread calls them. Load and advance
    // look up the calling thread's session instead, so they need the right context on their
    // thread.
    ROLLBACK_GLUE_SESSION* glue = &Glue();
    GGPOSessionCallbacks c;
    c.begin_game = [](const char*) { return true; };
    c.save_game_state = [glue](unsigned char** buffer, int* length, int* checksum, int frame) {
        return SaveState(*glue, buffer, length, checksum, frame);
    };
    c.load_game_state = LoadState;
    c.after_resimulation = AfterResimulation;
    c.log_game_state = [](char*, unsigned char*, int) { return true; };
    c.free_buffer = [glue](void* b) {
        glue->savedChecksums.Release(static_cast<const uint8_t*>(b));
        glue->buffers.Give(static_cast<uint8_t*>(b));
    };
    c.advance_frame = AdvanceFrame;
    c.on_event = [](GGPOEvent* e) { return e == nullptr || OnRollbackEvent(*e); };
    return c;
}

void AdoptRollbackSession(std::unique_ptr<GGPOSession> session)
{
    ResetSharedState();
    RollbackPeerTable& t = GetRollbackPeerTable();
    t.Clear();
    t.count = 2;
    Glue().session = std::move(session);
    Glue().logicBase = g_rollbackHooks.logicFrame ? g_rollbackHooks.logicFrame() : 0;
}

GGPOSession* GetRollbackSession() { return Glue().session.get(); }

void AddRollbackPlayers(std::span<GGPOPlayer> players, int32_t spectators, int32_t frameDelay)
{
    RollbackPeerTable& t = GetRollbackPeerTable();
    for (int32_t i = 0; i < spectators + 2 && size_t(i) < players.size(); ++i) {
        GGPOPlayer& p = players[size_t(i)];
        GGPOPlayerHandle handle = -1;
        if (Glue().session) Glue().session->AddPlayer(&p, &handle);
        // Spectators get a handle from their index, replacing the session's: with the players at 0
        // and 1, the first spectator at index 2 gets 1000.
        if (p.type == GGPO_PLAYERTYPE_SPECTATOR) handle = 998 + i;
        // The local player is synchronised with itself from the start.
        const bool local = p.type == GGPO_PLAYERTYPE_LOCAL;
        t.Enter(i, p.type, handle, local ? 100 : 0, p.port);
        if (local) {
            t.localHandle = handle;
            if (Glue().session) Glue().session->SetFrameDelay(handle, frameDelay);
        }
    }
}

void StartRollbackSession(uint16_t localPort, std::span<GGPOPlayer> players, int32_t spectators, int32_t frameDelay)
{
    // The backend is built as an argument, so it exists before AdoptRollbackSession resets the
    // shared state. Players are added last, or the reset would clear their table entries.
    GGPOSessionCallbacks callbacks = MakeRollbackCallbacks();
    AdoptRollbackSession(std::make_unique<Peer2PeerBackend>(&callbacks, "battle", localPort, 2,
                                                            kRollbackInputBytes, StorefrontTransport()));
    Glue().session->SetDisconnectTimeout(kRollbackDisconnectTimeout);
    Glue().session->SetDisconnectNotifyStart(kRollbackDisconnectNotifyStart);
    Glue().session->SetSpectatorSyncTimeout(kRollbackSpectatorSyncTimeout);
    AddRollbackPlayers(players, spectators, frameDelay);
}

void StartRollbackSpectatorSession(uint16_t localPort, const char* hostAddress, uint16_t hostPort, uint64_t hostId)
{
    GGPOSessionCallbacks callbacks = MakeRollbackCallbacks();
    AdoptRollbackSession(std::make_unique<SpectatorBackend>(&callbacks, "battle", localPort, 2,
                                                            kRollbackInputBytes, hostAddress, hostPort, hostId,
                                                            StorefrontTransport()));
    RollbackPeerTable& t = GetRollbackPeerTable();
    t.Enter(0, GGPO_PLAYERTYPE_SPECTATOR, 0, 100, 0);
    // Any value but -1 makes RollbackFrameStep hand in a local input, so a spectator does that
    // too.
    t.localHandle = 0;
    Glue().session->SetDisconnectTimeout(kRollbackDisconnectTimeout);
    Glue().session->SetSpectatorSyncTimeout(0);
}

int32_t RunRollbackFrame(const uint8_t block[32], int32_t mode)
{
    // Words 0 and 2 of each player: the directions of sides 0 and 1, then their buttons.
    MatchStream& stream = GetMatchStream();
    // The block is 16 big-endian bytes per player: side 0 starts at 0 and side 1 at 16, with
    // directions at the start of each half and buttons 8 bytes in.
    stream.inputWords[0] = int32_t(bytes::LoadU32BE(block + 0));
    stream.inputWords[1] = int32_t(bytes::LoadU32BE(block + 16));
    stream.inputWords[2] = int32_t(bytes::LoadU32BE(block + 8));
    stream.inputWords[3] = int32_t(bytes::LoadU32BE(block + 24));
    GetNetworkLog().RecordKeys(stream.inputWords);
    // A mode outside 0 to 2 leaves the previous one in place.
    if (mode >= 0 && mode <= 2) Glue().state.runMode = mode;
    const int32_t result = g_rollbackHooks.runLogicFrame ? g_rollbackHooks.runLogicFrame() : 0;
    // Counted only after the battle has run the frame, so the session's count does not get ahead
    // of the battle.
    if (Glue().session) Glue().session->IncrementFrame();
    return result;
}

int32_t RollbackFrameStep()
{
    // Stays the answer when the frame waits and also when the simulation is stopped; only a battle
    // frame that ran replaces it.
    int32_t result = kRollbackWait;
    bool waiting = Glue().session == nullptr;
    const RollbackPeerTable& t = GetRollbackPeerTable();
    if (!waiting && t.localHandle != -1) {
        uint8_t input[kRollbackInputBytes] = {};
        if (g_rollbackHooks.buildLocalInput) g_rollbackHooks.buildLocalInput(input);
        // A refused input means the battle must not advance this frame, so SyncInput is skipped as
        // well.
        waiting = !GGPO_SUCCEEDED(Glue().session->AddLocalInput(t.localHandle, input, sizeof input));
    }
    uint8_t block[32] = {};
    if (!waiting) waiting = !GGPO_SUCCEEDED(Glue().session->SyncInput(block, sizeof block, nullptr));
    if (waiting) {
        WaitFrame();
    } else {
        if (!Glue().state.simulationStopped) result = RunRollbackFrame(block, 1);
        Glue().state.waitIndicatorShown = false;
    }
    CSoundEffect_Manager::AdvanceSoundFrame();
    return result;
}

void CloseRollbackSession()
{
    Glue().state.runMode = 0;
    if (g_rollbackHooks.clearBattleNetworkFlags) g_rollbackHooks.clearBattleNetworkFlags(false);
    GetRollbackPeerTable().Clear();
    // Destroyed while the pool and the checksums still exist, because its free callback uses both.
    Glue().session.reset();
    ResetRelayTable();
    ClearRelayStore();
    ResetSoundFrames();
    Glue().state.rollbackEnabled = true;
    Glue().state.simulationStopped = false;
}

void PollRollbackSession(bool allowRollback)
{
    // The permission lasts for this one poll. With false, a rollback during DoPoll neither loads a
    // snapshot nor runs battle frames; afterwards the flag is set to true whatever it was before.
    Glue().state.rollbackEnabled = allowRollback;
    if (Glue().session) Glue().session->DoPoll(0);
    Glue().state.rollbackEnabled = true;
}

bool IsRollbackSessionSynchronizing() { return Glue().session != nullptr && Glue().session->IsSynchronizing(); }

void StopRollbackSimulation() { Glue().state.simulationStopped = true; }

int32_t GetRollbackFrameDelay()
{
    // The connection decides the delay: its value less 2, which the match stream keeps once the
    // opponent is bound. No playable connection asks for more than 6 frames.
    return std::min<int32_t>(GetMatchSession().stream.inputDelay, kMaxConnectionInputDelay);
}

uint32_t RollbackConfirmedLogicFrame()
{
    if (!Glue().session) return UINT32_MAX;
    const int confirmed = Glue().session->LastConfirmedFrame();
    // Session frames are relative to the takeover: with a base of 120, confirmed frame 5 gives
    // 125, and a negative value, nothing confirmed yet, gives 120.
    return confirmed < 0 ? Glue().logicBase : Glue().logicBase + uint32_t(confirmed);
}

bool RollbackSavedChecksum(int32_t frame, int32_t& checksum) { return Glue().savedChecksums.Find(frame, checksum); }

size_t RollbackBuffersInUse() { return Glue().buffers.InUse(); }
size_t RollbackBuffersMade() { return Glue().buffers.Made(); }

void ROLLBACK_CONNECTION_WAIT::Begin()
{
    if (state != 1) return;
    if (watching && g_rollbackHooks.setOnlineMatch) g_rollbackHooks.setOnlineMatch();
    if (g_rollbackHooks.startSession) g_rollbackHooks.startSession(watching);
    // The battle begins: the link probes pause until the battle's end resets their ring.
    SuspendRttProbes();
    if (g_rollbackHooks.clearBattleFrameRun) g_rollbackHooks.clearBattleFrameRun();
    frames = 0;
    state = 2;
}

void ROLLBACK_CONNECTION_WAIT::MarkTimedOut()
{
    Glue().state.connectionFailed = true;
    state = 4;
}

bool ROLLBACK_CONNECTION_WAIT::Update()
{
    if (state == 2) {
        // The limit is tested before the synchronisation, so the 900th call times out even if the
        // session has just finished. Watching skips the count and has no limit.
        if (!watching && ++frames >= kPlayingLimit) {
            MarkTimedOut();
        } else if (!IsRollbackSessionSynchronizing()) {
            state = 3;
        }
    }
    // State 4 keeps answering true until Reset or Prepare, while idle state 0 counts as over.
    return state == 1 || state == 2 || state == 4;
}

ROLLBACK_CONNECTION_WAIT& GetRollbackConnectionWait(bool watching)
{
    ROLLBACK_GLUE_SESSION& glue = Glue();
    return watching ? glue.watchingWait : glue.playingWait;
}

bool StepVersusConnectionWait(int32_t& state)
{
    ROLLBACK_CONNECTION_WAIT& wait = GetRollbackConnectionWait(false);
    if (state < 2) {
        // Reset clears a timeout left by an earlier wait, and Begin acts only after Prepare. The
        // same call then goes on to poll and update, so it already counts as the first waiting
        // frame.
        wait.Reset();
        wait.Prepare();
        wait.Begin();
        state = 2;
    }
    // Polled before Update, so a synchronisation finished by this poll ends the wait in the same
    // frame.
    if (GetRollbackSession() != nullptr) PollRollbackSession(false);
    // A wait that timed out stays here: the online interruption check leaves the screen.
    if (state == 2 && !wait.Update()) state = 3;
    return state == 3;
}
