/*
 * Implements the match, player-session and public-profile requests. Setters check and store
 * parameters, Prepare tells whether they are complete, and Execute does the work and reports its
 * outcome through SetResult, while its return value stays 0. Reading a player session turns two
 * hex texts of a lobby into one byte buffer. Fetching profiles shares a list of pending users,
 * guarded by a mutex, with a storefront callback that must be unregistered before the request goes
 * away.
 */
#include "platform/sessions/playersession.h"

#include <algorithm>
#include <cstring>

#include "host/storefront_client.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steamsession.h"

namespace {

constexpr int32_t kPlayerSessionPersonaStateChange = 304;

// Fails on null or on text that leaves no room for the terminator, and then leaves the old
// contents alone: a 129-byte field takes at most 128 characters. Zeroing the whole field first
// supplies the terminator and removes the tail of a longer earlier text.
bool CopyText(char* out, size_t width, const char* text)
{
    if (text == nullptr || std::strlen(text) >= width) return false;
    std::memset(out, 0, width);
    std::memcpy(out, text, std::strlen(text));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Matches and player sessions without a service

bool CNpCppWebApiSessionManagerCreateMatch::SetActivity(const char* text)
{
    return CopyText(activity_, sizeof activity_, text);
}

bool CNpCppWebApiSessionManagerCreateMatch::SetFirstTimeLimit(uint32_t seconds)
{
    // The maximum itself is allowed, and a refused value keeps the earlier limit.
    if (seconds > kMaxFirstLimit) return false;
    firstLimit_ = seconds;
    return true;
}

bool CNpCppWebApiSessionManagerCreateMatch::SetSecondTimeLimit(uint32_t seconds)
{
    if (seconds > kMaxSecondLimit) return false;
    secondLimit_ = seconds;
    return true;
}

bool CNpCppWebApiSessionManagerCreateMatch::Complete(const Player& p)
{
    return p.player[0] != 0 && p.word != -1 && (p.team[0] != 0 || p.word == 0) && p.accountId != 0;
}

bool CNpCppWebApiSessionManagerCreateMatch::SetPlayer(int32_t index, const char* player, int32_t word, const char* team,
                                                      uint64_t accountId)
{
    if (index < 0 || size_t(index) >= players_.size()) return false;
    Player& p = players_[size_t(index)];
    // Clearing the record first means a text that is too long ends up empty instead of keeping its
    // old value. A 65-character player text therefore makes the record incomplete. The record is
    // stored even when the result is false.
    p = Player();
    CopyText(p.player, sizeof p.player, player ? player : "");
    CopyText(p.team, sizeof p.team, team ? team : "");
    p.word = word;
    p.accountId = accountId;
    return Complete(p);
}

bool CNpCppWebApiSessionManagerCreateMatch::Prepare()
{
    // The explicit empty check is needed because all_of is true for an empty list. Slots made by
    // SetPlayerCount start incomplete, so each one must be filled.
    return activity_[0] != 0 && !players_.empty() && std::all_of(players_.begin(), players_.end(), Complete);
}

bool CNpCppWebApiSessionManagerReportMatchResults::SetResult(int32_t index, const char* player, int32_t value, int32_t word,
                                                             uint64_t accountId)
{
    if (index < 0 || size_t(index) >= results_.size()) return false;
    Result& r = results_[size_t(index)];
    r = Result();
    CopyText(r.player, sizeof r.player, player ? player : "");
    r.value = value;
    r.word = word;
    r.accountId = accountId;
    // Only the player text and a value of at least 1 are judged; word and account id are stored
    // unchecked. A refused record stays in its slot and makes Prepare fail until it is replaced.
    return r.player[0] != 0 && value >= 1;
}

bool CNpCppWebApiSessionManagerReportMatchResults::Prepare()
{
    return matchId_[0] != 0 && !results_.empty() &&
           std::all_of(results_.begin(), results_.end(), [](const Result& r) { return r.player[0] != 0 && r.value >= 1; });
}

bool CNpCppWebApiSessionManagerUpdateMatchStatus::SetStatus(int32_t status)
{
    if (status < 2 || status > 4) return false;
    status_ = status;
    return true;
}

bool CNpCppWebApiSessionManagerCreatePlayerSession::Prepare()
{
    // The further words start at 0, so 0 counts as not set, even when it was passed explicitly.
    return localUser_ != 0 && word_ != -1 && std::none_of(std::begin(further_), std::end(further_), [](int32_t w) { return w == 0; });
}

const char* CNpCppWebApiSessionManagerGetPlayerSessionInvitations::SessionId(int32_t index) const
{
    return index >= 0 && size_t(index) < sessionIds_.size() ? sessionIds_[size_t(index)].data() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Get player session

void CNpCppWebApiSessionManagerGetPlayerSession::AllocateResponse()
{
    // Replaces any earlier buffer, so pointers obtained from Response before this call become
    // invalid.
    response_ = std::make_unique<std::vector<uint8_t>>(1024, 0);
    capacity_ = 1024;
    length_ = 0;
}

// Reads the lobby's two custom data texts into the response. When the wait is broken off it
// returns without setting a result.
int CNpCppWebApiSessionManagerGetPlayerSession::Execute()
{
    uint64_t lobby = 0;
    if (!ParseSessionLobbyId(sessionId_, &lobby)) {
        SetResult(kNpResultNotFound);
        return 0;
    }
    SteamSessionManager& manager = GetSteamSessionManager();
    manager.RequestLobbyData(lobby);
    // Waits for this lobby's data only (none is awaited when the storefront refused the request).
    if (!WaitUntil([&] { return !manager.IsLobbyDataPending(lobby); })) return 0;
    // The body: the flag word (rule and name blocks), then the session's two custom data blocks.
    const std::string rule = CSteamLobby(lobby).GetData(kCustomData1Key);
    const std::string name = CSteamLobby(lobby).GetData(kCustomData2Key);
    // Only the first text is required; an empty second one is not treated as a missing session.
    if (rule.empty()) {
        SetResult(kNpResultNotFound);
        return 0;
    }
    // Without a buffer the read only confirms that the session has custom data and still succeeds.
    // Prepare allows that case only when custom data was not requested.
    if (response_ && capacity_ >= 2) {
        std::fill(response_->begin(), response_->end(), uint8_t(0));
        (*response_)[0] = 0x00;
        (*response_)[1] = 0x06;
        uint32_t at = 2;
        for (const std::string* text : {&rule, &name}) {
            // Two hex digits make one byte: a first text of "42" gives one byte at offset 2, and
            // the second block then starts at offset 3. The position never passes the capacity, so
            // the subtraction in the check below cannot wrap.
            const uint32_t bytes = uint32_t(text->size() / 2);
            // Another user's lobby data: a block that does not decode fails the read.
            if (bytes > capacity_ - at || !HexTextToBytes(response_->data() + at, bytes, text->c_str())) {
                // The first block may already be in the buffer, so the length of 0 is what marks
                // its contents as unusable.
                length_ = 0;
                SetResult(kNpResultNotFound);
                return 0;
            }
            at += bytes;
        }
        length_ = at;
    }
    SetResult(kNpResultSuccess);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Public profiles

CNpCppWebApieUserProfileGetPublicProfiles::CNpCppWebApieUserProfileGetPublicProfiles()
{
    if (host::store::Client* client = GetStorefrontClient()) {
        callbackClient_ = client;
        callbackContext_ = &GetOnlineContext();
        // The lambda keeps a plain pointer to this object, which is why the destructor has to
        // unregister it. Without a client the token stays 0 and there is nothing to undo.
        callbackToken_ = client->RegisterCallback(kPlayerSessionPersonaStateChange, [this](const host::store::Event& e) {
            OnPersonaStateChange(e.id[0]);
        });
    }
}

CNpCppWebApieUserProfileGetPublicProfiles::~CNpCppWebApieUserProfileGetPublicProfiles()
{
    // The worker stops first, while the members that Execute uses still exist.
    StopWorker();
    // The registration belongs to the context the request was made in, whichever thread ends it.
    host::store::Client* client = callbackContext_ ? callbackContext_->client.get() : nullptr;
    // The token means something only to the client that issued it. If the context now holds
    // another client or none, it is left alone.
    if (callbackToken_ != 0 && client && client == callbackClient_) client->UnregisterCallback(callbackToken_);
}

void CNpCppWebApieUserProfileGetPublicProfiles::SetUsers(const std::vector<uint64_t>& users)
{
    std::lock_guard guard(mutex_);
    users_ = users;
    // Pending entries are matched by value and set to 0 when answered, so a user listed twice is
    // cleared in both places.
    pending_ = users;
}

void CNpCppWebApieUserProfileGetPublicProfiles::OnPersonaStateChange(uint64_t user)
{
    std::lock_guard guard(mutex_);
    for (uint64_t& p : pending_) {
        if (p == user) p = 0;
    }
}

int CNpCppWebApieUserProfileGetPublicProfiles::Execute()
{
    // The stand-in knows every user's name at once, so no entry stays pending; a service that
    // answers later clears the entries through the persona-state callback.
    {
        // The inner scope releases the mutex before WaitUntil, whose condition locks it again;
        // std::mutex is not recursive, so holding it across the wait would deadlock.
        std::lock_guard guard(mutex_);
        std::fill(pending_.begin(), pending_.end(), 0);
    }
    if (!WaitUntil([&] {
            std::lock_guard guard(mutex_);
            return std::all_of(pending_.begin(), pending_.end(), [](uint64_t p) { return p == 0; });
        })) {
        return 0;
    }
    // One profile per requested user, in the same order and with duplicates kept.
    std::vector<CNpPublicProfile> profiles(users_.size());
    for (size_t i = 0; i < users_.size(); ++i) {
        profiles[i].userId = users_[i];
        CNpOnlineId name;
        name.Set(GetPersonaName(users_[i]).c_str());
        // The size comes from the source, so name.data must not grow beyond the 48 bytes of
        // onlineId.
        std::memcpy(profiles[i].onlineId, name.data, sizeof name.data);
    }
    // Runs on the thread that executes the request, before the result is set. The list is local,
    // so a receiver must copy what it wants to keep.
    if (callback_) callback_->OnPublicProfiles(profiles);
    SetResult(kNpResultSuccess);
    return 0;
}
