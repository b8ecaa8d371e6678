/*
 * Runs the session requests as different users of a SessionTestWorld, then checks what they left
 * behind: lobby data, response buffers, result codes and the state of the user's session manager.
 * Work placed inside a user's As acts as that user. Most fixture tests have alice create a session
 * and pass its id text to requests that bob or carol run. Where a request must be turned down
 * before any work, a test calls Start alone and expects false; where the work itself must end in a
 * given way, it compares the result of world.Run.
 */
#include "platform/sessions/gamesession.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>

#include "platform/sessions/playersession.h"
#include "platform/sessions/sessionmember.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/sessions/signaling.h"
#include "platform/storefront/steamsession.h"

namespace {

// A text that does not parse is reported together with the text, but the test goes on, because
// EXPECT does not return.
uint64_t LobbyOf(const char* sessionId)
{
    uint64_t id = 0;
    EXPECT_TRUE(ParseSessionLobbyId(sessionId, &id)) << sessionId;
    return id;
}

// Fills a request with values that Prepare accepts; tests then overwrite single values to build
// their own case. AllocateInts has to come before SetInt, since the array pointer is null until
// then, and a second AllocateInts would drop the 5. Integer attribute 0 is published under number
// 7 + 0 = 7.
void PrepareRankMatch(CNpCppWebApiSessionManagerCreateGameSession& create)
{
    create.SetLocalUser(1);
    create.SetPlatform();
    create.SetMaxPlayers(2);
    create.SetMaxSpectators(0);
    create.SetRoomType("RANK_MATCH");
    create.Attributes().AllocateInts();
    create.Attributes().SetInt(0, 5);
}

struct GameSessionWorld : ::testing::Test {
    GameSessionWorld() : a(world.Add("alice")), b(world.Add("bob")), c(world.Add("carol")) {}
    // Alice creates a rank-match session; its id.
    std::string CreateRankMatch(const uint8_t* custom = nullptr, uint32_t customLength = 0)
    {
        std::unique_ptr<CNpCppWebApiSessionManagerCreateGameSession> create;
        // Held by pointer so that the request can be constructed as alice inside As and still be
        // used after the lambda ends.
        a.As([&] { create = std::make_unique<CNpCppWebApiSessionManagerCreateGameSession>(); });
        PrepareRankMatch(*create);
        if (custom) create->SetCustomData(0, custom, customLength);
        EXPECT_EQ(world.Run(a, *create), kNpResultSuccess);
        // The id points into the request's own response buffer, so it is copied into the returned
        // string before the request is destroyed.
        return create->CreatedSessionId();
    }
    // Must stay declared before the users: members are initialised in declaration order, and the
    // three references are bound to what world.Add returns.
    SessionTestWorld world;
    SessionTestUser& a;
    SessionTestUser& b;
    SessionTestUser& c;
};

}  // namespace

TEST_F(GameSessionWorld, CreateWritesTheLobbyDataKeys)
{
    const std::string id = CreateRankMatch();
    const CSteamLobby lobby(LobbyOf(id.c_str()));
    a.As([&] {
        EXPECT_EQ(lobby.GetData("RoomSearchKey_MaxMemberNum"), "2");
        EXPECT_EQ(lobby.GetData("RoomSearchKey_MaxSpectatorNum"), "0");
        EXPECT_EQ(lobby.GetData("RoomSearchKey_RoomType"), "RANK_MATCH");
        EXPECT_EQ(lobby.GetData("RoomSearchKey_SearchAttributes_Int_7"), "5");
        // AllocateInts made all ten entries, but entry 1 has its set flag at 0, so it gets no key
        // and reads as empty text.
        EXPECT_EQ(lobby.GetData("RoomSearchKey_SearchAttributes_Int_8"), "");
        EXPECT_EQ(lobby.GetData("RoomSearchKey_CustomData1"), "");
        EXPECT_EQ(lobby.GetData("RoomPropertyKey_OwnerId"), std::to_string(a.Id()));
        EXPECT_FALSE(lobby.GetData("RoomPropertyKey_PingLocation").empty());
        // value_or turns a missing location into empty text, so both a missing and an empty one
        // fail the check.
        EXPECT_FALSE(lobby.GetMemberPingLocation(a.Id()).value_or("").empty());
        EXPECT_EQ(GetSteamSessionManager().EnteredLobby(), lobby.Id());
    });

    // A string attribute is all 65 bytes as hex.
    CNpSessionAttributes attributes;
    attributes.AllocateStrings();
    attributes.SetString(0, "ab");
    a.As([&] { ASSERT_TRUE(WriteSessionAttributes(lobby.Id(), attributes)); });
    // 'a' is 0x61 and 'b' is 0x62; the other 63 bytes are zero, which makes 4 + 126 = 130 digits.
    // The key number is 27 + 0.
    EXPECT_EQ(a.As([&] { return lobby.GetData("RoomSearchKey_SearchAttributes_String_27"); }), "6162" + std::string(126, '0'));
}

TEST(GameSessionPrepare, RefusalsAndLimits)
{
    // The totals are 70, 64 and 0 places: 64 still starts, while 70 and an empty session are
    // turned down.
    struct Case {
        int32_t players, spectators;
        bool starts;
    } cases[] = {{40, 30, false}, {40, 24, true}, {0, 0, false}};
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    for (const Case& c : cases) {
        CNpCppWebApiSessionManagerCreateGameSession create;
        PrepareRankMatch(create);
        create.SetMaxPlayers(c.players);
        create.SetMaxSpectators(c.spectators);
        EXPECT_EQ(a.As([&] { return create.Start(1); }), c.starts) << c.players << "+" << c.spectators;
        // Ends the started request before it goes out of scope; nothing here waits for its lobby
        // call to complete.
        create.Abort();
    }
    CNpCppWebApiSessionManagerCreateGameSession big;
    uint8_t block[512] = {};
    EXPECT_FALSE(big.SetCustomData(0, block, 512));  // its hex would not fit 1,024 bytes
    // 511 bytes give 1,022 digits, 1,023 with the terminator; 512 bytes would need 1,025.
    EXPECT_TRUE(big.SetCustomData(0, block, 511));

    CNpCppWebApiSessionManagerPostGameSessionsSearch search;
    // A value out of range falls back to the default instead of the nearest bound: 51 becomes 20,
    // not 50, and 0 becomes 20, not 1.
    for (auto [set, kept] : {std::pair{0, 20}, {51, 20}, {50, 50}, {1, 1}}) {
        search.SetMaxResults(set);
        EXPECT_EQ(search.MaxResults(), kept) << set;
    }
    // Pairs of condition operator and Steam's ELobbyComparison value, for example 4 (<) to -1 and
    // 6 (<=) to -2. Operator 9 is unknown and falls back to equal.
    const std::pair<int32_t, int32_t> operators[] = {{1, 0}, {2, 3}, {3, 1}, {4, -1}, {5, 2}, {6, -2}, {9, 0}};
    for (auto [op, comparison] : operators) EXPECT_EQ(LobbyComparisonOf(op), comparison) << op;
    search.AllocateConditions();
    ASSERT_TRUE(search.SetIntCondition(0, 4, 0, 3));
    // The stored type and number must build the very key under which create publishes integer
    // attribute 0, or the filter would look at a key that no session has.
    EXPECT_EQ(SessionAttributeKey(search.Conditions()[0].valueType, search.Conditions()[0].number),
              "RoomSearchKey_SearchAttributes_Int_7");
    EXPECT_FALSE(a.As([&] { return search.Start(1); }));  // no search index yet
}

TEST_F(GameSessionWorld, SearchFiltersAndSkipsOwnLobbies)
{
    const std::string id = CreateRankMatch();
    // A second lobby of bob's own, which bob's search never lists.
    CNpCppWebApiSessionManagerCreateGameSession own;
    PrepareRankMatch(own);
    // The value 1 meets the conditions "less than 5", "less than 6" and "not 5" below, so bob's
    // lobby would show up in those results if own lobbies were not skipped.
    own.Attributes().SetInt(0, 1);
    ASSERT_EQ(world.Run(b, own), kNpResultSuccess);

    // Runs a search as bob with one condition on integer attribute 0 and returns the ids as
    // strings, copied out before the request ends.
    auto search = [&](int32_t op, int32_t value) {
        CNpCppWebApiSessionManagerPostGameSessionsSearch s;
        s.AllocateConditions();
        s.SetIntCondition(0, op, 0, value);
        s.SetSearchIndex("index");
        EXPECT_EQ(world.Run(b, s), kNpResultSuccess);
        std::vector<std::string> ids;
        for (int i = 0; i < s.ResultCount(); ++i) ids.push_back(s.ResultId(i));
        return ids;
    };
    EXPECT_EQ(search(1, 5), std::vector<std::string>{id});
    EXPECT_EQ(search(4, 5), std::vector<std::string>{});      // 5 < 5 is false; bob's own 1 is skipped
    EXPECT_EQ(search(4, 6), std::vector<std::string>{id});
    // Alice's 5 fails the condition; bob's 1 meets it but belongs to his own lobby.
    EXPECT_EQ(search(2, 5), std::vector<std::string>{});
}

TEST_F(GameSessionWorld, GetReadsOwnerMembersCustomDataAndAttributes)
{
    const uint8_t custom[] = {0x01, 0x02};
    const std::string id = CreateRankMatch(custom, 2);

    auto get = [&](SessionTestUser& who, uint32_t mask, int32_t capacity, CNpCppWebApiSessionManagerGetGameSessions& g) {
        g.SetSessionCount(1);
        g.SetSessionId(0, id.c_str());
        g.SetFieldMask(mask, capacity);
        return world.Run(who, g);
    };
    {
        std::unique_ptr<CNpCppWebApiSessionManagerGetGameSessions> g;
        b.As([&] { g = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>(); });
        int completions = 0;
        // The user value 1 is added on each call, so the sum counts how often the completion ran.
        g->SetCompletion([&](CNpCppWebApiSessionManagerGetGameSessions*, uintptr_t user) { completions += int(user); }, 1);
        // 0xB7 is 0x01 + 0x02 + 0x04 + 0x10 + 0x20 + 0x80. Custom data 2 (0x08) and the member
        // data blocks (0x40) are left out, so their buffers do not exist in the record.
        ASSERT_EQ(get(b, 0xB7, 2, *g), kNpResultSuccess);
        EXPECT_EQ(completions, 1);
        ASSERT_EQ(g->FoundCount(), 1);
        CNpGameSessionRecord* r = g->FindRecord(id.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*r->maxPlayers, 2);
        EXPECT_EQ(r->representative->id, a.Id());
        EXPECT_EQ(r->representativeName->Text(), "alice");
        // A read block reports its full size, not the two bytes that were written; the data starts
        // at byte 0.
        EXPECT_EQ(r->custom[0]->length, 1024u);
        EXPECT_EQ(r->custom[0]->data[0], 0x01);
        EXPECT_EQ(r->custom[0]->data[1], 0x02);
        EXPECT_EQ(r->memberCount, 1);
        EXPECT_EQ((*r->members)[0].account.id, a.Id());  // bob is outside: the owner stands for the members
        EXPECT_EQ((*r->attributes.ints)[0].value, 5);
        EXPECT_EQ((*r->attributes.ints)[0].set, 1);
    }
    // Without maximum players or the representative the read fails once the session is found.
    for (uint32_t mask : {0xB7u & ~0x10u, 0xB7u & ~0x02u}) {
        CNpCppWebApiSessionManagerGetGameSessions g;
        // The masks are 0xA7 and 0xB5. A caller that wants only members or attributes must still
        // ask for both of these fields.
        EXPECT_EQ(get(b, mask, 2, g), kNpResultNotFound) << mask;
    }
    // Capacity 2 for 3 members fails; 3 works.
    CNpCppWebApiSessionManagerJoinGameSessionAsPlayer join;
    join.SetLocalUser(1);
    join.SetSessionId(id.c_str());
    CNpCppWebApiSessionManagerCreateGameSession bigger;
    (void)bigger;
    // The session was created for two players, so the limit is raised for carol to fit. This runs
    // as alice because a lobby's owner is the one who may change it.
    a.As([&] { GetStorefrontClient()->SetLobbyMemberLimit(LobbyOf(id.c_str()), 3); });
    ASSERT_EQ(world.Run(b, join), kNpResultSuccess);
    // The same request object is used again for carol, so bob's run is finished first.
    join.Finish();
    ASSERT_EQ(world.Run(c, join), kNpResultSuccess);
    {
        CNpCppWebApiSessionManagerGetGameSessions g;
        // 0x32 is 0x02 + 0x10 + 0x20: the two fields a read needs, plus the members. The member
        // list is not cut to the capacity; the read fails instead.
        EXPECT_EQ(get(b, 0x32, 2, g), kNpResultNotFound);
    }
    {
        CNpCppWebApiSessionManagerGetGameSessions g;
        ASSERT_EQ(get(b, 0x32, 3, g), kNpResultSuccess);
        const CNpGameSessionRecord* r = g.Record(0);
        ASSERT_EQ(r->memberCount, 3);
        // Bob is inside the lobby now, so the real members are listed, here in the order owner,
        // bob, carol.
        EXPECT_EQ((*r->members)[1].account.id, b.Id());
        EXPECT_EQ((*r->members)[2].onlineId.Text(), "carol");
        EXPECT_TRUE(b.As([] { return GetSteamSessionManager().IsSignalingEnabled(); }));
    }
    // A session id that is no decimal number names no lobby: that session stays unfilled and
    // the others are read; a join or leave of it is refused.
    CNpCppWebApiSessionManagerGetGameSessions bad;
    bad.SetSessionCount(2);
    bad.SetSessionId(0, "12ab");
    bad.SetSessionId(1, id.c_str());
    bad.SetFieldMask(0x32, 3);
    EXPECT_EQ(world.Run(b, bad), kNpResultSuccess);
    // The run succeeds with one of two sessions read, so a caller has to look at found or
    // FoundCount and not at the result alone. The unfilled record keeps its index.
    EXPECT_EQ(bad.Record(0)->found, 0);
    EXPECT_EQ(bad.FoundCount(), 1);
    EXPECT_EQ(bad.FindRecord(id.c_str())->memberCount, 3);
    CNpCppWebApiSessionManagerJoinGameSessionAsPlayer badJoin;
    badJoin.SetLocalUser(1);
    badJoin.SetSessionId("12ab");
    EXPECT_EQ(world.Run(b, badJoin), kNpResultRefused);
    CNpCppWebApiSessionManagerLeaveGameSession badLeave;
    // Prepare accepts any id that is not empty, so this text gets past it and is turned down
    // during the run.
    badLeave.SetSessionId("12ab");
    EXPECT_EQ(world.Run(b, badLeave), kNpResultRefused);
}

TEST_F(GameSessionWorld, HostileCustomDataReadsAsZeros)
{
    const std::string id = CreateRankMatch();
    const uint64_t lobby = LobbyOf(id.c_str());
    // Three ways to be unusable: an odd number of digits, 1,500 decoded bytes for a 1,024-byte
    // block, and characters that are not hexadecimal. Decoding is all or nothing: the valid "01"
    // at the end of the last text must not show up in the block.
    for (const std::string& text : {std::string("abc"), std::string(3000, 'a'), std::string("zz01")}) {
        a.As([&] { CSteamLobby(lobby).SetData(kCustomData1Key, text); });
        CNpCppWebApiSessionManagerGetGameSessions g;
        g.SetSessionCount(1);
        g.SetSessionId(0, id.c_str());
        g.SetFieldMask(0x36, 2);
        // Bad custom data does not fail the read; the session still counts as found, with a zeroed
        // block.
        ASSERT_EQ(world.Run(b, g), kNpResultSuccess);
        const CNpSessionDataBlock& block = *g.Record(0)->custom[0];
        EXPECT_TRUE(std::all_of(std::begin(block.data), std::end(block.data), [](uint8_t v) { return v == 0; })) << text.size();
    }
}

TEST_F(GameSessionWorld, LeaveMessagePropertiesAndTheNoWorkRequests)
{
    const std::string id = CreateRankMatch();
    const uint64_t lobby = LobbyOf(id.c_str());

    CNpCppWebApiSessionManagerLeaveGameSession notLobby;
    // A user id is a valid decimal number, so it parses, but it names no lobby. The refusal must
    // leave alice in the lobby she entered.
    notLobby.SetSessionId(std::to_string(a.Id()).c_str());
    EXPECT_EQ(world.Run(a, notLobby), kNpResultRefused);
    EXPECT_EQ(a.As([] { return GetSteamSessionManager().EnteredLobby(); }), lobby);

    CNpCppWebApiSessionManagerPostGameSessionsTouch touch;
    touch.SetSessionId(id.c_str());
    // kNpResultRunning is -1. Execute does nothing and returns 0, which leaves the result there,
    // so in this case it is the final value and not a sign of work in progress.
    EXPECT_EQ(world.Run(a, touch), kNpResultRunning);
    CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes patch;
    patch.SetSessionId(id.c_str());
    // Prepare asks only for an allocated array; no value has to be set in it.
    patch.Attributes().AllocateInts();
    EXPECT_EQ(world.Run(a, patch), kNpResultRunning);

    // Put and set properties write their values with the create keys, so the room's data follows.
    CNpCppWebApiSessionManagerPutGameSessionSearchAttributes put;
    put.SetSessionId(id.c_str());
    put.Attributes().AllocateInts();
    // Replaces the 5 that create published under the same key, number 7.
    put.Attributes().SetInt(0, 9);
    EXPECT_EQ(world.Run(a, put), kNpResultSuccess);
    CNpCppWebApiSessionManagerSetGameSessionProperties property;
    property.SetSessionId(id.c_str());
    property.SetPropertyKind(2);
    const uint8_t block[] = {0xAB};
    property.SetBlock(block, 1);
    EXPECT_EQ(world.Run(a, property), kNpResultSuccess);
    a.As([&] {
        EXPECT_EQ(CSteamLobby(lobby).GetData("RoomSearchKey_SearchAttributes_Int_7"), "9");
        // Kind 2 goes to custom data 2. The text covers just the one byte given, in lower case,
        // unlike a string attribute, which is written at its full 65 bytes.
        EXPECT_EQ(CSteamLobby(lobby).GetData(kCustomData2Key), "ab");
    });
    CNpCppWebApiSessionManagerSetGameSessionProperties none;
    // The kind is still -1, which Prepare turns down.
    EXPECT_FALSE(none.Start(1));

    // The session message: 24 bytes naming the lobby and the first recipient.
    CNpCppWebApiSessionManagerSendGameSessionMessage message;
    message.SetSessionId(id.c_str());
    EXPECT_FALSE(message.SetMessage(""));
    // With the terminator the empty text counts 1 and this one 8,033, both outside 2 to 8,032.
    EXPECT_FALSE(message.SetMessage(std::string(8032, 'x').c_str()));
    ASSERT_TRUE(message.SetMessage("000:1"));
    message.SetRecipients({SetAccountIdRecord(b.Id(), 4), SetAccountIdRecord(c.Id(), 4)});
    EXPECT_EQ(world.Run(a, message), kNpResultSuccess);
    a.As([&] {
        const SteamSessionManager& m = GetSteamSessionManager();
        // Has to hold before the copies below, which read up to byte 23. Bytes 8 to 15 are the
        // lobby and 16 to 23 the first recipient; memcpy avoids relying on the alignment of the
        // byte buffer. The text "000:1" has no place in these 24 bytes.
        ASSERT_EQ(m.ChatLength(), 24);
        const uint8_t* chat = m.ChatBuffer();
        uint64_t inChatLobby = 0, recipient = 0;
        std::memcpy(&inChatLobby, chat + 8, 8);
        std::memcpy(&recipient, chat + 16, 8);
        EXPECT_EQ(inChatLobby, lobby);
        EXPECT_EQ(recipient, b.Id());
    });

    CNpCppWebApiSessionManagerLeaveGameSession leave;
    leave.SetSessionId(id.c_str());
    EXPECT_EQ(world.Run(a, leave), kNpResultSuccess);
    EXPECT_EQ(a.As([] { return GetSteamSessionManager().EnteredLobby(); }), 0u);
}

TEST_F(GameSessionWorld, PlayerSessionReadsTheCustomDataBlocks)
{
    const uint8_t custom[] = {0x01, 0x02};
    const std::string id = CreateRankMatch(custom, 2);
    CNpCppWebApiSessionManagerGetPlayerSession get;
    get.SetSessionId(id.c_str());
    get.RequestCustomData();
    EXPECT_FALSE(b.As([&] { return get.Start(1); }));  // no response buffer
    // The refused Start does no lasting harm: the same request runs once it has a buffer.
    get.AllocateResponse();
    ASSERT_EQ(world.Run(b, get), kNpResultSuccess);
    // The flag word and block 1; the session has no block 2.
    ASSERT_EQ(get.ResponseLength(), 4u);
    EXPECT_EQ(get.Response()[0], 0x00);
    EXPECT_EQ(get.Response()[1], 0x06);
    EXPECT_EQ(get.Response()[2], 0x01);
    EXPECT_EQ(get.Response()[3], 0x02);
    // Two flag bytes and two data bytes are the whole response; the rest of the buffer stays zero.
    EXPECT_TRUE(std::all_of(get.Response() + 4, get.Response() + 1024, [](uint8_t v) { return v == 0; }));

    // A lobby without custom data 1 has no text: -9993.
    const std::string plain = CreateRankMatch();
    CNpCppWebApiSessionManagerGetPlayerSession none;
    none.SetSessionId(plain.c_str());
    none.AllocateResponse();
    EXPECT_EQ(world.Run(b, none), kNpResultNotFound);
}

TEST(PlayerSessionRequests, ChecksAndResults)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");

    CNpCppWebApiSessionManagerCreateMatch match;
    EXPECT_FALSE(match.SetSecondTimeLimit(86401));
    EXPECT_EQ(match.SecondTimeLimit(), 86400u);
    EXPECT_TRUE(match.SetFirstTimeLimit(2678400));
    EXPECT_FALSE(match.SetActivity(std::string(129, 'a').c_str()));
    match.SetActivity("ranked");
    match.SetPlayerCount(2);
    // An empty fourth argument is accepted here, where the third is 0, but refused for player 1
    // below, where it is 1.
    EXPECT_TRUE(match.SetPlayer(0, "p0", 0, "", 5));
    EXPECT_FALSE(match.SetPlayer(1, "p1", 1, "", 6));
    // Two players were announced and the second was refused, so the request does not start until
    // that player is set.
    EXPECT_FALSE(a.As([&] { return match.Start(1); }));
    EXPECT_TRUE(match.SetPlayer(1, "p1", 1, "t", 6));
    EXPECT_EQ(world.Run(a, match), kNpResultRunning);  // no service: stays -1

    CNpCppWebApiSessionManagerUpdateMatchStatus status;
    EXPECT_FALSE(status.SetStatus(1));
    EXPECT_FALSE(status.SetStatus(5));
    status.SetMatchId("m");
    // A match id is not enough: both statuses offered so far were refused.
    EXPECT_FALSE(a.As([&] { return status.Start(1); }));
    EXPECT_TRUE(status.SetStatus(4));
    EXPECT_EQ(world.Run(a, status), kNpResultRunning);

    CNpCppWebApiSessionManagerReportMatchResults report;
    report.SetMatchId("m");
    report.SetResultCount(1);
    EXPECT_FALSE(report.SetResult(0, "p", 0, 0, 5));
    // The one announced result was refused, so the match id and the count do not suffice.
    EXPECT_FALSE(a.As([&] { return report.Start(1); }));

    CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer join;
    join.SetLocalUser(1);
    join.SetWord(1);
    join.SetSessionId("1");
    // No session was created in this test, yet join and leave succeed; the game-session leave
    // refuses an id that names no lobby.
    EXPECT_EQ(world.Run(a, join), kNpResultSuccess);
    CNpCppWebApiSessionManagerLeavePlayerSession leave;
    leave.SetSessionId("1");
    EXPECT_EQ(world.Run(a, leave), kNpResultSuccess);
    CNpCppWebApiSessionManagerGetPlayerSessionInvitations invitations;
    invitations.SetLocalUser(1);
    EXPECT_EQ(world.Run(a, invitations), kNpResultRunning);
    // Without an invitation the id is a null pointer, not empty text, so callers must check it
    // before use.
    EXPECT_EQ(invitations.SessionId(0), nullptr);
    CNpCppWebApieUserProfileGetBlockingUsers blocking;
    EXPECT_FALSE(blocking.Start(1));

    struct Sink : CUserProfileGetPublicProfilesCallbackFuncs {
        std::vector<CNpPublicProfile> got;
        // Copies the profiles, so that they can be checked after the run.
        void OnPublicProfiles(const std::vector<CNpPublicProfile>& p) override { got = p; }
    } sink;
    std::unique_ptr<CNpCppWebApieUserProfileGetPublicProfiles> profiles;
    a.As([&] { profiles = std::make_unique<CNpCppWebApieUserProfileGetPublicProfiles>(); });
    profiles->SetUsers({a.Id()});
    profiles->SetCallback(&sink);
    EXPECT_EQ(world.Run(a, *profiles), kNpResultSuccess);
    ASSERT_EQ(sink.got.size(), 1u);
    EXPECT_STREQ(sink.got[0].onlineId, "a");
}

// Nobody pumps the callbacks, so the lobby call never completes: the wait has no limit of its
// own, and it ends when the request is aborted (or destroyed).
TEST(GameSessionWaits, EndOnAbortAndOnDestruction)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    CNpCppWebApiSessionManagerCreateGameSession create;
    PrepareRankMatch(create);
    ASSERT_TRUE(a.As([&] { return create.Start(1); }));
    // Gives the worker time to reach its wait, so that Abort has to end a wait in progress and not
    // a request that has barely begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(create.Poll());
    create.Abort();
    EXPECT_EQ(create.Result(), kNpResultAborted);

    auto join = std::make_unique<CNpCppWebApiSessionManagerJoinGameSessionAsPlayer>();
    join->SetLocalUser(1);
    // The id must parse as a lobby id; otherwise the join would be refused at once and there would
    // be no wait to end.
    join->SetSessionId(std::to_string(host::store::MakeLobbyId(1)).c_str());
    ASSERT_TRUE(a.As([&] { return join->Start(1); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the worker stayed in its wait, this line would block and the test would hang instead of
    // failing.
    join.reset();  // joins its worker, which leaves its wait
}
