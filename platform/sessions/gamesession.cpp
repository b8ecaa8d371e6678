/*
 * Carries out game-session requests (create, get, join, leave, search, message, properties) as
 * lobby calls to the storefront. Setters fill a request, Prepare checks it where one is defined
 * here, and Execute does the blocking work, waits through WaitUntil and reports through SetResult.
 * A session id is the lobby's 64-bit id in decimal, so requests that start from an id parse it
 * first. The attribute writer, the reader and the search conditions must agree on the same key
 * numbers and hex form, or sessions are no longer found or read back. The current lobby is shared
 * through the SteamSessionManager.
 */
#include "platform/sessions/gamesession.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/storefront_client.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/signaling.h"
#include "platform/storefront/steamsession.h"

namespace {

// The storefront's persona-state change: a user's name became known.
constexpr int32_t kPersonaStateChange = 304;
// With the 10 ms sleep in ReadSession, 300 polls bound the wait for an owner's name to about three
// seconds.
constexpr int kOwnerNamePolls = 300;

// The largest 64-bit value has 20 digits, so 24 characters hold it with its terminator.
std::string DecimalText(uint64_t id)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, id);
    return text;
}

// Asks the storefront for a user's name: true when the name is not known yet and a persona-state
// change will follow. The stand-in knows every user's name at once.
bool RequestUserInformation(uint64_t)
{
    return false;
}

// Each byte becomes two digits. The buffer gets one more character than the digits need, and the
// resize cuts it off: 65 bytes use a buffer of 131 and return 130 digits.
std::string HexOf(const uint8_t* data, size_t length)
{
    std::string text(length * 2 + 1, '\0');
    BytesToHexText(text.data(), text.size(), data, length);
    text.resize(length * 2);
    return text;
}

// Decodes a lobby datum written as hex into the zeroed destination; other users' text that is not
// well-formed hex, or too long, leaves the destination zero.
void DecodeHexDatum(const std::string& text, uint8_t* out, size_t capacity)
{
    std::memset(out, 0, capacity);
    HexTextToBytes(out, capacity, text.c_str());
}

}  // namespace

// The scan stops at 37 characters, so a length of 37 stands for any text over 36. A 40-character
// id is then either refused, with the destination left as it was, or cut to its first 36
// characters. A null text clears the destination and returns true.
bool SetSessionIdText(CNpSessionIdText& out, const char* text, bool refuseLonger)
{
    const size_t length = text ? strnlen(text, 37) : 0;
    if (length > 36 && refuseLonger) return false;
    std::memset(out, 0, sizeof out);
    if (text) std::memcpy(out, text, std::min<size_t>(length, 36));
    return true;
}

// Accepts decimal digits only: a sign, a space or an empty text fails. The output is set to 0
// first and gets the value only on success, so a failed parse does not leave half a number behind.
bool ParseSessionLobbyId(const char* text, uint64_t* id)
{
    *id = 0;
    if (text == nullptr || *text == 0) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const uint64_t digit = uint64_t(*p - '0');
        // Tested before the multiplication, which would otherwise wrap. At 1844674407370955161 a
        // next digit of 5 still gives the largest 64-bit value and passes, while for 6 the limit
        // drops to 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *id = value;
    return true;
}

// Fails when the int array was not allocated or the index is out of range. The leading 1 marks the
// entry as set; WriteSessionAttributes skips entries without it.
bool CNpSessionAttributes::SetInt(int index, int32_t value)
{
    if (!ints || index < 0 || index >= kCount) return false;
    (*ints)[size_t(index)] = {1, value};
    return true;
}

bool CNpSessionAttributes::SetBool(int index, uint8_t value)
{
    if (!bools || index < 0 || index >= kCount) return false;
    (*bools)[size_t(index)] = {1, value};
    return true;
}

// Starts from a fresh entry so that no bytes of an earlier, longer text remain. Text over 64 bytes
// is cut without a failure, and a null text still marks the entry as set.
bool CNpSessionAttributes::SetString(int index, const char* text)
{
    if (!strings || index < 0 || index >= kCount) return false;
    CNpSessionStringAttribute& a = (*strings)[size_t(index)];
    a = CNpSessionStringAttribute();
    a.set = 1;
    if (text) std::memcpy(a.value, text, strnlen(text, 64));
    return true;
}

// Builds the lobby key shared by the writer, the reader and the search. Callers number ints from
// 7, bools from 17 and strings from 27, so int attribute 2 has number 9 and the key
// RoomSearchKey_SearchAttributes_Int_9. An unknown type gives an empty key.
std::string SessionAttributeKey(int32_t valueType, int32_t number)
{
    switch (valueType) {
    case 1: return "RoomSearchKey_SearchAttributes_Int_" + std::to_string(number);
    case 2: return "RoomSearchKey_SearchAttributes_Bool_" + std::to_string(number);
    case 3: return "RoomSearchKey_SearchAttributes_String_" + std::to_string(number);
    default: return std::string();
    }
}

// Writes only the entries marked as set, and stops at the first one the lobby refuses. Entries
// written before that stay in the lobby, so false can mean a partial write.
bool WriteSessionAttributes(uint64_t lobby, const CNpSessionAttributes& attributes)
{
    const CSteamLobby target(lobby);
    for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
        if (attributes.ints && (*attributes.ints)[size_t(i)].set &&
            !target.SetDataInt(SessionAttributeKey(1, 7 + i).c_str(), (*attributes.ints)[size_t(i)].value)) {
            return false;
        }
    }
    for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
        if (attributes.bools && (*attributes.bools)[size_t(i)].set &&
            !target.SetDataInt(SessionAttributeKey(2, 17 + i).c_str(), (*attributes.bools)[size_t(i)].value)) {
            return false;
        }
    }
    for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
        // All 65 bytes of the value go out, those after the text included, so a string attribute
        // is always 130 hex digits long.
        if (attributes.strings && (*attributes.strings)[size_t(i)].set &&
            !target.SetData(SessionAttributeKey(3, 27 + i).c_str(), HexOf((*attributes.strings)[size_t(i)].value, 65))) {
            return false;
        }
    }
    return true;
}

namespace {

// The property block as the lobby's property text; an empty block leaves what the lobby holds.
bool WriteSessionProperties(const CSteamLobby& lobby, const std::vector<uint8_t>& properties)
{
    return properties.empty() || lobby.SetData(kPropertiesKey, HexOf(properties.data(), uint32_t(properties.size())));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Create

CNpSessionDataBlock* CNpCppWebApiSessionManagerCreateGameSession::AllocateCustomData(int which)
{
    if (which < 0 || which > 1) return nullptr;
    // A second call for the same slot frees the earlier block, so a pointer returned before is no
    // longer valid. The request keeps ownership of the block.
    custom_[which] = std::make_unique<CNpSessionDataBlock>();
    return custom_[which].get();
}

// The limit of 511 bytes gives 1,022 hex digits when Execute writes the block. Null data is
// accepted only with length 0. An existing block is reused and its bytes past the new length are
// not cleared, so readers must go by the length.
bool CNpCppWebApiSessionManagerCreateGameSession::SetCustomData(int which, const uint8_t* data, uint32_t length)
{
    if (which < 0 || which > 1 || length > 511 || (data == nullptr && length != 0)) return false;
    CNpSessionDataBlock* block = custom_[which] ? custom_[which].get() : AllocateCustomData(which);
    if (length) std::memcpy(block->data, data, length);
    block->length = length;
    return true;
}

// A text over 64 characters is refused, not cut, and the earlier room type then stays in place.
bool CNpCppWebApiSessionManagerCreateGameSession::SetRoomType(const char* text)
{
    if (text == nullptr || std::strlen(text) > 64) return false;
    std::memset(roomType_, 0, sizeof roomType_);
    std::memcpy(roomType_, text, std::strlen(text));
    return true;
}

// The response buffer doubles as the mark that the request was prepared, so a second call fails.
// Players and spectators share 64 places: 60 and 4 pass, 60 and 5 do not. Execute writes into the
// buffer and so needs this call first.
bool CNpCppWebApiSessionManagerCreateGameSession::Prepare()
{
    if (response_) return false;
    if (localUser_ == 0 || maxPlayers_ == 0 || platform_ == 0 || maxPlayers_ + maxSpectators_ > 64 || roomType_[0] == 0) {
        return false;
    }
    response_ = std::make_unique<std::array<char, 37>>();
    response_->fill(0);
    return true;
}

int CNpCppWebApiSessionManagerCreateGameSession::Execute()
{
    SteamSessionManager& manager = GetSteamSessionManager();
    uint64_t call = 0;
    if (!manager.CreateLobby(maxPlayers_, &call)) {
        SetResult(kNpResultRefused);
        return 0;
    }
    // When the wait ends early, Execute returns without setting a result of its own; the other
    // waits in these requests do the same.
    if (!WaitUntil([&] { return manager.IsCallDone(call); })) return 0;
    const uint64_t lobby = manager.CallLobby(call);
    std::snprintf(response_->data(), response_->size(), "%" PRIu64, lobby);

    const CSteamLobby target(lobby);
    // From here each step runs only while ok holds, so the first refused write skips the rest and
    // ends in one refusal below.
    bool ok = target.SetDataInt(kMaxMemberKey, maxPlayers_) && target.SetDataInt(kMaxSpectatorKey, maxSpectators_);
    const char* customKeys[2] = {kCustomData1Key, kCustomData2Key};
    for (int k = 0; k < 2 && ok; ++k) {
        if (custom_[k] && custom_[k]->length != 0) ok = target.SetData(customKeys[k], HexOf(custom_[k]->data, custom_[k]->length));
    }
    ok = ok && WriteSessionProperties(target, properties_);
    ok = ok && target.SetData(kRoomTypeKey, roomType_) && WriteSessionAttributes(lobby, attributes_);
    host::store::Client* client = GetStorefrontClient();
    // The client test must come before its use in the same chain; it also makes the client usable
    // in the relay wait further down.
    ok = ok && client != nullptr && target.IsLobby() && target.SetOwnerId(client->GetLobbyOwner(lobby));
    if (!ok) {
        SetResult(kNpResultRefused);
        return 0;
    }
    // The lobby becomes the current one only after all its data was accepted. The own ping
    // location follows last, once the relay network is ready, and its outcome is the result of the
    // whole request.
    manager.SetCurrentLobby(lobby);
    if (!WaitUntil([&] { return client->GetRelayNetworkStatus() == host::store::kRelayCurrent; })) return 0;
    SetResult(PublishOwnPingLocation(lobby, true));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Get

bool CNpGameSessionRecord::SetRepresentative(uint64_t user, const char* onlineId, const char* platformName)
{
    // SetFieldMask creates both records for kRepresentative; without them there is nowhere to
    // write, and the call fails.
    if (!representative || !representativeName) return false;
    *representative = SetAccountIdRecord(user, ParsePlatformName(platformName));
    representativeName->Set(onlineId);
    return true;
}

// Subscribes to name changes for as long as the request lives. The callback captures this, so the
// destructor has to remove it. The client and context are remembered for that purpose; without a
// client nothing is registered.
CNpCppWebApiSessionManagerGetGameSessions::CNpCppWebApiSessionManagerGetGameSessions()
{
    if (host::store::Client* client = GetStorefrontClient()) {
        callbackClient_ = client;
        callbackContext_ = &GetOnlineContext();
        callbackToken_ = client->RegisterCallback(kPersonaStateChange, [this](const host::store::Event& e) {
            OnPersonaStateChange(e.id[0]);
        });
    }
}

CNpCppWebApiSessionManagerGetGameSessions::~CNpCppWebApiSessionManagerGetGameSessions()
{
    StopWorker();
    // The registration belongs to the context the request was made in, whichever thread ends it.
    host::store::Client* client = callbackContext_ ? callbackContext_->client.get() : nullptr;
    // The token means something only to the client that issued it. If the context has since taken
    // another client or has none, nothing is unregistered.
    if (callbackToken_ != 0 && client && client == callbackClient_) client->UnregisterCallback(callbackToken_);
}

// Runs when a name arrives and ends the wait in ReadSession by emptying the set. The set is
// guarded because that wait reads it too; a user who is not in it changes nothing.
void CNpCppWebApiSessionManagerGetGameSessions::OnPersonaStateChange(uint64_t user)
{
    std::lock_guard guard(pendingMutex_);
    pendingUsers_.erase(user);
}

// Drops all earlier records with their ids and buffers, so it must come before SetSessionId and
// SetFieldMask, which only reach records that exist. A count of zero or less leaves the list
// empty, and Prepare then refuses.
void CNpCppWebApiSessionManagerGetGameSessions::SetSessionCount(int32_t n)
{
    records_.clear();
    for (int32_t i = 0; i < n; ++i) records_.push_back(std::make_unique<CNpGameSessionRecord>());
    foundIndexes_.clear();
}

// Fails for an index outside the list and for an id over 36 characters, which is refused here
// instead of being cut.
bool CNpCppWebApiSessionManagerGetGameSessions::SetSessionId(int32_t index, const char* text)
{
    CNpGameSessionRecord* record = Record(index);
    return record && SetSessionIdText(record->sessionId, text, true);
}

// Gives each record buffers for the fields asked for; in ReadSession a missing buffer means the
// field was not requested. The mask needs both kMaxPlayers and kRepresentative, since ReadSession
// reports not found without their buffers. kMemberData has an effect only together with kMembers,
// and a negative member capacity counts as 0.
void CNpCppWebApiSessionManagerGetGameSessions::SetFieldMask(uint32_t mask, int32_t memberCapacity)
{
    mask_ = mask;
    for (auto& r : records_) {
        if (mask & kValue) r->value = std::make_unique<uint64_t>(0);
        if (mask & kRepresentative) {
            r->representative = std::make_unique<CNpAccountId>();
            r->representativeName = std::make_unique<CNpOnlineId>();
        }
        if (mask & kCustomData1) r->custom[0] = std::make_unique<CNpSessionDataBlock>();
        if (mask & kCustomData2) r->custom[1] = std::make_unique<CNpSessionDataBlock>();
        if (mask & kMaxPlayers) r->maxPlayers = std::make_unique<int32_t>(0);
        if (mask & kMembers) {
            r->members = std::make_unique<std::vector<CNpGameSessionMember>>();
            r->memberCapacity = std::max(memberCapacity, 0);
            r->members->resize(size_t(r->memberCapacity));
            if (mask & kMemberData) {
                for (auto& m : *r->members) m.data = std::make_unique<CNpSessionDataBlock>();
            }
        }
        if (mask & kAttributes) {
            r->attributes.AllocateInts();
            r->attributes.AllocateBools();
            r->attributes.AllocateStrings();
        }
    }
}

// The completion is called at the end of a successful Execute, on the thread that runs it. It is
// not called when the request fails or its wait ends early.
void CNpCppWebApiSessionManagerGetGameSessions::SetCompletion(Completion completion, uintptr_t user)
{
    completion_ = std::move(completion);
    completionUser_ = user;
}

CNpGameSessionRecord* CNpCppWebApiSessionManagerGetGameSessions::Record(int32_t index)
{
    return index >= 0 && size_t(index) < records_.size() ? records_[size_t(index)].get() : nullptr;
}

// Returns the first match, so if two records carry the same id only the first of them is filled. A
// null id matches nothing.
CNpGameSessionRecord* CNpCppWebApiSessionManagerGetGameSessions::FindRecord(const char* sessionId)
{
    for (auto& r : records_) {
        if (sessionId && std::strncmp(r->sessionId, sessionId, 37) == 0) return r.get();
    }
    return nullptr;
}

bool CNpCppWebApiSessionManagerGetGameSessions::Prepare()
{
    return !records_.empty() && mask_ != 0;
}

// Works in two passes: it first requests each lobby's data and waits for it, then fills the
// records from what arrived. One failed read ends the request with that result, before the found
// list is rebuilt and without the completion.
int CNpCppWebApiSessionManagerGetGameSessions::Execute()
{
    SteamSessionManager& manager = GetSteamSessionManager();
    std::vector<uint64_t> listed;
    for (auto& r : records_) {
        // A session id that names no lobby is a session the storefront cannot give data for:
        // it stays unfilled, as one whose data request was refused, and the others are read.
        uint64_t lobby = 0;
        if (!ParseSessionLobbyId(r->sessionId, &lobby)) continue;
        if (!manager.RequestLobbyData(lobby)) continue;
        if (!WaitUntil([&] { return !manager.IsLobbyDataPending(lobby); })) return 0;
        listed.push_back(lobby);
    }
    for (uint64_t lobby : listed) {
        const int32_t result = ReadSession(lobby);
        if (result != 0) {
            SetResult(result);
            return 0;
        }
    }
    // Maps found sessions back to their places in the request: with three records of which the
    // first and third were found, the list is 0, 2.
    foundIndexes_.clear();
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i]->found) foundIndexes_.push_back(int32_t(i));
    }
    SetResult(kNpResultSuccess);
    if (completion_) completion_(this, completionUser_);
    return 0;
}

// Fills the record whose id is this lobby's decimal text and returns 0, or not found. A failure
// part of the way through leaves the fields already written, so callers must go by the found flag.
int32_t CNpCppWebApiSessionManagerGetGameSessions::ReadSession(uint64_t lobby)
{
    CNpGameSessionRecord* record = FindRecord(DecimalText(lobby).c_str());
    if (record == nullptr) return kNpResultNotFound;
    const CSteamLobby target(lobby);
    const int32_t maxPlayers = target.GetDataInt(kMaxMemberKey);
    // A maximum of 0 players is taken as no session. The two buffer tests protect the writes that
    // follow.
    if (maxPlayers == 0 || !record->maxPlayers || !record->representative) return kNpResultNotFound;
    *record->maxPlayers = maxPlayers;

    const uint64_t owner = target.GetOwnerId();
    if (owner != 0) {
        // RequestUserInformation returns false here, so no user is queued by this call, and with
        // an empty set the loop below ends on its first pass.
        if (RequestUserInformation(owner)) {
            std::lock_guard guard(pendingMutex_);
            pendingUsers_.insert(owner);
        }
        for (int poll = 0; poll < kOwnerNamePolls && !Cancelled(); ++poll) {
            {
                // The lock is released before the sleep, so OnPersonaStateChange can take it and
                // remove the user.
                std::lock_guard guard(pendingMutex_);
                if (pendingUsers_.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const std::string ownerName = GetPersonaName(owner);
    *record->representative = SetAccountIdRecord(owner, ParsePlatformName("STEAM"));
    record->representativeName->Set(ownerName.c_str());

    const char* customKeys[2] = {kCustomData1Key, kCustomData2Key};
    for (int k = 0; k < 2; ++k) {
        if (!record->custom[k]) continue;
        DecodeHexDatum(target.GetData(customKeys[k]), record->custom[k]->data, sizeof record->custom[k]->data);
        // The length is that of the whole buffer, not the number of bytes decoded, so a shorter
        // datum ends in zeros that count as data.
        record->custom[k]->length = sizeof record->custom[k]->data;
    }

    SteamSessionManager& manager = GetSteamSessionManager();
    // Member ids and names are read one by one only when a lobby has been entered. Otherwise each
    // counted member gets the owner's id and name, so a lobby of three gives three entries for the
    // owner.
    const bool inLobby = manager.EnteredLobby() != 0;
    const int32_t members = target.GetMemberCount();
    int32_t written = 0;
    for (int32_t j = 0; j < members; ++j) {
        // Too small a member buffer fails the read instead of shortening the list: with room for
        // two, the third member ends in not found. A lobby that counts no members passes without a
        // buffer.
        if (!record->members || written >= record->memberCapacity) return kNpResultNotFound;
        CNpGameSessionMember& m = (*record->members)[size_t(written)];
        const uint64_t id = inLobby ? target.GetMemberByIndex(j) : owner;
        const std::string name = inLobby ? target.GetMemberName(j) : ownerName;
        m.account = SetAccountIdRecord(id, ParsePlatformName("STEAM"));
        m.onlineId.Set(name.c_str());
        m.joinTime = 0;
        ++written;
    }
    record->memberCount = written;

    if (record->attributes.ints) {
        for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
            const int32_t v = target.GetDataInt(SessionAttributeKey(1, 7 + i).c_str());
            // A negative number means there is no value to take, and the entry stays as it was; 0
            // is a real value and is marked as set.
            if (v >= 0) (*record->attributes.ints)[size_t(i)] = {1, v};
        }
    }
    if (record->attributes.bools) {
        for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
            const int32_t v = target.GetDataInt(SessionAttributeKey(2, 17 + i).c_str());
            // Any value other than 0 is stored as 1.
            if (v >= 0) (*record->attributes.bools)[size_t(i)] = {1, uint8_t(v != 0)};
        }
    }
    if (record->attributes.strings) {
        for (int i = 0; i < CNpSessionAttributes::kCount; ++i) {
            CNpSessionStringAttribute& a = (*record->attributes.strings)[size_t(i)];
            DecodeHexDatum(target.GetData(SessionAttributeKey(3, 27 + i).c_str()), a.value, sizeof a.value);
            // Unlike the ints and bools, a string is marked as set even when its text was missing
            // or malformed; it then reads as zeros.
            a.set = 1;
        }
    }
    // Set last, after all the steps that can fail, so Execute lists only records that were read
    // completely.
    record->found = 1;
    if (inLobby) manager.EnableSignaling();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Join, leave

int CNpCppWebApiSessionManagerJoinGameSessionAsPlayer::Execute()
{
    // A session id that names no lobby is refused as a lobby that is not one.
    uint64_t lobby = 0;
    if (!ParseSessionLobbyId(sessionId_, &lobby)) {
        SetResult(kNpResultRefused);
        return 0;
    }
    host::store::Client* client = GetStorefrontClient();
    // Two failures share this exit: a missing client is refused, while a wait that ended early
    // sets no result here. The client must be tested first, as the wait uses it.
    if (client == nullptr || !WaitUntil([&] { return client->GetRelayNetworkStatus() == host::store::kRelayCurrent; })) {
        if (client == nullptr) SetResult(kNpResultRefused);
        return 0;
    }
    SteamSessionManager& manager = GetSteamSessionManager();
    uint64_t call = 0;
    if (!manager.JoinLobby(lobby, &call)) {
        SetResult(kNpResultRefused);
        return 0;
    }
    if (!WaitUntil([&] { return manager.IsCallDone(call); })) return 0;
    const uint64_t entered = manager.CallLobby(call);
    // An id of 0 means the enter was refused, and the current lobby must not be replaced by it.
    if (entered != 0) manager.SetCurrentLobby(entered);
    // The own ping location goes only into member data; a refused enter leaves nothing to write.
    const std::string location = client->GetLocalPingLocation();
    // Without an own location there is nothing to publish, and the request ends as not found even
    // though the lobby was entered.
    if (location.empty()) {
        SetResult(kNpResultNotFound);
        return 0;
    }
    CSteamLobby(manager.EnteredLobby()).SetOwnPingLocation(location);
    SetResult(kNpResultSuccess);
    return 0;
}

// Needs no wait, unlike the join: the answer of LeaveLobby becomes the result directly.
int CNpCppWebApiSessionManagerLeaveGameSession::Execute()
{
    // A session id that names no lobby is refused as a lobby that is not one.
    uint64_t lobby = 0;
    if (!ParseSessionLobbyId(sessionId_, &lobby)) {
        SetResult(kNpResultRefused);
        return 0;
    }
    SetResult(GetSteamSessionManager().LeaveLobby(lobby) ? kNpResultSuccess : kNpResultRefused);
    return 0;
}

int CNpCppWebApiSessionManagerPutGameSessionSearchAttributes::Execute()
{
    uint64_t lobby = 0;
    // The order is id, attributes, properties, and the first failure stops the chain. Attributes
    // already written stay, even though the request then reports a refusal.
    bool ok = ParseSessionLobbyId(sessionId_, &lobby) && WriteSessionAttributes(lobby, attributes_) &&
              WriteSessionProperties(CSteamLobby(lobby), properties_);
    // Whether the lobby can be joined is changed only when the options are in use; otherwise it
    // keeps its present state. The closed flag is the reverse of the joinable one, hence the
    // negation.
    if (ok && optionsInUse_) {
        host::store::Client* client = GetStorefrontClient();
        ok = client != nullptr && client->SetLobbyJoinable(lobby, !optionsClosed_);
    }
    SetResult(ok ? kNpResultSuccess : kNpResultRefused);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Search

int32_t LobbyComparisonOf(int32_t op)
{
    // Translates a condition's operator into Steam's lobby comparison values: 0 is equal, 3 not
    // equal, 1 greater, -1 less, 2 at least and -2 at most. Operator 5 with the value 10 thus asks
    // for 10 or more. An unknown operator compares for equality.
    switch (op) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 1;
    case 4: return -1;
    case 5: return 2;
    case 6: return -2;
    default: return 0;
    }
}

// The slot must already exist in the condition list. Its old content is replaced as a whole, so no
// value of another type stays behind. The number starts at 7 to match the writer: attribute 3
// searches for Int_10. The attribute itself is not range-checked.
bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetIntCondition(int slot, int32_t op, int attribute, int32_t value)
{
    if (slot < 0 || size_t(slot) >= conditions_.size()) return false;
    conditions_[size_t(slot)] = CNpSessionSearchCondition();
    conditions_[size_t(slot)].op = op;
    conditions_[size_t(slot)].number = 7 + attribute;
    conditions_[size_t(slot)].valueType = 1;
    conditions_[size_t(slot)].intValue = value;
    return true;
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetBoolCondition(int slot, int32_t op, int attribute, uint8_t value)
{
    if (slot < 0 || size_t(slot) >= conditions_.size()) return false;
    conditions_[size_t(slot)] = CNpSessionSearchCondition();
    conditions_[size_t(slot)].op = op;
    // Bool numbers start at 17, as in WriteSessionAttributes, so attribute 0 searches for Bool_17.
    conditions_[size_t(slot)].number = 17 + attribute;
    conditions_[size_t(slot)].valueType = 2;
    conditions_[size_t(slot)].boolValue = value;
    return true;
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetStringCondition(int slot, int32_t op, const char* text)
{
    if (slot < 0 || size_t(slot) >= conditions_.size()) return false;
    CNpSessionSearchCondition& c = conditions_[size_t(slot)];
    c = CNpSessionSearchCondition();
    c.op = op;
    // Number 27 is the first string attribute; this setter cannot search the others. Text too long
    // for the buffer is cut, and null becomes an empty text.
    c.number = 27;
    c.valueType = 3;
    std::snprintf(reinterpret_cast<char*>(c.stringValue), sizeof c.stringValue, "%s", text ? text : "");
    return true;
}

// Fills the slot as an int condition, then moves it to number 2. That lies below the numbers from
// 7 up that WriteSessionAttributes uses, so the value searched for does not come from those
// attributes.
bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetNumberTwoCondition(int slot, int32_t op, int32_t value)
{
    if (!SetIntCondition(slot, op, 0, value)) return false;
    conditions_[size_t(slot)].number = 2;
    return true;
}

void CNpCppWebApiSessionManagerPostGameSessionsSearch::SetSearchIndex(const char* text)
{
    // A null text leaves the index empty, which Prepare refuses; a text too long for the buffer is
    // cut.
    std::snprintf(searchIndex_, sizeof searchIndex_, "%s", text ? text : "");
}

const char* CNpCppWebApiSessionManagerPostGameSessionsSearch::ResultId(int32_t index) const
{
    // Only the entries counted by the last search can be read; other indexes give null.
    return index >= 0 && index < resultCount_ ? results_[index] : nullptr;
}

// An empty condition list is accepted only when the second list is in use. The results of an
// earlier run are cleared here, because Execute appends from resultCount_ on.
bool CNpCppWebApiSessionManagerPostGameSessionsSearch::Prepare()
{
    if ((conditions_.empty() && !secondList_) || secondCount_ > 36 || maxResults_ == 0 || searchIndex_[0] == 0) return false;
    resultCount_ = 0;
    std::memset(results_, 0, sizeof results_);
    return true;
}

int CNpCppWebApiSessionManagerPostGameSessionsSearch::Execute()
{
    host::store::Client* client = GetStorefrontClient();
    if (client == nullptr) {
        SetResult(kNpResultRefused);
        return 0;
    }
    if (!WaitUntil([&] { return client->GetRelayNetworkStatus() == host::store::kRelayCurrent; })) return 0;
    SteamSessionManager& manager = GetSteamSessionManager();
    for (const CNpSessionSearchCondition& c : conditions_) {
        // An operator of 0 marks an unused slot, which adds no filter.
        if (c.op == 0) continue;
        const std::string key = SessionAttributeKey(c.valueType, c.number);
        const int32_t comparison = LobbyComparisonOf(c.op);
        switch (c.valueType) {
        case 1: manager.AddRequestLobbyListNumericalFilter(key, c.intValue, comparison); break;
        case 2: manager.AddRequestLobbyListNumericalFilter(key, c.boolValue ? 1 : 0, comparison); break;
        // The whole buffer is turned into hex, the bytes after the text included, because the
        // writer stores its strings in that way too. Hex of the bare text would not equal the
        // stored value.
        case 3: manager.AddRequestLobbyListStringFilter(key, HexOf(c.stringValue, sizeof c.stringValue), comparison); break;
        default: SetResult(kNpResultRefused); return 0;
        }
    }
    manager.AddRequestLobbyListDistanceFilter(3);
    manager.AddRequestLobbyListResultCountFilter(maxResults_);
    uint64_t call = 0;
    if (!manager.RequestLobbyList(&call)) {
        SetResult(kNpResultRefused);
        return 0;
    }
    if (!WaitUntil([&] { return manager.IsCallDone(call); })) return 0;
    const uint64_t self = client->GetSteamID();
    // Looks at no more than kListedLobbies of the lobbies found. Those skipped below are not made
    // up for from further down the list, so fewer results can come back.
    const int32_t listed = std::min(manager.FoundCount(), int32_t(kListedLobbies));
    for (int32_t i = 0; i < listed; ++i) {
        const uint64_t lobby = manager.GetLobbyByIndex(i);
        // Leaves out ids that are not lobbies and lobbies owned by the user. The result index
        // advances only for kept ones, so the list has no gaps: if the second of three is the
        // user's own, the first and third become results 0 and 1.
        if (!host::store::IsLobbyId(lobby) || client->GetLobbyOwner(lobby) == self) continue;
        std::snprintf(results_[resultCount_], sizeof results_[resultCount_], "%" PRIu64, lobby);
        ++resultCount_;
    }
    SetResult(kNpResultSuccess);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Message, properties

bool CNpCppWebApiSessionManagerSendGameSessionMessage::SetMessage(const char* text)
{
    // The length counts the terminator, so null gives 0 and an empty text 1, and both are refused.
    // The longest message accepted has 8,031 characters; longer ones are refused, not cut.
    const size_t length = text ? strnlen(text, 8032) + 1 : 0;
    if (length < 2 || length > 8032) return false;
    message_.assign(text, length - 1);
    return true;
}

int CNpCppWebApiSessionManagerSendGameSessionMessage::Execute()
{
    // The chat names the lobby and the first recipient; the text stays with the request.
    host::store::Client* client = GetStorefrontClient();
    const uint64_t lobby = GetSteamSessionManager().EnteredLobby();
    // The first eight bytes stay zero. The lobby fills bytes 8 to 15 and the recipient bytes 16 to
    // 23, each with its low word first and little-endian. Lobby 0x100000002 thus starts with 02 00
    // 00 00 and goes on with 01 00 00 00. At least one recipient must be set, since front() on an
    // empty list is undefined.
    uint8_t chat[24] = {};
    bytes::StoreU32LE(chat + 8, uint32_t(lobby));
    bytes::StoreU32LE(chat + 12, uint32_t(lobby >> 32));
    bytes::StoreU32LE(chat + 16, uint32_t(recipients_.front().id));
    bytes::StoreU32LE(chat + 20, uint32_t(recipients_.front().id >> 32));
    if (client && client->SendLobbyChatMsg(lobby, chat, sizeof chat)) SetResult(kNpResultSuccess);
    return 0;
}

// Must come before SetBlock, because only kinds 1 and 2 get a block to fill. Each call drops the
// earlier block, even when the kind stays the same.
void CNpCppWebApiSessionManagerSetGameSessionProperties::SetPropertyKind(int32_t kind)
{
    kind_ = kind;
    block_.reset();
    if (kind == 1 || kind == 2) block_ = std::make_unique<CNpSessionDataBlock>();
}

// Checks the length against the block's own size only; the tighter limit of 511 bytes is applied
// in Execute.
bool CNpCppWebApiSessionManagerSetGameSessionProperties::SetBlock(const uint8_t* data, uint32_t length)
{
    if (!block_ || length > sizeof block_->data || (data == nullptr && length != 0)) return false;
    if (length) std::memcpy(block_->data, data, length);
    block_->length = length;
    return true;
}

int CNpCppWebApiSessionManagerSetGameSessionProperties::Execute()
{
    // Other kinds write nothing to the lobby and still report success; their session id is not
    // even parsed.
    if (kind_ != 1 && kind_ != 2) {
        SetResult(kNpResultSuccess);
        return 0;
    }
    // Custom data travels as hex in a lobby value of at most 1,023 digits, as the create writes it.
    uint64_t lobby = 0;
    // SetPropertyKind made a block for both kinds that get this far. The 511-byte limit keeps the
    // text at 1,022 digits; a longer block is refused before anything is written.
    const bool ok = ParseSessionLobbyId(sessionId_, &lobby) && block_->length <= 511 &&
                    CSteamLobby(lobby).SetData(kind_ == 1 ? kCustomData1Key : kCustomData2Key, HexOf(block_->data, block_->length));
    SetResult(ok ? kNpResultSuccess : kNpResultRefused);
    return 0;
}
