/*
 * Leads two players from the search for an opponent to the end of their match. One end sends a
 * connect request and the other answers it; once accepted, both bring up the link, exchange seeds
 * and profiles, confirm a rank match and enter the running state. Afterwards a goodbye closes the
 * link and the results are uploaded. UpdateMatchSession moves all this forward one step per call,
 * while the packet handlers change the same session record when messages arrive. Both hold the
 * match mutex while they do so; helpers that take no lock, such as FailMatch and EnterMatchWait,
 * rely on their callers for it.
 */
#include "network/match/matchsession.h"
#include "network/match/selectcursor.h"
#include "network/room/networkroom.h"

#include <array>
#include <cstring>

#include "base/bytestream.h"
#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/transport/blocktransfer.h"
#include "network/profile/cloudstorage.h"
#include "network/transport/connectionclass.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "network/transport/networkstatus.h"
#include "network/match/onlineflags.h"
#include "network/match/peerhandshake.h"
#include "network/transport/reliablechannel.h"
#include "network/rollback/rollbackrelay.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/networkhub.h"

namespace {

// The intervals and countdowns here count calls of UpdateMatchSession, not units of time.
constexpr int32_t kConnectCountdown = 600;
constexpr int32_t kSearchFrames = 600;
constexpr int32_t kRequestInterval = 60;
// Compared with <= after the first request was already counted, so 11 requests go out. The match
// times out 60 updates after the last one.
constexpr uint32_t kMaxRankRequests = 10;
constexpr int32_t kPlayerRequestInterval = 30;
// The system sound of a withdrawn wait: the menus' cancel sound.
constexpr int32_t kMatchCancelSound = 143;
constexpr int32_t kExchangeCountdown = 600;
// 16 words are 64 bytes: the seed, the local entry and zeros up to the end. The receiver ignores a
// shorter row.
constexpr int32_t kSetupRowWords = 16;
constexpr int32_t kSummaryCountdown = 1200;

MatchSession& S()
{
    return GetMatchSession();
}

void ClearHandle()
{
    S().role = -1;
    S().opponentHandle = CConnectSessionMemberHandle();
}

void ResetTimers()
{
    S().stepCounter = 0;
    S().waitLength = 0;
    S().retries = 0;
}

// Stops at the largest value; wrapping to 0 would make an endless retry look like a fresh one.
void IncrementRetries()
{
    if (S().retries != UINT32_MAX) ++S().retries;
}

// The match layer's sides for a player match follow the room's play order, as the room's battle
// set-up and the rollback session place the players: the first player (role 1, which asks for the
// connection) takes side 0, the second (role 0, which waits for it) side 1. Sides taken the other
// way round had each copy's pad drive the side its peer's input fed.
void SetPlayerMatchSides()
{
    MatchStream& stream = S().stream;
    // Both ends know the room's serial, so they share all three seeds without sending any. This
    // replaces the random local seed drawn when the link came up.
    stream.matchSeed = stream.localSeed = stream.peerSeed = S().roomMatchSerial;
    if (S().role == 1) stream.SetSides(0, 1);
    else stream.SetSides(1, 0);
}

void StartMatchStartMarker()
{
    MatchSession& s = S();
    // A player match skips the marker, so startMarkerDone stays 0 and StartMatchResultUploads
    // later finishes without uploading.
    if (s.onlineMode == 2) {
        EnterMatchRunning();
        return;
    }
    if (s.onlineMode != 1 || (s.matchKind != 1 && s.matchKind != 2)) return;
    // The start marker: cloud variable 1 := 1 in slot 0.
    s.state = kMatchMarker;
    ReleaseCloudSlot(0);
    if (!MarkCloudReset()) {
        const int32_t result = GetCloudSlotResult(0);
        // The request can be turned down without a slot result; -1 then stands in, so that the
        // detail of an error is not 0.
        SetMatchError(-995, result != 0 ? result : -1);
    }
}

void StepStartMarker()
{
    MatchSession& s = S();
    if (PollCloudStorageRequest(0)) return;
    const int32_t result = GetCloudSlotResult(0);
    // On failure startMarkerDone stays 0, and that in turn keeps the result uploads from running.
    if (result < 0) SetMatchError(-994, result);
    else s.startMarkerDone = 1;
    ReleaseCloudSlot(0);
    // A failed marker keeps its error code and the match still runs.
    EnterMatchRunning();
}

// The local summary and record into the outgoing block; the lengths are kept.
void WriteLocalProfileBlock()
{
    bytes::SpanWriter writer(S().profileOut);
    // Both parts go through one writer, so the record follows the summary directly. The receiver
    // finds the boundary by the summary length alone.
    S().localSummaryLength = int32_t(GetLocalProfile().WriteHeaderImage(writer, false));
    S().localRecordLength = int32_t(GetLocalProfile().WriteStatsImage(writer));
}

void SetUpProfileBlocks()
{
    ResetBlockTransfer();
    SetBlockPeer(PacketPeerOf(S().stream.opponent));
    // Registers the whole outgoing buffer for now; StartProfileBlocks registers it again with the
    // length that was really written.
    SetupBlockSend(S().profileOut.data(), uint32_t(S().profileOut.size()));
    SetupBlockReceive(S().profileIn.data(), uint32_t(S().profileIn.size()));
}

void StartProfileBlocks()
{
    // WriteLocalProfileBlock has to run first, because the two lengths are 0 after a reset.
    SetupBlockSend(S().profileOut.data(), uint32_t(S().localSummaryLength + S().localRecordLength));
    StartBlockSend();
    StartBlockReceive();
}

// The peer's summary once enough bytes arrived, its record once the block is complete.
void TakePeerProfileParts()
{
    MatchSession& s = S();
    // In a rank match the remote side is -1 until the seeds have been compared. Arriving bytes
    // wait in the buffer until then, as there is no side profile to read them into.
    const int32_t remote = s.stream.remoteSide;
    if (remote < 0 || remote > 1) return;
    const BlockTransferStatus status = GetBlockTransfer().Status();
    // The peer does not send the length of its summary, so the local length is used. Both ends
    // must therefore write summaries of the same size.
    const uint32_t summary = uint32_t(s.localSummaryLength);
    if (!s.peerSummaryTaken && status.received >= summary) {
        bytes::ByteReader reader(s.profileIn.data(), summary);
        GetSideProfile(remote).ReadHeaderImage(reader);
        s.peerSummaryTaken = 1;
    }
    if (!s.peerRecordTaken && status.receiveState == BlockTransferState::kDone) {
        // Both the start and the length are clamped to what arrived. With a summary of 100 bytes,
        // 250 received bytes give a record of 150; 80 received bytes give an empty one instead of
        // a negative length.
        const uint32_t end = std::min<uint32_t>(status.received, uint32_t(s.profileIn.size()));
        bytes::ByteReader reader(s.profileIn.data() + std::min(summary, end), end - std::min(summary, end));
        GetSideProfile(remote).ReadStatsImage(reader);
        s.peerRecordTaken = 1;
    }
}

// The transfers being done is not enough: the peer's two parts must also have been read into the
// side profile, since the caller moves on to the next blocks.
bool ProfileBlocksDone()
{
    const BlockTransferStatus status = GetBlockTransfer().Status();
    return status.sendState == BlockTransferState::kDone && status.receiveState == BlockTransferState::kDone &&
           S().peerSummaryTaken && S().peerRecordTaken;
}

void SendSetupRow()
{
    std::array<uint8_t, kSetupRowWords * 4> row{};
    bytes::SpanWriter writer(row);
    writer.u32be(S().stream.localSeed);
    WriteLocalEntry(writer);
    GetMatchChannel().Send(row.data(), uint16_t(row.size()));
}

// Sides from the seeds: the greater seed (or, when equal, the greater or equal account id) takes
// side 1; the match seed is the seed of side 0.
void DecideSides()
{
    // Both ends run this on the same two seeds and must reach opposite answers. With seeds 7 and
    // 9, the end that drew 7 takes side 0 and the other side 1. With equal seeds the two different
    // account ids decide.
    MatchStream& stream = S().stream;
    const uint64_t localId = MatchMembers().local.accountId;
    const bool second = stream.localSeed > stream.peerSeed ||
                        (stream.localSeed == stream.peerSeed && localId >= stream.opponent.accountId);
    stream.SetSides(second ? 1 : 0, second ? 0 : 1);
    CopyLocalToSide(stream.localSide);
    // Clears what an earlier opponent left behind; TakePeerProfileParts fills the profile again on
    // a later update.
    ClearSideProfile(stream.remoteSide);
}

// Each end reports its decision and counts it only when the peer's answer comes back. When both
// have accepted, the owner sends the start row and the other end answers it, so the two enter the
// finishing step together.
void StepMatchConfirmation()
{
    MatchSession& s = S();
    // 0 means that no countdown runs: the player may take any time to decide. Only a row that
    // waits for an answer arms it.
    if (s.stepCounter > 0 && --s.stepCounter == 0) return FailMatchTimeout();
    if (s.confirmationStep == kConfirmWaiting && s.localStatus == kSideDeciding) {
        // Sending the report changes the confirmation step, so this block does not send it again
        // on the next update.
        if (s.decision == kDecisionAccept) SendAcceptReport();
        else if (s.decision == kDecisionDecline) return FailMatch(kMatchFailDeclined);
    }
    int32_t kind = 0, argument = 0;
    if (ReceiveMatchRow(&kind, &argument)) {
        switch (kind) {
        case kConfirmReport:
            if (argument == kConfirmWithdraw) {
                // The answer carries the argument back, so a withdrawal that comes too late is
                // answered as refused and the peer's status stays accepted.
                if (!IsWithdrawAllowed()) argument = kConfirmRefused;
                else s.peerStatus = kSideDeciding;
            } else if (argument == kConfirmAccept) {
                s.peerStatus = kSideAccepted;
            }
            SendConfirmationRow(false, kConfirmReportAnswer, argument);
            break;
        case kConfirmReportAnswer:
            // The awaited answer is here, so the countdown stops. A refused withdrawal matches
            // neither branch below and leaves the local acceptance in force.
            s.stepCounter = 0;
            if (argument == kConfirmWithdraw) {
                s.confirmationStep = kConfirmWaiting;
                s.localStatus = kSideDeciding;
                // The withdrawal was granted, so the player is asked again from the start.
                s.decision = kDecisionPending;
            } else if (argument == kConfirmAccept) {
                s.confirmationStep = kConfirmWaiting;
                s.localStatus = kSideAccepted;
            }
            break;
        case kConfirmStart:
            SendConfirmationRow(false, kConfirmStartAnswer, 0);
            s.confirmationStep = kConfirmStarting;
            s.subState = kStepFinishing;
            s.stepCounter = kExchangeCountdown;
            break;
        case kConfirmStartAnswer:
            s.subState = kStepFinishing;
            s.stepCounter = kExchangeCountdown;
            break;
        default: break;
        }
    }
    // Only the owner may start, otherwise both ends could send the row at once. The row handled
    // above may have changed the step, which is why the step is tested again here. The send arms
    // the countdown for the answer.
    if (s.owner && s.subState == kStepConfirmation && s.confirmationStep == kConfirmWaiting &&
        s.localStatus == kSideAccepted && s.peerStatus == kSideAccepted) {
        SendConfirmationRow(true, kConfirmStart, 0);
        s.confirmationStep = kConfirmStarting;
    }
}

// Runs after the link is up: a short delay, the exchange of seeds and entries, the confirmation,
// then a wait until all data is across. The profile blocks travel alongside from the second step
// on, so each update first looks for new parts.
void StepRankMatchSetup()
{
    MatchSession& s = S();
    TakePeerProfileParts();
    switch (s.subState) {
    case kStepSetupDelay:
        // The counter starts at 10, so ten updates pass and the row goes out on the eleventh.
        if (s.stepCounter > 0) {
            --s.stepCounter;
            return;
        }
        SendSetupRow();
        WriteLocalProfileBlock();
        StartProfileBlocks();
        s.subState = kStepSetupExchange;
        s.stepCounter = kExchangeCountdown;
        break;
    case kStepSetupExchange: {
        if (--s.stepCounter < 0) return FailMatchTimeout();
        CReliableChannel& channel = GetMatchChannel();
        if (!channel.ready) return;
        std::array<uint8_t, 256> row{};
        const int32_t length = channel.Receive(row.data(), row.size());
        // A shorter row is dropped, and the wait goes on until the countdown ends.
        if (length < kSetupRowWords * 4) return;
        // The reading order follows SendSetupRow: the seed first, then the entry.
        bytes::ByteReader reader(row.data(), size_t(length));
        s.stream.peerSeed = reader.u32be();
        ReadPeerEntry(reader);
        s.setupReceived = 1;
        DecideSides();
        s.subState = kStepConfirmation;
        s.confirmationStep = kConfirmWaiting;
        s.localStatus = s.peerStatus = kSideDeciding;
        s.stepCounter = 0;
        break;
    }
    case kStepConfirmation: StepMatchConfirmation(); break;
    case kStepFinishing:
        if (--s.stepCounter < 0) return FailMatchTimeout();
        // No message may be left unacknowledged, so that the peer surely has the last confirmation
        // row before this end goes on. The setup row and both profile blocks must be complete as
        // well.
        if (GetMatchChannel().UnacknowledgedCount() == 0 && s.setupReceived && ProfileBlocksDone()) {
            NextSendBlock();
            NextReceiveBlock();
            StartMatchStartMarker();
        }
        break;
    default: break;
    }
}

// Acts on one coded message of the match channel in the running state.
void HandleMatchMessage(const uint8_t* message, int32_t length)
{
    if (length < 1) return;
    // Gives 0 when the four bytes are not all inside the message, so a short message is not read
    // past its end.
    const auto u32At = [&](int at) {
        return length >= at + 4 ? bytes::LoadU32BE(message + at) : 0u;
    };
    switch (message[0]) {
    case kMsgMatchSignal: {
        const uint16_t kind = length >= 3 ? uint16_t(message[1] << 8 | message[2]) : 0;
        const int32_t remote = S().stream.remoteSide;
        // Sets the remote half of the barrier; SendMatchSignalOnce sets the local half and reports
        // when both are set. A short message gives kind 0 and changes nothing.
        if ((kind == 1 || kind == 2) && remote >= 0 && remote < 2) S().stream.signalFlags[remote][kind - 1] = 1;
        break;
    }
    case kMsgMatchValueA:
        if (length < 6) break;
        // The value starts at byte 2 because byte 1 is unused, as SendMatchValue writes it. Value
        // A is answered with an acknowledgement, value B is not.
        S().valueA = int32_t(u32At(2));
        SendMatchCode(kMsgMatchValueAAck);
        break;
    case kMsgMatchValueAAck: S().valueAAcknowledged = 1; break;
    case kMsgMatchValueB:
        if (length >= 6) S().valueB = int32_t(u32At(2));
        break;
    case kMsgMatchQuit: S().opponentQuit = 1; break;
    case kMsgMatchReady1: GetMatchHandshake().answer1 = 1; break;
    case kMsgMatchReady2: GetMatchHandshake().answer2 = 1; break;
    // The first sync code sets element 1 and the second element 0, so the index does not follow
    // the number of the code.
    case kMsgMatchSync1: S().startBarrier[1] = 1; break;
    case kMsgMatchSync2: S().startBarrier[0] = 1; break;
    case kMsgMatchSelectCursor: ReadSelectCursorMessage(message, length); break;
    default: break;  // 32, 33, 48, 49 and 241 change nothing; other codes are ignored
    }
}

// The readiness test: the handle follows the opponent's member slot.
bool OpponentReady()
{
    CConnectSessionMemberList& members = MatchMembers();
    return members.FindHandle(&S().opponentHandle) && members.IsHandleCurrent(S().opponentHandle);
}

void StepPlayerMatchRequester()
{
    MatchSession& s = S();
    // First waits until the opponent is a current member with a usable connection value, then
    // binds it and asks. A check that fails here just tries again on the next update, until the
    // connect countdown runs out.
    if (s.subState == kStepAwaitingOpponent) {
        if (!OpponentReady()) return;
        CConnectSessionMember copy;
        if (!MatchMembers().CopyMember(s.opponentHandle, &copy)) return;
        const int32_t value = GetPeerConnectionValue(copy);
        if (value < 0) return;
        s.stream.BindPeer(copy, value);
        s.subState = kStepRequesting;
        ResetTimers();
        SendPlayerMatchRequest();
        return;
    }
    // The counter climbs from 0 to 30 in thirty updates and the next one sends, so a request goes
    // out every 31 updates.
    if (s.stepCounter < kPlayerRequestInterval) {
        ++s.stepCounter;
        return;
    }
    s.stepCounter = 0;
    IncrementRetries();
    SendPlayerMatchRequest();
}

// The two roles search differently: the owner waits to be asked and deals with the menu's answer
// when its wait is over, while the other end picks a member of the session and asks it.
void StepMatchSearch()
{
    MatchSession& s = S();
    if (s.owner) {
        // An endless wait matches neither step below, so the owner then just stays open for
        // requests.
        if (s.subState == kStepTimedWait) {
            if (++s.stepCounter >= s.waitLength) {
                s.subState = kStepAwaitingAnswer;
                s.waitAnswer = 1;
            }
        } else if (s.subState == kStepAwaitingAnswer) {
            const int32_t answer = s.waitAnswer;
            // Values below 1000 and the value 1003 mean that there is nothing to act on yet; the 1
            // stored above is such a value. 1001 and 1002 start another wait, this time with the
            // fixed length.
            if (answer < 1000 || answer == 1003) return;
            if (answer == 1000) FailMatch(kMatchFailMenuAnswer);
            else if (answer == 1001 || answer == 1002) EnterMatchWait(false);
            else if (answer == 1004) SetMatchError(-997, GetNetwork().Session().SearchJob().State());
            else SetMatchError(-996, GetNetwork().Session().SearchJob().State());
        }
        return;
    }
    if (++s.stepCounter >= s.waitLength) return FailMatch(kMatchFailNoOpponent);
    s.stream.inputDelay = 0;
    // The stream's opponent is emptied on each pass, so an update that ends without a choice
    // leaves no old one behind.
    s.stream.opponent.Clear();
    CConnectSessionMemberList& members = MatchMembers();
    const uint64_t self = members.local.accountId;
    // Takes the first member that is neither an empty slot nor the local player; the members after
    // it are not looked at.
    for (int32_t i = 0; i < CConnectSessionMemberList::kMembers; ++i) {
        s.chosenIndex = i;
        s.searchCursor = i + 1;
        const CConnectSessionMember& m = members.members[i];
        if (m.accountId == 0 || m.accountId == self) continue;
        const int32_t value = GetPeerConnectionValue(m);
        // -1 ends the update without a choice. The scan starts again next time, until waitLength
        // is reached.
        if (value == -1) return;
        if (!IsConnectionValueAllowed(value)) return FailMatch(kMatchFailNoOpponent);
        // The pointer leads into the live member list, while the stream keeps a copy.
        // RefreshOpponentPing later uses the pointer to bring the copy's line data up to date.
        s.chosenOpponent = &m;
        s.stream.opponent = m;
        s.state = kMatchChosen;
        ResetTimers();
        s.stream.inputDelay = InputDelayForConnectionValue(value);
        return;
    }
    FailMatch(kMatchFailNoOpponent);
}

void AnswerConnectRequest(const ReceivedPacket& p, uint8_t code, uint16_t serial)
{
    // After the type come 8 bytes of account id, 1 of code, 2 of serial and 2 of zero. These are
    // the 13 bytes OnMatchConnectReply insists on.
    PacketBuffer b;
    b.PutU8(kPacketMatchConnectReply);
    b.PutU64(LocalPacketAccountId());
    b.PutU8(code);
    b.PutU16(serial);
    b.PutU16(0);
    SendPacketToSource(p, b);
}

// The connect request's answer code by match state (match mutex held).
uint8_t ConnectAnswer(const ReceivedPacket& p, uint64_t account, const uint8_t* request, size_t requestSize, bool* accepted)
{
    // Code 1 accepts, 0 refuses, and 2 means not yet: the requester ignores it and asks again at
    // its next interval.
    MatchSession& s = S();
    CConnectSessionMemberList& members = MatchMembers();
    switch (s.state) {
    case kMatchWaitRequest: {
        // A player match knows beforehand who will ask, so another account is refused.
        if (account != s.opponentHandle.accountId) return 0;
        if (!members.IsHandleConnected(s.opponentHandle)) return 2;
        CConnectSessionMember copy;
        members.CopyMember(s.opponentHandle, &copy);
        const int32_t value = GetPeerConnectionValue(copy);
        if (value < 0) return 2;
        s.stream.BindPeer(copy, value);
        *accepted = true;
        return 1;
    }
    case kMatchSearching: {
        const int index = members.FindSessionMemberIndex(account);
        // While searching, the requester must be a member of the session and its request must pass
        // the match rules.
        if (index < 0 || !AcceptMatchRequest(request, requestSize)) return 0;
        const CConnectSessionMember& m = members.members[index];
        const int32_t value = GetAllowedPeerConnectionValue(m);
        // -1 asks the requester to try again, while another negative value is a refusal for good.
        if (value == -1) return 2;
        if (value < 0) return 0;
        s.chosenIndex = index;
        s.chosenOpponent = &m;
        s.stream.BindPeer(m, value);
        *accepted = true;
        return 1;
    }
    case kMatchChosen:
    case kMatchRequested:
    case kMatchFailed:
    case kMatchError: return 0;
    // The accepted flag stays false in these states, so the link is not set up a second time.
    default:
        // Already linked: a repeated request from the opponent is answered 1 again.
        return s.stream.IsLinkUp() && s.stream.IsFromPeer(p, account) ? 1 : 0;
    }
}

}  // namespace

MatchSession::MatchSession(MatchStream& matchStream) : stream(matchStream) {}

CConnectSessionMemberList& MatchMembers()
{
    return GetNetwork().Session().Members();
}

static void ResetClosing()
{
    MatchSession& s = S();
    s.resultState = kResultIdle;
    // Slots 0 to 17 start at 0 and slots 18 to 25 at -1.
    for (int i = 0; i < 26; ++i) s.requestResults[i] = i >= 18 ? -1 : 0;
    s.failureIndex = s.failureDetail = 0;
    s.profileEntryState = kEntryUploadIdle;
    s.dataUploadState = kDataUploadIdle;
    s.dataUploadKind = -1;
    s.dataUploadData = nullptr;
    s.dataUploadLength = 0;
    s.dataUploadValue = 0;
    GetMatchSelfInfo().Reset();
    GetMatchSideSlots().Reset();
}

// Clears what belongs to one match. The state, the online mode, the match kind, the role and the
// series wins are left alone, so a caller that wants those reset must do it itself. Takes no lock.
void ResetMatchState()
{
    MatchSession& s = S();
    s.setupReceived = s.peerSummaryTaken = s.peerRecordTaken = 0;
    s.localSummaryLength = s.localRecordLength = 0;
    s.confirmationStep = kConfirmWaiting;
    s.localStatus = s.peerStatus = kSideNotAsked;
    s.failureKind = 0;
    s.waitAnswer = 0;
    s.errorCode = s.errorDetail = 0;
    s.stream.inputDelay = 0;
    s.startMarkerDone = 0;
    s.stream.ClearPeerAndReset();
    // -1 marks that the peer has not sent a value yet.
    s.valueA = s.valueB = -1;
    s.valueAAcknowledged = 0;
    GetMatchHandshake().answer1 = GetMatchHandshake().answer2 = 0;
    s.opponentQuit = 0;
    s.quitHeldFrames = 0;
    s.quitRequested = 0;
    s.windowSlide = 0;
    s.windowHiding = 0;
    // The pointer leads into the member list and must not outlast the match; RefreshOpponentPing
    // and StartMatchClosing both test it for null.
    s.chosenOpponent = nullptr;
    ResetClosing();
    ClearRelayStore();
}

int32_t GetOwnerSide()
{
    // Gives -1 until the sides are decided, because both sides of the stream are -1 until then.
    return S().owner ? S().stream.localSide : S().stream.remoteSide;
}

int32_t GetOwnerStageIndex()
{
    const CMatchMemberRecord& record = GetLocalMemberRecord();
    // Each end keeps its own choice in the local entry and the opponent's in the peer entry, so
    // both ends arrive at the same stage.
    return S().owner ? record.localEntry.stageIndex : record.peerEntry.stageIndex;
}

int32_t GetOwnerBgmIndex()
{
    const CMatchMemberRecord& record = GetLocalMemberRecord();
    return S().owner ? record.localEntry.bgmIndex : record.peerEntry.bgmIndex;
}

// Copies the line data alone, so the rest of the opponent bound at the start stays as it was. Does
// nothing without a chosen opponent or when its slot has become empty.
void RefreshOpponentPing()
{
    const CConnectSessionMember* chosen = S().chosenOpponent;
    if (chosen == nullptr || chosen->accountId == 0) return;
    S().stream.opponent.peerInfo.lineSpec.CopyFrom(chosen->peerInfo.lineSpec);
}

// Goes further than ResetMatchState: the state, role, owner flags, timers and decision are reset
// too. The online mode and the match kind survive; ClearMatchSession resets those.
void ResetMatchSessionRecord()
{
    MatchSession& s = S();
    s.state = kMatchIdle;
    s.subState = kStepNone;
    ClearHandle();
    s.owner = s.direct = s.directWait = 0;
    ResetTimers();
    s.connectCountdown = s.searchCursor = s.chosenIndex = 0;
    s.decision = kDecisionNone;
    s.summaryExchange = 1;
    ResetMatchState();
}

void ClearMatchSession()
{
    S().endlessWait = 0;
    S().onlineMode = 0;
    S().matchKind = 0;
    ResetMatchSessionRecord();
}

void StartMatchConnect(int32_t role, uint64_t opponentAccountId)
{
    std::lock_guard lock(MatchMutex());
    ClearHandle();
    ResetMatchState();
    MatchSession& s = S();
    // Only the account id is known at this point. OpponentReady completes the handle once the
    // opponent shows up among the members, so the old handle has to be cleared before this line.
    s.opponentHandle.accountId = opponentAccountId;
    s.role = role;
    ResetTimers();
    s.connectCountdown = kConnectCountdown;
    // Role 1 asks for the connection, any other role waits to be asked. Both have 600 updates
    // before error -991.
    if (role == 1) {
        s.state = kMatchSendRequest;
        s.subState = kStepAwaitingOpponent;
    } else {
        s.state = kMatchWaitRequest;
    }
}

void StartMatchWait()
{
    std::lock_guard lock(MatchMutex());
    ClearHandle();
    ResetMatchState();
    EnterMatchWait(true);
}

// Called at the start of a wait and again when the menu's answer restarts it. The caller holds the
// match mutex.
void EnterMatchWait(bool random)
{
    MatchSession& s = S();
    s.state = kMatchSearching;
    s.stepCounter = 0;
    s.retries = 0;
    // The end that does not own the session always gets the fixed search length; the random one is
    // for owners.
    if (!s.owner) {
        s.waitLength = kSearchFrames;
        return;
    }
    s.waitAnswer = 0;
    s.subState = s.endlessWait ? kStepEndlessWait : kStepTimedWait;
    // Length 0 ends the wait on the next update. A random wait is 2 to 5 times 180, so 360, 540,
    // 720 or 900 updates, which keeps two owners from giving up in step.
    if (s.direct && !s.directWait) s.waitLength = 0;
    else if (random) s.waitLength = (MatchSessionRandom().Next() % 4 + 2) * 180;
    else s.waitLength = 300;
}

void StopMatchSession()
{
    std::lock_guard lock(MatchMutex());
    S().state = kMatchIdle;
    ClearHandle();
    ResetMatchState();
}

void ResetMatchConnection()
{
    // This call takes the match mutex and releases it again, so the two extra channels are reset
    // outside it.
    StopMatchSession();
    GetAuxSendChannel().Reset();
    GetAuxReceiveChannel().Reset();
}

void ResetMatchWithRoomSeed(uint32_t roomMatchSerial)
{
    std::lock_guard lock(MatchMutex());
    ClearHandle();
    ResetMatchState();
    MatchSession& s = S();
    s.roomMatchSerial = roomMatchSerial;
    // Must follow ResetMatchState, which clears the stream. The serial gives both ends the same
    // seeds, and the sides stay open until the link is up.
    s.stream.matchSeed = s.stream.localSeed = s.stream.peerSeed = roomMatchSerial;
    s.stream.localSide = s.stream.remoteSide = -1;
}

void ResetMatchSession()
{
    std::lock_guard lock(MatchMutex());
    ResetMatchSessionRecord();
}

void ShutdownMatchSession()
{
    std::lock_guard lock(MatchMutex());
    ClearMatchSession();
}

// Closes the link at once, unlike SetMatchError, which only records the state and its codes. The
// failure kind stays until the next reset.
void FailMatch(int32_t kind)
{
    S().state = kMatchFailed;
    S().failureKind = kind;
    CloseMatchLink();
}

void FailMatchTimeout()
{
    FailMatch(kMatchFailTimeout);
}

void SetMatchError(int32_t code, int32_t detail)
{
    S().state = kMatchError;
    S().errorCode = code;
    S().errorDetail = detail;
}

void EnterMatchRunning()
{
    S().state = kMatchRunning;
    ResetTimers();
}

void CloseMatchLink()
{
    GetMatchChannel().Reset();
    ResetBlockTransfer();
}

// Runs on both ends: on the answering one when it accepts the request, on the asking one when the
// reply says 1. The opponent must already be stored in the stream, because the channel and the
// blocks are bound to it here.
void OnMatchConnectAccepted()
{
    MatchSession& s = S();
    s.stream.Reset();
    s.stream.SetLinkUp();
    GetMatchChannel().ResetWithPeer(PacketPeerOf(s.stream.opponent));
    // Drawn anew for each link. In a rank match it goes to the peer in the setup row and decides
    // the sides.
    s.stream.localSeed = uint32_t(MatchSessionRandom().Next());
    if (s.onlineMode == 2) {
        SetPlayerMatchSides();
        if (!s.summaryExchange) {
            StartMatchStartMarker();
        } else {
            // The order counts: the transfer is set up first, then the local image is written, and
            // the start then sends the length that was written.
            SetUpProfileBlocks();
            WriteLocalProfileBlock();
            StartProfileBlocks();
            CopyLocalToSide(s.stream.localSide);
            ClearSideProfile(s.stream.remoteSide);
            s.state = kMatchExchange;
            s.stepCounter = kSummaryCountdown;
        }
    } else {
        SetUpProfileBlocks();
        s.decision = kDecisionPending;
        // The opponent joins the account cache with its network information.
        RegisterUserNetInfo(s.stream.opponent.account, s.stream.opponent.onlineId);
        // A rank match does not know its sides yet, so the side profiles are left alone until
        // DecideSides.
        s.state = kMatchSetup;
        s.subState = kStepSetupDelay;
        s.stepCounter = 10;
    }
    // The step counter is not cleared here, as ResetTimers would do, because it already holds the
    // countdown of the new state.
    s.retries = 0;
    s.waitLength = 0;
}

void SendMatchCode(uint8_t code)
{
    const uint8_t message[2] = {code, 0};
    GetMatchChannel().Send(message, sizeof message);
}

void SendMatchValue(uint8_t code, uint32_t value)
{
    uint8_t message[6] = {code, 0};
    bytes::StoreU32BE(message + 2, value);
    GetMatchChannel().Send(message, sizeof message);
}

void SendConfirmationRow(bool restart, MatchConfirmationKind kind, int32_t argument)
{
    uint8_t row[12] = {};
    // Kind, argument and a zero count of further words make 12 bytes, the least ReceiveMatchRow
    // accepts.
    bytes::StoreU32BE(row, uint32_t(kind));
    bytes::StoreU32BE(row + 4, uint32_t(argument));
    GetMatchChannel().Send(row, sizeof row);
    // Only rows that expect an answer restart the countdown; answers are sent without it.
    if (restart) S().stepCounter = kExchangeCountdown;
}

void SendAcceptReport()
{
    SendConfirmationRow(true, kConfirmReport, kConfirmAccept);
    S().confirmationStep = kConfirmReportSent;
}

// Possible only after the peer has confirmed the local acceptance and before the start row has
// come. False means that nothing was sent.
bool WithdrawMatchAcceptance()
{
    std::lock_guard lock(MatchMutex());
    MatchSession& s = S();
    if (s.state != kMatchSetup || s.subState != kStepConfirmation || s.confirmationStep != kConfirmWaiting ||
        s.localStatus != kSideAccepted)
        return false;
    SendConfirmationRow(true, kConfirmReport, kConfirmWithdraw);
    // The local status stays accepted until the peer answers, since the peer may refuse the
    // withdrawal.
    s.decision = kDecisionWithdrawn;
    s.confirmationStep = kConfirmReportSent;
    return true;
}

bool ReceiveMatchRow(int32_t* kind, int32_t* argument)
{
    CReliableChannel& channel = GetMatchChannel();
    if (!channel.ready) return false;
    uint8_t row[256];
    const int32_t length = channel.Receive(row, sizeof row);
    // A row that is too short has already been taken from the channel, so it is lost rather than
    // tried again.
    if (length < 12) return false;
    // The n further words the row announces are dropped; they must lie within the message.
    const uint32_t extra = bytes::LoadU32BE(row + 8);
    // Dividing the length avoids the overflow that multiplying a huge count by 4 could cause. A
    // message of 20 bytes may announce at most (20 - 12) / 4 = 2 words.
    if (extra > uint32_t(length - 12) / 4) return false;
    *kind = int32_t(bytes::LoadU32BE(row));
    *argument = int32_t(bytes::LoadU32BE(row + 4));
    return true;
}

bool IsWithdrawAllowed()
{
    const MatchSession& s = S();
    // Only the owner sends the start row, so only the owner can have gone too far to let the peer
    // withdraw: when its own acceptance stands, when the report of it is on its way, or when the
    // start was sent.
    if (!s.owner) return true;
    return !((s.confirmationStep == kConfirmWaiting && s.localStatus == kSideAccepted) ||
             (s.confirmationStep == kConfirmReportSent && s.localStatus == kSideDeciding) ||
             s.confirmationStep == kConfirmStarting);
}

void SendPlayerMatchRequest()
{
    PacketBuffer b;
    // The account id and the serial make 10 bytes after the type, the length OnMatchConnectRequest
    // expects in mode 2.
    b.PutU8(kPacketMatchConnectRequest);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(0);
    SendPacketToPeer(PacketPeerOf(S().stream.opponent), b);
}

void SendRankMatchRequest()
{
    MatchSession& s = S();
    // The first request counts as well, so the retry limit in UpdateMatchSession covers all
    // requests sent.
    IncrementRetries();
    s.stepCounter = 0;
    PacketBuffer b;
    b.PutU8(kPacketMatchConnectRequest);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(0);
    std::array<uint8_t, kMatchRequestBytes> request{};
    bytes::SpanWriter writer(request);
    WriteMatchRequest(writer);
    b.Put(request.data(), request.size());
    SendPacketToPeer(PacketPeerOf(s.stream.opponent), b);
    s.state = kMatchRequested;
}

void OnMatchConnectRequest(ReceivedPacket& p)
{
    const int32_t mode = S().onlineMode;
    // In mode 1 the match request of 92 bytes follows the serial and the account id, which makes
    // 102; in mode 2 the packet ends after those 10.
    const uint32_t expected = mode == 1 ? 2 + 8 + kMatchRequestBytes : 10;
    if ((mode != 1 && mode != 2) || p.Remaining() != expected) return DropPacket(p, "connect request of the wrong length");
    uint64_t account = 0;
    uint16_t serial = 0;
    p.ReadU64(&account);
    p.ReadU16(&serial);
    // The storefront's sender names the requester: a request declaring another account is refused.
    if (p.sender != account) return DropPacket(p, "connect request declaring another account");
    std::lock_guard lock(MatchMutex());
    // An idle session sends no answer at all, so the requester goes on asking until its own limit.
    if (S().state == kMatchIdle) return;
    bool accepted = false;
    // The two reads above moved the cursor past the id and the serial, so it now points at the
    // match request.
    const uint8_t code = ConnectAnswer(p, account, p.Cursor(), p.Remaining(), &accepted);
    // The link is brought up before the answer goes out, so the channel is ready when the
    // requester learns of it and starts to send.
    if (accepted && !S().stream.IsLinkUp()) OnMatchConnectAccepted();
    AnswerConnectRequest(p, code, serial);
}

void OnMatchConnectReply(ReceivedPacket& p)
{
    if (p.Remaining() != 13) return DropPacket(p, "connect reply of the wrong length");
    // A request may be sent several times and so may its answer; once the link is up, further
    // replies have nothing to do.
    if (S().stream.IsLinkUp()) return;
    uint64_t account = 0;
    uint8_t result = 0;
    p.ReadU64(&account);
    p.ReadU8(&result);
    std::lock_guard lock(MatchMutex());
    MatchSession& s = S();
    if (!s.stream.IsFromPeer(p, account)) return DropPacket(p, "connect reply not from the opponent");
    // A late reply must not revive a match that has failed or been stopped in the meantime.
    if (s.state != kMatchSendRequest && s.state != kMatchRequested) return;
    // Code 2 matches neither branch: the state stays and the next interval sends the request
    // again.
    if (result == 1) OnMatchConnectAccepted();
    else if (result != 2) FailMatch(kMatchFailNoOpponent);
}

// The player gives up the wait for an opponent with the cancel button of the online menus'
// controlling pad (a direct connection reads no pad), hearing the cancel sound; a pending lobby
// join gives it up silently.
static bool MatchWaitWithdrawn(const MatchSession& s)
{
    if (IsLobbyJoinRequestPending()) return true;
    CPadState pad;
    const int32_t controlling = OnlineMenuControllingPad();
    if (s.direct == 0 && controlling >= 0) pad.ReadPad(controlling, 0);
    if (!pad.IsCancelPressed()) return false;
    CSoundEffect_Manager::PlaySystemSe(kMatchCancelSound);
    return true;
}

// The rank match watches its game session: a session that failed or lost its last opponent ends
// the match, and the player or a pending lobby join cancels it.
static void WatchGameSession()
{
    MatchSession& s = S();
    const CGameSessionJoinedRoomManager& room = GetNetwork().Session().GetJoinedRoomManager();
    const int32_t status = room.GetStatus();
    const int32_t roomState = room.State();
    const int32_t members = MatchMembers().count;
    // Two ways to have ended: status 4 together with room state 8, or a negative status.
    const bool ended = (status == 4 && roomState == 8) || (status != 4 && status < 0);
    switch (s.state) {
    case kMatchSetup:
        if (status == -1 || members == 1) FailMatch(kMatchFailSessionEndedInSetup);
        break;
    case kMatchSearching:
    case kMatchWaitRequest:
    case kMatchSendRequest:
    case kMatchChosen:
    case kMatchRequested:
    case kMatchMarker:
    case kMatchExchange:
    case kMatchError:
        // Before the link is up, being alone in the session is normal for an owner who waits, so
        // the member count matters only afterwards.
        if (!s.stream.IsLinkUp()) {
            if (ended) FailMatch(kMatchFailNoOpponent);
        } else if (ended || members == 1) {
            FailMatch(kMatchFailSessionEnded);
        }
        break;
    default: break;
    }
    // An endless wait cannot be withdrawn here, and neither can a match whose link is already up.
    if (!s.endlessWait && !s.stream.IsLinkUp() && MatchWaitWithdrawn(s)) FailMatch(kMatchFailCancelled);
}

static void StepPlayerMatchExchange()
{
    MatchSession& s = S();
    // The countdown starts at 1200. Running out is recorded as an error, not as a timeout failure
    // as in the rank match.
    if (--s.stepCounter < 0) return SetMatchError(-991, 0);
    TakePeerProfileParts();
    if (ProfileBlocksDone()) {
        NextSendBlock();
        NextReceiveBlock();
        StartMatchStartMarker();
    }
}

// Takes the mutex for the whole step, so a packet handler sees the session before or after an
// update but not in the middle. The result steps run ahead of the state switch because an early
// return below would skip them.
void UpdateMatchSession()
{
    std::lock_guard lock(MatchMutex());
    MatchSession& s = S();
    GetNetwork().Session().GetJoinedRoomManager().PollRequestSlots();
    StepMatchResult();
    StepProfileEntryUpload();
    if (s.onlineMode == 1) WatchGameSession();
    switch (s.state) {
    case kMatchWaitRequest:
        if (--s.connectCountdown < 0) return SetMatchError(-991, 0);
        // Called for its effect on the handle, not for its result: ConnectAnswer checks the handle
        // when the opponent's request arrives.
        OpponentReady();
        break;
    case kMatchSendRequest:
        if (--s.connectCountdown < 0) return SetMatchError(-991, 0);
        StepPlayerMatchRequester();
        break;
    case kMatchSearching: StepMatchSearch(); break;
    case kMatchChosen: SendRankMatchRequest(); break;
    case kMatchRequested:
        // A new request goes out 60 updates after the last one, as each send sets the counter back
        // to 0.
        if (++s.stepCounter < kRequestInterval) break;
        if (s.retries <= kMaxRankRequests) SendRankMatchRequest();
        else FailMatchTimeout();
        break;
    case kMatchSetup: StepRankMatchSetup(); break;
    case kMatchMarker: StepStartMarker(); break;
    case kMatchExchange: StepPlayerMatchExchange(); break;
    case kMatchRunning: {
        // The reason is 0 outside a rank-match network battle.
        if (const int32_t reason = GetMatchDisconnectReason(); reason != 0) {
            NetworkLayerStatus& status = GetNetworkLayerStatus();
            // Only the first reason is kept, so a later problem does not hide what ended the
            // battle.
            if (status.battleEndCode == 0) status.battleEndCode = reason;
        }
        CReliableChannel& channel = GetMatchChannel();
        if (s.stream.localSide < 0 || !channel.ready) break;
        uint8_t message[128];
        // Takes one message per update; further ones wait in the channel.
        const int32_t length = channel.Receive(message, sizeof message);
        if (length > 0) HandleMatchMessage(message, length);
        break;
    }
    default: break;
    }
}

// Serves as the goodbye: the id alone tells the peer that this end is finished, and the answer
// comes back through OnMatchPingReply.
void SendMatchPing()
{
    PacketBuffer b;
    b.PutU8(kPacketMatchPing);
    b.PutU64(LocalPacketAccountId());
    SendPacketToPeer(PacketPeerOf(S().stream.opponent), b);
}

void EndMatchLink()
{
    CloseMatchLink();
    // The next update finds this state and starts the uploads.
    S().resultState = kResultGoodbyeDone;
    ResetTimers();
}

namespace {

// Both ends have seen the other's end: the link is closed.
void NoteMatchEndSeen(bool acknowledged)
{
    // Two separate facts are collected: the peer answered our goodbye, and the peer sent its own.
    // They may come in either order, and the second one closes the link.
    MatchStream& stream = S().stream;
    if (acknowledged) stream.endAcknowledged = 1;
    else stream.peerEnded = 1;
    if (stream.peerEnded && stream.endAcknowledged) EndMatchLink();
}

}  // namespace

void StartMatchClosing()
{
    std::lock_guard lock(MatchMutex());
    MatchSession& s = S();
    // Only an idle result may start, so calling this again does not restart a goodbye or an
    // upload.
    if (s.resultState != kResultIdle) return;
    s.stream.closing = 0;
    s.stream.closingWord = 0;
    SendMatchPing();
    s.resultState = kResultGoodbye;
    if (s.chosenOpponent) {
        const int32_t value = GetAllowedPeerConnectionValue(*s.chosenOpponent);
        // Sets the spacing of the goodbye pings, with 0 as the lower bound: a connection value of
        // 5 gives 3, and StepMatchResult then waits 2 * 3 = 6 updates.
        s.stream.inputDelay = uint8_t(value > 2 ? value - 2 : 0);
    }
    ResetTimers();
}

void FinishMatchWithoutGoodbye()
{
    std::lock_guard lock(MatchMutex());
    CloseMatchLink();
    S().stream.closing = 0;
    S().stream.closingWord = 0;
    // Uploads start here only when no closing has begun; otherwise that closing leads to them
    // itself.
    if (S().resultState == kResultIdle) StartMatchResultUploads();
}

void StartMatchResultUploads()
{
    MatchSession& s = S();
    // No start marker, no uploads.
    if (!s.startMarkerDone) {
        s.resultState = kResultFinished;
        return;
    }
    // Using up the marker ties each round of uploads to one started match.
    s.startMarkerDone = 0;
    s.resultState = kResultUploading;
    CNetworkPlayerProfile& profile = GetLocalProfile();
    // Raised before the uploads are started, and held at the largest value instead of overflowing.
    if (profile.matchCount < INT64_MAX) ++profile.matchCount;
    // 1 means started and -1 not started. StepMatchResult looks for the negative entries when it
    // picks the failure to show.
    s.requestResults[0] = UploadSessionCounters() ? 1 : -1;
    s.requestResults[1] = UploadProfileToCloud(1) ? 1 : -1;
    StartSelfInfoUploads();
}

void SetMatchFailureSummary(int32_t index, int32_t detail)
{
    S().failureIndex = index;
    S().failureDetail = detail;
}

bool IsMatchResultDone()
{
    // Relies on the order of the result states: Finished and what comes after it count as done.
    return S().resultState >= kResultFinished;
}

void StepMatchResult()
{
    MatchSession& s = S();
    switch (s.resultState) {
    case kResultGoodbye:
        // A broken link cannot finish the goodbye: close it now.
        if (GetMatchNetworkProblem() != 0) {
            EndMatchLink();
            break;
        }
        s.stepCounter++;
        if (s.stepCounter < 2 * int32_t(s.stream.inputDelay)) break;
        // One ping went out in StartMatchClosing and two more are sent here. When the third wait
        // ends without an end from the peer, the link is closed anyway.
        if (s.retries >= 2) {
            EndMatchLink();
            break;
        }
        IncrementRetries();
        s.stepCounter = 0;
        SendMatchPing();
        break;
    case kResultGoodbyeDone: StartMatchResultUploads(); break;
    case kResultUploading: {
        // Poll every group each frame, even when an earlier one still runs.
        bool running = PollCounterAndProfileUploads();
        running = PollSelfInfoUploads() || running;
        if (running) break;
        // The first failure is the summary.
        if (s.failureIndex < 1 || s.failureIndex > 5) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (s.requestResults[slot] >= 0) continue;
                SetMatchFailureSummary(slot + 1, GetCloudSlotResult(slot));
                break;
            }
        }
        PickSelfInfoFailure();
        s.resultState = kResultFinished;
        break;
    }
    case kResultCheckSelfInfo: s.resultState = GetMatchSelfInfo().valid ? kResultSelfInfoUploading : kResultFinished; break;
    case kResultSelfInfoUploading:
        if (PollSelfInfoUploads()) break;
        PickSelfInfoFailure();
        s.resultState = kResultFinished;
        break;
    // The two settling states each take one update and change nothing else, so the finish comes
    // two updates later.
    case kResultSettling: s.resultState = kResultSettled; break;
    case kResultSettled: s.resultState = kResultFinished; break;
    default: break;
    }
}

// Returns the flag for the answer to the peer's goodbye: 1 tells it that its end was noted, 0 that
// it has to wait because this end is still closing. Without a link the flag is 1, so a peer that
// finishes late is not held up.
uint8_t OnMatchPing(uint64_t account, const ReceivedPacket& p)
{
    uint8_t flag = 1;
    if (!S().stream.IsLinkUp()) return flag;
    std::lock_guard lock(MatchMutex());
    MatchStream& stream = S().stream;
    if (!stream.IsFromPeer(p, account)) return flag;
    if (stream.closing) flag = 0;
    else if (!stream.endAcknowledged) NoteMatchEndSeen(false);
    return flag;
}

void OnMatchPingReply(ReceivedPacket& p)
{
    // 8 bytes of account id and 1 of flag.
    if (p.Remaining() != 9 || !S().stream.IsLinkUp()) return;
    uint64_t account = 0;
    uint8_t flag = 0;
    p.ReadU64(&account);
    p.ReadU8(&flag);
    std::lock_guard lock(MatchMutex());
    MatchStream& stream = S().stream;
    if (!stream.IsFromPeer(p, account)) return DropPacket(p, "end answer not from the opponent");
    if (stream.endAcknowledged) return;
    // The peer is there but not ready, so the wait and the retries start again instead of running
    // out.
    if (flag == 0) ResetTimers();
    else NoteMatchEndSeen(true);
}

bool MatchSessionPacketHooks::IsMember(uint64_t storeId)
{
    // Empty member slots hold id 0, so 0 must not be looked up or it could match one of them.
    return storeId != 0 && MatchMembers().FindSessionMemberIndex(storeId) >= 0;
}

// Handles the connection packets and the goodbye answer here and passes other types on to the
// stream.
void MatchSessionPacketHooks::OnMatchPacket(ReceivedPacket& p)
{
    switch (p.Type()) {
    case kPacketMatchConnectRequest: OnMatchConnectRequest(p); break;
    case kPacketMatchConnectReply: OnMatchConnectReply(p); break;
    case kPacketMatchPingReply: OnMatchPingReply(p); break;
    default: GetMatchStream().HandlePacket(p); break;
    }
}

void MatchSessionPacketHooks::OnRoomPacket(ReceivedPacket& p) { GetNetworkRoom().OnRoomPacket(p); }

void MatchSessionPacketHooks::RefreshRoomMember(uint64_t storeId) { GetNetworkRoom().RefreshMember(storeId); }

bool MatchSessionPacketHooks::IsBattleMatchPeer(uint64_t storeId)
{
    const MatchStream& stream = GetMatchStream();
    // All three must hold: a network battle, a live link and the same account. An opponent left
    // over from a closed link does not count.
    return stream.networkBattle && stream.IsLinkUp() && stream.opponent.accountId == storeId;
}
