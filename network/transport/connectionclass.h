// Connection classes: from a peer's measured ping to a one-way latency figure (units of 10 us), a
// class from 5 (best) to 1 (worst), a connection value (2, 4, 6, 8, or unplayable) and the input
// delay of a match (value - 2). Pure functions, used on the game and receive threads.
#pragma once

#include <cstdint>

class CConnectSessionMember;

constexpr int32_t kUnplayableConnection = 2147483647;
// The classes' ends: a latency of 0 or less is unmeasured; the worst class is unplayable.
constexpr int32_t kConnectionClassUnmeasured = 0, kConnectionClassWorst = 1, kConnectionClassBest = 5;

int32_t GetConnectionClass(int32_t latency);
int32_t GetConnectionValue(int32_t connectionClass);
// 1-10 by frames of one-way delay, -1 beyond the largest latency.
int32_t GetConnectionDelayLevel(int32_t latency);
int32_t GetMaxConnectionLatency();
// The largest connection value a connection limit of 1 to 4 allows (2, 4, 6, 8); any other limit
// allows every value (kUnplayableConnection).
int32_t ConnectionLimitAllowance(int32_t limit);
constexpr int32_t kLargestConnectionLimit = 4;
// Against the local match settings' connection limit (0 any, 1-4 at most 2, 4, 6, 8).
bool IsConnectionValueAllowed(int32_t value);
// The peer's value: -1 while it is unreachable or has no ping yet.
int32_t GetPeerConnectionValue(const CConnectSessionMember& member);
// As above; a value the connection limit refuses becomes -2.
int32_t GetAllowedPeerConnectionValue(const CConnectSessionMember& member);
// Frames of input delay for a connection value: value - 2, never below 0.
uint8_t InputDelayForConnectionValue(int32_t value);
