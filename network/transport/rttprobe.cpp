/*
 * Measures round trip, jitter and loss to the peer, in microseconds and percent, from numbered
 * probes kept in a ring. SendRttProbe notes the send time, sends the key and steps the statistics;
 * OnRttProbeAnswer finds the probe by the returned key and notes the arrival. Every 30th step
 * ComputeLocked works out the figures from older probes. One state serves the whole program under
 * its own mutex; where the network mutex is needed too, it is taken first.
 */
#include "network/transport/rttprobe.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>

#include "network/transport/waitcounter.h"

namespace {

constexpr int32_t kRing = 120;
constexpr int32_t kWindow = 30;
constexpr uint32_t kNoAnswerLimit = 300;
constexpr int64_t kUnset = -1;
constexpr int64_t kMaxRoundTrip = 999999;

struct Probe {
    uint32_t key = 0;
    int64_t sent = kUnset;
    uint32_t answerNumber = 0;
    int64_t answered = kUnset;
};

// The probe state is touched by the game thread and the receive thread under the network mutex;
// its own mutex also guards it when a caller reads it outside a dispatch.
struct ProbeState {
    std::mutex mutex;
    Probe ring[kRing];
    uint32_t nextKey = 0;
    uint32_t answers = 0;
    int32_t writeIndex = 0;
    uint32_t noAnswer = 0;
    int32_t countdown = kWindow;
    RttProbeStatistics stats;
    std::atomic<bool> suspended{false};

    void ResetLocked()
    {
        for (Probe& p : ring) p = Probe();
        nextKey = answers = 0;
        writeIndex = 0;
        noAnswer = 0;
        countdown = kWindow;
        stats = RttProbeStatistics();
        // A reset also lifts a suspension.
        suspended = false;
    }
};

// One probe ring for the program: it measures the link to the current peer between battles.
ProbeState& State()
{
    static ProbeState state;
    return state;
}

void ComputeLocked(ProbeState& s)
{
    int64_t sum = 0, jitterSum = 0, previous = 0;
    int32_t counted = 0, answered = 0, visited = 0;
    // The 30 newest probes are passed over, as their answers may still be on the way: with
    // writeIndex 50 the walk starts at slot 19 and goes back.
    int32_t index = (s.writeIndex + kRing - kWindow - 1) % kRing;
    for (int32_t i = 0; i < 2 * kWindow && counted < kWindow; ++i, index = (index + kRing - 1) % kRing) {
        const Probe& p = s.ring[index];
        if (p.sent == kUnset) break;
        ++visited;
        if (p.answered == kUnset) {
            // An unanswered probe counts as lost only after an answered one was met, so counted
            // above 0 means answered above 0 and the mean never divides by zero.
            if (counted > 0) ++counted;
            continue;
        }
        int64_t rtt = p.answered < p.sent ? 0 : p.answered - p.sent;
        if (rtt > kMaxRoundTrip || rtt < 0) rtt = kMaxRoundTrip;
        sum += rtt;
        ++counted;
        if (++answered >= 2) jitterSum += std::llabs(rtt - previous);
        previous = rtt;
    }
    int64_t mean = 0, jitter = 0;
    int32_t lost = 0;
    if (counted > 0) {
        mean = sum / answered;
        // Jitter is the mean step between neighbouring answered trips: 40000, 50000 and 44000 give
        // (10000 + 6000) / 2 = 8000. A single answer has no neighbour, so the mean is used.
        jitter = answered >= 2 ? jitterSum / (answered - 1) : mean;
        lost = counted - answered;
    } else {
        lost = visited > 0 ? kWindow : 0;
    }
    if (visited > 0) {
        s.stats.mean = int32_t(mean);
        s.stats.jitter = int32_t(jitter);
        s.stats.lossPercent = lost * 100 / kWindow;
        s.stats.quality = int32_t(mean);
    } else {
        // No probe is old enough yet, as in the first 30 after a reset, and -1 marks the figures
        // as unknown.
        s.stats.mean = s.stats.jitter = s.stats.quality = -1;
        s.stats.lossPercent = 0;
    }
}

}  // namespace

int32_t SendRttProbe(const PacketPeer& peer, bool roomActive)
{
    if (RttProbesSuspended()) return 0;
    std::lock_guard network(NetworkMutex());
    // The probe is in the ring before its packet leaves, so even a quick answer finds it.
    const uint32_t key = StartRttProbe();
    PacketBuffer b;
    b.PutU8(kPacketRttProbe);
    b.PutU8(0);
    b.PutU32(key);
    SendPacketToPeer(peer, b);
    UpdateRttStatistics(roomActive);
    return 0;
}

uint32_t StartRttProbe()
{
    ProbeState& s = State();
    const int64_t now = PerformanceMicroseconds();
    std::lock_guard lock(s.mutex);
    const uint32_t key = s.nextKey++;
    s.ring[s.writeIndex] = {key, now, 0, kUnset};
    s.writeIndex = (s.writeIndex + 1) % kRing;
    // Emptying the next slot ahead of use keeps at most 119 probes in the ring; an answer to the
    // one sent 119 before this finds nothing.
    s.ring[s.writeIndex] = Probe();
    return key;
}

void OnRttProbeAnswer(uint32_t key)
{
    ProbeState& s = State();
    const int64_t now = PerformanceMicroseconds();
    std::lock_guard lock(s.mutex);
    for (Probe& p : s.ring) {
        if (p.sent == kUnset || p.key != key) continue;
        p.answerNumber = s.answers;
        p.answered = now;
    }
    ++s.answers;
    s.noAnswer = 0;
}

int32_t UpdateRttStatistics(bool roomActive)
{
    ProbeState& s = State();
    if (s.suspended) return 0;
    std::lock_guard lock(s.mutex);
    if (!roomActive) s.noAnswer = std::min(s.noAnswer + 1, kNoAnswerLimit);
    // The figures are renewed on every 30th call, and the calls between return the last mean.
    if (--s.countdown <= 0) {
        s.countdown = kWindow;
        ComputeLocked(s);
    }
    return s.stats.mean;
}

void ComputeRttStatistics()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    ComputeLocked(s);
}

void ClearRttNoAnswerCounter()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    s.noAnswer = 0;
}

uint32_t RttNoAnswerCount()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    return s.noAnswer;
}

void ResetRttProbeRing()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    s.ResetLocked();
}

// Here the network mutex is taken by the function itself, unlike in ResetLocked, which needs its
// caller to hold the state's mutex.
void ResetRttProbeRingLocked()
{
    std::lock_guard network(NetworkMutex());
    ResetRttProbeRing();
}

void SuspendRttProbes()
{
    std::lock_guard network(NetworkMutex());
    // Until a reset clears the flag, SendRttProbe and UpdateRttStatistics return 0 at once.
    State().suspended = true;
}

bool RttProbesSuspended()
{
    return State().suspended.load();
}

RttProbeStatistics GetRttStatistics()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    return s.stats;
}

uint32_t RttAnswerCount()
{
    ProbeState& s = State();
    std::lock_guard lock(s.mutex);
    return s.answers;
}

// Each part that is shown has a fixed width: 45200, 3400 and 7 give 45ms, +-3 and ( 7%), padded to
// 5, 5 and 6 characters.
int32_t FormatPingText(char* buffer, size_t size, int32_t roundTrip, uint32_t jitter, uint32_t loss)
{
    char part[32];
    std::string text;
    if (roundTrip < 0) {
        text = "---ms";
    } else {
        const int32_t ms = std::clamp(roundTrip / 1000, 1, 999);
        std::snprintf(part, sizeof part, "%3dms", int(ms));
        text = part;
    }
    // -1 and -2 arrive as unsigned words: "unknown" and "not shown".
    if (jitter == uint32_t(-1)) {
        text += " +-  ";
    } else if (jitter != uint32_t(-2)) {
        const uint32_t j = std::min<uint32_t>(jitter / 1000, 99);
        std::snprintf(part, sizeof part, " +-%u", unsigned(j));
        text += part;
        if (j < 10) text += ' ';
    }
    if (loss == uint32_t(-1)) {
        text += " (--%)";
    } else if (loss != uint32_t(-2)) {
        std::snprintf(part, sizeof part, " (%2u%%)", unsigned(std::min<uint32_t>(loss, 99)));
        text += part;
    }
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min(text.size(), size - 1);
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    // This is the full length even when the buffer took less, so a result of size or more means
    // the text was cut.
    return int32_t(text.size());
}
