#include "platform/storefront/onlinecontext.h"

#include "host/storefront_client.h"
#include "host/storefront_hub.h"

// The parts are made by their own units on first use (OnlineContextPart).
OnlineContext::OnlineContext() = default;

OnlineContext::~OnlineContext()
{
    // The storefront object's callbacks and the client go before the hub they talk to; the session
    // layer unregisters its callbacks from the client first.
    {
        // The hub's managers reach the layer while they end: they go while it is still there.
        OnlineContextBinding binding(*this);
        // The layer's end step ends the network first (GetSessionLayer).
        sessionLayer.Reset();
    }
    steam.Reset();
    client.reset();
    ownHub.reset();
}

OnlineContext& GetOnlineContext()
{
    return ThreadBoundContext<OnlineContext>::Current();
}

std::thread StartOnlineThread(std::function<void()> routine)
{
    OnlineContext* context = &GetOnlineContext();
    return std::thread([context, routine = OnStartersContexts(std::move(routine))]() mutable {
        OnlineContextBinding binding(*context);
        routine();
    });
}

host::store::Client* GetStorefrontClient()
{
    return GetOnlineContext().client.get();
}

void OutputDebugText(const std::string& text)
{
    auto& lines = GetOnlineContext().debugText;
    lines.push_back(text);
    if (lines.size() > 64) lines.pop_front();
}
