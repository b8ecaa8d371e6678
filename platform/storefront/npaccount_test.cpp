/*
 * Checks small account, session and player name helpers against exact texts and codes. The name
 * test that uses the storefront connects two clients to one in-process hub and binds a context to
 * its thread, because the functions it calls take no client. The id lookup test hands over a sink
 * and reads it right after each call, so the callbacks must have run by then.
 */
#include "platform/storefront/npaccount.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

TEST(NpValues, PlatformNamesAndTexts)
{
    struct Case {
        int32_t kind;
        const char* name;
    };
    for (const Case& c : {Case{-1, "INVALID"}, Case{0, "NONE"}, Case{2, "NONE"}, Case{3, "PS4"}, Case{4, "PS5"},
                          Case{5, "STEAM"}, Case{6, "INVALID"}}) {
        EXPECT_STREQ(GetPlatformName(c.kind), c.name) << c.kind;
    }
    // STEAM parses to 4 although kind 5 carries that name, so parsing is not the inverse of
    // naming. Case matters: "steam" gives 0.
    EXPECT_EQ(ParsePlatformName("STEAM"), 4);
    EXPECT_EQ(ParsePlatformName("PS4"), 3);
    EXPECT_EQ(ParsePlatformName("steam"), 0);
    char ip[18];
    const uint8_t bytes[4] = {127, 0, 0, 1};
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    EXPECT_STREQ(FormatIPv4Address(ip, address), "127.0.0.1");
    EXPECT_STREQ(SetAccountIdRecord(12345, 0).text, "12345");
    // 2^32 needs 33 bits; passing it through a 32-bit value would turn it into 0.
    EXPECT_STREQ(SetAccountIdRecord(uint64_t(1) << 32, 0).text, "4294967296");
    EXPECT_EQ(ParseAccountIdText("4294967296"), uint64_t(1) << 32);
}

TEST(NpValues, CountersBlendAndCodes)
{
    uint16_t counter = 0xFFFF;
    uint16_t current = 0;
    // Adding 1 to 0xFFFF wraps a 16-bit counter to 0; the expected 1 shows that 0 is skipped.
    EXPECT_EQ(NextGeneration(&counter, &current), 1);
    EXPECT_EQ(current, 1);
    // Three tenths of the first value plus seven tenths of the second: 3000 + 14000. The next two
    // results fit a cap of 60000000 on each input: 18000000 + 14000, then 0 + 42000000.
    EXPECT_EQ(BlendRoundTrip(10000, 20000), 17000u);
    EXPECT_EQ(BlendRoundTrip(100000000, 20000), 18014000u);
    EXPECT_EQ(BlendRoundTrip(0, 100000000), 42000000u);
    const uint32_t first = NextSequenceNumber();
    EXPECT_EQ(NextSequenceNumber(), first + 1);
    EXPECT_EQ(CompareIdCode(1, 2), 0x80550600u);
    EXPECT_EQ(CompareIdCode(1, 1), 1u);
    EXPECT_EQ(CompareWordStatus(1, 2), 0x80550609u);
    int a = 0, b = 0;
    EXPECT_EQ(BindSessionOwner(&a), 0);
    // The first owner keeps the binding, and unbinding with another pointer leaves it in place.
    // The last unbind drops the address of a local before the test returns.
    EXPECT_EQ(BindSessionOwner(&b), -1000);
    UnbindSessionOwner(&b);
    EXPECT_EQ(GetSessionOwner(), &a);
    UnbindSessionOwner(&a);
    CNpConnectionFlags flags;
    flags.MarkLost(false);
    EXPECT_EQ(flags.flags, 0u);
    flags.Set(1);
    flags.MarkLost(true);
    EXPECT_EQ(flags.flags, 2u);
    EXPECT_EQ(flags.companion, 1);
}

TEST(PersonaNames, CutFilteredAndConverted)
{
    struct Case {
        const char* utf8;
        int max;
        bool filtered;
        const char* expected;  // in the system code page
    };
    // The filter gives one asterisk per character, not per byte: 0xC3 0xA9 becomes a single one.
    // The literal after 0xFF is split because the hex escape would otherwise take in the b.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 20, false, "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrstuvwxy", 16, true, "abcdefghijklmnop"},
        {"J\xC3\xA9r\xC3\xB4me", 16, true, "J*r*me"},
        {"\xE3\x81\x82i", 16, true, "*i"},
        {"\xE3\x81\x82", 20, false, "\x82\xA0"},  // a kana in the code page
        {"a\xFF" "b", 20, false, "a?b"},           // bad UTF-8 replaced
        {"\xE3\x81", 20, true, "*"},                // cut sequence replaced
        // Longer than 32 characters: cut at 32 before the maximum applies.
        {"0123456789012345678901234567890123456789", 32, false, "01234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        char out[129];
        ConvertPersonaName(out, c.utf8, c.max, c.filtered ? AsteriskAboveAscii : nullptr);
        EXPECT_STREQ(out, c.expected) << c.utf8;
    }
}

TEST(PersonaNames, FromTheStorefront)
{
    // Declared first so that it is destroyed last, after the context and both clients that use it.
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding(context);
    context.client = hub.Connect("abcdefghijklmnopqrstuvwxy");
    auto other = hub.Connect("J\xC3\xA9r\xC3\xB4me");
    EXPECT_EQ(GetOwnPersonaName(), "abcdefghijklmnopqrst");
    EXPECT_EQ(GetFilteredPersonaName(other->GetSteamID()), "J*r*me");
    EXPECT_EQ(GetPersonaName(other->GetSteamID()), "J?r?me");  // no mapping in the code page
    EXPECT_EQ(QueryOwnUserId(), context.client->GetSteamID());
}

TEST(AccountIdLookup, EntriesAndTheEmptyList)
{
    struct Sink : CUserProfileAccountIdToOnlineIdCallackFuncs {
        std::vector<std::pair<std::string, std::string>> results;
        int empty = 0;
        void OnAccountIdToOnlineId(const CNpAccountId* account, const CNpOnlineId* online) override
        {
            // An empty list is reported by a single call with a null account.
            if (!account) {
                ++empty;
                return;
            }
            results.emplace_back(account->text, online->Text());
        }
    } sink;
    CUserProfileAccountIdToOnlineId lookup;
    lookup.SetSink(&sink);
    lookup.Convert({});
    EXPECT_EQ(sink.empty, 1);
    CUserProfileLookupEntry full;
    full.accountId = 77;
    std::memset(full.name, 'x', sizeof full.name);  // no terminator in its 40 bytes
    lookup.Convert({full});
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].first, "77");
    EXPECT_EQ(sink.results[0].second, std::string(40, 'x'));
}
