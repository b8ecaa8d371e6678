#include "network/match/netmatchwords.h"

namespace {
NetMatchWords g_words;
}  // namespace

NetMatchWords& GetNetMatchWords()
{
    return g_words;
}

bool IsOnlineBattle()
{
    return g_words.networkPlay != 0;
}

bool IsRankMatch()
{
    return IsOnlineBattle() && g_words.matchKind == 1;
}

bool IsPlayerMatch()
{
    return IsOnlineBattle() && g_words.matchKind == 2;
}

bool IsRankMatchSubKind1()
{
    return IsRankMatch() && g_words.subKind == 1;
}

bool IsRankMatchSubKind2()
{
    return IsRankMatch() && g_words.subKind == 2;
}

bool IsOnlineSpectator()
{
    return IsOnlineBattle() && g_words.localOnlineSide < 0;
}

bool IsRemoteSide(int32_t side)
{
    return IsOnlineBattle() && (g_words.localOnlineSide < 0 || side == g_words.remoteSide);
}

bool IsNetBattleRunning()
{
    if (g_words.sessionConnected == 0) return false;
    return IsOnlineBattle() ? g_words.matchKind == 2 : g_words.roomJoined != 0;
}

bool IsInRoomWithoutMatch()
{
    return g_words.roomJoined != 0 && g_words.roomMatchRunning == 0;
}

