// The online layer's process-wide objects live in one context per user: the storefront client
// (and the in-process hub when the program runs without a service), the storefront object with
// its achievements, the environment record, the game's achievements object, the account cache
// and the file job state. One accessor finds the context of the calling thread: the program has
// one; a test binds a context per user to run several users over one hub in one process, and the
// threads a context starts stay bound to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/system/threadboundcontext.h"

namespace host::store {
class Client;
class Hub;
}  // namespace host::store
namespace plx {
class Steam;
}
class CSteamAchievements;
class CAccountCache;
struct StorefrontEnvironment;
struct FileJobState;
struct SessionLayerState;

// A part of the context that belongs to a higher unit of the online layer. That unit makes the part
// on first use and gives the holder its deleter, so the context owns the part and ends it without
// including the part's unit. The first Get of any thread makes the part; it is made once.
template <class Part>
class OnlineContextPart {
public:
    // Runs on the part, still held, before the holder lets it go and deletes it.
    using EndStep = void (*)(Part&);

    OnlineContextPart() = default;
    ~OnlineContextPart() { Reset(); }
    OnlineContextPart(const OnlineContextPart&) = delete;
    OnlineContextPart& operator=(const OnlineContextPart&) = delete;

    // The part; the first call makes it with `make`, a function returning a new Part to own.
    template <class Make>
    Part& Get(Make make, EndStep endStep = nullptr)
    {
        std::call_once(made_, [&] {
            destroy_ = [](Part* part) { delete part; };
            endStep_ = endStep;
            part_.store(make());
        });
        return *part_.load();
    }
    // The part if it has been made and not ended, else null; it never makes one.
    Part* Find() const { return part_.load(); }
    // Ends the part: the end step runs while the part is still held, then the holder shows null
    // while the part is deleted.
    void Reset()
    {
        Part* part = part_.load();
        if (part == nullptr) return;
        if (endStep_ != nullptr) endStep_(*part);
        part_.store(nullptr);
        destroy_(part);
    }

private:
    std::once_flag made_;
    std::atomic<Part*> part_{nullptr};
    void (*destroy_)(Part*) = nullptr;
    EndStep endStep_ = nullptr;
};

struct OnlineContext {
    static constexpr const char* kBoundContextName = "online context (OnlineContextBinding)";
    OnlineContext();
    ~OnlineContext();
    OnlineContext(const OnlineContext&) = delete;
    OnlineContext& operator=(const OnlineContext&) = delete;

    // The hub this context made because no service was asked for (owned), and the client.
    std::unique_ptr<host::store::Hub> ownHub;
    std::unique_ptr<host::store::Client> client;
    OnlineContextPart<plx::Steam> steam;
    OnlineContextPart<StorefrontEnvironment> environment;
    CSteamAchievements* achievements = nullptr;
    OnlineContextPart<CAccountCache> accountCache;
    OnlineContextPart<FileJobState> fileJob;
    // The lobby session manager, the pending lobby join, signaling and ping tests.
    OnlineContextPart<SessionLayerState> sessionLayer;
    // The last lines of debugger output (diagnostics only a developer reads).
    std::deque<std::string> debugText;
};

// The calling thread's context: the bound one, else the program's own (ThreadBoundContext).
OnlineContext& GetOnlineContext();
// Binds a context to the calling thread for the binding's lifetime.
using OnlineContextBinding = ThreadBoundContext<OnlineContext>::Binding;
// Starts a thread bound to the calling thread's context, and to its travelling contexts (the match
// and the room it works for: StarterContexts).
std::thread StartOnlineThread(std::function<void()> routine);

// The storefront client of the calling thread's context; null before start-up.
host::store::Client* GetStorefrontClient();
// Writes a diagnostic line to the debugger output (kept as the context's last 64 lines).
void OutputDebugText(const std::string& text);
