/*
 * Runs one game session from create or join to leave, as a state machine that Poll advances, with
 * a table of member accounts beside it. A caller uses Prepare, fills in the held request, calls
 * StartEntry, then polls until Poll returns false; entry passes through a members read before the
 * session counts as joined. UpdateBackground then sends the owner's periodic touch and steps the
 * outgoing session messages. Lobby callbacks change the same account table and status, so the
 * table, the event flags and the message slots are used under mutex_.
 */
#include "platform/sessions/joinedroom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/signaling.h"
#include "platform/storefront/steamsession.h"

namespace {

// Counted in calls of UpdateBackground, not in time, so the real delay follows the rate at which
// that method is called.
constexpr int32_t kMessageResendFrames = 120;
// Counts resends after the first send, so a message goes out at most five times before its slot
// fails.
constexpr int32_t kMessageRetries = 4;

// Yields 0 when there is no storefront client, so callers must be ready for an id that names no
// user.
uint64_t OwnUserId()
{
    host::store::Client* client = GetStorefrontClient();
    return client ? client->GetSteamID() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Account list

void CJoinedSessionAccountList::SetOwner(const CNpAccountId& newOwner)
{
    // The comparison has to come before the assignment: confirmation means that two successive
    // calls named the same id. The first call only stores the owner, the second one with that id
    // sets the flag.
    if (owner.valid && owner.id == newOwner.id) ownerConfirmed = 1;
    owner = newOwner;
}

// Matches on the id alone and ignores the account's word. With a join time given, that must match
// too, which tells one stay of a member from a later stay of the same account.
int CJoinedSessionAccountList::FindAccount(const CNpAccountId& account, const uint64_t* joinTime) const
{
    for (int i = 0; i < kEntries; ++i) {
        const CJoinedSessionAccountEntry& e = entries[i];
        if (e.account.valid && e.account.id == account.id && (joinTime == nullptr || e.joinTime == *joinTime)) return i;
    }
    return -1;
}

// Returns the index of the new entry, or -1 both when the id is already listed and when the table
// is full. Callers use the -1 to avoid announcing a member twice.
int CJoinedSessionAccountList::AddAccount(const CNpAccountId& account, uint64_t joinTime)
{
    if (FindAccount(account, nullptr) >= 0) return -1;
    for (int i = 0; i < kEntries; ++i) {
        if (entries[i].account.valid) continue;
        // Entries are reused, so a failure mark from an earlier occupant must not pass to the new
        // account.
        flags[i] = 0;
        entries[i].account = SetAccountIdRecord(account.id, account.word);
        entries[i].joinTime = joinTime;
        return i;
    }
    return -1;
}

bool CJoinedSessionAccountList::RemoveAccount(const CNpAccountId& account)
{
    const int index = FindAccount(account, nullptr);
    if (index < 0) return false;
    ClearEntry(index);
    return true;
}

// Leaves a hole instead of moving later entries down, so the indexes of other members stay valid.
// AddAccount fills the first hole it meets.
void CJoinedSessionAccountList::ClearEntry(int index)
{
    if (index < 0 || index >= kEntries) return;
    entries[index] = CJoinedSessionAccountEntry();
    flags[index] = 0;
}

void CJoinedSessionAccountList::Clear()
{
    *this = CJoinedSessionAccountList();
}

// Takes the -1 of a failed FindAccount without harm, which lets FailSlot pass the search result
// straight in.
void CJoinedSessionAccountList::MarkFailed(int index)
{
    if (index >= 0 && index < kEntries && entries[index].account.valid) flags[index] |= 1;
}

std::string SessionMessageText(int32_t value)
{
    char text[32];
    // The star takes its width from the argument 3, and 0 is the number padded to it, so a value
    // of 7 gives "000:7". The prefix must stay in step with IsSessionMessageText.
    std::snprintf(text, sizeof text, "%0*d:%d", 3, 0, value);
    return text;
}

bool IsSessionMessageText(const char* text)
{
    return text != nullptr && std::strncmp(text, "000:", 4) == 0;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

CGameSessionJoinedRoomManager::CGameSessionJoinedRoomManager()
{
    Reset();
}

CGameSessionJoinedRoomManager::~CGameSessionJoinedRoomManager()
{
    // Requests are ended before the listeners go. The listeners must go too, because the lobby
    // manager holds this object as a raw pointer and would otherwise call into a destroyed
    // manager.
    Close(false);
    if (lobbies_) lobbies_->RemoveListeners(this);
    lobbies_ = nullptr;
}

void CGameSessionJoinedRoomManager::Reset()
{
    state_ = 0;
    user_ = 0;
    observer_ = nullptr;
    touchError_ = error_ = 0;
    // The value 4 means that no status has been forced, and GetStatus then derives its answer from
    // state_.
    statusWord_ = 4;
    statusDetail_ = 0;
    receivedMessage_ = 0;
    messageValue_ = 0;
    member_.Reset();
    for (int i = 0; i < kSlots; ++i) ReleaseRequestSlot(i);
    {
        std::lock_guard lock(mutex_);
        accounts_.Clear();
        eventFlags_ = 0;
        ClearMessages();
    }
    // The lobby handlers are registered once for the manager's life: a later Reset must not make
    // every lobby event arrive twice.
    if (lobbies_ == nullptr) {
        SteamSessionManager& lobbies = GetSteamSessionManager();
        lobbies_ = &lobbies;
        lobbies.AddListener(SteamSessionManager::kMemberChange,
                            [](void* self, const host::store::Event& e) {
                                static_cast<CGameSessionJoinedRoomManager*>(self)->OnLobbyChatUpdate(e);
                            },
                            this);
        lobbies.AddListener(SteamSessionManager::kChatMessage,
                            [](void* self, const host::store::Event& e) {
                                static_cast<CGameSessionJoinedRoomManager*>(self)->OnLobbyChatMessage(e);
                            },
                            this);
    }
}

// Returns true when a new operation must not begin, and leaves the reason in error_. When nothing
// is refused, error_ keeps its earlier value.
bool CGameSessionJoinedRoomManager::RefuseWhileBusy()
{
    const int32_t refusal = member_.BusyRefusal(IsIdle());
    if (refusal != 0) error_ = refusal;
    return refusal != 0;
}

// Empties what an earlier session left behind, so that old members, event flags and unfinished
// messages can't leak into the next entry.
void CGameSessionJoinedRoomManager::ResetRequest()
{
    member_.held.ClearJobWords();
    member_.held.Drop();
    std::lock_guard lock(mutex_);
    accounts_.Clear();
    eventFlags_ = 0;
    ClearMessages();
}

// ---------------------------------------------------------------------------------------------
// Create, join, leave

bool CGameSessionJoinedRoomManager::Prepare(int32_t kind)
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    statusWord_ = 4;
    statusDetail_ = 0;
    member_.ClearLast();
    if (member_.InSession()) {
        Fail(-996);
        return true;
    }
    ResetRequest();
    if (kind == kCreateRequest) member_.held.Hold(kind, std::make_unique<CNpCppWebApiSessionManagerCreateGameSession>());
    else member_.held.Hold(kind, std::make_unique<CNpCppWebApiSessionManagerJoinGameSessionAsPlayer>());
    return true;
}

CNpCppWebApiSessionManagerCreateGameSession* CGameSessionJoinedRoomManager::GetCreateRequest()
{
    // The kind is passed along with the type, so the lookup is tied to the request that Prepare
    // held under that same kind.
    return member_.held.As<CNpCppWebApiSessionManagerCreateGameSession>(kCreateRequest);
}

CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* CGameSessionJoinedRoomManager::GetJoinRequest()
{
    return member_.held.As<CNpCppWebApiSessionManagerJoinGameSessionAsPlayer>(kJoinRequest);
}

// Follows the return rule of Prepare: true says the call was taken, not that it worked. The checks
// run in order, so a missing request (-995) is reported before a missing user (-994).
bool CGameSessionJoinedRoomManager::StartEntry(int32_t kind)
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    statusWord_ = 4;
    member_.ClearLast();
    if (member_.InSession()) Fail(-996);
    else if (member_.held.As<CNpCppWebApiBase>(kind) == nullptr) Fail(-995);
    else if (user_ == 0) Fail(-994);
    else return StartRequest();
    return true;
}

bool CGameSessionJoinedRoomManager::StartRequest()
{
    // Either the request can start at once, or its preparation is still under way and Poll starts
    // it from kPreparing once the worker is done.
    if (member_.held.BeginPreparation()) StartHeldRequest();
    else state_ = kPreparing;
    return true;
}

void CGameSessionJoinedRoomManager::StartHeldRequest()
{
    const int32_t failure = member_.held.StartHeld(member_.held.Kind() == kCreateRequest || member_.held.Kind() == kJoinRequest, user_, -986);
    if (failure != 0) Fail(failure);
    else state_ = kRequesting;
}

bool CGameSessionJoinedRoomManager::StartLeave()
{
    // A leave asked for while another operation runs is put off, not lost: Poll takes it up again
    // at its start.
    if (member_.PutOffLeave(IsIdle())) return true;
    error_ = 0;
    statusWord_ = 4;
    statusDetail_ = 0;
    // With no session or no user there is nothing to send, so the leave finishes on the spot. The
    // state still becomes kLeft, and error_ tells which of the two was missing, the session being
    // checked first.
    if (!member_.InSession() || user_ == 0) {
        const int32_t code = !member_.InSession() ? -974 : -994;
        state_ = kLeft;
        Close(false);
        error_ = code;
        return true;
    }
    // Touches and messages stop before the leave request goes out, so neither goes on for a
    // session this user is leaving.
    StopTouch();
    {
        std::lock_guard lock(mutex_);
        ClearMessages();
    }
    member_.StartLeave<CNpCppWebApiSessionManagerLeaveGameSession>(kLeaveRequest, user_);
    state_ = kLeaving;
    return true;
}

// Drops everything tied to the session but leaves state_ to the caller, which sets it beforehand.
// The mutex is taken in two short scopes, so it isn't held while the request slots and the touch
// are ended.
void CGameSessionJoinedRoomManager::Close(bool keepLast)
{
    {
        std::lock_guard lock(mutex_);
        accounts_.Clear();
        eventFlags_ = 0;
    }
    for (int i = 0; i < kSlots; ++i) ReleaseRequestSlot(i);
    StopTouch();
    {
        std::lock_guard lock(mutex_);
        ClearMessages();
    }
    member_.Close(keepLast);
}

// ---------------------------------------------------------------------------------------------
// Members read and request slots

bool CGameSessionJoinedRoomManager::PrepareMembersRead()
{
    if (!member_.InSession()) return false;
    ReleaseRequestSlot(kSlotMembers);
    slots_[kSlotMembers].kind = 1;
    slots_[kSlotMembers].request = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>();
    return true;
}

bool CGameSessionJoinedRoomManager::StartMembersRead(bool again)
{
    if (!member_.InSession()) {
        Fail(-981);
        return true;
    }
    ReleaseRequestSlot(kSlotMembers);
    auto read = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>();
    // Counts only successive rereads. Poll compares it with kMembersReadRepeats, which keeps
    // members who leave one after another from causing endless reads.
    repeat_ = again ? repeat_ + 1 : 0;
    read->SetSessionCount(1);
    read->SetSessionId(0, member_.sessionId);
    // Owner with online id (0x02), maximum members (0x10) and the member list (0x20).
    read->SetFieldMask(50, 64);
    {
        std::lock_guard lock(mutex_);
        // Must be cleared before the read starts: a leave event that sets 0x2 during the read then
        // shows that the returned list may still name someone who has gone.
        eventFlags_ &= ~(0x2u | 0x100u);
    }
    Slot& slot = slots_[kSlotMembers];
    slot.kind = 1;
    slot.result = 0;
    const bool started = read->Start(uintptr_t(user_));
    // The request is stored even if it failed to start, so the slot owns it and the next release
    // cleans it up.
    slot.request = std::move(read);
    if (started) state_ = kReadingMembers;
    else Fail(-980);
    return true;
}

bool CGameSessionJoinedRoomManager::PrepareSlot(int index)
{
    // Search attributes and session properties are only prepared by the user who created the
    // session, as member_.owner is set for a create and cleared for a join.
    if (index < 0 || index > kSlotPatch || !member_.InSession() || member_.owner == 0) return false;
    ReleaseRequestSlot(index);
    Slot& slot = slots_[index];
    switch (index) {
    case kSlotPut:
        slot.kind = 3;
        slot.request = std::make_unique<CNpCppWebApiSessionManagerPutGameSessionSearchAttributes>();
        break;
    case kSlotPatch:
        slot.kind = 4;
        slot.request = std::make_unique<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes>();
        break;
    default:
        slot.kind = 2;
        slot.request = std::make_unique<CNpCppWebApiSessionManagerSetGameSessionProperties>();
        break;
    }
    return true;
}

CNpCppWebApiBase* CGameSessionJoinedRoomManager::GetSlotRequest(int index) const
{
    if (index < 0 || index >= kSlots || slots_[index].kind == 0) return nullptr;
    return slots_[index].request.get();
}

// Starts what PrepareSlot put in the slot. On failure the reason stays in slot.result: -977
// nothing prepared, -994 no user, -974 no session, -976 the start itself failed; the first that
// applies wins.
bool CGameSessionJoinedRoomManager::StartSlot(int index)
{
    if (index < 0 || index >= kSlots) return false;
    Slot& slot = slots_[index];
    int32_t code = 0;
    if (slot.kind == 0 || !slot.request) code = -977;
    else if (user_ == 0) code = -994;
    else if (!member_.InSession()) code = -974;
    if (code == 0) {
        CNpCppWebApiBase* r = slot.request.get();
        switch (slot.kind) {
        // The session id is filled in at the start and not at preparation, so the caller doesn't
        // have to supply it.
        case 2: static_cast<CNpCppWebApiSessionManagerSetGameSessionProperties*>(r)->SetSessionId(member_.sessionId); break;
        case 3:
        case 4: static_cast<CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes*>(r)->SetSessionId(member_.sessionId); break;
        default: break;
        }
        slot.result = 0;
        if (r->Start(uintptr_t(user_))) return true;
        code = -976;
    }
    slot.result = code;
    return false;
}

// Returns true while the request is unfinished. The outcome is stored once, as 1 for success or
// -975 for failure, and a nonzero result keeps later calls from polling the request again.
bool CGameSessionJoinedRoomManager::PollRequestSlot(int index)
{
    if (index < 0 || index >= kSlots) return false;
    Slot& slot = slots_[index];
    if (!slot.request || slot.result != 0) return false;
    if (slot.request->Poll()) return true;
    slot.result = slot.request->Result() < 0 ? -975 : 1;
    return false;
}

bool CGameSessionJoinedRoomManager::PollRequestSlots()
{
    bool any = false;
    // The poll stands left of the "or" on purpose: the other way round, one running slot would
    // stop the polling of those after it.
    for (int i = 0; i < kSlots; ++i) any = PollRequestSlot(i) || any;
    return any;
}

bool CGameSessionJoinedRoomManager::IsSlotRunning(int index) const
{
    return index >= 0 && index < kSlots && slots_[index].request && slots_[index].result == 0;
}

bool CGameSessionJoinedRoomManager::IsAnySlotRunning() const
{
    for (int i = 0; i < kSlots; ++i) {
        if (IsSlotRunning(i)) return true;
    }
    return false;
}

void CGameSessionJoinedRoomManager::ReleaseRequestSlot(int index)
{
    if (index < 0 || index >= kSlots) return;
    Slot& slot = slots_[index];
    // A request may still be running here, so it is aborted and finished before it is destroyed.
    if (slot.request) {
        slot.request->Abort();
        slot.request->Finish();
        slot.request.reset();
    }
    slot.kind = 0;
    slot.result = 0;
}

// ---------------------------------------------------------------------------------------------
// Queries

int32_t CGameSessionJoinedRoomManager::GetStatus() const
{
    // A forced status wins over the state. After the owner's message sets -2, for example, this
    // returns -2 although state_ may still be kInSession, which alone would give 1.
    if (statusWord_ != 4) return statusWord_;
    switch (state_) {
    case kIdle: return 4;
    case kPreparing:
    case kRequesting:
    case kEntered:
    case kReadingMembers:
    case kLeaving: return 3;
    case kInSession: return 1;
    case kLeft: return 2;
    case kFailed: return -3;
    default: return 4;
    }
}

bool CGameSessionJoinedRoomManager::IsMemberFlagged(const CNpAccountId& account, uint64_t joinTime)
{
    std::lock_guard lock(mutex_);
    // The join time must match, so a member who left and came back under a new time doesn't
    // inherit the mark of the earlier stay.
    const int index = accounts_.FindAccount(account, &joinTime);
    return index >= 0 && accounts_.flags[index] != 0;
}

bool CGameSessionJoinedRoomManager::HasAccountOnOtherPlatform(const CNpAccountId& account)
{
    std::lock_guard lock(mutex_);
    for (const auto& e : accounts_.entries) {
        // Looks for the same id under a different word, which FindAccount can't tell apart because
        // it compares ids only.
        if (e.account.valid && e.account.id == account.id && e.account.word != account.word) return true;
    }
    return false;
}

bool CGameSessionJoinedRoomManager::WasRecentTarget(uint64_t accountId)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < recentNext_; ++i) {
        if (recent_[i].id == accountId) return true;
    }
    return false;
}

// Takes the mutex for SendMessage, which expects it to be held. The result is 0 or, when the
// request could not start, -999.
int32_t CGameSessionJoinedRoomManager::SendSessionMessage(const CNpAccountId& target, uint64_t joinTime, int32_t value)
{
    std::lock_guard lock(mutex_);
    return SendMessage(target, joinTime, value);
}

bool CGameSessionJoinedRoomManager::RecordSessionMessage(int32_t value)
{
    // Only the first message counts. Recording it sets the status to -2, so further ones are
    // refused until a new entry or leave sets the status back to 4.
    if (statusWord_ != 4) return false;
    receivedMessage_ = 1;
    messageValue_ = value;
    statusWord_ = -2;
    statusDetail_ = 0;
    return true;
}

bool CGameSessionJoinedRoomManager::ReceivedSessionMessage(int32_t* value) const
{
    if (!receivedMessage_) return false;
    *value = messageValue_;
    return true;
}

bool CGameSessionJoinedRoomManager::HasActiveMessages()
{
    std::lock_guard lock(mutex_);
    return activeCount_ > 0;
}

CJoinedSessionAccountList CGameSessionJoinedRoomManager::Accounts()
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while lobby events go on
    // changing the original.
    return accounts_;
}

// ---------------------------------------------------------------------------------------------
// Per-frame steps

bool CGameSessionJoinedRoomManager::Poll()
{
    if (member_.TakeWaitingLeave(IsIdle())) StartLeave();
    switch (state_) {
    case kPreparing:
        if (!member_.held.WorkerDone()) return true;
        member_.held.StopWorker();
        // A failure noted during preparation stops the entry before the request is sent. The
        // status detail takes precedence over error_.
        if (statusWord_ == -3 && statusDetail_ != 0) {
            Fail(statusDetail_);
        } else if (error_ != 0) {
            Fail(error_);
        } else {
            member_.held.MarkPreparationFinished();
            StartHeldRequest();
        }
        return state_ != kFailed;
    case kRequesting: {
        if (member_.held.Get()->Poll()) return true;
        const int32_t result = member_.held.Get()->Result();
        if (result < 0) {
            // Two request results keep a code of their own and all others share one: -9988 becomes
            // -984, -9984 becomes -983, and -5, say, becomes -985.
            Fail(result == -9988 ? -984 : result == -9984 ? -983 : -985);
        } else {
            const bool created = member_.held.Kind() == kCreateRequest;
            const char* id = created ? GetCreateRequest()->CreatedSessionId() : GetJoinRequest()->SessionId();
            // The id and the owner mark must be in place before ArmTouch, which reads both, and
            // the id is taken while the request that supplies it is still held.
            SetSessionIdText(member_.sessionId, id, false);
            member_.owner = created ? 1 : 0;
            ArmTouch();
            if (user_ != 0) {
                requestResult_ = 0;
                state_ = kEntered;
            } else {
                Fail(-994);
            }
        }
        // The kind stays: it tells later whether this user created the session.
        member_.held.Drop(true);
        return state_ != kFailed;
    }
    case kEntered:
        StartMembersRead(false);
        return state_ != kFailed;
    case kReadingMembers: {
        Slot& slot = slots_[kSlotMembers];
        if (slot.request && slot.request->Poll()) return true;
        if (!slot.request || slot.request->Result() < 0) {
            ReleaseRequestSlot(kSlotMembers);
            Fail(-979);
            return false;
        }
        // The read completes here, on the game thread, where the member list is read.
        OnSessionsRead(static_cast<CNpCppWebApiSessionManagerGetGameSessions*>(slot.request.get()));
        bool again = false;
        {
            std::lock_guard lock(mutex_);
            // The table may be out of date if someone left during the read, so the read is
            // repeated, but only up to the limit.
            again = (eventFlags_ & 0x100u) != 0 && repeat_ < kMembersReadRepeats;
        }
        ReleaseRequestSlot(kSlotMembers);
        if (again) {
            StartMembersRead(true);
            return state_ != kFailed;
        }
        if (observer_) observer_->OnMembersRead();
        // Reached only after the members read, so an observer has been given the owner and members
        // before the state says the session is joined.
        state_ = kInSession;
        return false;
    }
    case kLeaving: {
        const std::optional<bool> failed = member_.LeaveFailed();
        // An empty value means the leave request is still running; a filled one tells whether it
        // failed.
        if (!failed) return true;
        if (*failed) error_ = -971;
        // A failed leave still ends as kLeft. The error (-971) is kept, and it makes Close keep
        // the last session's data.
        state_ = kLeft;
        Close(error_ != 0);
        return false;
    }
    default: return false;
    }
}

// Meant to be called regularly while in a session, since both the touch interval and the resend
// wait count its calls. The touch is stepped outside the mutex, the messages within it.
bool CGameSessionJoinedRoomManager::UpdateBackground()
{
    if (!member_.InSession()) return false;
    if (member_.owner) StepTouch();
    std::lock_guard lock(mutex_);
    if (activeCount_ == 0) return false;
    MessageSlot* list[kMessageSlots];
    const int32_t n = activeCount_;
    std::copy(active_, active_ + n, list);
    for (int32_t i = 0; i < n; ++i) StepSlot(list[i]);
    // Slots that are new, done or failed leave the active list.
    int32_t kept = 0;
    for (int32_t i = 0; i < activeCount_; ++i) {
        // Packs the list in place and keeps its order, which TakeSlot relies on to find the oldest
        // message. States 1, 3, 2 become 1, 2 with a count of 2.
        if (active_[i]->state == 1 || active_[i]->state == 2) active_[kept++] = active_[i];
    }
    activeCount_ = kept;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Lobby events

void CGameSessionJoinedRoomManager::OnLobbyChatUpdate(const host::store::Event& event)
{
    if (event.value[0] == host::store::kChatMemberEntered) OnMemberEntered(event.id[1]);
    else if (event.value[0] == host::store::kChatMemberLeft) OnMemberLeftLobby(event.id[1]);
}

// The caller holds the mutex, and the observer is called with it held. An account already listed
// keeps its stored join time and is not announced again, so a member seen both in a lobby event
// and in the read is reported once.
void CGameSessionJoinedRoomManager::AddAccountLocked(const CNpAccountId& account, const CNpOnlineId& onlineId, uint64_t joinTime)
{
    // The local user entering the first entry joins now, by the storefront's server clock.
    if (account.id == OwnUserId() && !accounts_.entries[0].account.valid && accounts_.FindAccount(account, nullptr) < 0) {
        if (host::store::Client* client = GetStorefrontClient()) joinTime = client->GetServerRealTime();
    }
    const int index = accounts_.AddAccount(account, joinTime);
    if (index >= 0 && observer_) observer_->OnMemberJoined(accounts_.entries[index], onlineId);
}

void CGameSessionJoinedRoomManager::OnMemberEntered(uint64_t user)
{
    std::lock_guard lock(mutex_);
    // Recorded even if the account turns out to be listed already.
    eventFlags_ |= 0x1u;
    CNpAccountId account;
    account.SetFromId(user, ParsePlatformName("STEAM"));
    CNpOnlineId onlineId;
    onlineId.Set(account.text);
    // The lobby event carries no join time, so 0 is stored, except where AddAccountLocked puts in
    // the server clock for the local user.
    AddAccountLocked(account, onlineId, 0);
    SendSignalingRequest(user);
}

void CGameSessionJoinedRoomManager::OnMemberLeftLobby(uint64_t user)
{
    std::lock_guard lock(mutex_);
    // Set before the search, so that even the leave of a member not yet listed invalidates a
    // members read that is still running.
    eventFlags_ |= 0x2u;
    CNpAccountId account;
    account.id = user;
    const int index = accounts_.FindAccount(account, nullptr);
    if (index < 0) return;
    // The observer gets a reference to the entry itself, so it must be told before the entry is
    // cleared.
    if (observer_) observer_->OnMemberLeft(accounts_.entries[index]);
    accounts_.ClearEntry(index);
}

void CGameSessionJoinedRoomManager::OnLobbyChatMessage(const host::store::Event& event)
{
    const SteamSessionManager& lobbies = GetSteamSessionManager();
    // The id of the addressed member fills bytes 16 to 23, so a shorter message can't hold it.
    if (lobbies.ChatLength() < 24) return;
    const uint8_t* chat = lobbies.ChatBuffer();
    uint64_t named = 0;
    // Reads the id with the lowest byte first: bytes 01 02 followed by six zeros give 0x0201,
    // which is 513.
    for (int i = 7; i >= 0; --i) named = (named << 8) | chat[16 + i];
    if (named != OwnUserId()) return;
    // Only the session's owner may end a member's session: chat from anyone else is dropped.
    host::store::Client* client = GetStorefrontClient();
    if (client == nullptr || client->GetLobbyOwner(event.id[0]) != event.id[1]) {
        GetEventLog().Write("CGameSessionJoinedRoomManager::OnLobbyChatMessage", __LINE__,
                            "session message from a member who does not own the session dropped");
        return;
    }
    // The owner ended this member's session: it reads as lost (-2) with error -984, which the
    // connection watch of the match layer reports.
    std::lock_guard lock(mutex_);
    statusWord_ = -2;
    statusDetail_ = 0;
    error_ = -984;
}

// Applies the read to the owner and the account table. Absent fields are skipped, so a partial
// record changes only what it contains.
void CGameSessionJoinedRoomManager::OnSessionsRead(CNpCppWebApiSessionManagerGetGameSessions* request)
{
    std::lock_guard lock(mutex_);
    CNpGameSessionRecord* record = request ? request->Record(0) : nullptr;
    if (record == nullptr) return;
    if (record->maxPlayers && observer_) observer_->OnMaxMembersRead(*record->maxPlayers);
    if (record->representative) {
        accounts_.SetOwner(*record->representative);
        // Holds once a second read names the owner already stored. The status becomes -1 only if
        // none was forced before, so an earlier -2 survives.
        if (accounts_.ownerConfirmed) {
            eventFlags_ |= 0x20u;
            if (statusWord_ == 4) {
                statusWord_ = -1;
                statusDetail_ = 0;
                receivedMessage_ = 0;
                messageValue_ = 0;
            }
        }
        if (observer_) observer_->OnOwnerRead(accounts_.owner);
    }
    if (record->members) {
        // Someone left while this read was running, so its list may name a member who is gone.
        // Adding it could bring that member back, so the list is skipped and 0x100 asks Poll for
        // another read.
        if (eventFlags_ & 0x2u) {
            eventFlags_ |= 0x100u;
        } else {
            for (int32_t i = 0; i < record->memberCount; ++i) {
                const CNpGameSessionMember& m = (*record->members)[size_t(i)];
                AddAccountLocked(m.account, m.onlineId, m.joinTime);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Touch

void CGameSessionJoinedRoomManager::ArmTouch()
{
    // The touch keeps its own copy of the user and session id, and StepTouch sends from that copy.
    // Only the creator goes on to arm the timer.
    touch_.user = user_;
    std::memcpy(touch_.sessionId, member_.sessionId, sizeof touch_.sessionId);
    if (!member_.owner) return;
    StopTouch();
    touch_.failures = 0;
    touch_.counter = 0;
    touch_.state = 1;
}

void CGameSessionJoinedRoomManager::StopTouch()
{
    touch_.state = 0;
    if (touch_.request) {
        touch_.request->Finish();
        touch_.request.reset();
    }
}

void CGameSessionJoinedRoomManager::GiveUpTouch()
{
    StopTouch();
    // Kept apart from error_, so a lost touch neither fails the session nor changes its status.
    touchError_ = -970;
}

// Alternates between waiting (state 1) and a request in flight (state 2). A request that can't
// start ends the touch at once, while one that fails later is tried again after the next interval.
void CGameSessionJoinedRoomManager::StepTouch()
{
    if (touch_.state == 1) {
        if (touch_.counter < kTouchInterval) {
            ++touch_.counter;
            return;
        }
        if (touch_.request) touch_.request->Finish();
        touch_.request = std::make_unique<CNpCppWebApiSessionManagerPostGameSessionsTouch>();
        touch_.request->SetSessionId(touch_.sessionId);
        if (!touch_.request->Start(uintptr_t(touch_.user))) {
            GiveUpTouch();
            return;
        }
        ++touch_.started;
        touch_.state = 2;
    } else if (touch_.state == 2) {
        if (touch_.request->Poll()) return;
        if (touch_.request->Result() < 0) {
            // Checked before counting, so the limit is the number of failures in a row that are
            // tolerated. With a limit of 3, the fourth would end the touch; a success in between
            // sets the count back to 0.
            if (touch_.failures >= kTouchFailureLimit) {
                GiveUpTouch();
                return;
            }
            ++touch_.failures;
        } else {
            touch_.failures = 0;
        }
        touch_.request->Finish();
        touch_.counter = 0;
        touch_.state = 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Session messages (the caller holds the mutex)

int32_t CGameSessionJoinedRoomManager::SendMessage(const CNpAccountId& target, uint64_t joinTime, int32_t value)
{
    for (int32_t i = 0; i < activeCount_; ++i) {
        const MessageSlot* s = active_[i];
        // One unfinished message per member and stay is enough. The value isn't compared, so a
        // second message to the same target is dropped and reported as 0 while the first is
        // pending.
        if ((s->state == 1 || s->state == 2) && s->target.id == target.id && s->target.word == target.word &&
            s->joinTime == joinTime) {
            return 0;
        }
    }
    if (value == 0) {
        bool known = false;
        for (const CNpAccountId& r : recent_) known = known || (r.valid && r.id == target.id && r.word == target.word);
        if (!known) {
            recent_[recentNext_] = SetAccountIdRecord(target.id, target.word);
            // The list is a ring: once the last place is used, the next target overwrites the
            // first.
            recentNext_ = (recentNext_ + 1) % kRecentTargets;
        }
    }
    MessageSlot* slot = TakeSlot();
    slot->state = 0;
    slot->result = 0;
    slot->retries = 0;
    slot->frames = 0;
    slot->user = user_;
    // Each slot carries its own user and session id, so a resend uses the same ones as the first
    // send.
    std::memcpy(slot->sessionId, member_.sessionId, sizeof slot->sessionId);
    slot->target = target;
    slot->joinTime = joinTime;
    slot->value = value;
    SendSlot(slot);
    return slot->result;
}

CGameSessionJoinedRoomManager::MessageSlot* CGameSessionJoinedRoomManager::TakeSlot()
{
    MessageSlot* slot = nullptr;
    for (int i = kMessageSlots - 1; i >= 0 && slot == nullptr; --i) {
        if (messages_[i].state != 1 && messages_[i].state != 2) slot = &messages_[i];
    }
    // When every slot is busy, the message at the front of the active list is given up. New slots
    // are appended at the end, so the front one is the oldest.
    if (slot == nullptr) slot = active_[0];
    if (slot->request) {
        slot->request->Abort();
        slot->request->Finish();
        slot->request.reset();
    }
    // The slot may still be listed, either because it was just taken from the front or because it
    // failed since the last cleanup. Removing it first keeps it from being listed twice and the
    // count within the array.
    auto end = std::remove(active_, active_ + activeCount_, slot);
    activeCount_ = int32_t(end - active_);
    active_[activeCount_++] = slot;
    return slot;
}

// Serves the first send and the resends alike, so it leaves slot->retries alone. A resend builds a
// fresh request after finishing the old one.
void CGameSessionJoinedRoomManager::SendSlot(MessageSlot* slot)
{
    if (slot->request) slot->request->Finish();
    slot->request = std::make_unique<CNpCppWebApiSessionManagerSendGameSessionMessage>();
    slot->request->SetSessionId(slot->sessionId);
    slot->request->SetRecipients({slot->target});
    slot->request->SetMessage(SessionMessageText(slot->value).c_str());
    if (slot->request->Start(uintptr_t(slot->user))) {
        ++messageRequests_;
        slot->state = 1;
    } else {
        FailSlot(slot);
    }
}

void CGameSessionJoinedRoomManager::FailSlot(MessageSlot* slot)
{
    if (slot->request) {
        slot->request->Finish();
        slot->request.reset();
    }
    // Marks the member's entry, which IsMemberFlagged then reports. If that stay is no longer
    // listed, the search gives -1 and nothing is marked.
    accounts_.MarkFailed(accounts_.FindAccount(slot->target, &slot->joinTime));
    slot->state = 4;
    slot->result = -999;
}

// Ends a message whose target has left: this counts as done, not failed, so the result is 0 and no
// entry is marked.
void CGameSessionJoinedRoomManager::DropSlot(MessageSlot* slot)
{
    if (slot->request) {
        slot->request->Finish();
        slot->request.reset();
    }
    slot->state = 3;
    slot->result = 0;
}

void CGameSessionJoinedRoomManager::StepSlot(MessageSlot* slot)
{
    // A sent message is settled by its target leaving the table, not by a reply. The join time is
    // part of the search, so a member who left and rejoined under another time counts as gone.
    const bool present = accounts_.FindAccount(slot->target, &slot->joinTime) >= 0;
    if (slot->state == 1) {
        if (!present) {
            DropSlot(slot);
        } else if (!slot->request->Poll()) {
            // Any nonzero result fails the message at once; resends are only for messages that
            // were sent but had no effect.
            if (slot->request->Result() != 0) {
                FailSlot(slot);
            } else {
                slot->state = 2;
                slot->frames = 0;
            }
        }
    } else if (slot->state == 2) {
        if (!present) {
            DropSlot(slot);
        } else if (slot->frames < kMessageResendFrames) {
            // The wait takes 120 steps and the next one acts. Retries 1 to 4 each send again, and
            // when the fifth wait runs out retries becomes 5, which fails the slot.
            ++slot->frames;
        } else {
            ++slot->retries;
            slot->frames = 0;
            if (slot->retries > kMessageRetries) FailSlot(slot);
            else SendSlot(slot);
        }
    }
}

// The caller holds the mutex. Running requests are aborted first, and the active list is emptied
// by its count alone, so pointers left in active_ must not be read beyond it.
void CGameSessionJoinedRoomManager::ClearMessages()
{
    for (MessageSlot& s : messages_) {
        if (s.request) {
            s.request->Abort();
            s.request->Finish();
            s.request.reset();
        }
        s.state = 0;
        s.result = 0;
    }
    for (CNpAccountId& r : recent_) r = CNpAccountId();
    recentNext_ = 0;
    activeCount_ = 0;
}
