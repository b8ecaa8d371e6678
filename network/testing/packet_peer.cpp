// The other end of a block exchange in a process of its own, for the packet layer's tests: logs in
// to the local service as the named user, exchanges one 30,720-byte block each way with the peer
// through the program's packet layer, writes "received <checksum>" on its standard error and ends
// with 0 once both directions are done (1 when it cannot log in, 3 when the time runs out).
//   zv_packet_peer PORT FOLDER USER PEER_ID
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/storefront_service.h"
#include "network/transport/blocktransfer.h"
#include "network/transport/packetlayer.h"
#include "network/testing/peerhooks.h"
#include "platform/storefront/onlinecontext.h"

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const auto port = uint16_t(std::atoi(argv[1]));
    const uint64_t peer = std::strtoull(argv[4], nullptr, 10);
    std::string why;
    GetOnlineContext().client = host::store::ConnectToService(port, argv[2], argv[3], &why);
    if (!GetOnlineContext().client) {
        std::fprintf(stderr, "no login: %s\n", why.c_str());
        return 1;
    }
    OnlyPeerHooks hooks;
    hooks.peer = peer;
    SetPacketLayerHooks(&hooks);
    std::vector<uint8_t> block(30720), into(30720);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 17 + 3);
    SetBlockPeer({peer, peer}, 0);
    SetupBlockSend(block.data(), uint32_t(block.size()));
    SetupBlockReceive(into.data(), uint32_t(into.size()));
    StartBlockReceive();
    StartBlockSend();
    if (StartMatchTransport() != 0) return 1;
    int result = 3;
    for (int frame = 0; frame < 3000; ++frame) {
        StepBlockSend();
        const BlockTransferStatus s = GetBlockTransferStatus();
        if (s.sendState == BlockTransferState::kDone && s.receiveState == BlockTransferState::kDone) {
            result = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last answer may still be on its way to the peer: stay a moment before leaving.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    StopNetworkReceiveThread();
    SetPacketLayerHooks(nullptr);
    std::fprintf(stderr, "received %u\n", BlockChecksum(into));
    return result;
}
