// The rollback kit's public face: status codes, players, events, the session callbacks and the
// session interface that the peer-to-peer, spectator and sync-test backends implement.
#pragma once

#include <cstdint>
#include <functional>

constexpr int GGPO_MAX_PLAYERS = 2;
constexpr int GGPO_MAX_SPECTATORS = 32;
constexpr int GGPO_MAX_PREDICTION_FRAMES = 15;
// Bytes of one player's input for one frame, at most.
constexpr int GGPO_MAX_INPUT_BYTES = 16;
constexpr int GGPO_SPECTATOR_HANDLE_BASE = 1000;
constexpr int GGPO_INVALID_HANDLE = -1;

enum GGPOErrorCode : int32_t {
    GGPO_OK = 0,
    GGPO_ERRORCODE_GENERAL_FAILURE = -1,
    GGPO_ERRORCODE_INVALID_SESSION = 1,
    GGPO_ERRORCODE_INVALID_PLAYER_HANDLE = 2,
    GGPO_ERRORCODE_PLAYER_OUT_OF_RANGE = 3,
    GGPO_ERRORCODE_PREDICTION_THRESHOLD = 4,
    GGPO_ERRORCODE_UNSUPPORTED = 5,
    GGPO_ERRORCODE_NOT_SYNCHRONIZED = 6,
    GGPO_ERRORCODE_IN_ROLLBACK = 7,
    GGPO_ERRORCODE_INPUT_DROPPED = 8,
    GGPO_ERRORCODE_PLAYER_DISCONNECTED = 9,
    GGPO_ERRORCODE_TOO_MANY_SPECTATORS = 10,
    GGPO_ERRORCODE_INVALID_REQUEST = 11,
};
inline bool GGPO_SUCCEEDED(int32_t code) { return code == GGPO_OK; }

using GGPOPlayerHandle = int32_t;

enum GGPOPlayerType : int32_t { GGPO_PLAYERTYPE_LOCAL = 0, GGPO_PLAYERTYPE_REMOTE = 1, GGPO_PLAYERTYPE_SPECTATOR = 2 };

struct GGPOPlayer {
    int32_t size = 64;
    GGPOPlayerType type = GGPO_PLAYERTYPE_LOCAL;
    int32_t player_num = 0;
    char ip_address[32] = {};
    uint16_t port = 0;
    // The peer is reached and recognised by this id alone.
    uint64_t steam_id = 0;
};

enum GGPOEventCode : int32_t {
    GGPO_EVENTCODE_CONNECTED_TO_PEER = 1000,
    GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER = 1001,
    GGPO_EVENTCODE_SYNCHRONIZED_WITH_PEER = 1002,
    GGPO_EVENTCODE_RUNNING = 1003,
    GGPO_EVENTCODE_DISCONNECTED_FROM_PEER = 1004,
    GGPO_EVENTCODE_TIMESYNC = 1005,
    GGPO_EVENTCODE_CONNECTION_INTERRUPTED = 1006,
    GGPO_EVENTCODE_CONNECTION_RESUMED = 1007,
};

struct GGPOEvent {
    GGPOEventCode code = GGPO_EVENTCODE_RUNNING;
    GGPOPlayerHandle player = 0;
    int32_t count = 0;               // synchronising
    int32_t total = 0;               // synchronising
    int32_t frames_ahead = 0;        // time sync
    int32_t disconnect_timeout = 0;  // connection interrupted
};

struct GGPOSessionCallbacks {
    std::function<bool(const char* game)> begin_game;
    // The checksum may be left 0 for a session that reads none (ReadsSavedChecksums).
    std::function<bool(unsigned char** buffer, int* len, int* checksum, int frame)> save_game_state;
    // framesRolledBack: the current frame minus the frame loaded.
    std::function<bool(unsigned char* buffer, int len, int framesRolledBack)> load_game_state;
    // Once after each re-simulation; may be absent.
    std::function<bool()> after_resimulation;
    std::function<bool(char* filename, unsigned char* buffer, int len)> log_game_state;
    std::function<void(void* buffer)> free_buffer;
    std::function<bool(int flags)> advance_frame;
    std::function<bool(GGPOEvent* info)> on_event;
};

struct GGPONetworkStats {
    struct {
        int32_t send_queue_len = 0;
        int32_t recv_queue_len = 0;
        int32_t ping = 0;
        int32_t kbps_sent = 0;
    } network;
    struct {
        int32_t local_frames_behind = 0;
        int32_t remote_frames_behind = 0;
    } timesync;
};

class GGPOSession {
public:
    virtual ~GGPOSession() = default;
    virtual GGPOErrorCode DoPoll(int timeout) = 0;
    virtual GGPOErrorCode AddPlayer(GGPOPlayer* player, GGPOPlayerHandle* handle) = 0;
    virtual GGPOErrorCode AddLocalInput(GGPOPlayerHandle player, void* values, int size) = 0;
    virtual GGPOErrorCode SyncInput(void* values, int size, int* disconnect_flags) = 0;
    virtual GGPOErrorCode IncrementFrame() = 0;
    virtual GGPOErrorCode Chat(const char*) { return GGPO_OK; }
    virtual GGPOErrorCode DisconnectPlayer(GGPOPlayerHandle) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual GGPOErrorCode GetNetworkStats(GGPONetworkStats*, GGPOPlayerHandle) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual GGPOErrorCode Logv(const char*) { return GGPO_OK; }
    virtual GGPOErrorCode SetFrameDelay(GGPOPlayerHandle, int) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual GGPOErrorCode SetDisconnectTimeout(int) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual GGPOErrorCode SetDisconnectNotifyStart(int) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual GGPOErrorCode SetSpectatorSyncTimeout(int) { return GGPO_ERRORCODE_UNSUPPORTED; }
    virtual bool IsSynchronizing() const { return false; }
    // The last frame whose inputs every player has confirmed (it is never rolled back); -1 none.
    virtual int LastConfirmedFrame() const { return -1; }
    // Whether the session reads the checksum each save hands it: only the sync test compares them.
    // A two-peer session never looks at one, so its saves may leave the sum out.
    virtual bool ReadsSavedChecksums() const { return false; }
};
