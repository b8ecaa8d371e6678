// The ready handshakes of an online battle: the two players wait for each other at a common point
// (the end of the versus screen's loading). Each side marks itself ready; the guest tells the host
// with its ready message, and the host answers with a go message once both marks are set. The
// marks themselves are the bytes that the receivers of the two messages set (the room's member
// channels for the room handshake, the match channel for the match handshake), so a message that
// arrives before the handshake starts is kept. There is no time-out: the connection watches end a
// wait whose peer is gone.
#pragma once

#include <cstdint>

enum class ReadyHandshakeState : int32_t {
    kIdle,
    kStarted,
    // The own mark is set (and the guest's message sent).
    kOwnMarkSet,
    kDone,
};

class CPeerReadyHandshake {
public:
    using enum ReadyHandshakeState;
    virtual ~CPeerReadyHandshake() = default;

    ReadyHandshakeState state = kIdle;

    // Idle; both marks cleared.
    void Reset();
    // Started; both marks cleared.
    void Start();
    void SetHostReady() { HostReady() = 1; }
    void SetGuestReady() { GuestReady() = 1; }
    // Runs only once started. Role 0 (host) sets the host mark; role 1 (guest) sets the guest mark
    // and sends the ready message; then the own mark is set. A negative role (no part in the
    // battle) ends the handshake without sending.
    void StepSend(int32_t role);
    // True while waiting (started, or a mark still missing). Once both marks are set the host
    // sends the go message; done and false.
    bool StepWait(int32_t role);
    void Finish() { state = kDone; }
    [[nodiscard]] bool IsDone() const { return state == kDone; }

protected:
    virtual uint8_t& HostReady() = 0;
    virtual uint8_t& GuestReady() = 0;
    virtual void SendGuestReady() = 0;
    // False when the host cannot address its guest (the handshake ends all the same).
    virtual bool SendHostGo() = 0;
};

// The room handshake of two room members: 151 from the guest, 152 from the host, each a 16-bit code
// in network byte order on the member channel of the other player. The guest sends only when it
// holds position 1 of the room's play order (to position 0), the host only from position 0 (to
// position 1); a guest elsewhere marks itself ready and sends nothing.
class CRoomReadyHandshake final : public CPeerReadyHandshake {
protected:
    uint8_t& HostReady() override;
    uint8_t& GuestReady() override;
    void SendGuestReady() override;
    bool SendHostGo() override;
};

// The match handshake of a one-to-one match: 178 from the guest, 179 from the host, the code in the
// first byte of a two-byte message on the match channel.
class CMatchReadyHandshake final : public CPeerReadyHandshake {
protected:
    uint8_t& HostReady() override;
    uint8_t& GuestReady() override;
    void SendGuestReady() override;
    bool SendHostGo() override;
};

CRoomReadyHandshake& RoomReadyHandshake();
CMatchReadyHandshake& MatchReadyHandshake();
