/*
 * Builds and formats the online layer's small records and turns storefront names into code page
 * text. Account records made here come from one function, so their text matches the id. A persona
 * name goes from UTF-8 to UTF-16, where it is cut and filtered, then back to UTF-8 and into the
 * code page. Two things are shared by the whole process: the session owner, a pointer behind a
 * mutex, and the atomic sequence counter.
 */
#include "platform/storefront/npaccount.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/storefront_client.h"
#include "host/text_codepage.h"
#include "platform/storefront/onlinecontext.h"

// The code page of the program's narrow texts.
static constexpr int kSystemCodePage = 932;

// The field is wiped first because equality compares all 44 bytes, so leftovers of a longer text
// would make equal ids differ. With at most 40 bytes copied, the last four stay zero and end the
// text.
void CNpOnlineId::Set(const char* text, size_t maxBytes)
{
    std::memset(data, 0, sizeof data);
    if (text == nullptr) return;
    const size_t limit = maxBytes < 40 ? maxBytes : 40;
    for (size_t i = 0; i < limit && text[i] != 0; ++i) data[i] = text[i];
}

std::string CNpOnlineId::Text() const
{
    return std::string(data, strnlen(data, sizeof data));
}

void FormatAccountIdText(uint64_t id, char (&text)[64])
{
    std::snprintf(text, sizeof text, "%" PRIu64, id);
}

uint64_t ParseAccountIdText(const char* text, uint64_t* destination)
{
    // Parsing stops at the first character that is no digit, so "12ab" gives 12; a number too
    // large for 64 bits gives the largest value.
    const uint64_t id = text ? std::strtoull(text, nullptr, 10) : 0;
    if (destination) *destination = id;
    return id;
}

CNpAccountId SetAccountIdRecord(uint64_t id, int32_t word)
{
    CNpAccountId record;
    record.valid = 1;
    record.id = id;
    record.word = word;
    FormatAccountIdText(id, record.text);
    return record;
}

// Rebuilds the account instead of copying it, so the result is marked valid with a text made from
// the id even when the source was unset: id 0 gives valid 1 and "0".
void SetMemberSignalingInfo(CNpMemberSignalingInfo* info, const CNpAccountId& account, const CNpPeerAddress& address)
{
    info->account = SetAccountIdRecord(account.id, account.word);
    info->address = address;
}

void CopyMemberSignalingInfo(CNpMemberSignalingInfo* info, const CNpMemberSignalingInfo& from)
{
    SetMemberSignalingInfo(info, from.account, from.address);
}

// The names do not survive a round trip: "STEAM" parses to 4, which GetPlatformName shows as
// "PS5", and "PS5" parses to 0.
int32_t ParsePlatformName(const char* text)
{
    if (text == nullptr) return 0;
    if (std::strcmp(text, "PS4") == 0) return 3;
    if (std::strcmp(text, "STEAM") == 0) return 4;
    return 0;
}

const char* GetPlatformName(int32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2: return "NONE";
    case 3: return "PS4";
    case 4: return "PS5";
    case 5: return "STEAM";
    default: return "INVALID";
    }
}

char* FormatIPv4Address(char (&text)[18], uint32_t address)
{
    uint8_t bytes[4];
    // Copying the bytes keeps memory order: on a little-endian machine 0x0100007F gives 127.0.0.1.
    std::memcpy(bytes, &address, 4);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

uint16_t NextGeneration(uint16_t* counter, uint16_t* current)
{
    uint16_t next = uint16_t(*counter + 1);
    if (next == 0) next = 1;
    *counter = next;
    if (current) *current = next;
    return next;
}

uint32_t NextSequenceNumber()
{
    static std::atomic<uint32_t> counter{0};
    return ++counter;
}

uint32_t BlendRoundTrip(uint32_t previous, uint32_t measured)
{
    // The caps are 3/10 and 7/10 of 60,000,000, and the check comes before the multiplication, so
    // the products fit in 32 bits. From 100,000 and 50,000 come 30,000 + 35,000 = 65,000; a
    // previous value of 0 gives just 7/10 of the measurement.
    const uint32_t old = previous > 59999999u ? 18000000u : previous * 3u / 10u;
    const uint32_t now = measured > 59999999u ? 42000000u : measured * 7u / 10u;
    return old + now;
}

namespace {
std::mutex g_ownerMutex;
const void* g_owner = nullptr;
}  // namespace

int32_t BindSessionOwner(const void* owner)
{
    std::lock_guard guard(g_ownerMutex);
    // Binding the same owner again succeeds and is not counted, so a single unbind frees it.
    if (g_owner != nullptr && g_owner != owner) return -1000;
    g_owner = owner;
    return 0;
}

void UnbindSessionOwner(const void* owner)
{
    std::lock_guard guard(g_ownerMutex);
    if (g_owner == owner) g_owner = nullptr;
}

const void* GetSessionOwner()
{
    std::lock_guard guard(g_ownerMutex);
    return g_owner;
}

void CNpConnectionFlags::MarkLost(bool setCompanion)
{
    if (flags & 1u) {
        flags = (flags & ~1u) | 2u;
    }
    if (setCompanion) companion = 1;
}

// ---------------------------------------------------------------------------------------------
// Persona names

namespace {

// UTF-8 to UTF-16, at most `limit` units; a malformed sequence becomes U+FFFD. A character that
// needs a surrogate pair is not split at the limit.
std::u16string Utf8ToUtf16(const char* utf8, size_t limit)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        uint32_t cp = 0xFFFD;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            extra = -1;
        }
        ++p;
        if (extra < 0) {
            cp = 0xFFFD;
        } else {
            int k = 0;
            // Stops at the first byte that is no continuation, the terminator included, so a
            // cut-off sequence cannot run past the end and the stopping byte is decoded afresh.
            for (; k < extra && (*p & 0xC0) == 0x80; ++k, ++p) cp = (cp << 6) | (*p & 0x3F);
            static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
            // Rejects cut-off and overlong forms, surrogates and values beyond Unicode: C0 80
            // decodes to 0, below the two-byte minimum 0x80, and becomes U+FFFD.
            if (k < extra || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        }
        const size_t units = cp >= 0x10000 ? 2 : 1;
        if (out.size() + units > limit) break;
        if (units == 2) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone half can arise when ConvertPersonaName cuts between the two units of a pair.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string ConvertedName(const std::string& utf8, int maxChars, PersonaNameFilter filter)
{
    char out[129];
    ConvertPersonaName(out, utf8.c_str(), maxChars, filter);
    return out;
}

}  // namespace

// Runs on single UTF-16 units, so a character stored as a pair shows as two asterisks.
char16_t AsteriskAboveAscii(char16_t c)
{
    return c < 128 ? c : u'*';
}

void ConvertPersonaName(char (&out)[129], const char* utf8, int maxChars, PersonaNameFilter filter)
{
    std::memset(out, 0, sizeof out);
    if (utf8 == nullptr) return;
    std::u16string wide = Utf8ToUtf16(utf8, 32);
    const size_t limit = maxChars < 0 ? 0 : size_t(maxChars > 32 ? 32 : maxChars);
    if (wide.size() > limit) wide.resize(limit);
    if (filter) {
        for (char16_t& c : wide) {
            if (c == 0) break;
            c = filter(c);
        }
    }
    // The filter has to run before this step, because in this code page a character can take two
    // bytes, which it would see apart.
    const std::string narrow = host::Utf8ToCodePage(Utf16ToUtf8(wide), kSystemCodePage);
    std::memcpy(out, narrow.data(), narrow.size() < 128 ? narrow.size() : 128);
}

std::string GetPersonaName(uint64_t user)
{
    host::store::Client* client = GetStorefrontClient();
    return client ? ConvertedName(client->GetFriendPersonaName(user), 20, nullptr) : std::string();
}

std::string GetOwnPersonaName()
{
    host::store::Client* client = GetStorefrontClient();
    return client ? ConvertedName(client->GetPersonaName(), 20, nullptr) : std::string();
}

std::string GetFilteredPersonaName(uint64_t user)
{
    host::store::Client* client = GetStorefrontClient();
    return client ? ConvertedName(client->GetFriendPersonaName(user), 16, AsteriskAboveAscii) : std::string();
}

uint64_t QueryOwnUserId()
{
    host::store::Client* client = GetStorefrontClient();
    return client ? client->GetSteamID() : 0;
}

CUserProfileAccountIdToOnlineId::~CUserProfileAccountIdToOnlineId()
{
    sink_ = nullptr;
    result_ = 0;
}

void CUserProfileAccountIdToOnlineId::Convert(const std::vector<CUserProfileLookupEntry>& entries)
{
    if (sink_ == nullptr) return;
    if (entries.empty()) {
        sink_->OnAccountIdToOnlineId(nullptr, nullptr);
        return;
    }
    for (const CUserProfileLookupEntry& entry : entries) {
        const CNpAccountId account = SetAccountIdRecord(entry.accountId, 0);
        CNpOnlineId online;
        online.Set(entry.name, sizeof entry.name);
        // Both records live on the stack for this one call, so a sink that wants them later must
        // copy them.
        sink_->OnAccountIdToOnlineId(&account, &online);
    }
}
