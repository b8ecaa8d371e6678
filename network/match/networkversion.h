// Small records of the match layer: the network version number (from "grpdat/Network/csv/ver.csv"),
// the wanted player match, the training-wait battle data and the filtered copy of a name.
#pragma once

#include <cstdint>

#include "platform/sessions/sessionmember.h"

// Reads the first field of the version file; -1 when it is missing or its first field is empty.
void LoadNetworkVersion();
void ReleaseNetworkVersion();
int32_t GetNetworkVersion();

class CNetworkTrainingWaitBattleData {
public:
    virtual ~CNetworkTrainingWaitBattleData() = default;
    void Clear() { *this = CNetworkTrainingWaitBattleData(); }
    int32_t firstPair[2][2] = {};
    int32_t secondPair[2][2] = {};
    int32_t words[3] = {};
    uint8_t flag = 0;
};
CNetworkTrainingWaitBattleData& GetTrainingWaitBattleData();

// The session member who asked for a player match: the room owner in notice mode answers this peer.
class CNetworkWantPlayerMatch {
public:
    CNetworkWantPlayerMatch() { Clear(); }
    virtual ~CNetworkWantPlayerMatch() = default;
    void Clear() { member.Clear(); }
    // Clears first, so nothing of an earlier requester survives, then copies the given record.
    void Set(const CConnectSessionMember& requester)
    {
        Clear();
        member = requester;
    }
    CConnectSessionMember member;
};
CNetworkWantPlayerMatch& GetWantPlayerMatch();

// Copies the text when it fits 64 bytes with its terminator, with the word filter's words masked.
// False (destination untouched) when it does not fit.
bool CopyFilteredName(char (&destination)[64], const char* text);
