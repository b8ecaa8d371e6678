// The joinable worker-thread holder of the online flows; the thread runs bound to the online
// context that started it and to the starter's travelling contexts (StarterContexts).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// A worker thread with a done flag. A detached holder only lets the thread go when it ends;
// otherwise ending waits for it.
class CThreadHolder {
public:
    CThreadHolder() = default;
    ~CThreadHolder();
    CThreadHolder(const CThreadHolder&) = delete;
    CThreadHolder& operator=(const CThreadHolder&) = delete;

    bool Start(std::function<void()> routine);
    void End();
    void Wait();
    // True while the routine runs.
    [[nodiscard]] bool IsRunning() const;
    void SetEndCallback(std::function<void(uintptr_t)> callback, uintptr_t user)
    {
        endCallback_ = std::move(callback);
        endUser_ = user;
    }

    std::atomic<uint8_t> done{0};
    int32_t detached = 1;

private:
    struct Shared;
    Shared* shared_ = nullptr;
    std::function<void(uintptr_t)> endCallback_;
    uintptr_t endUser_ = 0;
};
