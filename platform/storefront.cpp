/*
 * Stands in for the storefront client with process-wide state alone: a running flag, a pending
 * lobby id, an environment record and one achievements object. Starting always succeeds, and the
 * running flag then decides whether statistics can be requested and which language is reported.
 */
#include "platform/storefront.h"

#include <atomic>

namespace {

std::atomic<bool> g_running{false};
std::atomic<uint64_t> g_pendingLobby{0};
CSteamAchievements* g_achievements = nullptr;
StorefrontEnvironment g_environment;

constexpr size_t kAchievementWorkBufferSize = 0x8000;

}  // namespace

bool SteamAPI_Init()
{
    g_running = true;
    return true;
}

void SteamAPI_Shutdown()
{
    g_running = false;
}

void SteamAPI_RunCallbacks()
{
    // No service: no callbacks are ever pending.
}

bool IsStorefrontRunning()
{
    return g_running;
}

CSteamAchievements::CSteamAchievements()
{
    for (bool& registered : registered_) {
        registered = true;
    }
}

CSteamAchievements::~CSteamAchievements()
{
    UnregisterCallbacks();
}

bool CSteamAchievements::RequestCurrentStats()
{
    if (!IsStorefrontRunning()) {
        return false;
    }
    // Each successful request zeroes the whole buffer again. A failed one returns earlier and
    // leaves the buffer and the initialised flag as they were.
    workBuffer_.assign(kAchievementWorkBufferSize, '\0');
    initialized_ = true;
    return true;
}

void CSteamAchievements::UnregisterCallbacks()
{
    for (bool& registered : registered_) {
        registered = false;
    }
}

int CSteamAchievements::RegisteredCallbackCount() const
{
    int count = 0;
    for (bool registered : registered_) {
        count += registered ? 1 : 0;
    }
    return count;
}

CSteamAchievements* GetSteamAchievements()
{
    return g_achievements;
}

void SetSteamAchievements(CSteamAchievements* achievements)
{
    // Does not delete a previous object. The stored one must come from new, since
    // DeleteSteamAchievements deletes it.
    g_achievements = achievements;
}

void DeleteSteamAchievements()
{
    if (g_achievements == nullptr) {
        return;
    }
    g_achievements->UnregisterCallbacks();
    delete g_achievements;
    g_achievements = nullptr;
}

StorefrontEnvironment& GetStorefrontEnvironment()
{
    return g_environment;
}

void ReadStorefrontEnvironment()
{
    // The local client runs no beta branch.
    g_environment.ClearBetaBranch();
}

void JoinLobbyFromCommandLine(uint64_t lobbyId)
{
    g_pendingLobby = lobbyId;
}

uint64_t GetPendingCommandLineLobby()
{
    // Reading does not consume the id; it stays pending until ClearPendingCommandLineLobby.
    return g_pendingLobby;
}

void ClearPendingCommandLineLobby()
{
    g_pendingLobby = 0;
}

std::string GetStorefrontUiLanguage()
{
    return g_running ? "english" : "";
}
