// The match link record: what ties the match session to its one opponent (the link flag, a copy
// of the opponent's member record that addresses every match packet, the battle sides, the input
// delay, the seeds, the flags of the battle's end, the network input words) and a sequenced item
// stream over unreliable packets. Items carry 32-bit sequence numbers; the receiver keeps a window
// of 48, delivers them in order into one item queue per side and polls for a missing item; the
// sender answers a poll from its send window or with a nothing-yet answer, after which the poller
// asks again 20 frames later.
#pragma once

#include <cstdint>
#include <mutex>

#include "network/transport/packetlayer.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/waitcounter.h"
#include "platform/sessions/sessionmember.h"

// The match session's mutex: the receive thread's match handlers take it after the network
// mutex, the game thread before any other match lock.
std::recursive_mutex& MatchMutex();

// The packet peer of a session member: account ids are the members' storefront users.
PacketPeer PacketPeerOf(const CConnectSessionMember& member);

class MatchStream {
public:
    static constexpr int32_t kWindow = 48;
    static constexpr int32_t kSlotBytes = 256;
    static constexpr int32_t kItemHeaderBytes = 7;
    static constexpr int32_t kQueueEntries = 26;
    static constexpr int32_t kRecordBytes = 13;
    static constexpr int64_t kNothingYetFrames = 20;

    struct QueueEntry {
        uint32_t words[3] = {};
        uint8_t flag = 0;
    };
    struct ItemQueue {
        uint16_t count = 0;
        QueueEntry entries[kQueueEntries] = {};
    };

    MatchStream();
    MatchStream(const MatchStream&) = delete;
    MatchStream& operator=(const MatchStream&) = delete;

    // Per-match reset: link down, windows empty, sides -1, seeds and end flags 0, stream id 0,
    // the resend timer restarted (one second) and disarmed. The input delay, the network input
    // words and the opponent record stay.
    void Reset();
    void ClearPeerAndReset();
    // The opponent and the input delay (connection value - 2, never below 0).
    void BindPeer(const CConnectSessionMember& member, int32_t connectionValue);
    // The match seed is the seed of the player on side 0.
    void SetSides(int32_t local, int32_t remote);
    // Whether a packet declaring `account` comes from the opponent: the declared id and the
    // storefront sender must both be the opponent's.
    [[nodiscard]] bool IsFromPeer(const ReceivedPacket& p, uint64_t account) const;
    [[nodiscard]] bool IsLinkUp() const { return linkUp != 0; }
    void SetLinkUp() { linkUp = 1; }

    void SetInputDirection(int32_t side, int32_t value);
    void SetInputButtons(int32_t side, int32_t value);
    [[nodiscard]] int32_t GetInputDirection(int32_t side) const;
    [[nodiscard]] int32_t GetInputButtons(int32_t side) const;
    void AdvanceStreamId() { streamId = uint8_t(streamId + 1); }
    void SetNetworkBattle() { networkBattle = 1; }
    void ClearNetworkBattle() { networkBattle = 0; }

    // Senders (to the opponent's storefront user).
    bool SendStreamPoll(uint32_t sequence);
    bool SendStreamPollNext();
    bool SendStreamPacket(uint8_t type, const uint8_t* const* items, const uint16_t* lengths, int32_t count);
    bool SendStreamItem(uint8_t type, const uint8_t* item, uint16_t length);

    // Receive-thread handlers (network mutex held), read position after the type byte.
    void OnMatchStreamData(ReceivedPacket& p, bool windowed);
    void OnMatchStreamFrame(ReceivedPacket& p);
    void OnMatchTimerReset(ReceivedPacket& p);
    // Types 2 to 5; false for any other type.
    bool HandlePacket(ReceivedPacket& p);

    // Game thread, every frame of a network battle: polls once for the base when the timer fires.
    void StepStreamResend();
    void ClearStreamQueues();
    // n and n records of 13 bytes into the remote side's queue; false when they are not all in
    // the bytes given (nothing appended).
    bool AppendStreamRecords(const uint8_t* data, size_t size);

    // Read by tests and the match session.
    [[nodiscard]] bool IsResendArmed() const { return resendArmed != 0; }
    [[nodiscard]] uint32_t ReceiveBase() const { return receive_.base; }
    [[nodiscard]] bool ReceiveSlotFilled(int32_t offset) const { return receive_.filled[size_t(receive_.SlotAt(offset))] != 0; }
    [[nodiscard]] const ItemQueue& Queue(int32_t side) const { return itemQueues[side & 1]; }
    [[nodiscard]] uint64_t DroppedRecords() const { return droppedRecords_; }

    uint8_t linkUp = 0;
    CConnectSessionMember opponent;
    int32_t localSide = -1;
    int32_t remoteSide = -1;
    uint16_t sharedQueueCount = 0;
    uint8_t sideSettings[2] = {};
    uint8_t sideExtra[2] = {};
    ItemQueue itemQueues[2];
    int32_t inputWords[4] = {};  // directions of sides 0 and 1, then buttons of sides 0 and 1
    uint8_t inputDelay = 0;
    uint32_t matchSeed = 0;
    uint32_t localSeed = 0;
    uint32_t peerSeed = 0;
    uint8_t closing = 0;
    uint8_t networkBattle = 0;
    int32_t closingWord = 0;
    uint8_t peerEnded = 0;
    uint8_t endAcknowledged = 0;
    uint8_t streamId = 0;
    uint8_t resendArmed = 0;
    CNetworkWaitCounter resendTimer;
    uint8_t signalFlags[2][3] = {};

private:
    // Locked parts of the handlers.
    void StoreItemsLocked(ReceivedPacket& p, bool windowed);
    void DeliverLocked();
    bool AppendRecordsLocked(const uint8_t* data, size_t size);
    void WritePacketHeader(PacketBuffer& b, uint8_t type, uint8_t count) const;

    std::recursive_mutex streamMutex_;
    std::mutex windowMutex_;
    CSequenceWindow send_;
    CSequenceWindow receive_;
    CSequenceWindow sendSecond_;
    CSequenceWindow receiveSecond_;
    uint64_t droppedRecords_ = 0;
};

MatchStream& GetMatchStream();
