/*
 * Keeps what lasts over the battles of one rank-match series: the wins, the request to quit, the
 * window shown after the opponent quit, and the signals both sides wait for. The state lives in
 * the match session and its stream. The quit watch and the window depend on IsSeriesQuitOpen and
 * do nothing before a side has two wins. The functions take no lock.
 */
#include "network/match/matchseries.h"

#include <algorithm>

#include "base/bytestream.h"
#include "network/match/matchsession.h"
#include "network/transport/reliablechannel.h"

void AddSeriesWin(int32_t side)
{
    if (side < 0) return;
    ++GetMatchSession().seriesWins[side == 0 ? 0 : 1];
}

bool IsSeriesQuitOpen()
{
    const MatchSession& s = GetMatchSession();
    return s.stream.networkBattle && s.onlineMode == 1 && std::max(s.seriesWins[0], s.seriesWins[1]) >= 2;
}

void UpdateSeriesQuitWatch(bool startHeld)
{
    MatchSession& s = GetMatchSession();
    if (!IsSeriesQuitOpen() || s.quitRequested) return;
    if (!startHeld) {
        s.quitHeldFrames = 0;
        return;
    }
    // The test for equality and the flag set with it make the message go out once, on frame 45 of
    // an unbroken hold. Letting go earlier starts the count again from 0.
    if (++s.quitHeldFrames == kSeriesQuitHoldFrames) {
        s.quitRequested = 1;
        SendMatchCode(kMsgMatchQuit);
    }
}

bool StepMatchWindowSlide(bool& load, int32_t& offset)
{
    load = false;
    MatchSession& s = GetMatchSession();
    if (!IsSeriesQuitOpen() || !s.opponentQuit) return false;
    if (!s.windowHiding) {
        // Tested before the step moves, so the load is asked for while the window is fully out and
        // not hiding, which is the first frame of a slide in.
        if (s.windowSlide == 0) {
            load = true;
            s.windowOverflow = 0;
            s.windowFrames = 0;
        }
        if (s.windowSlide < kMatchWindowSlideSteps) ++s.windowSlide;
    } else if (s.windowSlide > 0) {
        --s.windowSlide;
    }
    // The frame count stops at 8, and the frames after that are counted in the overflow instead.
    if (++s.windowFrames > kMatchWindowSlideSteps) {
        s.windowFrames = kMatchWindowSlideSteps;
        ++s.windowOverflow;
    }
    // Step 1 gives 7 * 420 / 8 = 367 and step 4 gives 210. Multiplying first keeps the fraction
    // from being lost too early.
    offset = (kMatchWindowSlideSteps - s.windowSlide) * kMatchWindowSlideWidth / kMatchWindowSlideSteps;
    return true;
}

bool SendMatchSignalOnce(int32_t kind)
{
    if (kind != 1 && kind != 2) return false;
    MatchStream& stream = GetMatchSession().stream;
    const int32_t local = stream.localSide;
    if (local < 0 || local > 1) return false;
    const size_t k = size_t(kind - 1), other = 1 - k;
    if (!stream.signalFlags[local][k]) {
        // Clearing the other kind on both sides makes that barrier usable again, so the two kinds
        // can take turns.
        stream.signalFlags[0][other] = stream.signalFlags[1][other] = 0;
        stream.signalFlags[local][k] = 1;
        // The code, then the kind as a big-endian 16-bit word, as HandleMatchMessage reads it.
        const uint8_t message[3] = {kMsgMatchSignal, 0, uint8_t(kind)};
        GetMatchChannel().Send(message, sizeof message);
    }
    return stream.signalFlags[0][k] && stream.signalFlags[1][k];
}

size_t SaveNetMatchWords(std::span<uint8_t> out)
{
    if (out.size() < kNetMatchWordsSize) return 0;
    const MatchSession& s = GetMatchSession();
    bytes::SpanWriter w(out);
    // LoadNetMatchWords reads the words in this same order; change both together.
    for (uint32_t v : {uint32_t(s.seriesWins[0]), uint32_t(s.seriesWins[1]), s.stream.matchSeed, s.stream.localSeed,
                       s.stream.peerSeed}) {
        w.u32be(v);
    }
    return kNetMatchWordsSize;
}

size_t LoadNetMatchWords(std::span<const uint8_t> in)
{
    if (in.size() < kNetMatchWordsSize) return 0;
    MatchSession& s = GetMatchSession();
    bytes::ByteReader r(in);
    s.seriesWins[0] = int32_t(r.u32be());
    s.seriesWins[1] = int32_t(r.u32be());
    s.stream.matchSeed = r.u32be();
    s.stream.localSeed = r.u32be();
    s.stream.peerSeed = r.u32be();
    return kNetMatchWordsSize;
}
