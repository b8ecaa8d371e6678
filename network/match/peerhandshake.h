// The two-phase ready handshake before an online battle: phase 1 once the own side has loaded,
// phase 2 once its versus presentation has ended. A one-to-one match runs it with role 0 over the
// match channel (codes 176 and 177); the two players of a room match run it with role 1 over the
// room members' channels (codes 147 and 148 with the sender's play-order position), and the room's
// spectators only watch for both players' notices. No time-out: the connection watches end a wait
// whose peer is gone.
#pragma once

#include <cstdint>

struct CMemberHandshake {
    enum State : int32_t { kIdle = 0, kSendPhase1 = 1, kAwaitAnswer1 = 2, kSendPhase2 = 3, kAwaitAnswer2 = 4, kDone = 5 };
    State state = kIdle;
    uint8_t done = 0;
    int32_t role = 0;   // 0 one-to-one peer, 1 room player
    uint8_t start1 = 0, answer1 = 0, start2 = 0, answer2 = 0;

    // kSendPhase1 in the role; answers that came before the start are kept.
    void Start(int32_t newRole);
    void Reset() { *this = CMemberHandshake{}; }
    // One step a frame; true while it runs or is done.
    bool Step();
};

struct CRoomHandshakeWatch {
    enum State : int32_t { kIdle = 0, kAwaitPhase1 = 1, kAwaitPhase2 = 2, kDone = 3 };
    State state = kIdle;
    uint8_t done = 0;
    uint8_t phase1Seen[2] = {};
    uint8_t phase2Seen[2] = {};

    void Start();
    void Reset() { *this = CRoomHandshakeWatch{}; }
    // True while it waits (also on the step that ends the wait).
    bool Step();
};

// The one-to-one match's handshake; its answers come from the match channel's codes 176 and 177.
CMemberHandshake& GetMatchHandshake();
// The match handshake started by the versus screen: role 0, its first phase, answers kept.
void StartMatchHandshake();

// The room handshake: a player's handshake and a spectator's watch.
CMemberHandshake& GetRoomHandshake();
CRoomHandshakeWatch& GetRoomHandshakeWatch();

// The room's play order (member indexes; positions 0 and 1 play), its member rows and the local
// member: the room protocol fills them; until then the room has no members.
struct ROOM_HANDSHAKE_VIEW {
    static constexpr int32_t kRows = 9;  // the room's member rows
    int32_t playOrder[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t playOrderCount = 0;
    uint8_t rowInUse[kRows] = {};
    int32_t localMember = -1;
    // Sends one message on a member row's channel; null: nothing is sent.
    void (*sendToRow)(int32_t row, const uint8_t* data, uint32_t length) = nullptr;
};
ROOM_HANDSHAKE_VIEW& GetRoomHandshakeView();

// True when the local member holds play-order position 2 or later.
[[nodiscard]] bool IsLocalRoomSpectator();
void StartRoomHandshake();
void SetRoomPhase1Ready();
void SetRoomPhase2Ready();
void StepRoomHandshake();
[[nodiscard]] bool IsRoomHandshakeDone();
void ResetRoomHandshake();
// A room message 147 (phase 1) or 148 (phase 2) carrying the sender's play-order position.
void OnRoomReadyMessage(int32_t phase, uint16_t position);
