// The storefront as the program uses it: start and stop of the client, the callback pump, the
// environment record (beta branch), the game's achievements object with UnlockTrophy and the
// completion achievement, joining a lobby named on the command line, and the interface language.
#pragma once

#include <cstdint>
#include <string>

// Starts the client of the calling thread's context: with ZV_STORE_DIR set, the local service of
// that folder (started when none answers) as the user ZV_STORE_USER; otherwise an in-process hub
// of its own with one user. True when the client runs. Tests may give the context a client first.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Delivers every pending storefront callback on the calling thread.
void SteamAPI_RunCallbacks();
bool IsStorefrontRunning();

// Storefront callback ids of the statistics objects.
constexpr int kUserStatsReceived = 1101;
constexpr int kUserStatsStored = 1102;
constexpr int kUserAchievementStored = 1103;

struct StorefrontEnvironment {
    int32_t betaBranch = 0;
    int32_t secondFlag = 0;  // nothing sets it; readers test it
    void SetBetaBranch() { betaBranch = 1; }
    void ClearBetaBranch() { betaBranch = 0; }
    [[nodiscard]] bool IsBetaBranch() const { return betaBranch != 0; }
};
StorefrontEnvironment& GetStorefrontEnvironment();
// Beta flag 1 when the client names a current beta branch, else 0.
void ReadStorefrontEnvironment();

// The game's achievements object. Achievements are named "%03d" of the trophy id; index 0 is the
// completion achievement, unlocked once every other one is.
class CSteamAchievements {
public:
    CSteamAchievements();
    virtual ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // A name the storefront does not know counts as achieved.
    virtual bool IsAchieved(const char* name);
    virtual uint32_t GetAchievementCount();
    virtual std::string GetAchievementName(uint32_t index);

    void CheckCompletionAchievement();
    [[nodiscard]] bool StatsReceived() const { return statsReceived_; }
    [[nodiscard]] uint64_t GameId() const { return gameId_; }
    // Requests the statistics when the user is logged on.
    void RequestSteamStats();
    void UnregisterCallbacks();

private:
    void OnUserStatsReceived(int32_t result);
    void OnUserStatsStored(int32_t result);
    void OnAchievementStored();

    uint64_t gameId_ = 0;
    bool statsReceived_ = false;
    int tokens_[3] = {};
};

// Creates the game's object (callbacks registered, statistics requested) and stores its pointer.
void CreateSteamAchievements();
// Unregisters its callbacks (1103, 1102, 1101), deletes it and clears the pointer; accepts none.
void DestroySteamAchievements();
CSteamAchievements* GetSteamAchievements();
void DeleteSteamAchievements();
// Unlocks the achievement "%03d" of the trophy id once the statistics have arrived; earlier
// unlocks are dropped (a debug line says so).
void UnlockTrophy(int32_t trophyId);
void UnlockAchievementByName(const char* name);

// Stores the id as the pending lobby invitation and asks for the lobby's data; the session
// manager keeps it (IsLobbyJoinRequested, PendingLobbyId) until the online menus take it.
void JoinLobbyFromCommandLine(uint64_t lobbyId);

// The user's interface language name ("english", ...); empty when the client does not run.
std::string GetStorefrontUiLanguage();
