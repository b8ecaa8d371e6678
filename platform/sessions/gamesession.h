// The game-session requests of the session service. A game session is a storefront lobby: its id
// is the lobby id as unsigned decimal text, its searchable properties are lobby data, and each
// member's ping location is lobby member data. Requests run on their own worker (see
// platform/storefront/npwebapi.h) and wait for the lobby calls that they made themselves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/storefront/npaccount.h"
#include "platform/storefront/npwebapi.h"

// Session id texts: at most 36 characters and the terminator.
using CNpSessionIdText = char[37];
// Copies at most 36 characters; with refuseLonger a longer text is refused (false, unchanged).
bool SetSessionIdText(CNpSessionIdText& out, const char* text, bool refuseLonger);
// The lobby id of a session id text: false when the text is no unsigned 64-bit decimal number.
bool ParseSessionLobbyId(const char* text, uint64_t* id);

// Search attributes: ten integer, ten boolean and ten string values, each with its set flag.
struct CNpSessionIntAttribute {
    uint8_t set = 0;
    int32_t value = 0;
};
struct CNpSessionBoolAttribute {
    uint8_t set = 0;
    uint8_t value = 0;
};
struct CNpSessionStringAttribute {
    uint8_t set = 0;
    uint8_t value[65] = {};
};
struct CNpSessionAttributes {
    static constexpr int kCount = 10;
    std::unique_ptr<std::array<CNpSessionIntAttribute, kCount>> ints;
    std::unique_ptr<std::array<CNpSessionBoolAttribute, kCount>> bools;
    std::unique_ptr<std::array<CNpSessionStringAttribute, kCount>> strings;

    // Each allocation replaces an existing array with a zeroed one.
    void AllocateInts() { ints = std::make_unique<std::array<CNpSessionIntAttribute, kCount>>(); }
    void AllocateBools() { bools = std::make_unique<std::array<CNpSessionBoolAttribute, kCount>>(); }
    void AllocateStrings() { strings = std::make_unique<std::array<CNpSessionStringAttribute, kCount>>(); }
    bool SetInt(int index, int32_t value);
    bool SetBool(int index, uint8_t value);
    // Copies the text (at most 64 characters) into the 65 value bytes.
    bool SetString(int index, const char* text);
    [[nodiscard]] bool Any() const { return ints || bools || strings; }
};

// Attribute numbers of the lobby data keys: integer i is 7 + i, boolean 17 + i, string 27 + i.
std::string SessionAttributeKey(int32_t valueType, int32_t number);
inline constexpr const char* kMaxMemberKey = "RoomSearchKey_MaxMemberNum";
inline constexpr const char* kMaxSpectatorKey = "RoomSearchKey_MaxSpectatorNum";
inline constexpr const char* kCustomData1Key = "RoomSearchKey_CustomData1";
inline constexpr const char* kCustomData2Key = "RoomSearchKey_CustomData2";
inline constexpr const char* kRoomTypeKey = "RoomSearchKey_RoomType";
inline constexpr const char* kPropertiesKey = "RoomSearchKey_Properties";

// A 1024-byte data block and its length.
struct CNpSessionDataBlock {
    uint8_t data[1024] = {};
    uint32_t length = 0;
};

// Writes the attribute arrays as lobby data with the create keys: false at the first refused write.
bool WriteSessionAttributes(uint64_t lobby, const CNpSessionAttributes& attributes);

class CNpCppWebApiSessionManagerCreateGameSession : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerCreateGameSession() override { StopWorker(); }
    void SetLocalUser(int32_t user) { localUser_ = user; }
    void SetPlatform() { platform_ = 3; }
    void SetMaxPlayers(int32_t n) { maxPlayers_ = n; }
    void SetMaxSpectators(int32_t n) { maxSpectators_ = n; }
    CNpSessionDataBlock* AllocateCustomData(int which);
    // Refused (false) above 511 bytes, so that the hex text fits 1024 bytes with its terminator.
    bool SetCustomData(int which, const uint8_t* data, uint32_t length);
    bool SetRoomType(const char* text);
    CNpSessionAttributes& Attributes() { return attributes_; }
    // The session's type word and its property block (published as hexadecimal lobby data).
    void SetTypeWord(int32_t word) { typeWord_ = word; }
    [[nodiscard]] int32_t TypeWord() const { return typeWord_; }
    std::vector<uint8_t>& Properties() { return properties_; }
    // Takes the request's option block: false when it was taken already, so one request is never
    // filled twice for two creates.
    bool ReserveOptions()
    {
        if (optionsTaken_) return false;
        optionsTaken_ = true;
        return true;
    }
    [[nodiscard]] const char* CreatedSessionId() const { return response_.get() ? response_->data() : ""; }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { response_.reset(); }
    int Execute() override;

private:
    int32_t localUser_ = 0;
    int32_t platform_ = 0;
    int32_t maxPlayers_ = 0;
    int32_t maxSpectators_ = 0;
    std::unique_ptr<CNpSessionDataBlock> custom_[2];
    char roomType_[65] = {};
    CNpSessionAttributes attributes_;
    int32_t typeWord_ = 0;
    std::vector<uint8_t> properties_;
    bool optionsTaken_ = false;
    std::unique_ptr<std::array<char, 37>> response_;
};

// A member of a read session.
struct CNpGameSessionMember {
    CNpAccountId account;
    CNpOnlineId onlineId;
    uint64_t joinTime = 0;
    std::unique_ptr<CNpSessionDataBlock> data;
};

// One session of the get request; each buffer exists only when its field-mask bit was given.
struct CNpGameSessionRecord {
    CNpSessionIdText sessionId = {};
    std::unique_ptr<uint64_t> value;                   // 0x01, never filled
    std::unique_ptr<CNpAccountId> representative;      // 0x02
    std::unique_ptr<CNpOnlineId> representativeName;   // 0x02
    std::unique_ptr<CNpSessionDataBlock> custom[2];    // 0x04, 0x08
    std::unique_ptr<int32_t> maxPlayers;               // 0x10
    std::unique_ptr<std::vector<CNpGameSessionMember>> members;  // 0x20 (0x40: with data blocks)
    int32_t memberCapacity = 0;
    int32_t memberCount = 0;
    CNpSessionAttributes attributes;                   // 0x80
    uint8_t found = 0;

    // Sets the representative; false when the record has no representative buffers.
    bool SetRepresentative(uint64_t user, const char* onlineId, const char* platformName);
};

class CNpCppWebApiSessionManagerGetGameSessions : public CNpCppWebApiBase {
public:
    enum : uint32_t {
        kValue = 0x01, kRepresentative = 0x02, kCustomData1 = 0x04, kCustomData2 = 0x08,
        kMaxPlayers = 0x10, kMembers = 0x20, kMemberData = 0x40, kAttributes = 0x80,
    };
    CNpCppWebApiSessionManagerGetGameSessions();
    ~CNpCppWebApiSessionManagerGetGameSessions() override;
    void SetSessionCount(int32_t n);
    bool SetSessionId(int32_t index, const char* text);
    void SetFieldMask(uint32_t mask, int32_t memberCapacity);
    using Completion = std::function<void(CNpCppWebApiSessionManagerGetGameSessions* request, uintptr_t user)>;
    void SetCompletion(Completion completion, uintptr_t user);

    [[nodiscard]] int32_t SessionCount() const { return int32_t(records_.size()); }
    [[nodiscard]] int32_t FoundCount() const { return int32_t(foundIndexes_.size()); }
    [[nodiscard]] const std::vector<int32_t>& FoundIndexes() const { return foundIndexes_; }
    CNpGameSessionRecord* Record(int32_t index);
    CNpGameSessionRecord* FindRecord(const char* sessionId);
    // The persona-state callback: a user whose name arrived is no longer awaited.
    void OnPersonaStateChange(uint64_t user);

protected:
    bool Prepare() override;
    void ReleaseResponse() override {}
    int Execute() override;

private:
    int32_t ReadSession(uint64_t lobby);

    std::vector<std::unique_ptr<CNpGameSessionRecord>> records_;
    std::vector<int32_t> foundIndexes_;
    uint32_t mask_ = 0;
    Completion completion_;
    uintptr_t completionUser_ = 0;
    std::mutex pendingMutex_;
    std::set<uint64_t> pendingUsers_;
    int callbackToken_ = 0;
    void* callbackClient_ = nullptr;
    struct OnlineContext* callbackContext_ = nullptr;
};

class CNpCppWebApiSessionManagerJoinGameSessionAsPlayer : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerJoinGameSessionAsPlayer() override { StopWorker(); }
    void SetLocalUser(int32_t user) { localUser_ = user; }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    [[nodiscard]] const char* SessionId() const { return sessionId_; }

protected:
    bool Prepare() override { return localUser_ != 0; }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    int32_t localUser_ = 0;
    CNpSessionIdText sessionId_ = {};
};

class CNpCppWebApiSessionManagerLeaveGameSession : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerLeaveGameSession() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }

protected:
    bool Prepare() override { return sessionId_[0] != 0; }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    CNpSessionIdText sessionId_ = {};
};

// Touch keeps a session alive on services that expire idle ones; lobbies do not expire, and the
// request ends with -1 as on this platform it always has.
class CNpCppWebApiSessionManagerPostGameSessionsTouch : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerPostGameSessionsTouch() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }

protected:
    bool Prepare() override { return sessionId_[0] != 0; }
    void ReleaseResponse() override {}
    int Execute() override { return 0; }

private:
    CNpSessionIdText sessionId_ = {};
};

// Patch (ends -1, as before) and put (writes the attributes as lobby data with the create keys).
class CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    CNpSessionAttributes& Attributes() { return attributes_; }

protected:
    bool Prepare() override { return attributes_.Any(); }
    void ReleaseResponse() override {}
    int Execute() override { return 0; }

    CNpSessionIdText sessionId_ = {};
    CNpSessionAttributes attributes_;
};

// The put also carries the session's property block and its option block: whether the block is
// in use and the owner's closed mark. A lobby takes new members while it is not marked closed.
class CNpCppWebApiSessionManagerPutGameSessionSearchAttributes : public CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes {
public:
    ~CNpCppWebApiSessionManagerPutGameSessionSearchAttributes() override { StopWorker(); }
    std::vector<uint8_t>& Properties() { return properties_; }
    void SetOptions(bool inUse, bool closed)
    {
        optionsInUse_ = inUse;
        optionsClosed_ = closed;
    }

protected:
    int Execute() override;

private:
    std::vector<uint8_t> properties_;
    bool optionsInUse_ = false;
    bool optionsClosed_ = false;
};

// One search condition: operator (0 empty, 1 =, 2 !=, 3 >, 4 <, 5 >=, 6 <=), attribute number,
// value type (1 integer, 2 boolean, 3 string) and the value.
struct CNpSessionSearchCondition {
    int32_t op = 0;
    int32_t number = 0;
    int32_t valueType = 0;
    int32_t intValue = 0;
    uint8_t boolValue = 0;
    uint8_t stringValue[65] = {};
};
// The storefront comparison of a condition operator (equal for an unknown one).
int32_t LobbyComparisonOf(int32_t op);

class CNpCppWebApiSessionManagerPostGameSessionsSearch : public CNpCppWebApiBase {
public:
    static constexpr int kMaxResults = 50;
    static constexpr int kListedLobbies = 20;
    ~CNpCppWebApiSessionManagerPostGameSessionsSearch() override { StopWorker(); }

    void AllocateConditions() { conditions_.assign(11, CNpSessionSearchCondition()); }
    bool SetIntCondition(int slot, int32_t op, int attribute, int32_t value);
    bool SetBoolCondition(int slot, int32_t op, int attribute, uint8_t value);
    bool SetStringCondition(int slot, int32_t op, const char* text);
    bool SetNumberTwoCondition(int slot, int32_t op, int32_t value);
    std::vector<CNpSessionSearchCondition>& Conditions() { return conditions_; }
    void SetSecondConditionCount(int32_t n) { secondCount_ = n, secondList_ = true; }
    void SetSearchIndex(const char* text);
    // Values outside 1-50 become 20.
    void SetMaxResults(int32_t n) { maxResults_ = n >= 1 && n <= kMaxResults ? n : 20; }
    [[nodiscard]] int32_t MaxResults() const { return maxResults_; }
    [[nodiscard]] int32_t ResultCount() const { return resultCount_; }
    [[nodiscard]] const char* ResultId(int32_t index) const;

protected:
    bool Prepare() override;
    void ReleaseResponse() override {}
    int Execute() override;

private:
    std::vector<CNpSessionSearchCondition> conditions_;
    bool secondList_ = false;
    int32_t secondCount_ = 0;
    char searchIndex_[65] = {};
    int32_t maxResults_ = 20;
    int32_t resultCount_ = 0;
    char results_[kMaxResults][37] = {};
};

// Sends the 24-byte chat (zero, the entered lobby, the first recipient) to the entered lobby.
class CNpCppWebApiSessionManagerSendGameSessionMessage : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerSendGameSessionMessage() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    void SetRecipients(const std::vector<CNpAccountId>& recipients) { recipients_ = recipients; }
    // The length counts the terminator: 2 to 8032, else nothing is stored.
    bool SetMessage(const char* text);
    [[nodiscard]] const std::string& Message() const { return message_; }

protected:
    bool Prepare() override { return !recipients_.empty() && !message_.empty(); }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    CNpSessionIdText sessionId_ = {};
    std::vector<CNpAccountId> recipients_;
    std::string message_;
};

// Writes a custom data block property (kinds 1 and 2) as the session's custom data 1 or 2, with the
// create keys, so a room's published rules follow its changes; kinds 0 and 3 have no lobby key.
class CNpCppWebApiSessionManagerSetGameSessionProperties : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerSetGameSessionProperties() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    // Kinds: -1 none, 0 integer, 1 and 2 a data block, 3 a byte.
    void SetPropertyKind(int32_t kind);
    void SetIntValue(int32_t value) { intValue_ = value; }
    bool SetBlock(const uint8_t* data, uint32_t length);
    void SetByte(uint8_t value) { byteValue_ = value; }

protected:
    bool Prepare() override { return kind_ != -1; }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    CNpSessionIdText sessionId_ = {};
    int32_t kind_ = -1;
    int32_t intValue_ = 0;
    std::unique_ptr<CNpSessionDataBlock> block_;
    uint8_t byteValue_ = 0;
};
