// What a test that brought the online layer up does at its end, as the signed-in user: the network
// layer is shut down, the idle thread stopped and joined, and the storefront's network services
// stopped, so the next test starts offline.
#pragma once

#include <chrono>
#include <thread>

#include "network/transport/netframe.h"
#include "network/transport/waitcounter.h"
#include "platform/storefront/networkhub.h"

inline void TearDownOnlineNetwork()
{
    ShutdownNetworkLayer();
    StopNetworkIdleThread();
    while (JoinNetworkIdleThread()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GetNetwork().StopNetworkServices();
}
