// The online layer's small value records: account-id records, online ids, member signaling
// records, platform kinds and names, comparison codes, generation and sequence counters, the
// round-trip blend, the session-owner binding and the connection state words; and the persona
// names that the online screens show, converted from the storefront's UTF-8 to the system code
// page and cut to a fixed number of characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bytes {
class ByteReader;
class ByteWriter;
}  // namespace bytes

// The unset account id of the online layer (low word 32, high word 0); 0 means no id.
constexpr uint64_t kUnsetAccountId = 32;

// Platform kinds. This system's own kind is 5, named "STEAM".
constexpr int32_t kPlatformPS4 = 3;
constexpr int32_t kPlatformPS5 = 4;
constexpr int32_t kPlatformSteam = 5;

struct CNpAccountId {
    uint8_t valid = 0;
    uint64_t id = 0;
    int32_t word = 0;  // the platform kind where a record names one
    char text[64] = {};

    void Clear() { *this = CNpAccountId(); }
    [[nodiscard]] bool operator==(const CNpAccountId& other) const = default;

    // The session layer's operations (platform/sessions/sessionmember.cpp): each leaves the record valid
    // with its text rewritten from the id.
    void SetFromText(const char* decimal, int32_t kind);
    void SetFromId(uint64_t account, int32_t kind = 0);
    [[nodiscard]] bool IsEmpty() const { return id == 0; }
    // The 12-byte wire form: the id as 8 bytes big-endian, the platform kind as 4 bytes
    // big-endian. Read sets only the id and the kind; false (nothing changed) when fewer than
    // 12 bytes remain.
    bool Write(bytes::ByteWriter& out) const;
    bool Read(bytes::ByteReader& in);
};
// True when the two account ids are equal (flags, kinds and texts are not compared).
inline bool CompareAccountId(const CNpAccountId& a, const CNpAccountId& b) { return a.id == b.id; }

// A text of at most 40 characters in a zero-filled 44-byte field.
struct CNpOnlineId {
    char data[44] = {};

    // Copies at most 40 bytes of the text (up to its terminator) and zero-fills the rest.
    void Set(const char* text, size_t maxBytes = 40);
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] bool operator==(const CNpOnlineId& other) const = default;
};

// A peer's two 16-byte address blocks and two words.
struct CNpPeerAddress {
    uint8_t blocks[2][16] = {};
    int32_t words[2] = {};
};

struct CNpMemberSignalingInfo {
    CNpAccountId account;
    CNpPeerAddress address;

    void Clear() { *this = CNpMemberSignalingInfo(); }
};

// "%llu" of the id into a 64-byte text.
void FormatAccountIdText(uint64_t id, char (&text)[64]);
// Decimal text to id (0 for a text that is no number); stored in the destination when given.
uint64_t ParseAccountIdText(const char* text, uint64_t* destination = nullptr);
CNpAccountId SetAccountIdRecord(uint64_t id, int32_t word);
void SetMemberSignalingInfo(CNpMemberSignalingInfo* info, const CNpAccountId& account, const CNpPeerAddress& address);
void CopyMemberSignalingInfo(CNpMemberSignalingInfo* info, const CNpMemberSignalingInfo& from);

// "PS4" 3, "STEAM" 4, anything else 0 (exact, case-sensitive). The two name tables of the online
// layer disagree on "STEAM"; callers rely on each as it stands.
int32_t ParsePlatformName(const char* text);
// "NONE" 0-2, "PS4" 3, "PS5" 4, "STEAM" 5, "INVALID" for every other kind.
const char* GetPlatformName(int32_t kind);
// "%u.%u.%u.%u" of the address's bytes as they lie in memory (network order), lowest first.
char* FormatIPv4Address(char (&text)[18], uint32_t address);

// Comparison codes of the console-style interface.
constexpr uint32_t kNpCompareMismatch = 0x80550600u;
constexpr uint32_t kNpCompareDiffer = 0x80550609u;
inline bool SameId(uint64_t a, uint64_t b) { return a == b; }
inline bool SameWord(uint32_t a, uint32_t b) { return a == b; }
inline uint32_t CompareIdCode(uint64_t a, uint64_t b) { return a == b ? 1u : kNpCompareMismatch; }
inline uint32_t CompareWordStatus(uint32_t a, uint32_t b) { return a == b ? 0u : kNpCompareDiffer; }
inline uint32_t CompareIdStatus(uint64_t a, uint64_t b) { return a == b ? 0u : kNpCompareDiffer; }

// Adds 1 to the counter, skipping 0; stores the result in the counter and in current.
uint16_t NextGeneration(uint16_t* counter, uint16_t* current = nullptr);
// A process-wide counter: 1 on the first call.
uint32_t NextSequenceNumber();
// 3/10 of the previous plus 7/10 of the measured (each product rounded down); a value above
// 59,999,999 contributes its cap (18,000,000 or 42,000,000).
uint32_t BlendRoundTrip(uint32_t previous, uint32_t measured);

// The one session owner of the process: -1000 when another is bound.
int32_t BindSessionOwner(const void* owner);
void UnbindSessionOwner(const void* owner);
const void* GetSessionOwner();

// Connection flags: bit 0 online, bit 1 connection lost. Marking the connection lost clears bit 0
// and sets bit 1 only when bit 0 was set.
struct CNpConnectionFlags {
    uint32_t flags = 0;
    int32_t companion = 0;
    uint32_t extra[2] = {};

    void Set(uint32_t bits) { flags |= bits; }
    void ClearBits(uint32_t bits) { flags &= ~bits; }
    [[nodiscard]] bool Test(uint32_t bits) const { return (flags & bits) != 0; }
    void Reset() { flags = 0; }
    // The variant with setCompanion also sets the companion word to 1.
    void MarkLost(bool setCompanion);
};

class CNpBandWidthTest {
public:
    virtual ~CNpBandWidthTest() = default;
    int32_t state = 0;
    int32_t measurement = -1;
    int32_t value = 0;
    bool done = false;
};

// Persona names: at most 20 characters (16 in the filtered form, where every character at or
// above 128 shows as "*"), in the system code page.
std::string GetPersonaName(uint64_t user);
std::string GetOwnPersonaName();
std::string GetFilteredPersonaName(uint64_t user);
uint64_t QueryOwnUserId();

using PersonaNameFilter = char16_t (*)(char16_t);
char16_t AsteriskAboveAscii(char16_t c);
// Converts a UTF-8 name into the 129-byte output in the system code page: at most 32 UTF-16
// characters (a longer name is cut at 32, bad UTF-8 becomes U+FFFD), then cut to maxChars, each
// character passed through the filter when one is given (stopping at a 0).
void ConvertPersonaName(char (&out)[129], const char* utf8, int maxChars, PersonaNameFilter filter);

// Lookup of online ids for account ids: one result per entry, or one empty result for none.
struct CUserProfileLookupEntry {
    uint64_t accountId = 0;
    char name[40] = {};
    int32_t words[2] = {};
};

class CUserProfileAccountIdToOnlineIdCallackFuncs {
public:
    virtual ~CUserProfileAccountIdToOnlineIdCallackFuncs() = default;
    // account and onlineId are null for the empty result.
    virtual void OnAccountIdToOnlineId(const CNpAccountId* account, const CNpOnlineId* onlineId) = 0;
};

class CUserProfileAccountIdToOnlineId {
public:
    virtual ~CUserProfileAccountIdToOnlineId();
    void SetSink(CUserProfileAccountIdToOnlineIdCallackFuncs* sink) { sink_ = sink; }
    virtual void Convert(const std::vector<CUserProfileLookupEntry>& entries);
    [[nodiscard]] int32_t Result() const { return result_; }

private:
    int32_t result_ = 0;
    CUserProfileAccountIdToOnlineIdCallackFuncs* sink_ = nullptr;
};
