/*
 * Rates the connection to a peer: a ping becomes a latency, the latency a class, and the class a
 * value that is held against the local member's limit. Lower values are better, while higher
 * classes are better. The delay level is a separate scale taken straight from the latency.
 */
#include "network/transport/connectionclass.h"

#include "network/match/matchrecords.h"
#include "platform/sessions/sessionmember.h"

namespace {
constexpr int32_t kClassThresholds[] = {1600, 3300, 5000, 8300};
// 801 plus one step of 1666 per frame of 1/60 s.
constexpr int32_t kDelayThresholds[] = {801, 2467, 4133, 5799, 7465, 9131, 10797, 12463, 14129, 15795};
// Each class's connection value: the classes above the worst are one frame of delay apart.
constexpr int32_t kClassValues[kConnectionClassBest + 1] = {kUnplayableConnection, kUnplayableConnection, 8, 6, 4, 2};
}  // namespace

// A latency equal to a threshold already falls into the lower class: 1599 is still the best, 1600
// one below, and 8300 or more the worst.
int32_t GetConnectionClass(int32_t latency)
{
    if (latency <= 0) return kConnectionClassUnmeasured;
    int32_t connectionClass = kConnectionClassBest;
    for (const int32_t threshold : kClassThresholds) {
        if (latency < threshold) return connectionClass;
        --connectionClass;
    }
    return kConnectionClassWorst;
}

int32_t GetConnectionValue(int32_t connectionClass)
{
    if (connectionClass < kConnectionClassUnmeasured || connectionClass > kConnectionClassBest) return kUnplayableConnection;
    return kClassValues[connectionClass];
}

int32_t GetConnectionDelayLevel(int32_t latency)
{
    // Adds a fifth, in 64 bits so that the product cannot overflow: 667 becomes 800 and gives
    // level 1, 668 becomes 801 and gives level 2.
    const int64_t scaled = int64_t(latency) * 12 / 10;
    for (int i = 0; i < 10; ++i)
        if (scaled < kDelayThresholds[i]) return i + 1;
    return -1;
}

int32_t GetMaxConnectionLatency()
{
    return kDelayThresholds[9];
}

int32_t ConnectionLimitAllowance(int32_t limit)
{
    // A limit out of range allows everything up to and including the unplayable value; a limit of
    // 3 allows values up to 6.
    if (limit < 1 || limit > kLargestConnectionLimit) return kUnplayableConnection;
    return limit * 2;
}

bool IsConnectionValueAllowed(int32_t value)
{
    return value <= ConnectionLimitAllowance(GetLocalMemberRecord().connectionLimit);
}

int32_t GetPeerConnectionValue(const CConnectSessionMember& member)
{
    const CConnectSessionMemberLineSpec& line = member.peerInfo.lineSpec;
    if (member.peerInfo.peerState != 1 || !line.hasPing) return -1;
    // The peer evaluation rounds a ping that is not a whole millisecond up by one unit.
    int32_t latency = line.ping / 20;
    if (line.ping % 1000 != 0) ++latency;
    if (int64_t(latency) * 12 / 10 >= GetMaxConnectionLatency()) latency = GetMaxConnectionLatency() + 1;
    return GetConnectionValue(GetConnectionClass(latency));
}

// Negative results stay apart: -1 means no connected peer or no ping, -2 a value above the limit.
int32_t GetAllowedPeerConnectionValue(const CConnectSessionMember& member)
{
    const int32_t value = GetPeerConnectionValue(member);
    if (value < 0) return value;
    return IsConnectionValueAllowed(value) ? value : -2;
}

uint8_t InputDelayForConnectionValue(int32_t value)
{
    // Values up to 2 need no delay; 8 gives 6.
    return uint8_t(value > 2 ? value - 2 : 0);
}
