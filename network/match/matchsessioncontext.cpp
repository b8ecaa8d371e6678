/*
 * Polls the storefront for peer-to-peer packets on a thread of its own and dispatches them under
 * the network mutex, with this context bound to that thread. One mutex serialises starting and
 * stopping, and an atomic flag ends the loop. Destruction joins the thread first.
 */
#include "network/match/matchsessioncontext.h"

#include <chrono>
#include <memory>
#include <system_error>

#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/p2pread.h"

CMatchSessionContext::CMatchSessionContext()
{
    random.Seed(int32_t(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    channels.InitRings();
}

CMatchSessionContext::~CMatchSessionContext()
{
    StopReceiveThread();
}

int32_t CMatchSessionContext::StartReceiveThread()
{
    std::lock_guard lock(threadMutex_);
    // Set before the thread exists, because the loop ends at once when it finds the flag false.
    socketsOpen_ = true;
    if (receiveThread_.joinable()) return 0;
    try {
        receiveThread_ = StartOnlineThread([this] {
            MatchSessionContextBinding binding(*this);
            ReceiveLoop();
        });
    } catch (const std::system_error&) {
        socketsOpen_ = false;
        return -998;
    }
    return 0;
}

void CMatchSessionContext::StopReceiveThread()
{
    std::lock_guard lock(threadMutex_);
    socketsOpen_ = false;
    // The caller must not hold networkMutex: the thread may be waiting for it to dispatch a
    // packet, and the join would never return.
    if (receiveThread_.joinable()) receiveThread_.join();
}

bool CMatchSessionContext::IsReceiveThreadRunning()
{
    std::lock_guard lock(threadMutex_);
    return receiveThread_.joinable();
}

void CMatchSessionContext::ReceiveLoop()
{
    auto packet = std::make_unique<ReceivedPacket>();
    uint32_t emptyPolls = 0;
    while (socketsOpen_.load()) {
        ReceivedPacket& p = *packet;
        p.sender = 0;
        p.position = 0;
        // The read is bounded by the data area; a larger packet is dropped (and logged) by it.
        p.length = ReadP2PPacketRaw(p.data, sizeof p.data, &p.sender);
        if (p.length == 0) {
            if (++emptyPolls >= 10) {
                ++sleeps_;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Restarting at 1 puts the first sleep at the tenth empty poll and later ones nine
                // apart; received packets leave the count alone.
                emptyPolls = 1;
            }
            continue;
        }
        std::lock_guard lock(networkMutex);
        DispatchPacket(p);
    }
}

CMatchSessionContext& MatchSessionContext()
{
    return ThreadBoundContext<CMatchSessionContext>::Current();
}
