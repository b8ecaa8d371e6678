#include "host/storefront_hub.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "host/storefront_db.h"
#include "host/storefront_ops.h"
#include "host/storefront_wire.h"

using namespace host::store;

namespace {

HubOptions TestOptions()
{
    HubOptions options;
    options.achievements = {"000", "001", "002"};
    options.serverTimeBase = 1577836740;
    return options;
}

std::vector<Event> Pump(Client& client, int32_t code)
{
    std::vector<Event> seen;
    const int token = client.RegisterCallback(code, [&](const Event& e) { seen.push_back(e); });
    client.RunCallbacks();
    client.UnregisterCallback(token);
    return seen;
}

}  // namespace

TEST(StorefrontHub, IdsAreStorefrontShapedAndNeverEmpty)
{
    Hub hub(TestOptions());
    std::set<StoreId> ids;
    for (int i = 0; i < 50; ++i) {
        const auto c = hub.RegisterUser("u");
        EXPECT_TRUE(IsUserId(c.id));
        EXPECT_NE(uint32_t(c.id), 0u);
        EXPECT_NE(uint32_t(c.id), 32u);
        EXPECT_NE(c.id, 32u);
        ids.insert(c.id);
    }
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_TRUE(IsLobbyId(MakeLobbyId(1)));
    EXPECT_FALSE(IsLobbyId(MakeUserId(1)));
}

TEST(StorefrontHub, LoginNeedsTheSecretAndOneSessionPerUser)
{
    Hub hub(TestOptions());
    const auto alice = hub.RegisterUser("alice");
    const auto bob = hub.RegisterUser("bob");
    std::string why;
    EXPECT_EQ(hub.Login(alice.id, bob.secret, nullptr, &why), 0u);
    EXPECT_EQ(hub.Login(alice.id, "", nullptr, &why), 0u);
    const uint32_t session = hub.Login(alice.id, alice.secret, nullptr, &why);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(hub.Login(alice.id, alice.secret, nullptr, &why), 0u);
    EXPECT_EQ(why, "user already logged in");
    hub.Logout(session, false);
    EXPECT_NE(hub.Login(alice.id, alice.secret, nullptr, &why), 0u);
}

TEST(StorefrontHub, EventsArriveOnlyInThePump)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    int received = 0;
    a->RegisterCallback(kUserStatsReceived, [&](const Event& e) {
        ++received;
        EXPECT_EQ(e.result, kResultOk);
        EXPECT_EQ(e.id[0], a->GetAppID());
    });
    EXPECT_TRUE(a->RequestCurrentStats());
    EXPECT_EQ(received, 0);
    EXPECT_EQ(a->PendingEventCount(), 1u);
    a->RunCallbacks();
    EXPECT_EQ(received, 1);
    a->RunCallbacks();
    EXPECT_EQ(received, 1);
}

TEST(StorefrontHub, AchievementsNeedStatsAndStoreReportsEachUnlock)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    EXPECT_FALSE(a->SetAchievement("001"));  // before the statistics arrived
    a->RequestCurrentStats();
    a->RunCallbacks();
    EXPECT_EQ(a->GetNumAchievements(), 3u);
    EXPECT_EQ(a->GetAchievementName(2), "002");
    EXPECT_EQ(a->GetAchievementName(3), "");
    bool achieved = true;
    EXPECT_TRUE(a->GetAchievement("001", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(a->GetAchievement("nope", &achieved));
    EXPECT_TRUE(a->SetAchievement("001"));
    EXPECT_FALSE(a->SetAchievement("nope"));
    EXPECT_TRUE(a->StoreStats());
    std::vector<std::string> stored;
    int storedStats = 0;
    a->RegisterCallback(kUserStatsStored, [&](const Event&) { ++storedStats; });
    a->RegisterCallback(kUserAchievementStored, [&](const Event& e) { stored.push_back(e.text); });
    a->RunCallbacks();
    EXPECT_EQ(storedStats, 1);
    EXPECT_EQ(stored, std::vector<std::string>{"001"});
}

TEST(StorefrontHub, PacketsCarryTheirSenderAndFollowTheKnobs)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    hub.SetLatencyMs(30);
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), bytes, 3, kUnreliable, 1));
    uint32_t size = 0;
    EXPECT_FALSE(b->IsP2PPacketAvailable(&size, 1));
    hub.AdvanceMs(29);
    EXPECT_FALSE(b->IsP2PPacketAvailable(&size, 1));
    hub.AdvanceMs(1);
    EXPECT_FALSE(b->IsP2PPacketAvailable(&size, 0));  // another channel
    ASSERT_TRUE(b->IsP2PPacketAvailable(&size, 1));
    EXPECT_EQ(size, 3u);
    uint8_t buffer[8] = {};
    StoreId sender = 0;
    ASSERT_TRUE(b->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 1));
    EXPECT_EQ(sender, a->GetSteamID());
    EXPECT_EQ(buffer[2], 3);

    // A packet larger than the reader's buffer is dropped, its size reported.
    ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), bytes, 3, kReliable, 0));
    hub.AdvanceMs(30);
    EXPECT_FALSE(b->ReadP2PPacket(buffer, 2, &size, &sender, 0));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(b->IsP2PPacketAvailable(&size, 0));

    // Oversize unreliable sends fail.
    std::vector<uint8_t> big(kMaxUnreliablePacketBytes + 1);
    EXPECT_FALSE(a->SendP2PPacket(b->GetSteamID(), big.data(), uint32_t(big.size()), kUnreliable, 0));
    EXPECT_TRUE(a->SendP2PPacket(b->GetSteamID(), big.data(), uint32_t(big.size()), kReliable, 0));

    // Loss drops unreliable packets only; jitter with reordering changes the order.
    hub.SetLossPercent(100);
    EXPECT_TRUE(a->SendP2PPacket(b->GetSteamID(), bytes, 1, kUnreliable, 5));
    EXPECT_TRUE(a->SendP2PPacket(b->GetSteamID(), bytes + 1, 1, kReliable, 5));
    hub.AdvanceMs(100);
    ASSERT_TRUE(b->ReadP2PPacket(buffer, 8, &size, &sender, 5));
    EXPECT_EQ(buffer[0], 2);
    EXPECT_FALSE(b->IsP2PPacketAvailable(&size, 5));
    hub.SetLossPercent(0);
    hub.SetJitterMs(50);
    hub.SetReorder(true);
    for (uint8_t i = 0; i < 40; ++i) a->SendP2PPacket(b->GetSteamID(), &i, 1, kUnreliable, 6);
    hub.AdvanceMs(200);
    std::vector<uint8_t> order;
    while (b->ReadP2PPacket(buffer, 8, &size, &sender, 6)) order.push_back(buffer[0]);
    EXPECT_EQ(order.size(), 40u);
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

TEST(StorefrontHub, LobbiesDataChatAndLeaving)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    StoreId lobby = 0;
    a->SetCallResult(a->CreateLobby(2, 4), [&](const Event& e) {
        EXPECT_EQ(e.result, kResultOk);
        lobby = e.id[0];
    });
    a->RunCallbacks();
    ASSERT_TRUE(IsLobbyId(lobby));
    EXPECT_TRUE(a->SetLobbyData(lobby, "mode", "rank"));
    EXPECT_FALSE(b->SetLobbyData(lobby, "mode", "x"));  // not the owner
    EXPECT_FALSE(a->SetLobbyData(lobby, "big", std::string(kMaxLobbyValueBytes + 1, 'x')));

    LobbyFilter filter;
    filter.key = "mode";
    filter.text = "rank";
    b->RequestLobbyList({filter}, 10);
    b->RunCallbacks();
    EXPECT_EQ(b->GetLobbyByIndex(0), lobby);
    filter.text = "room";
    b->RequestLobbyList({filter}, 10);
    b->RunCallbacks();
    EXPECT_EQ(b->GetLobbyByIndex(0), 0u);

    int entered = 0;
    b->SetCallResult(b->JoinLobby(lobby), [&](const Event& e) { entered = e.result; });
    b->RunCallbacks();
    EXPECT_EQ(entered, 1);
    auto updates = Pump(*a, kLobbyChatUpdate);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].id[1], b->GetSteamID());
    EXPECT_EQ(updates[0].value[0], kChatMemberEntered);
    EXPECT_EQ(b->GetLobbyMembers(lobby).size(), 2u);
    EXPECT_TRUE(b->SetLobbyMemberData(lobby, "MemberPropertyKey_PingLocation", b->GetLocalPingLocation()));
    EXPECT_GE(a->EstimatePingTimeFromLocalHost(a->GetLobbyMemberData(lobby, b->GetSteamID(), "MemberPropertyKey_PingLocation")), 1);
    EXPECT_EQ(a->EstimatePingTimeFromLocalHost("garbage"), -1);

    const char hello[] = "hello";
    EXPECT_TRUE(b->SendLobbyChatMsg(lobby, hello, sizeof hello));
    auto chats = Pump(*a, kLobbyChatMsg);
    ASSERT_EQ(chats.size(), 1u);
    char text[16] = {};
    StoreId sender = 0;
    int32_t type = 0;
    EXPECT_EQ(a->GetLobbyChatEntry(lobby, int32_t(chats[0].value[1]), &sender, text, sizeof text, &type), int32_t(sizeof hello));
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(sender, b->GetSteamID());

    // A client that goes away leaves its lobbies; the owner's going hands the lobby on.
    b.reset();
    updates = Pump(*a, kLobbyChatUpdate);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].value[0], kChatMemberLeft);
    a->LeaveLobby(lobby);
    EXPECT_EQ(hub.LobbyCount(), 0u);
}

TEST(StorefrontHub, KnobsServerInvitationCloudBeta)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    hub.SetServerConnected(false);
    EXPECT_FALSE(a->BLoggedOn());
    EXPECT_EQ(Pump(*a, kServersDisconnected).size(), 1u);
    hub.SetServerConnected(true);
    EXPECT_EQ(Pump(*a, kServersConnected).size(), 1u);

    hub.SendInvitation(b->GetSteamID(), a->GetSteamID(), MakeLobbyId(77));
    auto invitations = Pump(*a, kLobbyJoinRequested);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0].id[0], MakeLobbyId(77));
    EXPECT_EQ(invitations[0].id[1], b->GetSteamID());

    EXPECT_TRUE(a->FileWrite("profile", "abc", 3));
    hub.SetCloudEnabled(false);
    EXPECT_FALSE(a->IsCloudEnabled());
    EXPECT_FALSE(a->FileWrite("profile", "x", 1));
    EXPECT_EQ(a->FileRead("profile").value_or(std::vector<uint8_t>{}).size(), 3u);

    std::string beta;
    EXPECT_FALSE(a->GetCurrentBetaName(&beta));
    hub.SetBetaBranch("test");
    EXPECT_TRUE(a->GetCurrentBetaName(&beta));
    EXPECT_EQ(beta, "test");
    EXPECT_EQ(a->GetServerRealTime(), 1577836740u);
    hub.AdvanceMs(2000);
    EXPECT_EQ(a->GetServerRealTime(), 1577836742u);
    EXPECT_EQ(a->GetFriendPersonaName(b->GetSteamID()), "bob");
}

TEST(StorefrontHub, ACallResultThatCameBeforeItsHandlerIsKept)
{
    Hub hub;
    auto a = hub.Connect("a");
    // Another thread runs the callbacks between the call and the handler's registration.
    const CallHandle call = a->FindOrCreateLeaderboard("late", 2, 1);
    a->RunCallbacks();
    uint64_t board = 0;
    a->SetCallResult(call, [&](const Event& e) { board = e.id[0]; });
    EXPECT_EQ(board, 0u);
    a->RunCallbacks();
    EXPECT_NE(board, 0u);
    // A cancelled call's late result is dropped.
    const CallHandle other = a->FindOrCreateLeaderboard("late2", 2, 1);
    a->RunCallbacks();
    a->CancelCallResult(other);
    bool ran = false;
    a->SetCallResult(other, [&](const Event&) { ran = true; });
    a->RunCallbacks();
    EXPECT_FALSE(ran);
}

TEST(StorefrontHub, LeaderboardsAndSharedFiles)
{
    Hub hub(TestOptions());
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    uint64_t board = 0;
    a->SetCallResult(a->FindOrCreateLeaderboard("points", 2, 1), [&](const Event& e) { board = e.id[0]; });
    a->RunCallbacks();
    ASSERT_NE(board, 0u);
    a->UploadLeaderboardScore(board, kKeepBest, 100, {1, 2});
    b->UploadLeaderboardScore(board, kKeepBest, 200, {});
    Event uploaded;
    a->SetCallResult(a->UploadLeaderboardScore(board, kKeepBest, 50, {}), [&](const Event& e) { uploaded = e; });
    a->RunCallbacks();
    b->RunCallbacks();
    EXPECT_EQ(uploaded.value[1], 0);  // not better than 100
    EXPECT_EQ(uploaded.value[2], 2);
    std::vector<LeaderboardEntry> entries;
    a->SetCallResult(a->DownloadLeaderboardEntries(board, kGlobal, 1, 10),
                     [&](const Event& e) { entries = DecodeEntries(e.data); });
    a->RunCallbacks();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].user, b->GetSteamID());
    EXPECT_EQ(entries[1].details, (std::vector<int32_t>{1, 2}));

    a->FileWrite("replay", "RPL", 3);
    uint64_t ugc = 0;
    a->SetCallResult(a->FileShare("replay"), [&](const Event& e) { ugc = e.id[0]; });
    a->RunCallbacks();
    ASSERT_NE(ugc, 0u);
    Event downloaded;
    b->SetCallResult(b->UGCDownload(ugc), [&](const Event& e) { downloaded = e; });
    b->RunCallbacks();
    EXPECT_EQ(downloaded.result, kResultOk);
    EXPECT_EQ(downloaded.data.size(), 3u);
    EXPECT_EQ(downloaded.id[1], a->GetSteamID());
}

// The hub reports the uploads it took, by user, in arrival order: stored files and scores for a
// board that exists. A write it refused is no upload; the report keeps only the latest uploads.
TEST(StorefrontHub, ReceivedUploadsListWhatWasTakenInOrder)
{
    HubOptions options = TestOptions();
    options.limits.cloudFilesPerUser = 2 * Hub::kMaxUploadsKept;
    Hub hub(options);
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    uint64_t board = 0;
    a->SetCallResult(a->FindOrCreateLeaderboard("points", 2, 1), [&](const Event& e) { board = e.id[0]; });
    a->RunCallbacks();
    ASSERT_NE(board, 0u);
    EXPECT_TRUE(a->FileWrite("profile", "PROFILE", 7));
    a->UploadLeaderboardScore(board, kKeepBest, 100, {1, 2});
    a->UploadLeaderboardScore(board, kKeepBest, 50, {});  // not kept by the board, yet taken
    b->UploadLeaderboardScore(board + 9, kKeepBest, 5, {});  // no such board
    EXPECT_FALSE(b->FileWrite("", "x", 1));
    hub.SetCloudEnabled(false);
    EXPECT_FALSE(b->FileWrite("counters", "x", 1));
    hub.SetCloudEnabled(true);
    EXPECT_TRUE(b->FileWrite("counters", "12345678", 8));

    using Kind = Hub::Upload::Kind;
    const std::vector<Hub::Upload> uploads = hub.ReceivedUploads();
    ASSERT_EQ(uploads.size(), 4u);
    const struct {
        Kind kind;
        const char* user;
        const char* name;
        size_t bytes;
        int32_t score;
    } expected[] = {{Kind::kFile, "alice", "profile", 7, 0},
                    {Kind::kScore, "alice", "points", 2, 100},
                    {Kind::kScore, "alice", "points", 0, 50},
                    {Kind::kFile, "bob", "counters", 8, 0}};
    for (size_t i = 0; i < uploads.size(); ++i) {
        EXPECT_EQ(uploads[i].kind, expected[i].kind) << i;
        EXPECT_EQ(uploads[i].userName, expected[i].user) << i;
        EXPECT_EQ(uploads[i].user, std::string(expected[i].user) == "alice" ? a->GetSteamID() : b->GetSteamID()) << i;
        EXPECT_EQ(uploads[i].name, expected[i].name) << i;
        EXPECT_EQ(uploads[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(uploads[i].score, expected[i].score) << i;
    }

    for (size_t i = 0; i < Hub::kMaxUploadsKept; ++i) a->FileWrite("file" + std::to_string(i), "x", 1);
    const std::vector<Hub::Upload> latest = hub.ReceivedUploads();
    ASSERT_EQ(latest.size(), Hub::kMaxUploadsKept);
    EXPECT_EQ(latest.front().name, "file0") << "the oldest went first";
    EXPECT_EQ(latest.back().name, "file" + std::to_string(Hub::kMaxUploadsKept - 1));
}

TEST(StorefrontHub, MalformedRequestsAreRefused)
{
    Hub hub(TestOptions());
    const auto user = hub.RegisterUser("x");
    const uint32_t session = hub.Login(user.id, user.secret, nullptr, nullptr);
    std::vector<uint8_t> reply;
    const std::vector<std::vector<uint8_t>> requests = {
        {},                                             // nothing
        {0xFF, 0xFF, 0, 0},                             // unknown code
        {uint8_t(Op::SendP2P), 0, 0, 0, 1, 2},          // cut short
        {uint8_t(Op::LoggedOn), 0, 0, 0, 9},            // bytes left over
        {uint8_t(Op::FileWrite), 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},  // text longer than the frame
    };
    for (const auto& request : requests) EXPECT_FALSE(hub.Handle(session, request, &reply));
}

TEST(StorefrontHub, EventBytesRoundTripAndRefuseGarbage)
{
    Event e;
    e.code = kLobbyChatMsg;
    e.call = 7;
    e.id[1] = 9;
    e.value[3] = -5;
    e.text = "t";
    e.data = {1, 2};
    const auto bytes = EncodeEvent(e);
    const auto back = DecodeEvent(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value[3], -5);
    EXPECT_EQ(back->data, e.data);
    EXPECT_FALSE(DecodeEvent(bytes.data(), bytes.size() - 1));
}

TEST(StorefrontHub, EachLimitIsRefused)
{
    HubOptions options = TestOptions();
    options.limits.users = 3;
    options.limits.cloudFilesPerUser = 2;
    options.limits.cloudBytesPerUser = 10;
    options.limits.entriesPerBoard = 1;
    Hub hub(options);
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    EXPECT_NE(hub.RegisterUser("carol").id, 0u);
    EXPECT_EQ(hub.RegisterUser("dave").id, 0u) << "users per service";

    EXPECT_TRUE(a->FileWrite("one", "12345", 5));
    EXPECT_TRUE(a->FileWrite("one", "1234", 4)) << "a file replaced counts once";
    EXPECT_FALSE(a->FileWrite("two", "1234567", 7)) << "bytes per user";
    EXPECT_TRUE(a->FileWrite("two", "12", 2));
    EXPECT_FALSE(a->FileWrite("three", "1", 1)) << "files per user";

    uint64_t board = 0;
    a->SetCallResult(a->FindOrCreateLeaderboard("wins", 2, 1), [&](const Event& e) { board = e.id[0]; });
    a->RunCallbacks();
    ASSERT_NE(board, 0u);
    int32_t first = 0, second = 0;
    a->SetCallResult(a->UploadLeaderboardScore(board, kKeepBest, 5, {}), [&](const Event& e) { first = e.result; });
    b->SetCallResult(b->UploadLeaderboardScore(board, kKeepBest, 9, {}), [&](const Event& e) { second = e.result; });
    a->RunCallbacks();
    b->RunCallbacks();
    EXPECT_EQ(first, kResultOk);
    EXPECT_EQ(second, kResultFail) << "entries per board";
    EXPECT_EQ(a->GetLeaderboardEntryCount(board), 1);

    std::vector<uint8_t> big(kMaxPacketBytes + 1);
    EXPECT_FALSE(a->SendP2PPacket(b->GetSteamID(), big.data(), uint32_t(big.size()), kReliable, 0)) << "packet size";
}

// Shared files, boards and lobbies: each refused past its per-user and its per-service limit,
// while what exists stays usable.
TEST(StorefrontHub, SharesBoardsAndLobbiesHaveTheirLimits)
{
    HubOptions options = TestOptions();
    options.limits.sharedFilesPerUser = 1;
    options.limits.sharedBytesPerUser = 10;
    options.limits.sharedFiles = 2;
    options.limits.sharedBytes = 12;
    options.limits.boardsPerUser = 1;
    options.limits.boards = 2;
    options.limits.lobbiesPerUser = 1;
    options.limits.lobbies = 2;
    Hub hub(options);
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    auto c = hub.Connect("carol");

    auto share = [](Client& client, const std::string& name, const std::string& data) {
        EXPECT_TRUE(client.FileWrite(name, data.data(), uint32_t(data.size())));
        Event shared;
        client.SetCallResult(client.FileShare(name), [&](const Event& e) { shared = e; });
        client.RunCallbacks();
        return shared.result == kResultOk ? shared.id[0] : 0;
    };
    const uint64_t first = share(*a, "replay", "12345");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(share(*a, "replay", "12345"), first) << "an unchanged file shared again is the same share";
    EXPECT_EQ(share(*a, "replay", "54321"), 0u) << "shared files per user";
    EXPECT_EQ(share(*b, "replay", "12345678901"), 0u) << "shared bytes per user";
    EXPECT_EQ(share(*b, "replay", "12345678"), 0u) << "shared bytes per service";
    EXPECT_NE(share(*b, "replay", "1234567"), 0u);
    EXPECT_EQ(share(*c, "replay", "1"), 0u) << "shared files per service";
    Event downloaded;
    c->SetCallResult(c->UGCDownload(first), [&](const Event& e) { downloaded = e; });
    c->RunCallbacks();
    EXPECT_EQ(downloaded.result, kResultOk);
    EXPECT_EQ(std::string(downloaded.data.begin(), downloaded.data.end()), "12345");

    auto board = [](Client& client, const std::string& name) {
        uint64_t found = 0;
        client.SetCallResult(client.FindOrCreateLeaderboard(name, 2, 1), [&](const Event& e) { found = e.id[0]; });
        client.RunCallbacks();
        return found;
    };
    const uint64_t wins = board(*a, "wins");
    ASSERT_NE(wins, 0u);
    EXPECT_EQ(board(*a, "points"), 0u) << "boards per user";
    EXPECT_NE(board(*b, "points"), 0u);
    EXPECT_EQ(board(*c, "time"), 0u) << "boards per service";
    EXPECT_EQ(board(*c, "wins"), wins) << "an existing board is still found";

    auto create = [](Client& client) {
        Event created;
        client.SetCallResult(client.CreateLobby(2, 4), [&](const Event& e) { created = e; });
        client.RunCallbacks();
        return created.result == kResultOk ? created.id[0] : 0;
    };
    auto join = [](Client& client, StoreId lobby) {
        int32_t entered = 0;
        client.SetCallResult(client.JoinLobby(lobby), [&](const Event& e) { entered = e.result; });
        client.RunCallbacks();
        return entered;
    };
    const StoreId ofAlice = create(*a);
    ASSERT_NE(ofAlice, 0u);
    EXPECT_EQ(create(*a), 0u) << "lobbies per user";
    const StoreId ofBob = create(*b);
    ASSERT_NE(ofBob, 0u);
    EXPECT_EQ(create(*c), 0u) << "lobbies per service";
    EXPECT_EQ(join(*c, ofAlice), 1);
    EXPECT_EQ(join(*c, ofBob), 5) << "lobbies per user, joined";
    c->LeaveLobby(ofAlice);
    EXPECT_EQ(join(*c, ofBob), 1) << "a lobby left makes room";
}

// A database of an earlier version keeps its boards; they count for no user.
TEST(StorefrontHub, ADatabaseWithoutBoardCreatorsOpens)
{
    const auto folder = std::filesystem::temp_directory_path() / ("zvhub_oldboards_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        StoreDatabase db;
        std::string why;
        ASSERT_TRUE(db.Open((folder / "store.db").string(), &why)) << why;
        ASSERT_TRUE(db.Change({{"ALTER TABLE boards DROP COLUMN creator", {}},
                               {"INSERT INTO boards VALUES(1, 'wins', 2, 1)", {}}}));
    }
    HubOptions options = TestOptions();
    options.limits.boardsPerUser = 1;
    Hub hub(options);
    std::string why;
    ASSERT_TRUE(hub.OpenStore(folder.string(), &why)) << why;
    auto a = hub.Connect("alice");
    uint64_t wins = 0, points = 0;
    a->SetCallResult(a->FindLeaderboard("wins"), [&](const Event& e) { wins = e.id[0]; });
    a->SetCallResult(a->FindOrCreateLeaderboard("points", 2, 1), [&](const Event& e) { points = e.id[0]; });
    a->RunCallbacks();
    EXPECT_EQ(wins, 1u);
    EXPECT_EQ(points, 2u);
    std::filesystem::remove_all(folder);
}

TEST(StorefrontHub, AFloodToAClientThatNeverReadsKeepsOnlyItsLatestPackets)
{
    HubOptions options = TestOptions();
    Hub hub(options);
    auto a = hub.Connect("alice");
    auto b = hub.Connect("bob");
    int told = 0;
    a->RegisterCallback(kP2PSessionConnectFail, [&](const Event& e) { told += e.id[0] == b->GetSteamID(); });
    constexpr uint32_t kPackets = 100000;
    std::vector<uint8_t> packet(1000);
    for (uint32_t i = 0; i < kPackets; ++i) {
        std::memcpy(packet.data(), &i, sizeof i);
        ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), packet.data(), uint32_t(packet.size()), kUnreliable, 0));
    }
    a->RunCallbacks();
    const size_t kept = std::min(options.limits.queuedPacketsPerUser, options.limits.queuedBytesPerUser / packet.size());
    EXPECT_EQ(told, 1) << "the sender hears that its packets were dropped, once until they are read";
    size_t read = 0;
    uint32_t size = 0, last = 0;
    StoreId sender = 0;
    while (b->ReadP2PPacket(packet.data(), uint32_t(packet.size()), &size, &sender, 0)) {
        std::memcpy(&last, packet.data(), sizeof last);
        ++read;
    }
    EXPECT_EQ(read, kept) << "the queue stays within its bound";
    EXPECT_EQ(last, kPackets - 1) << "the newest packets are the ones kept";
}
