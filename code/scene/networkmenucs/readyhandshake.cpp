/*
 * Runs the two-player ready exchange as a small state machine. After Start, StepSend sets the own
 * mark once, and repeated StepWait calls then poll until both marks are nonzero. The base class
 * keeps this order, while the room and match classes supply the storage of the marks and the
 * sending.
 */
#include "code/scene/networkmenucs/readyhandshake.h"

#include "network/match/matchsession.h"
#include "network/room/roombattle.h"

void CPeerReadyHandshake::Reset()
{
    state = kIdle;
    HostReady() = GuestReady() = 0;
}

void CPeerReadyHandshake::Start()
{
    Reset();
    state = kStarted;
}

void CPeerReadyHandshake::StepSend(int32_t role)
{
    // Repeated calls fall out here, so the guest's message goes out once per Start.
    if (state != kStarted) return;
    if (role < 0) {
        state = kDone;
        return;
    }
    if (role == 0) {
        SetHostReady();
    } else if (role == 1) {
        SetGuestReady();
        SendGuestReady();
    }
    // A role above 1 also gets here, with nothing marked or sent, and then waits for both marks.
    state = kOwnMarkSet;
}

bool CPeerReadyHandshake::StepWait(int32_t role)
{
    // Polling before StepSend counts as waiting, so the caller does not move on early.
    if (state == kStarted) return true;
    // Idle and done both give false, so a negative role never waits.
    if (state != kOwnMarkSet) return false;
    if (HostReady() == 0 || GuestReady() == 0) return true;
    if (role == 0) SendHostGo();
    state = kDone;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Room

uint8_t& CRoomReadyHandshake::HostReady() { return GetNetworkRoom().Flags().firstToSecond; }
uint8_t& CRoomReadyHandshake::GuestReady() { return GetNetworkRoom().Flags().secondToFirst; }

void CRoomReadyHandshake::SendGuestReady()
{
    if (RoomFighterPosition(LocalRoomMember()) != 1) return;
    GetNetworkRoom().SendToPlayer(0, RoomMessageCode::kSecondToFirst);
}

bool CRoomReadyHandshake::SendHostGo()
{
    if (RoomFighterPosition(LocalRoomMember()) != 0) return false;
    GetNetworkRoom().SendToPlayer(1, RoomMessageCode::kFirstToSecond);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Match

uint8_t& CMatchReadyHandshake::HostReady() { return GetMatchSession().startBarrier[0]; }
uint8_t& CMatchReadyHandshake::GuestReady() { return GetMatchSession().startBarrier[1]; }
void CMatchReadyHandshake::SendGuestReady() { SendMatchCode(kMsgMatchSync1); }

bool CMatchReadyHandshake::SendHostGo()
{
    SendMatchCode(kMsgMatchSync2);
    return true;
}

CRoomReadyHandshake& RoomReadyHandshake()
{
    // One instance serves every caller, so a new Start discards an exchange still in progress.
    static CRoomReadyHandshake handshake;
    return handshake;
}

CMatchReadyHandshake& MatchReadyHandshake()
{
    static CMatchReadyHandshake handshake;
    return handshake;
}
