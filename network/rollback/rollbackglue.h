// The glue between the rollback kit and the battle: the one session of a network battle (as a
// player or a spectator), the kit's callbacks, the local player's 16-byte input, the battle frame
// in normal and re-simulation mode, and the sound handling that plays sounds of re-simulated frames
// once afterwards. The battle itself is reached through the hooks the program installs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "librariesandsdks/ggpo/ggponet.h"
#include "network/rollback/rollbackchecksum.h"

// What the glue needs of the battle and the input layer; unset hooks do nothing.
struct ROLLBACK_BATTLE_HOOKS {
    // One battle frame with logic only; its result.
    int32_t (*runLogicFrame)() = nullptr;
    // The rollback snapshot into the buffer: the bytes written, 0 when it does not fit. The save
    // may sum what it has written as it goes (sum.Through); the glue finishes the sum.
    size_t (*saveSnapshot)(std::span<uint8_t> out, CRollbackChecksum& sum) = nullptr;
    // False for a snapshot that cannot be read (the battle is left as it was).
    bool (*loadSnapshot)(std::span<const uint8_t> in) = nullptr;
    // The local side's 16 bytes of input for this frame.
    void (*buildLocalInput)(uint8_t out[16]) = nullptr;
    // The wait indicator: shown (true) on the first waiting frame, stepped on every one.
    void (*showWaitIndicator)() = nullptr;
    void (*stepWaitIndicator)() = nullptr;
    // The battle's logic-frame counter (the frames a booking is tagged with).
    uint32_t (*logicFrame)() = nullptr;
    // The connection wait's session set-up (builds the set-up and starts the session as a player,
    // or as a spectator when watching) and the battle's words it clears or sets on the way.
    void (*startSession)(bool watching) = nullptr;
    void (*clearBattleFrameRun)() = nullptr;
    void (*setOnlineMatch)() = nullptr;
    // The battle's network-stop flags (pending and latched) and its round-created flag: a session
    // start clears all three, a session end the round-created flag.
    void (*clearBattleNetworkFlags)(bool sessionStart) = nullptr;
};
void SetRollbackBattleHooks(const ROLLBACK_BATTLE_HOOKS& hooks);
// The hooks installed now (a caller that wraps one puts the others back as they were).
[[nodiscard]] const ROLLBACK_BATTLE_HOOKS& GetRollbackBattleHooks();

constexpr int32_t kRollbackWait = 2147483647;
constexpr int32_t kRollbackInputBytes = 16;
// The kit keeps this many saved frames; their buffers are kept for the next saves.
constexpr size_t kRollbackSnapshotBytes = 1048576;

struct ROLLBACK_GLUE_STATE {
    bool rollbackEnabled = true;
    // Snapshots loaded to simulate frames again since the session was taken over.
    uint32_t rollbacks = 0;
    bool simulationStopped = false;
    int32_t runMode = 0;  // 0 outside rollback, 1 normal frame, 2 re-simulated frame
    bool waitIndicatorShown = false;
    // Set when the playing connection wait timed out (read by the room's error classification).
    bool connectionFailed = false;
};
ROLLBACK_GLUE_STATE& GetRollbackGlueState();

// The kit's callback block bound to this glue and to the calling thread's rollback session's
// buffer pool and saved-frame checksums.
GGPOSessionCallbacks MakeRollbackCallbacks();
// Takes over a session made with MakeRollbackCallbacks (a test's sync-test backend, or the
// peer-to-peer backend of a match): resets the shared state, the peer table for two players.
void AdoptRollbackSession(std::unique_ptr<GGPOSession> session);
[[nodiscard]] GGPOSession* GetRollbackSession();
// Adds the session's players (the two players first, then spectators) and fills the peer table;
// the local player gets the frame delay.
void AddRollbackPlayers(std::span<GGPOPlayer> players, int32_t spectators, int32_t frameDelay);

// Session timing (milliseconds).
constexpr int32_t kRollbackDisconnectTimeout = 8000;
constexpr int32_t kRollbackDisconnectNotifyStart = 1000;
constexpr int32_t kRollbackSpectatorSyncTimeout = 3000;
// Starts a player session over the storefront packets of the calling thread's online context:
// the two players first, then the spectators; the local player gets the frame delay.
void StartRollbackSession(uint16_t localPort, std::span<GGPOPlayer> players, int32_t spectators, int32_t frameDelay);
// Starts watching the host's session as a spectator.
void StartRollbackSpectatorSession(uint16_t localPort, const char* hostAddress, uint16_t hostPort, uint64_t hostId);

int32_t RollbackFrameStep();
int32_t RunRollbackFrame(const uint8_t block[32], int32_t mode);
void CloseRollbackSession();
void PollRollbackSession(bool allowRollback);
[[nodiscard]] bool IsRollbackSessionSynchronizing();
void StopRollbackSimulation();
// The session's frame delay: the match's input delay from the opponent's connection value (0, 2, 4
// or 6 frames; 0 before an opponent is bound).
constexpr int32_t kMaxConnectionInputDelay = 6;
[[nodiscard]] int32_t GetRollbackFrameDelay();
// The last battle logic frame that no rollback can take back: the battle's logic frame when the
// session was taken over plus the kit's last confirmed frame; UINT32_MAX without a session.
[[nodiscard]] uint32_t RollbackConfirmedLogicFrame();

// The checksum of the last save of a session frame; false when that frame is no longer (or not
// yet) known. A session that compares checksums (the sync test) has each save summed at once, and
// the latest 64 saved frames are known; a two-peer session's saves are summed only when asked for
// here, from the saved bytes, so its frames are known while the session still holds them (the
// latest 17). Once the frame is confirmed its last save is final, so both peers of a sound session
// answer the same for it.
[[nodiscard]] bool RollbackSavedChecksum(int32_t frame, int32_t& checksum);
// Saved-frame buffers held by the kit right now, and buffers made so far (they are reused).
[[nodiscard]] size_t RollbackBuffersInUse();
[[nodiscard]] size_t RollbackBuffersMade();

// The connection wait the versus screen runs before an online battle; one instance for playing,
// one for watching. States: 0 idle, 1 prepared, 2 connecting, 3 connected, 4 timed out.
struct ROLLBACK_CONNECTION_WAIT {
    static constexpr int32_t kPlayingLimit = 900;

    bool watching = false;
    int32_t state = 0;
    int32_t frames = 0;

    void Prepare() { state = 1; }
    // Only from state 1: the session is set up and started; the frame count restarts.
    void Begin();
    // One frame (after the caller's poll): the playing wait times out at 900 frames; without a
    // session, or once it no longer synchronises, the wait is over. True while still waiting
    // (states 1, 2 and 4).
    bool Update();
    void MarkTimedOut();
    void MarkConnected() { state = 3; }
    void Reset()
    {
        state = 0;
        frames = 0;
    }
};
ROLLBACK_CONNECTION_WAIT& GetRollbackConnectionWait(bool watching);
// The versus screen's wait for the playing rollback connection, one step a frame. `state` below 2:
// the wait begins and becomes 2; 2: waiting; 3: over. The session is polled every frame while it
// exists, also once this side's wait is over: the peer may still be synchronising and needs this
// side's answers to finish its own wait. True once the wait is over.
bool StepVersusConnectionWait(int32_t& state);

// The checksums of the latest saved frames of a session by frame (a re-simulated frame's save
// replaces the predicted one). A save is entered with its checksum when it was summed as it was
// written, else with its bytes, which are summed the first time its checksum is asked for; once
// the session hands those bytes back unsummed, the frame is no longer known.
class SavedFrameChecksums {
public:
    void Clear() { entries_.fill({}); }
    void EnterSummed(int32_t frame, int32_t checksum);
    void EnterUnsummed(int32_t frame, const uint8_t* bytes, size_t length);
    // The session no longer holds these bytes.
    void Release(const uint8_t* bytes);
    [[nodiscard]] bool Find(int32_t frame, int32_t& checksum);

private:
    struct ENTRY {
        int32_t frame = -1;
        int32_t checksum = 0;
        // The saved bytes while they are not summed yet.
        const uint8_t* bytes = nullptr;
        size_t length = 0;
    };
    std::array<ENTRY, 64> entries_{};
};

// Saved frames go into 1 MiB buffers that are made once and handed back by the kit's free
// callback, so a running battle allocates nothing per frame. The pool belongs to one rollback
// session's holder: the callbacks of a session name the pool they take from and give back to (and
// the checksums they enter the frames in), so a session destroyed on another thread still hands its
// frames back to its own pool.
class RollbackBufferPool {
public:
    RollbackBufferPool() = default;
    RollbackBufferPool(const RollbackBufferPool&) = delete;
    RollbackBufferPool& operator=(const RollbackBufferPool&) = delete;

    uint8_t* Take();
    // Null gives nothing back.
    void Give(uint8_t* buffer);
    [[nodiscard]] size_t InUse() const { return inUse_; }
    [[nodiscard]] size_t Made() const { return made_; }

private:
    std::vector<std::unique_ptr<uint8_t[]>> idle_;
    size_t inUse_ = 0, made_ = 0;
};

// One match-session context's rollback session: the kit's session, the glue's words, the battle
// logic frame when the session was taken over, the checksums of the latest saved frames and the
// two connection waits.
struct ROLLBACK_GLUE_SESSION {
    ROLLBACK_GLUE_STATE state;
    // Before the session, so that the session hands its saved frames back before these go.
    RollbackBufferPool buffers;
    SavedFrameChecksums savedChecksums;
    std::unique_ptr<GGPOSession> session;
    uint32_t logicBase = 0;
    ROLLBACK_CONNECTION_WAIT playingWait{false};
    ROLLBACK_CONNECTION_WAIT watchingWait{true};
};
// The calling thread's match-session context's rollback session (kept by the context).
ROLLBACK_GLUE_SESSION& RollbackGlueSession();
