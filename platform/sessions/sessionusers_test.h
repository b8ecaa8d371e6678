// Test users of one in-process hub, each in an online context of its own, and the frame pump that
// runs every user's storefront callbacks on the test thread while requests work.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/npwebapi.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/storefront.h"

struct SessionTestUser {
    SessionTestUser(host::store::Hub& hub, const char* name) { context.client = hub.Connect(name); }
    OnlineContext context;
    [[nodiscard]] uint64_t Id() const { return context.client->GetSteamID(); }
    // Runs the routine with this user's context bound to the calling thread.
    template <typename F>
    auto As(F&& routine)
    {
        OnlineContextBinding binding(context);
        return routine();
    }
};

struct SessionTestWorld {
    host::store::Hub hub;
    std::vector<std::unique_ptr<SessionTestUser>> users;

    SessionTestUser& Add(const char* name)
    {
        users.push_back(std::make_unique<SessionTestUser>(hub, name));
        return *users.back();
    }
    // One frame of every user: storefront callbacks.
    void Frame()
    {
        for (auto& u : users) u->As([] { SteamAPI_RunCallbacks(); });
    }
    // Starts the request as the user and runs frames until it ends (at most about 5 seconds).
    int32_t Run(SessionTestUser& user, CNpCppWebApiBase& request)
    {
        if (!user.As([&] { return request.Start(1); })) return request.Result();
        for (int i = 0; i < 2500 && request.Poll(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frame();
        return request.Result();
    }
};
