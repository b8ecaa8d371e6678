// The platform layer's storefront object: starts the storefront client, owns the platform
// achievements object, and turns a handful of storefront callbacks into flags and buffers that
// the rest of the program reads (the overlay-active flag, the last lobby chat message, the pending
// lobby-data request), passing lobby events on to its listeners by event kind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host::store {
struct Event;
}

namespace plx {

// The platform's achievements object: its three statistics callbacks do nothing.
class SteamAchievements {
public:
    SteamAchievements();
    virtual ~SteamAchievements();
    SteamAchievements(const SteamAchievements&) = delete;
    SteamAchievements& operator=(const SteamAchievements&) = delete;

    // Requests the current user's statistics; true whatever the storefront answered.
    virtual bool RequestStats();
    virtual void Reserved() {}
    // Writes an event-log line, sets the achievement and stores the statistics.
    virtual void Unlock(const char* name);
    // A failed query reports the achievement as unlocked.
    virtual bool IsUnlocked(const char* name);
    virtual uint32_t GetCount();
    // Empty for an index at or past the count.
    virtual std::string GetName(uint32_t index);

    [[nodiscard]] int RegisteredCallbackCount() const;

private:
    std::vector<int> tokens_;
};

class Steam {
public:
    Steam();
    ~Steam();
    Steam(const Steam&) = delete;
    Steam& operator=(const Steam&) = delete;

    static Steam& GetInstance();

    // Starts the client and the achievements object and requests the statistics. False, with
    // status 2, when either fails.
    bool StartStorefront();
    // Destroys the achievements object, drops the callbacks and shuts the client down.
    void StopStorefront();
    void OpenInviteOverlay();
    // The overlay on a user's profile page.
    void OpenUserProfileOverlay(uint64_t user);
    void GetLocalUserId(uint64_t* id) const;

    using Listener = std::function<void(const host::store::Event&)>;
    void AddListener(int32_t kind, const void* object, Listener listener);
    // Calls every listener of the kind in registration order.
    void Dispatch(int32_t kind, const host::store::Event& event);

    // The pending lobby of the session layer's pending join: cleared when its data arrives.
    void SetPendingLobbyDataRequest(uint64_t lobby);
    [[nodiscard]] bool IsLobbyDataRequestPending() const;
    [[nodiscard]] uint64_t PendingLobbyDataRequest() const;
    [[nodiscard]] const uint8_t* LobbyChatBuffer() const { return chatBuffer_; }

    [[nodiscard]] bool IsStarted() const { return started_ != 0; }
    [[nodiscard]] uint32_t StartFlags() const { return startFlags_; }
    [[nodiscard]] int32_t StartStatus() const { return startStatus_; }
    [[nodiscard]] SteamAchievements* Achievements() const { return achievements_.get(); }

    // 1 while the storefront overlay is shown, 0 once it closes; written by the overlay callback,
    // read by the input layer, which then ignores the keyboard and the pads.
    static std::atomic<std::uint8_t> overlayActive;
    static bool IsOverlayActive() { return overlayActive.load(std::memory_order_relaxed) != 0; }

private:
    void RegisterCallbacks();
    void UnregisterCallbacks();
    void OnLobbyDataUpdate(const host::store::Event& event);
    void OnLobbyChatMsg(const host::store::Event& event);

    uint8_t started_ = 0;
    uint32_t startFlags_ = 0;
    int32_t startStatus_ = 0;
    std::unique_ptr<SteamAchievements> achievements_;
    std::map<int32_t, std::vector<std::pair<const void*, Listener>>> listeners_;
    std::vector<int> callbackTokens_;
    uint8_t chatBuffer_[4096] = {};
};

}  // namespace plx
