/*
 * Averages the local and remote frame advantages over a ring of recent frames into a wait
 * recommendation, and paces waits out over later frames. Spread opens a window of waits and Take
 * is asked once per frame; when a window runs out, Take opens a smaller one until the amount fades
 * to zero.
 */
#include "librariesandsdks/ggpo/timesync.h"

void TimeSync::AdvanceFrame(const GameInput& input, int localAdvantage, int remoteAdvantage)
{
    // The second modulo keeps a negative frame in range: -1 gives slot 39.
    const int slot = ((input.frame % kFrameWindowSize) + kFrameWindowSize) % kFrameWindowSize;
    local_[slot] = localAdvantage;
    remote_[slot] = remoteAdvantage;
}

int TimeSync::RecommendFrameDelay() const
{
    float local = 0;
    float remote = 0;
    for (int i = 0; i < kFrameWindowSize; ++i) {
        local += float(local_[i]);
        remote += float(remote_[i]);
    }
    local /= float(kFrameWindowSize);
    remote /= float(kFrameWindowSize);
    if (remote <= local) return 0;
    const int frames = int(remote - local);
    if (frames < 3) return 0;
    return frames > 9 ? 9 : frames;
}

void WaitFrameSpreader::Spread(uint32_t n)
{
    if (spreadAmount > n) n = (n + spreadAmount) / 2;
    spreadAmount = n;
    if (n == 1 || n == 2) {
        waitsLeft = 1;
        interval = 0;
        countdown = 120;
    } else {
        waitsLeft = n;
        interval = n ? 240 / n : 0;
        countdown = 0;
    }
}

bool WaitFrameSpreader::Take()
{
    if (waitsLeft == 0) return false;
    if (countdown != 0) {
        --countdown;
        return false;
    }
    --waitsLeft;
    if (waitsLeft > 0) {
        countdown = interval;
    } else if (spreadAmount > 1) {
        // Spread(0) halves the amount, so 9 goes on as 4, 2 and 1 before stopping.
        Spread(0);
    } else {
        spreadAmount = 0;
        countdown = 0;
    }
    return true;
}

WaitFrameSpreader& GetWaitFrameSpreader()
{
    static WaitFrameSpreader spreader;
    return spreader;
}
