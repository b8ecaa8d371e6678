// Two processes over the local storefront service exchange one block each way through the packet
// layer: this test's process and build/zv_packet_peer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/app_process.h"
#include "host/storefront_service.h"
#include "network/transport/blocktransfer.h"
#include "network/transport/packetlayer.h"
#include "network/testing/peerhooks.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Each direction ends in its own check: this side compares the bytes it received with the pattern
// it expects, and the peer prints a checksum of what it received.
TEST(PacketProcesses, ABlockCrossesEachWayBetweenTwoProcesses)
{
    // std::rand is not seeded here and can repeat from run to run, so the clock count is what
    // keeps two runs' folders apart.
    const auto folder = std::filesystem::temp_directory_path() / ("zvpacket_" + std::to_string(std::rand()) + "_" +
                                                                   std::to_string(std::chrono::steady_clock::now()
                                                                                      .time_since_epoch()
                                                                                      .count()));
    std::filesystem::create_directories(folder);
    host::store::ServiceOptions options;
    options.folder = folder.string();
    host::store::Service service(options);
    ASSERT_TRUE(service.Start());

    std::string why;
    uint64_t peerId = 0;
    {
        // The peer's user is registered here first, so that both ends know each other's id.
        auto peer = host::store::ConnectToService(service.Port(), options.folder, "peer", &why);
        ASSERT_TRUE(peer) << why;
        // Only the id outlives this scope; the child later runs under the same name, "peer".
        peerId = peer->GetSteamID();
    }
    OnlineContext a;
    a.client = host::store::ConnectToService(service.Port(), options.folder, "a", &why);
    ASSERT_TRUE(a.client) << why;
    OnlineContextBinding binding(a);
    OnlyPeerHooks hooks;
    hooks.peer = peerId;
    // Without hooks nobody counts as a member; they live on this stack, so they are uninstalled
    // before the test ends.
    SetPacketLayerHooks(&hooks);

    std::vector<uint8_t> block(30720), into(30720), expected(30720);
    for (size_t i = 0; i < block.size(); ++i) {
        // The two patterns differ from the first byte (7 against 3), so a block echoed back to its
        // sender cannot pass.
        block[i] = uint8_t(i * 31 + 7);
        expected[i] = uint8_t(i * 17 + 3);
    }
    // Both directions are armed before the receive thread starts, so no packet meets a
    // half-prepared transfer.
    ResetBlockTransfer();
    SetBlockPeer({peerId, peerId}, 0);
    SetupBlockSend(block.data(), uint32_t(block.size()));
    SetupBlockReceive(into.data(), uint32_t(into.size()));
    StartBlockReceive();
    StartBlockSend();
    ASSERT_EQ(StartMatchTransport(), 0);

    const char* binary = std::getenv("ZV_BINARY_DIR");
    host::ChildProcess child;
    host::ProcessOptions run;
    run.program = std::string(binary ? binary : ".") + "/zv_packet_peer";
    run.arguments = {std::to_string(service.Port()), options.folder, "peer", std::to_string(a.client->GetSteamID())};
    run.timeoutMs = 30000;
    ASSERT_TRUE(child.Start(run));
    // At least 20 seconds of stepping (4000 times 5 ms), within the child's 30; running out is not
    // reported here but by the state checks at the end.
    for (int frame = 0; frame < 4000; ++frame) {
        StepBlockSend();
        const BlockTransferStatus s = GetBlockTransferStatus();
        if (s.sendState == BlockTransferState::kDone && s.receiveState == BlockTransferState::kDone) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The receive thread keeps running until the child exits, so packets the child still sends are
    // handled.
    const host::ProcessResult result = child.Wait();
    StopNetworkReceiveThread();
    SetPacketLayerHooks(nullptr);
    // The status is copied before the reset clears it.
    const BlockTransferStatus s = GetBlockTransferStatus();
    ResetBlockTransfer();
    a.client.reset();
    service.Stop();
    std::filesystem::remove_all(folder);

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("received " + std::to_string(BlockChecksum(block))), std::string::npos)
        << result.standardError;
    EXPECT_EQ(s.sendState, BlockTransferState::kDone);
    EXPECT_EQ(s.receiveState, BlockTransferState::kDone);
    EXPECT_EQ(into, expected);
}

}  // namespace
