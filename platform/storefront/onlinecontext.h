// The online layer's process-wide objects live in one context per user: the storefront client
// (and the in-process hub when the program runs without a service), the storefront object with
// its achievements, the environment record, the game's achievements object, the account cache
// and the file job state. One accessor finds the context of the calling thread: the program has
// one; a test binds a context per user to run several users over one hub in one process, and the
// threads a context starts stay bound to it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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

struct OnlineContext {
    OnlineContext();
    ~OnlineContext();
    OnlineContext(const OnlineContext&) = delete;
    OnlineContext& operator=(const OnlineContext&) = delete;

    // The hub this context made because no service was asked for (owned), and the client.
    std::unique_ptr<host::store::Hub> ownHub;
    std::unique_ptr<host::store::Client> client;
    std::unique_ptr<plx::Steam> steam;
    std::unique_ptr<StorefrontEnvironment> environment;
    CSteamAchievements* achievements = nullptr;
    std::unique_ptr<CAccountCache> accountCache;
    std::unique_ptr<FileJobState> fileJob;
    // The lobby session manager, the pending lobby join, signaling and ping tests.
    std::unique_ptr<SessionLayerState> sessionLayer;
    // The last lines of debugger output (diagnostics only a developer reads).
    std::deque<std::string> debugText;
};

// The calling thread's context: the bound one, else the program's own.
OnlineContext& GetOnlineContext();
// Binds a context to the calling thread for the binding's lifetime.
class OnlineContextBinding {
public:
    explicit OnlineContextBinding(OnlineContext& context);
    ~OnlineContextBinding();
    OnlineContextBinding(const OnlineContextBinding&) = delete;
    OnlineContextBinding& operator=(const OnlineContextBinding&) = delete;

private:
    OnlineContext* previous_;
};
// Starts a thread bound to the calling thread's context.
std::thread StartOnlineThread(std::function<void()> routine);

// The storefront client of the calling thread's context; null before start-up.
host::store::Client* GetStorefrontClient();
// Writes a diagnostic line to the debugger output (kept as the context's last 64 lines).
void OutputDebugText(const std::string& text);
