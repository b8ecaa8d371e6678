// Two users over the in-process storefront with loss, reordering and duplicated deliveries: A runs
// the program's packet layer (its receive thread, member channel and block transfer); B is played
// by this test with channel and transfer objects of its own, pumped on the test thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <random>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/transport/blocktransfer.h"
#include "network/transport/packetlayer.h"
#include "network/testing/peerhooks.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/rttprobe.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// The bytes follow from n alone, so the receiving side can rebuild what message n must be: 300
// gives 1 + 300 % 40 = 21 bytes starting at 44. The length repeats every 40 numbers and the first
// byte every 256, so equal messages lie 1280 apart and the 1000 sent here all differ.
std::vector<uint8_t> Message(uint32_t n)
{
    std::vector<uint8_t> m(1 + n % 40);
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(n + i);
    m[0] = uint8_t(n);
    return m;
}

// Each turn of the main loop is one frame for A and then for B, and ends by moving the hub's clock
// one millisecond. A's packets are taken by its receive thread, so only B is pumped.
TEST(PacketScenario, MessagesBlocksAndProbesOverALossyLink)
{
    host::store::Hub hub;
    hub.SetLatencyMs(3);
    hub.SetJitterMs(3);
    hub.SetLossPercent(20);
    hub.SetReorder(true);
    OnlineContext a, b;
    a.client = hub.Connect("a");
    b.client = hub.Connect("b");
    const uint64_t idA = a.client->GetSteamID();
    const uint64_t idB = b.client->GetSteamID();
    OnlyPeerHooks hooks;
    hooks.peer = idB;
    SetPacketLayerHooks(&hooks);

    // A: the program's member row 0, its transfer and receive thread.
    CReliableChannel::InitAllRings();
    CReliableChannel& rowA = GetMemberChannel(0);
    rowA.ResetWithPeer({idB, idB});
    // This is 256 below the wrap, so message 256 carries sequence 0. It must follow ResetWithPeer,
    // which puts both bases back to 0, and B needs the same start: against a base of 0 the first
    // frame would lie at offset -256, outside the window.
    rowA.StartSequencesAt(0xFFFFFF00u);
    std::vector<uint8_t> blockA(30720), blockB(30720), intoA(30720), intoB(30720);
    for (size_t i = 0; i < blockA.size(); ++i) {
        blockA[i] = uint8_t(i * 31 + 7);
        blockB[i] = uint8_t(i * 17 + 3);
    }
    ResetBlockTransfer();
    ResetRttProbeRing();
    {
        OnlineContextBinding binding(a);
        SetBlockPeer({idB, idB}, 0);
        SetupBlockSend(blockA.data(), uint32_t(blockA.size()));
        SetupBlockReceive(intoA.data(), uint32_t(intoA.size()));
        StartBlockReceive();
        StartBlockSend();
        ASSERT_EQ(StartMatchTransport(), 0);
    }
    ASSERT_TRUE(IsNetworkReceiveThreadRunning());

    // B: its own channel and transfer, answering probes by hand.
    CReliableChannel rowB;
    // Window, slot size, kind and interval repeat what ReliableChannelSet::InitRings gives a
    // member row. The kind must match, or Owns turns the frames away.
    rowB.InitRings(128, 512);
    rowB.SetKind(1, 6);
    rowB.ResetWithPeer({idA, idA});
    rowB.StartSequencesAt(0xFFFFFF00u);
    CBlockTransfer transferB;
    transferB.SetPeer({idA, idA}, 0);
    transferB.SetupSend(blockB.data(), uint32_t(blockB.size()));
    transferB.SetupReceive(intoB.data(), uint32_t(intoB.size()));
    transferB.StartReceive();
    transferB.StartSend();

    std::mt19937 random(7);
    constexpr uint32_t kMessages = 1000;
    uint32_t sentA = 0, sentB = 0, gotA = 0, gotB = 0;
    bool inOrder = true;
    uint8_t out[512];
    auto pumpB = [&] {
        OnlineContextBinding binding(b);
        auto packet = std::make_unique<ReceivedPacket>();
        uint32_t size = 0;
        while (b.client->IsP2PPacketAvailable(&size, 0)) {
            ReceivedPacket& p = *packet;
            b.client->ReadP2PPacket(p.data, sizeof p.data, &p.length, &p.sender, 0);
            // Some deliveries arrive twice.
            const int copies = random() % 5 == 0 ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                // Parsing moves the cursor, so each copy starts again just after the type byte.
                p.position = 1;
                if (p.data[0] == kPacketRttProbe) {
                    PacketBuffer answer;
                    answer.PutU8(kPacketRttProbeReply);
                    // The bytes after the type go back unchanged, among them the key by which A
                    // finds its probe.
                    answer.Put(p.data + 1, p.length - 1);
                    SendPacketToSource(p, answer);
                } else if (p.data[0] == kPacketBlockData || p.data[0] == kPacketBlockAnswer) {
                    transferB.HandlePacket(p);
                } else if (p.data[0] == kPacketReliableData || p.data[0] == kPacketReliableAck) {
                    ReliableFrameHeader h;
                    ASSERT_TRUE(ParseReliableFrameHeader(p, &h));
                    if (p.data[0] == kPacketReliableData) {
                        rowB.OnData(p, h);
                    } else {
                        rowB.OnAck(p, h);
                    }
                }
            }
        }
    };

    // The frame limit ends a stalled run after 60000 simulated milliseconds, and the checks below
    // then report what is missing.
    for (int frame = 0; frame < 60000 && (gotA < kMessages || gotB < kMessages ||
                                          GetBlockTransferStatus().sendState != BlockTransferState::kDone ||
                                          GetBlockTransferStatus().receiveState != BlockTransferState::kDone ||
                                          transferB.Status().sendState != BlockTransferState::kDone);
         ++frame) {
        {
            OnlineContextBinding binding(a);
            // The counter moves only on success, so a refused message is tried again next frame.
            // Frame 0 gets messages 0 to 61 out, as 62 may wait unacknowledged.
            while (sentA < kMessages) {
                const auto m = Message(sentA);
                if (!rowA.Send(m.data(), uint16_t(m.size()))) break;
                ++sentA;
            }
            rowA.Resend();
            StepBlockSend();
            // The statistics leave out the 30 newest probes; at one probe every second frame, the
            // first they can use is there from frame 60 on.
            if (frame % 2 == 0) SendRttProbe({idB, idB}, false);
            // gotA is also the number of the message due next, so a lost, repeated or swapped
            // message fails the comparison.
            for (int32_t n; (n = rowA.Receive(out, sizeof out)) >= 0; ++gotA) {
                inOrder = inOrder && std::vector<uint8_t>(out, out + n) == Message(gotA);
            }
        }
        {
            OnlineContextBinding binding(b);
            while (sentB < kMessages) {
                const auto m = Message(sentB);
                if (!rowB.Send(m.data(), uint16_t(m.size()))) break;
                ++sentB;
            }
            rowB.Resend();
            transferB.Step();
        }
        pumpB();
        for (int32_t n; (n = rowB.Receive(out, sizeof out)) >= 0; ++gotB) {
            inOrder = inOrder && std::vector<uint8_t>(out, out + n) == Message(gotB);
        }
        // Delayed packets come due through this clock; the yield gives A's receive thread a chance
        // to take them.
        hub.AdvanceMs(1);
        std::this_thread::yield();
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(gotA, kMessages);
    EXPECT_EQ(gotB, kMessages);
    EXPECT_EQ(GetBlockTransferStatus().sendState, BlockTransferState::kDone);
    EXPECT_EQ(GetBlockTransferStatus().receiveState, BlockTransferState::kDone);
    EXPECT_EQ(transferB.Status().receiveState, BlockTransferState::kDone);
    EXPECT_EQ(intoA, blockB);
    EXPECT_EQ(intoB, blockA);
    // Nothing more arrives: both ends received each message once.
    EXPECT_EQ(rowA.Receive(out, sizeof out), -1);
    EXPECT_EQ(rowB.Receive(out, sizeof out), -1);

    // The last answers reach A's receive thread; then the statistics over the older probes.
    for (int i = 0; i < 100; ++i) {
        pumpB();
        hub.AdvanceMs(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ComputeRttStatistics();
    const RttProbeStatistics stats = GetRttStatistics();
    EXPECT_GE(stats.mean, 0);
    EXPECT_GE(stats.jitter, 0);
    // With a fifth of the packets lost each way, about 1 - 0.8 * 0.8 = 36 percent of the probes
    // stay unanswered.
    EXPECT_GT(stats.lossPercent, 0);
    EXPECT_LT(stats.lossPercent, 100);

    // The thread is stopped first because it works with context a and buffer intoA, which are
    // locals of this test.
    StopNetworkReceiveThread();
    EXPECT_FALSE(IsNetworkReceiveThreadRunning());
    SetPacketLayerHooks(nullptr);
    // The row, the transfer and the probe ring outlive the test and are emptied for the next one
    // in the process.
    rowA.Reset();
    ResetBlockTransfer();
    ResetRttProbeRing();
}

}  // namespace
