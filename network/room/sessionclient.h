// The online menus' requests on the session layer: create, join and leave a game session, each a
// small record started by one call and advanced by one Update a frame until it is no longer busy.
// A finished record keeps a client result code (0 or negative) and the manager's own error as its
// detail. The records work on the session manager of the calling thread's online context.
#pragma once

#include <cstdint>
#include <span>

class CSessionManager;
class CPlayerSessionManager;
class CGameSessionJoinedRoomManager;

// Client result codes.
enum : int32_t {
    kSessionClientBadKind = -1000,
    kSessionClientNotStarted = -999,
    kSessionClientEndedWithError = -998,
    kSessionClientNotAnswered = -997,  // the session search was not answered
    kSessionClientJoinOther = -995,
    kSessionClientPlayerJoinNotStarted = -994,
    kSessionClientPlayerJoinFailed = -993,
    kSessionClientPlayerNotJoined = -992,
    kSessionClientReadNotStarted = -991,
    kSessionClientReadFailed = -990,
    kSessionClientVersionMismatch = -989,
};

// Match kinds of the match session's online mode.
enum : int32_t { kSessionRankMatch = 1, kSessionPlayerMatch = 2 };

// The fields every record shares. The frame counter only paces a waiting animation.
struct CSessionRequestRecord {
    // Every request's state before it starts and after it is cleared.
    static constexpr int32_t kIdle = 0;
    int32_t state = kIdle;
    int32_t counter = 0;
    int32_t result = 0;
    int32_t detail = 0;

    void Enter(int32_t next)
    {
        state = next;
        counter = 0;
    }
    void Tick() { counter = (counter + 1) % 60; }
    void Fail(int32_t failedState, int32_t code, int32_t why)
    {
        result = code;
        detail = why;
        Enter(failedState);
    }
    void Clear() { *this = CSessionRequestRecord(); }
};

// A step that has nothing to do on this platform: it succeeds after two frames.
class CSessionStepRequest : public CSessionRequestRecord {
public:
    enum : int32_t { kFirstFrame = 1, kSecondFrame = 2, kDone = 3 };
    void Start() { Enter(kFirstFrame); }
    bool Update();
};

class CCreateSessionRequest : public CSessionRequestRecord {
public:
    enum : int32_t { kCreating = 1, kCreated = 2, kDone = 3, kFailed = 4 };
    void Start();
    bool Update();
};

class CJoinSessionRequest : public CSessionRequestRecord {
public:
    enum : int32_t { kJoiningPlayerSession = 1, kReadingPlayerSession = 2, kJoiningGameSession = 3, kJoined = 4,
                     kFailed = 5 };
    // Kind 1 joins through the player session (the join target's id), any other the game session
    // whose id the session manager holds as its target.
    void Start(int32_t kind);
    void StartJoinPlayerSession();
    void StartGetPlayerSession();
    void StartJoinGameSession();
    bool Update();
    void ClearResult()
    {
        result = detail = 0;
        fifthWord = 0;
    }
    int32_t fifthWord = 0;
    // Set by the player-session read when its body did not decode.
    bool readRejected = false;
};

class CLeaveGameSessionRequest : public CSessionRequestRecord {
public:
    enum : int32_t { kWaiting = 1, kLeaving = 2, kDone = 3, kFailed = 4 };
    void Start();
    void Leave();
    bool Update();
    // The sequencing's step of one frame: returns whether the leave still works, and brings a
    // finished record back to idle.
    bool Step();
};

class CLeavePlayerSessionRequest : public CSessionRequestRecord {
public:
    enum : int32_t { kWaiting = 1, kLeaving = 2, kDone = 3, kFailed = 4 };
    void Start();
    bool Update();
    // As the game session's leave: whether the leave still works; a finished one back to idle.
    bool Step();
    void Clear() { *this = CLeavePlayerSessionRequest(); }

private:
    void LeaveOrFinish();
    void Settle();
};

// The requests of the calling thread's session client (kept by its context, SessionClient()).
std::span<CSessionStepRequest, 3> SessionStepRequests();
CCreateSessionRequest& SessionCreateRequest();
CJoinSessionRequest& SessionJoinRequest();
CLeaveGameSessionRequest& SessionLeaveGameRequest();
CLeavePlayerSessionRequest& SessionLeavePlayerRequest();

// The player-session data callback: the read session becomes the join's target and its body is
// read as the room settings.
void OnPlayerSessionDataRead(CPlayerSessionManager* manager, uint32_t user);

// The joined-room manager's error (its second error word when its result mode is -3).
int32_t JoinedRoomError(const CGameSessionJoinedRoomManager& room);
// A manager in a state that accepts a new request.
bool IsJoinedRoomSettled(const CGameSessionJoinedRoomManager& room);
bool IsPlayerSessionSettled(const CPlayerSessionManager& manager);
