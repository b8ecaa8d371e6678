/*
 * Keeps both sides' win marks and a history of up to ten round results, and derives match point,
 * first lose round and extra round from them. RecordRoundResult relies on the match points
 * PrepareRound set, and PrepareRound later replays the history below roundIndex. No method here
 * advances roundIndex, so the caller must do it between the two.
 */
#include "code/btlfunc/rounds/btlroundwin.h"

#include "base/bytestream.h"

ROUND_WIN_RECORDS::ROUND_WIN_RECORDS()
{
    side[0].sideIndex = 0;
    side[1].sideIndex = 1;
}

void ROUND_WIN_RECORDS::ResetSides(int32_t toWin)
{
    for (int i = 0; i < 2; ++i) {
        // The fresh record wipes the whole side, so its index and target have to be written again.
        side[size_t(i)] = ROUND_WIN_SIDE{};
        side[size_t(i)].sideIndex = i;
        side[size_t(i)].toWin = toWin;
    }
}

void ROUND_WIN_RECORDS::Reset(int32_t roundsToWin)
{
    ResetSides(roundsToWin);
    roundIndex = 0;
    extraRound = 0;
    replayWord = pauseMenuTraining = trainingPositionKind = 0;
    // 0 also stands for a win by side 0, so only entries below roundIndex carry meaning.
    history.fill(0);
}

void ROUND_WIN_RECORDS::SetRoundsToWin(int32_t n) { ResetSides(n); }

void ROUND_WIN_RECORDS::PrepareRound(bool trainingRules)
{
    // Training: once a side has won, the marks start over.
    if (trainingRules) {
        for (int k = 0; k < 2; ++k) {
            if (side[size_t(k)].count >= side[size_t(k)].toWin) {
                roundIndex = 0;
                // Both sides are wiped, and the target survives because it is passed by value. The
                // old history stays but is not read while roundIndex is 0.
                ResetSides(side[size_t(k)].toWin);
            }
        }
    }
    for (ROUND_WIN_SIDE& s : side) s.matchPoint = s.count + 1 >= s.toWin ? 1 : 0;

    // First lose round: the other side reached match point exactly with the last recorded round.
    const int rounds = roundIndex < 0 ? 0 : roundIndex > 10 ? 10 : roundIndex;
    for (int k = 0; k < 2; ++k) {
        const ROUND_WIN_SIDE& other = side[size_t(1 - k)];
        side[size_t(k)].firstLoseRound = 0;
        if (!other.matchPoint || rounds == 0) continue;
        int32_t count = 0;
        bool stopped = false;
        for (int i = 0; i < rounds; ++i) {
            // Reaching match point before the last round is replayed rules the flag out. With
            // toWin 2, history {0} sets it for side 1, while {0, 1} stops at the second entry.
            if (count + 1 >= other.toWin) {
                stopped = true;
                break;
            }
            // A draw counts as a win for the other side too.
            if (history[size_t(i)] == 1 - k || history[size_t(i)] < 0) ++count;
        }
        if (!stopped && count + 1 >= other.toWin) side[size_t(k)].firstLoseRound = 1;
    }

    // Extra round: the last round was a draw and, replaying the history, a draw came while both
    // sides were at match point.
    extraRound = 0;
    if (rounds > 0 && history[size_t(rounds - 1)] < 0) {
        std::array<int32_t, 2> wins{};
        bool f0 = false, f1 = false, marked = false;
        for (int i = 0; i < rounds; ++i) {
            // Once set, these flags stay set. With toWin 2, two draws give 1-1 after the first, so
            // the second finds both flags set and marks the extra round.
            f0 = f0 || wins[0] + 1 == side[0].toWin;
            f1 = f1 || wins[1] + 1 == side[1].toWin;
            const int32_t h = history[size_t(i)];
            if (h == 0 || h == 1) {
                ++wins[size_t(h)];
            } else if (f0 && f1) {
                marked = true;
            } else if (f0) {
                // A draw advances only the side not yet at match point, as in RecordRoundResult.
                ++wins[1];
            } else if (f1) {
                ++wins[0];
            } else {
                ++wins[0];
                ++wins[1];
            }
        }
        extraRound = marked ? 1 : 0;
    }
    for (ROUND_WIN_SIDE& s : side) s.shownCount = s.count;
    frontEndWord = 0;
}

int ROUND_WIN_RECORDS::RecordRoundResult(int32_t winner, int32_t winMark, int32_t drawMark, int32_t repeat)
{
    auto add = [](ROUND_WIN_SIDE& s, int32_t mark) {
        if (s.count >= kMaxMarks) return;
        s.marks[size_t(s.count)] = mark;
        // Taken before the increment, so the shown count trails by the newest mark until
        // PrepareRound levels it.
        s.shownCount = s.count;
        ++s.count;
    };
    if (winner == 0 || winner == 1) {
        for (int i = 0; i < repeat; ++i) add(side[size_t(winner)], winMark);
    } else {
        for (ROUND_WIN_SIDE& s : side) {
            // A side at match point gets no mark for a draw, so a draw alone cannot win it the
            // match.
            if (!s.matchPoint) add(s, drawMark);
        }
    }
    // Any winner other than 0 or 1 is stored as -1, the draw value PrepareRound tests for.
    if (roundIndex >= 0 && roundIndex < 10) history[size_t(roundIndex)] = (winner == 0 || winner == 1) ? winner : -1;
    return 1;
}

void ROUND_WIN_RECORDS::AddMark(int s, int32_t kind)
{
    if (s < 0 || s > 1) return;
    ROUND_WIN_SIDE& r = side[size_t(s)];
    if (r.count >= kMaxMarks) return;
    // Kinds of 7 and above are stored as 1.
    r.marks[size_t(r.count)] = kind >= 7 ? 1 : kind;
    r.shownCount = r.count;
    ++r.count;
}

size_t ROUND_WIN_RECORDS::SaveState(std::span<uint8_t> buffer) const
{
    bytes::SpanWriter out(buffer);
    out.i32be(roundIndex);
    out.u8(extraRound);
    for (int32_t v : {replayWord, pauseMenuTraining, trainingPositionKind, frontEndWord}) out.i32be(v);
    for (int32_t v : history) out.i32be(v);
    for (const ROUND_WIN_SIDE& s : side) {
        for (int32_t v : {s.sideIndex, s.shownCount, s.count, s.toWin}) out.i32be(v);
        for (int32_t v : s.marks) out.i32be(v);
        out.i32be(s.matchPoint);
        out.u8(s.firstLoseRound ? 1 : 0);
    }
    return out.ok() && out.position() == kStateSize ? kStateSize : 0;
}

size_t ROUND_WIN_RECORDS::LoadState(std::span<const uint8_t> buffer)
{
    bytes::ByteReader in(buffer);
    // Decoding goes into a local record, so a refused image leaves the current one untouched.
    ROUND_WIN_RECORDS r;
    r.roundIndex = in.i32be();
    r.extraRound = in.u8();
    for (int32_t* v : {&r.replayWord, &r.pauseMenuTraining, &r.trainingPositionKind, &r.frontEndWord}) *v = in.i32be();
    for (int32_t& v : r.history) v = in.i32be();
    for (ROUND_WIN_SIDE& s : r.side) {
        for (int32_t* v : {&s.sideIndex, &s.shownCount, &s.count, &s.toWin}) *v = in.i32be();
        for (int32_t& v : s.marks) v = in.i32be();
        s.matchPoint = in.i32be();
        s.firstLoseRound = in.u8();
    }
    // The counts index the marks and the round index the history: an image outside their
    // ranges is refused whole.
    if (!in.ok() || r.roundIndex < 0 || r.roundIndex >= 10 || r.extraRound > 1) return 0;
    for (const ROUND_WIN_SIDE& s : r.side) {
        if (s.count < 0 || s.count > kMaxMarks || s.firstLoseRound > 1) return 0;
    }
    *this = r;
    return kStateSize;
}
