#include "platform/storefront/storefront.h"

#include <gtest/gtest.h>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steam.h"
#include "platform/storefront/steamsession.h"

namespace {

// One user of a shared hub, in a context of its own bound to this thread.
struct UserFixture {
    explicit UserFixture(host::store::Hub& hub, const char* name) : binding(context)
    {
        context.client = hub.Connect(name);
    }
    OnlineContext context;
    OnlineContextBinding binding;

    bool DebugSaid(const std::string& line) const
    {
        for (const auto& l : context.debugText) {
            if (l == line) return true;
        }
        return false;
    }
};

host::store::HubOptions ThreeAchievements()
{
    host::store::HubOptions options;
    options.achievements = {"000", "001", "002"};
    return options;
}

}  // namespace

TEST(StorefrontStartup, StartsStopsAndRegistersTheCallbacks)
{
    OnlineContext context;
    OnlineContextBinding binding(context);
    plx::Steam& steam = plx::Steam::GetInstance();
    ASSERT_TRUE(steam.StartStorefront());
    EXPECT_TRUE(steam.IsStarted());
    EXPECT_EQ(steam.StartStatus(), 0);
    EXPECT_EQ(steam.StartFlags(), 0u);
    ASSERT_NE(steam.Achievements(), nullptr);
    EXPECT_EQ(steam.Achievements()->RegisteredCallbackCount(), 3);
    uint64_t id = 0;
    steam.GetLocalUserId(&id);
    EXPECT_TRUE(host::store::IsUserId(id));

    steam.OpenInviteOverlay();
    EXPECT_FALSE(plx::Steam::IsOverlayActive());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(plx::Steam::IsOverlayActive());
    EXPECT_EQ(GetStorefrontClient()->LastOverlayRequest(), "LobbyInvite");
    GetStorefrontClient()->CloseOverlay();
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(plx::Steam::IsOverlayActive());

    steam.StopStorefront();
    EXPECT_FALSE(IsStorefrontRunning());
    EXPECT_EQ(steam.Achievements(), nullptr);
}

TEST(StorefrontStartup, EnvironmentReadsTheBetaBranch)
{
    host::store::Hub hub;
    UserFixture user(hub, "a");
    ReadStorefrontEnvironment();
    EXPECT_FALSE(GetStorefrontEnvironment().IsBetaBranch());
    hub.SetBetaBranch("preview");
    ReadStorefrontEnvironment();
    EXPECT_TRUE(GetStorefrontEnvironment().IsBetaBranch());
}

TEST(StorefrontStartup, LobbyEventsReachTheListeners)
{
    host::store::Hub hub;
    UserFixture owner(hub, "owner");
    plx::Steam& steam = plx::Steam::GetInstance();
    ASSERT_TRUE(steam.StartStorefront());
    std::vector<int> kinds;
    for (int kind : {4, 6, 7, 8}) {
        steam.AddListener(kind, &kinds, [&kinds, kind](const host::store::Event&) { kinds.push_back(kind); });
    }
    host::store::Client& client = *GetStorefrontClient();
    uint64_t lobby = 0;
    client.SetCallResult(client.CreateLobby(2, 4), [&](const host::store::Event& e) { lobby = e.id[0]; });
    SteamAPI_RunCallbacks();
    ASSERT_NE(lobby, 0u);

    // A pending data request for another lobby stays pending; lobby-wide data goes to 8 and 4.
    steam.SetPendingLobbyDataRequest(lobby + 1);
    client.SetLobbyData(lobby, "k", "v");
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(steam.IsLobbyDataRequestPending());
    EXPECT_EQ(kinds, (std::vector<int>{8, 4}));
    steam.SetPendingLobbyDataRequest(lobby);
    client.RequestLobbyData(lobby);
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(steam.IsLobbyDataRequestPending());

    // Chat: dispatched only when the first word is 0.
    kinds.clear();
    const uint8_t zeroFirst[6] = {0, 0, 0, 0, 7, 8};
    const uint8_t other[6] = {1, 0, 0, 0, 7, 8};
    client.SendLobbyChatMsg(lobby, other, sizeof other);
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(steam.LobbyChatBuffer()[0], 1);  // read into the buffer all the same
    client.SendLobbyChatMsg(lobby, zeroFirst, sizeof zeroFirst);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(kinds, (std::vector<int>{7}));

    kinds.clear();
    {
        OnlineContext guestContext;
        OnlineContextBinding guestBinding(guestContext);
        guestContext.client = hub.Connect("guest");
        guestContext.client->JoinLobby(lobby);
    }
    SteamAPI_RunCallbacks();
    EXPECT_EQ(kinds, (std::vector<int>{6, 6}));  // entered, then left when the guest went away
    steam.StopStorefront();
}

TEST(StorefrontAchievements, UnlockTrophyBeforeAndAfterTheStatistics)
{
    host::store::Hub hub(ThreeAchievements());
    UserFixture user(hub, "a");
    UnlockTrophy(3);
    EXPECT_TRUE(user.DebugSaid("SteamAchievements is not initialized.\n"));

    CreateSteamAchievements();
    ASSERT_NE(GetSteamAchievements(), nullptr);
    // Before the statistics arrive the unlock is dropped: nothing reaches the storefront.
    UnlockTrophy(1);
    EXPECT_TRUE(user.DebugSaid("UnlockTrophy: trophy_id is 1 (001)\n"));
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(GetSteamAchievements()->StatsReceived());
    EXPECT_FALSE(GetSteamAchievements()->IsAchieved("001"));

    UnlockTrophy(1234);  // padded to three digits, never cut
    EXPECT_TRUE(user.DebugSaid("UnlockTrophy: trophy_id is 1234 (1234)\n"));
    EXPECT_TRUE(GetSteamAchievements()->IsAchieved("unknown name"));
    EXPECT_EQ(GetSteamAchievements()->GetAchievementName(3), "");

    // Unlocking 001 and 002 makes the store callback unlock the completion achievement 000.
    UnlockTrophy(1);
    UnlockTrophy(2);
    SteamAPI_RunCallbacks();
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(GetSteamAchievements()->IsAchieved("000"));
    DestroySteamAchievements();
    EXPECT_EQ(GetSteamAchievements(), nullptr);
    DestroySteamAchievements();
}

TEST(StorefrontAchievements, RecordsOfAnotherGameChangeNothing)
{
    host::store::Hub hub(ThreeAchievements());
    UserFixture user(hub, "a");
    hub.SetServerConnected(false);
    CreateSteamAchievements();  // not logged on: no request is made
    host::store::Client& client = *GetStorefrontClient();
    host::store::Event received;
    received.code = kUserStatsReceived;
    received.result = 1;
    received.id[0] = client.GetAppID() + 1;
    client.PostEvent(received);
    client.RunCallbacks();
    EXPECT_FALSE(GetSteamAchievements()->StatsReceived());
    received.id[0] = client.GetAppID();
    client.PostEvent(received);
    client.RunCallbacks();
    EXPECT_TRUE(GetSteamAchievements()->StatsReceived());
    DestroySteamAchievements();
}

TEST(StorefrontAchievements, PlatformUnlockLogsAndStores)
{
    host::store::Hub hub(ThreeAchievements());
    UserFixture user(hub, "a");
    plx::SteamAchievements achievements;
    EXPECT_TRUE(achievements.RequestStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(achievements.GetCount(), 3u);
    EXPECT_EQ(achievements.GetName(3), "");
    EXPECT_FALSE(achievements.IsUnlocked("002"));
    achievements.Unlock("002");
    EXPECT_TRUE(achievements.IsUnlocked("002"));
    EXPECT_TRUE(achievements.IsUnlocked("not a name"));
}

TEST(StorefrontStartup, CommandLineLobbyIsPendingUntilTaken)
{
    host::store::Hub hub;
    UserFixture user(hub, "a");
    JoinLobbyFromCommandLine(host::store::MakeLobbyId(5));
    EXPECT_TRUE(IsLobbyJoinRequested());
    EXPECT_EQ(PendingLobbyId(), host::store::MakeLobbyId(5));
    EXPECT_TRUE(plx::Steam::GetInstance().IsLobbyDataRequestPending());
    ClearLobbyJoinRequest();
    EXPECT_FALSE(IsLobbyJoinRequested());
}
