// The storefront client as the program uses it at start-up, every frame and at exit: start and
// stop, the callback pump, the statistics object with its three callbacks, the environment record
// and joining a lobby named on the command line. This is the local stand-in: it starts without a
// service, answers as a user who is offline, and records the requests it is given.
#pragma once

#include <cstdint>
#include <string>

// Starts the client. True on success.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Runs every pending callback of the registered callback objects.
void SteamAPI_RunCallbacks();
// Whether SteamAPI_Init succeeded and SteamAPI_Shutdown has not run.
bool IsStorefrontRunning();

// Storefront callback ids of the statistics object.
constexpr int kUserStatsReceived = 1101;
constexpr int kUserStatsStored = 1102;
constexpr int kUserAchievementStored = 1103;

// The achievements object: registers its three callbacks when made; its first operation requests
// the current statistics.
class CSteamAchievements {
public:
    CSteamAchievements();
    virtual ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // Requests the current statistics; false on failure. On success the layer has its 32 KiB work
    // buffer and is initialised.
    virtual bool RequestCurrentStats();
    // Unregisters each registered callback.
    void UnregisterCallbacks();
    [[nodiscard]] int RegisteredCallbackCount() const;
    [[nodiscard]] bool IsInitialized() const { return initialized_; }

private:
    bool registered_[3] = {};
    bool initialized_ = false;
    std::string workBuffer_;
};

namespace plx {
using SteamAchievements = ::CSteamAchievements;
}

// The one process-wide achievements object (null before start-up and after shut-down).
CSteamAchievements* GetSteamAchievements();
void SetSteamAchievements(CSteamAchievements* achievements);
// Unregisters the object's callbacks and deletes it; accepts none.
void DeleteSteamAchievements();

struct StorefrontEnvironment {
    bool betaBranch = false;
    void SetBetaBranch() { betaBranch = true; }
    void ClearBetaBranch() { betaBranch = false; }
    [[nodiscard]] bool IsBetaBranch() const { return betaBranch; }
};
StorefrontEnvironment& GetStorefrontEnvironment();
// Reads the environment from the client: the beta-branch flag is set when the client names a
// current beta branch.
void ReadStorefrontEnvironment();

// Stores the id as the pending command-line lobby and asks the client to join it.
void JoinLobbyFromCommandLine(uint64_t lobbyId);
// The pending command-line lobby (0 = none).
uint64_t GetPendingCommandLineLobby();
void ClearPendingCommandLineLobby();

// The user's interface language name as the client gives it ("english", "japanese", ...);
// empty when the client does not run.
std::string GetStorefrontUiLanguage();
