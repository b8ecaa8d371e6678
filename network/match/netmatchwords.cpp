/*
 * Answers questions about the online match by reading the match session again on each call, so no
 * result is kept here. The rank, player and spectator queries first require the stream's
 * network-battle flag, so a kind or side still stored in the session counts for nothing offline.
 * The last two queries also read the room's own words.
 */
#include "network/match/netmatchwords.h"

#include "network/match/matchsession.h"

namespace {
// The rank match's sub-kind (1 or 2) as the session set the match up.
int32_t RankSubKind()
{
    return GetMatchSession().matchKind;
}
}  // namespace

bool IsOnlineBattle()
{
    return GetMatchSession().stream.networkBattle != 0;
}

int32_t OnlineMatchKind()
{
    return GetMatchSession().onlineMode;
}

int32_t LocalOnlineSide()
{
    return GetMatchSession().stream.localSide;
}

bool IsRankMatch()
{
    return IsOnlineBattle() && OnlineMatchKind() == 1;
}

bool IsPlayerMatch()
{
    return IsOnlineBattle() && OnlineMatchKind() == 2;
}

bool IsRankMatchSubKind1()
{
    return IsRankMatch() && RankSubKind() == 1;
}

bool IsRankMatchSubKind2()
{
    return IsRankMatch() && RankSubKind() == 2;
}

bool IsOnlineSpectator()
{
    return IsOnlineBattle() && LocalOnlineSide() < 0;
}

bool IsRemoteSide(int32_t side)
{
    // A negative local side makes both sides remote, whatever remoteSide holds.
    return IsOnlineBattle() && (LocalOnlineSide() < 0 || side == GetMatchSession().stream.remoteSide);
}

bool IsNetBattleRunning()
{
    const NetMatchWords& words = GetNetMatchWords();
    if (words.sessionConnected == 0) return false;
    // Online, the joined-room word is not consulted: a connected rank match (kind 1) still gives
    // false.
    return IsOnlineBattle() ? OnlineMatchKind() == 2 : words.roomJoined != 0;
}

bool IsInRoomWithoutMatch()
{
    const NetMatchWords& words = GetNetMatchWords();
    return words.roomJoined != 0 && words.roomMatchRunning == 0;
}
