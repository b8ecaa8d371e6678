#include "platform/storefront/storefront.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/file.h"
#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "host/storefront_service.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steam.h"
#include "platform/storefront/steamsession.h"

namespace {

// The title's achievement list in the data folder, one name a line.
constexpr const char* kAchievementListPath = "storefront/achievements.txt";

std::vector<std::string> ReadAchievementList()
{
    std::vector<std::string> names;
    host::File file;
    if (!file.OpenRead(kAchievementListPath)) return names;
    const int64_t size = file.Size();
    if (size <= 0 || size > 1 << 20) return names;
    std::string text(size_t(size), '\0');
    if (file.ReadAt(0, text.data(), text.size()) != size) return names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
        start = end + 1;
    }
    return names;
}

std::string EnvironmentText(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

bool SteamAPI_Init()
{
    OnlineContext& context = GetOnlineContext();
    if (context.client) return true;
    const std::string user = EnvironmentText("ZV_STORE_USER", "player");
    const std::string folder = EnvironmentText("ZV_STORE_DIR", "");
    std::string why;
    if (!folder.empty()) {
        const auto list = host::ResolveExistingPath(kAchievementListPath);
        context.client = host::store::ConnectOrStartService(folder, user, host::store::DefaultServiceProgram(),
                                                            list.value_or(""), &why);
        if (!context.client) {
            std::fprintf(stderr, "storefront: no service in %s: %s\n", folder.c_str(), why.c_str());
            return false;
        }
        return true;
    }
    host::store::HubOptions options;
    options.achievements = ReadAchievementList();
    options.manualClock = false;
    context.ownHub = std::make_unique<host::store::Hub>(options);
    context.client = context.ownHub->Connect(user);
    return context.client != nullptr;
}

void SteamAPI_Shutdown()
{
    OnlineContext& context = GetOnlineContext();
    context.client.reset();
    context.ownHub.reset();
}

void SteamAPI_RunCallbacks()
{
    if (host::store::Client* client = GetStorefrontClient()) client->RunCallbacks();
}

bool IsStorefrontRunning()
{
    return GetStorefrontClient() != nullptr;
}

StorefrontEnvironment& GetStorefrontEnvironment()
{
    return GetOnlineContext().environment.Get([] { return new StorefrontEnvironment(); });
}

void ReadStorefrontEnvironment()
{
    std::string beta;
    host::store::Client* client = GetStorefrontClient();
    if (client && client->GetCurrentBetaName(&beta)) {
        GetStorefrontEnvironment().SetBetaBranch();
    } else {
        GetStorefrontEnvironment().ClearBetaBranch();
    }
}

// ---------------------------------------------------------------------------------------------
// The game's achievements object

CSteamAchievements::CSteamAchievements()
{
    host::store::Client* client = GetStorefrontClient();
    if (client == nullptr) return;
    gameId_ = client->GetAppID();
    // Each handler first drops the record of another game.
    tokens_[0] = client->RegisterCallback(kUserStatsReceived, [this](const host::store::Event& e) {
        if (e.id[0] == gameId_) OnUserStatsReceived(e.result);
    });
    tokens_[1] = client->RegisterCallback(kUserStatsStored, [this](const host::store::Event& e) {
        if (e.id[0] == gameId_) OnUserStatsStored(e.result);
    });
    tokens_[2] = client->RegisterCallback(kUserAchievementStored, [this](const host::store::Event& e) {
        if (e.id[0] == gameId_) OnAchievementStored();
    });
}

CSteamAchievements::~CSteamAchievements()
{
    UnregisterCallbacks();
}

void CSteamAchievements::UnregisterCallbacks()
{
    host::store::Client* client = GetStorefrontClient();
    for (int i = 2; i >= 0; --i) {
        if (tokens_[i] != 0 && client) client->UnregisterCallback(tokens_[i]);
        tokens_[i] = 0;
    }
}

void CSteamAchievements::RequestSteamStats()
{
    host::store::Client* client = GetStorefrontClient();
    if (client && client->BLoggedOn()) client->RequestCurrentStats();
}

bool CSteamAchievements::IsAchieved(const char* name)
{
    bool achieved = true;
    if (host::store::Client* client = GetStorefrontClient()) client->GetAchievement(name ? name : "", &achieved);
    return achieved;
}

uint32_t CSteamAchievements::GetAchievementCount()
{
    host::store::Client* client = GetStorefrontClient();
    return client ? client->GetNumAchievements() : 0;
}

std::string CSteamAchievements::GetAchievementName(uint32_t index)
{
    if (index >= GetAchievementCount()) return std::string();
    return GetStorefrontClient()->GetAchievementName(index);
}

void CSteamAchievements::CheckCompletionAchievement()
{
    const std::string completion = GetAchievementName(0);
    if (completion.empty() || IsAchieved(completion.c_str())) return;
    const uint32_t count = GetAchievementCount();
    for (uint32_t i = 1; i < count; ++i) {
        const std::string name = GetAchievementName(i);
        if (name.empty() || !IsAchieved(name.c_str())) return;
    }
    if (statsReceived_) UnlockAchievementByName(completion.c_str());
}

void CSteamAchievements::OnUserStatsReceived(int32_t result)
{
    if (result == 1) {
        OutputDebugText("Received stats and achievements from Steam\n");
        statsReceived_ = true;
    } else {
        OutputDebugText("RequestStats - failed, " + std::to_string(result) + "\n");
    }
    CheckCompletionAchievement();
}

void CSteamAchievements::OnUserStatsStored(int32_t result)
{
    OutputDebugText(result == 1 ? "Stored stats for Steam\n" : "StatsStored - failed, " + std::to_string(result) + "\n");
}

void CSteamAchievements::OnAchievementStored()
{
    OutputDebugText("Stored Achievement for Steam\n");
    CheckCompletionAchievement();
}

void CreateSteamAchievements()
{
    OnlineContext& context = GetOnlineContext();
    if (context.achievements) return;
    auto* achievements = new CSteamAchievements;
    achievements->RequestSteamStats();
    context.achievements = achievements;
}

void DestroySteamAchievements()
{
    OnlineContext& context = GetOnlineContext();
    if (context.achievements == nullptr) return;
    context.achievements->UnregisterCallbacks();
    delete context.achievements;
    context.achievements = nullptr;
}

CSteamAchievements* GetSteamAchievements()
{
    return GetOnlineContext().achievements;
}

void DeleteSteamAchievements()
{
    DestroySteamAchievements();
}

void UnlockTrophy(int32_t trophyId)
{
    CSteamAchievements* achievements = GetSteamAchievements();
    if (achievements == nullptr) {
        OutputDebugText("SteamAchievements is not initialized.\n");
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%03d", trophyId);
    if (achievements->StatsReceived()) {
        UnlockAchievementByName(name);
    }
    char line[256];
    std::snprintf(line, sizeof line, "UnlockTrophy: trophy_id is %d (%s)\n", trophyId, name);
    OutputDebugText(line);
}

void UnlockAchievementByName(const char* name)
{
    if (host::store::Client* client = GetStorefrontClient()) {
        client->SetAchievement(name ? name : "");
        client->StoreStats();
    }
}

void JoinLobbyFromCommandLine(uint64_t lobbyId)
{
    GetSteamSessionManager().SetCurrentLobby(lobbyId);
    RequestPendingLobbyJoin(lobbyId);
}

std::string GetStorefrontUiLanguage()
{
    return IsStorefrontRunning() ? "english" : "";
}
