// The one-to-one match session: one record that knows the online mode (1 rank match, 2 player
// match), the opponent, the sides and the input delay; connects to the opponent with the connect
// request and reply packets, binds the match channel and the match stream to it, and delivers the
// match channel's short messages while the battle runs. Failures end in state 10 with a failure
// kind, errors in state 11 with a code and detail. UpdateMatchSession runs once a game frame under
// the match mutex.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "network/match/matchstream.h"
#include "network/profile/networkprofile.h"
#include "network/transport/packetlayer.h"
#include "platform/sessions/sessionmember.h"

// The match session's states.
enum MatchSessionState : int32_t {
    kMatchIdle = 0,
    kMatchWaitRequest = 1,
    kMatchSendRequest = 2,
    kMatchSearching = 3,
    kMatchChosen = 4,
    kMatchRequested = 5,
    kMatchSetup = 6,
    kMatchMarker = 7,
    kMatchExchange = 8,
    kMatchRunning = 9,
    kMatchFailed = 10,
    kMatchError = 11,
};

// The steps inside a match session state (its sub-state): the requester waits for its opponent's
// record and then sends its request; the owner's search waits without end or for a while, then for
// the menus' answer; the rank match's set-up waits a moment, exchanges the set-up rows, confirms
// the match with the peer and finishes the exchange.
enum MatchSessionStep : int32_t {
    kStepNone = 0,
    kStepAwaitingOpponent = 1,
    kStepRequesting = 2,
    kStepEndlessWait = 3,
    kStepTimedWait = 4,
    kStepAwaitingAnswer = 5,
    kStepSetupDelay = 7,
    kStepSetupExchange = 8,
    kStepConfirmation = 9,
    kStepFinishing = 10,
};

// The closing of a match and the storing of its results: idle, saying goodbye to the peer, the
// goodbye done (the uploads start), the uploads running, the self-information record checked and
// uploaded, two settling frames, finished.
enum MatchResultState : int32_t {
    kResultIdle = 0,
    kResultGoodbye = 1,
    kResultGoodbyeDone = 2,
    kResultUploading = 3,
    kResultCheckSelfInfo = 4,
    kResultSelfInfoUploading = 5,
    kResultSettling = 6,
    kResultSettled = 7,
    kResultFinished = 8,
};

// The upload of the profile with the room's temporary entry: idle, to start, uploading, done.
enum ProfileEntryUploadState : int32_t {
    kEntryUploadIdle = 0,
    kEntryUploadStart = 1,
    kEntryUploading = 2,
    kEntryUploadDone = 3,
};

// A data upload of the after-battle screens: idle, to start, the data uploading, the profile
// upload to start, the profile uploading, the clean-up, done.
enum MatchDataUploadState : int32_t {
    kDataUploadIdle = 0,
    kDataUploadStart = 1,
    kDataUploading = 2,
    kDataProfileStart = 3,
    kDataProfileUploading = 4,
    kDataUploadCleanUp = 5,
    kDataUploadDone = 6,
};

// Why a match failed (its failure kind).
enum MatchFailureKind : int32_t {
    kMatchFailNoOpponent = 0,
    kMatchFailMenuAnswer = 1,
    kMatchFailTimeout = 2,
    kMatchFailDeclined = 3,
    kMatchFailSessionEndedInSetup = 4,
    kMatchFailSessionEnded = 5,
    kMatchFailCancelled = 6,
};

// The rank match's confirmation rows between the two peers: {kind, argument}, as they are sent.
enum MatchConfirmationKind : int32_t {
    kConfirmReport = 0,        // a side's answer: kConfirmAccept or kConfirmWithdraw
    kConfirmReportAnswer = 1,  // the report's argument back, or kConfirmRefused for a withdrawal too late
    kConfirmStart = 2,         // the owner starts the match once both sides accepted
    kConfirmStartAnswer = 3,
};
enum MatchConfirmationArgument : int32_t { kConfirmRefused = -1, kConfirmWithdraw = 0, kConfirmAccept = 1 };
// Where the local side's confirmation stands: no report waiting for its answer, a report sent, the
// match starting.
enum MatchConfirmationStep : int32_t { kConfirmWaiting = 0, kConfirmReportSent = 1, kConfirmStarting = 2 };
// Each side's standing in the confirmation (the local and the peer status).
enum MatchConfirmationStatus : int32_t { kSideNotAsked = 0, kSideDeciding = 1, kSideAccepted = 2 };
// The local player's decision, which the matching menu sets: pending while the question is open,
// withdrawn while a taken-back acceptance waits for the peer's answer.
enum MatchDecision : int32_t {
    kDecisionNone = 0, kDecisionPending = 1, kDecisionAccept = 2, kDecisionDecline = 3, kDecisionWithdrawn = 4
};

// Coded messages of the match channel (byte 0 is the code).
enum : uint8_t {
    kMsgMatchSignal = 1,
    kMsgMatchOpponentReady = 32,
    kMsgMatchCloseRequestA = 33,
    kMsgMatchEvent = 48,
    kMsgMatchCloseRequestB = 49,
    kMsgMatchValueA = 160,
    kMsgMatchValueAAck = 161,
    kMsgMatchValueB = 162,
    kMsgMatchQuit = 163,
    kMsgMatchReady1 = 176,
    kMsgMatchReady2 = 177,
    kMsgMatchSync1 = 178,
    kMsgMatchSync2 = 179,
    kMsgMatchLeaving = 241,
};

struct MatchSession {
    int32_t state = kMatchIdle;
    int32_t subState = 0;
    int32_t failureKind = 0;
    int32_t errorCode = 0;
    int32_t errorDetail = 0;
    uint8_t owner = 0;
    int32_t waitAnswer = 0;
    uint8_t direct = 0;
    uint8_t directWait = 0;
    uint8_t endlessWait = 0;
    int32_t onlineMode = 0;
    int32_t matchKind = 0;
    int32_t stepCounter = 0;   // T
    int32_t waitLength = 0;    // W
    uint32_t retries = 0;      // R
    int32_t connectCountdown = 0;  // C
    int32_t searchCursor = 0;
    int32_t chosenIndex = 0;
    uint8_t setupReceived = 0;
    uint8_t peerSummaryTaken = 0;
    uint8_t peerRecordTaken = 0;
    int32_t localSummaryLength = 0;
    int32_t localRecordLength = 0;
    int32_t confirmationStep = kConfirmWaiting;  // a MatchConfirmationStep
    int32_t localStatus = kSideNotAsked;         // a MatchConfirmationStatus
    int32_t peerStatus = kSideNotAsked;
    int32_t decision = kDecisionNone;  // a MatchDecision
    uint8_t summaryExchange = 1;
    int32_t role = -1;
    CConnectSessionMemberHandle opponentHandle;
    MatchStream& stream;
    const CConnectSessionMember* chosenOpponent = nullptr;
    int32_t valueA = -1;
    int32_t valueB = -1;
    uint8_t valueAAcknowledged = 0;
    uint8_t opponentQuit = 0;
    // The quit watch: frames the start button has been held, and the local player's quit request.
    int32_t quitHeldFrames = 0;
    uint8_t quitRequested = 0;
    // The opponent-left window: slide step 0 (hidden) to 8 (shown), the hiding flag the
    // after-battle screens set, and its frame and overflow counters.
    int32_t windowSlide = 0;
    uint8_t windowHiding = 0;
    int32_t windowFrames = 0, windowOverflow = 0;
    uint8_t startBarrier[2] = {};
    uint8_t startMarkerDone = 0;
    // Wins of side 0 and side 1 in the current series against this opponent; the result report adds
    // each battle's winner, the network menus clear them.
    int32_t seriesWins[2] = {};
    uint32_t roomMatchSerial = 0;
    // Closing the match and storing its results (MatchResultState).
    int32_t resultState = 0;
    int32_t requestResults[26] = {};
    int32_t failureIndex = 0;
    int32_t failureDetail = 0;
    // The profile with the room's temporary entry (ProfileEntryUploadState).
    int32_t profileEntryState = 0;
    // A data upload of the after-battle screens (MatchDataUploadState), with its arguments.
    int32_t dataUploadState = 0;
    int32_t dataUploadKind = -1;
    const uint8_t* dataUploadData = nullptr;
    size_t dataUploadLength = 0;
    int32_t dataUploadValue = 0;
    // The profile summary (header image) and record (statistics image) each way, as the block
    // transfer sends and receives them.
    static constexpr size_t kProfileBlockBytes =
        CNetworkPlayerProfile::kHeaderImageBytes + CNetworkPlayerProfile::kStatsImageBytes;
    std::array<uint8_t, kProfileBlockBytes> profileOut{};
    std::array<uint8_t, kProfileBlockBytes> profileIn{};

    explicit MatchSession(MatchStream& matchStream);
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;
};

// The current match-session context's session record.
MatchSession& GetMatchSession();
// Start-up and exit: the packet layer hands the connect, stream and end packets of its members to
// the match session from construction until destruction.
void ConstructMatchSession();
void DestroyMatchSession();
// The session layer's random generator: local seeds and the owner's wait length.
CRandomGenerator& MatchSessionRandom();
// The member list the session chooses its opponent from (the hub's).
CConnectSessionMemberList& MatchMembers();

// Control (each takes the match mutex).
void StartMatchConnect(int32_t role, uint64_t opponentAccountId);
void StartMatchWait();
void StopMatchSession();
void ResetMatchConnection();
void ResetMatchWithRoomSeed(uint32_t roomMatchSerial);
void ResetMatchSession();
void ShutdownMatchSession();
// Called with the match mutex held.
void EnterMatchWait(bool random);
void ResetMatchSessionRecord();
void ClearMatchSession();
void ResetMatchState();
void FailMatch(int32_t kind);
void FailMatchTimeout();
void SetMatchError(int32_t code, int32_t detail);
void EnterMatchRunning();
void CloseMatchLink();
void OnMatchConnectAccepted();

// The game thread's frame.
void UpdateMatchSession();
// Receive-thread handlers (network mutex held), read position after the type byte.
void OnMatchConnectRequest(ReceivedPacket& p);
void OnMatchConnectReply(ReceivedPacket& p);

// Senders on the match channel.
void SendMatchCode(uint8_t code);
void SendMatchValue(uint8_t code, uint32_t value);
void SendPlayerMatchRequest();
// Confirmation rows {kind, argument, 0}; with restart the step counter becomes 600.
void SendConfirmationRow(bool restart, MatchConfirmationKind kind, int32_t argument);
void SendAcceptReport();
// The local player takes back an accepted match (the cancel button while waiting for the peer):
// the withdrawal report goes out and the decision is withdrawn until the peer answers. Only once the
// acceptance was answered and before the start; false otherwise. Game thread.
bool WithdrawMatchAcceptance();
// The next row's kind and argument; false when none waits or it is malformed (then dropped).
bool ReceiveMatchRow(int32_t* kind, int32_t* argument);
[[nodiscard]] bool IsWithdrawAllowed();
void SendRankMatchRequest();

// Closing (game thread, match mutex taken): goodbye with end pings, then the result uploads.
void StartMatchClosing();
void FinishMatchWithoutGoodbye();
void EndMatchLink();
void StartMatchResultUploads();
void StepMatchResult();
[[nodiscard]] bool IsMatchResultDone();
void SetMatchFailureSummary(int32_t index, int32_t detail);
void SendMatchPing();
// The network problem kind, else 10 when the opponent is out of reach, the probes have gone
// unanswered 300 times or the session holds nobody else; 0 when the link is sound.
[[nodiscard]] int32_t GetMatchNetworkProblem();
// Why a rank-match network battle lost its opponent (0 outside one, or while nothing is wrong): 18
// or 19 for a peer the rollback session saw disconnect (rank or player match), the short network
// problem kind, the match network problem while no result is stored yet, 7 when the joined game
// session has failed.
[[nodiscard]] int32_t GetMatchDisconnectReason();
// Result words 0 and 1: the counters and profile uploads (cloud slots 0 and 1); true while one
// still runs.
bool PollCounterAndProfileUploads();
// Result words 2-6: the five self-info leaderboard uploads (slots 0-4).
void StartSelfInfoUploads();
// True while a started upload of that group still runs; finished ones are released and marked
// 2 (done) or -1 (failed).
bool PollSelfInfoUploads();
bool PollSidePairUploads();
bool PollScreenSidePairUploads();
// Unless a failure is already summed up, the first failed self-info upload becomes the summary.
void PickSelfInfoFailure();
// The three side-pair uploads with the battle's attached data (result words 7-9); true when the
// third started. Nothing starts without a filled side-pair record.
bool StartSidePairUploads(const uint8_t* data, size_t length);
void StartProfileEntryUpload();
void SkipProfileEntryUpload();
void StepProfileEntryUpload();
[[nodiscard]] bool IsProfileEntryUploadDone();
void StartMatchDataUpload(int32_t kind, const uint8_t* data, size_t length, int32_t value);
void SkipMatchDataUpload();
void StepMatchDataUpload();
[[nodiscard]] bool IsMatchDataUploadDone();
// The program room's entry swap (roomentryswap.cpp): the room's temporary entry and character
// records stand in the online profile, and the profile's own go back.
void RestoreSavedMatchEntry();
void PutBackSavedMatchEntry();
[[nodiscard]] bool IsMatchEntrySwapped();
// The answer flag for the opponent's end ping (0 while closing); notes the peer's end.
uint8_t OnMatchPing(uint64_t account, const ReceivedPacket& p);
void OnMatchPingReply(ReceivedPacket& p);

// Queries: with the owner flag the local side and entry, else the peer's.
[[nodiscard]] int32_t GetOwnerSide();
[[nodiscard]] int32_t GetOwnerStageIndex();
[[nodiscard]] int32_t GetOwnerBgmIndex();
// Copies the chosen member's ping into the stream's opponent record.
void RefreshOpponentPing();

// The packet layer's view of the match session: members of the joined session, the connect
// packets and the stream's packets.
class MatchSessionPacketHooks : public PacketLayerHooks {
public:
    bool IsMember(uint64_t storeId) override;
    void OnMatchPacket(ReceivedPacket& p) override;
    bool IsBattleMatchPeer(uint64_t storeId) override;
    // The room's packets (join request and reply, keep-alive, notice) and its members' liveness.
    void OnRoomPacket(ReceivedPacket& p) override;
    void RefreshRoomMember(uint64_t storeId) override;
    uint8_t MatchPingAnswerFlag(uint64_t account, const ReceivedPacket& p) override { return OnMatchPing(account, p); }
};
