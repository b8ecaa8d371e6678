// Round-trip probes to the current peer outside battles: each probe goes out as packet 144 with a
// fresh key, the peer echoes it as 145, and the answer time is kept beside the send time in a ring
// of the last 120 probes. Every 30th probe the mean round trip, its jitter and the share of lost
// probes are computed; a counter of probes without any answer tells the match session that its
// peer is gone.
#pragma once

#include <cstdint>

#include "network/transport/packetlayer.h"

struct RttProbeStatistics {
    int32_t mean = -1;
    int32_t jitter = -1;
    int32_t lossPercent = -1;
    int32_t quality = -1;
};

int32_t SendRttProbe(const PacketPeer& peer, bool roomActive);
uint32_t StartRttProbe();
void OnRttProbeAnswer(uint32_t key);
int32_t UpdateRttStatistics(bool roomActive);
void ComputeRttStatistics();
void ClearRttNoAnswerCounter();
[[nodiscard]] uint32_t RttNoAnswerCount();
void ResetRttProbeRing();
void ResetRttProbeRingLocked();
void SuspendRttProbes();
[[nodiscard]] bool RttProbesSuspended();
[[nodiscard]] RttProbeStatistics GetRttStatistics();
[[nodiscard]] uint32_t RttAnswerCount();

// The connection-quality text: the round trip as "%3dms" (microseconds shown in whole
// milliseconds, 1..999; "---ms" when unknown), then " +-" and the jitter in milliseconds (at most
// 99, padded to two places; blanks when -1, left out when -2), then the loss as " (%2d%)" (at most
// 99; " (--%)" when -1, left out when -2). Writes at most size - 1 bytes and a terminator; returns
// the text's length.
int32_t FormatPingText(char* buffer, size_t size, int32_t roundTrip, uint32_t jitter, uint32_t loss);
