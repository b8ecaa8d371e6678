/*
 * Turns command notation into steps and checks them against an input history, both running
 * backwards in time. CompileCommand reads the text from its end, so steps[0] is the newest input,
 * and CMD_MATCHER::Match walks a CMD_CURSOR towards older frames, one step after another.
 * MatchState carries the windows, the modifiers and the previous step along; a modifier group such
 * as "@N3@" changes them without taking a frame. Rotation steps call Match again with built-in
 * patterns compiled on first use. A pattern must be compiled before it is matched, since one
 * without steps fails.
 */
#include "code/btlfunc/input/cmdmatch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// Compilation
// ---------------------------------------------------------------------------------------------

namespace {

// "U" to "Z" count although SymbolBits gives them no bit: they make a plain step that asks for
// nothing yet takes up one frame of history.
bool IsSymbol(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '<' || c == '>' || c == 'v' ||
           c == '^';
}

// Resolve splits the result at bit 12, directions below and buttons from there up: "A" is 4096,
// "C" 16384 and "T" bit 31.
uint32_t SymbolBits(char c)
{
    if (c >= '0' && c <= '9') return CommandDirectionBit(c - '0');
    if (c >= 'A' && c <= 'T') return 4096u << (c - 'A');
    switch (c) {
    case '<': return 2 | 16 | 128;
    case '>': return 8 | 64 | 512;
    case 'v': return 2 | 4 | 8;
    case '^': return 128 | 256 | 512;
    default: return 0;  // "U" to "Z" are symbols without a bit
    }
}

// Symbol set of a run of text; other characters are ignored.
uint32_t SymbolSet(std::string_view run)
{
    uint32_t bits = 0;
    for (char c : run)
        if (IsSymbol(c)) bits |= SymbolBits(c);
    return bits;
}

// Decimal number of a run: digits accumulate in 16 bits, other characters are ignored; reaching
// 32767 makes the group malformed.
bool ReadNumber(std::string_view run, uint16_t& value)
{
    // A run without digits succeeds with 0; the groups R, D and L raise that to at least 1
    // themselves.
    value = 0;
    for (char c : run) {
        if (c < '0' || c > '9') continue;
        value = uint16_t(value * 10 + (c - '0'));
        if (value == 32767) return false;
    }
    return true;
}

// Parses the body of one group (the text between its two "@", starting with its letter).
bool ParseGroup(std::string_view body, CMD_STEP& step)
{
    if (body.empty()) return false;
    const char letter = body[0];
    const std::string_view rest = body.substr(1);
    step = CMD_STEP{};
    uint16_t n = 0;
    switch (letter) {
    case 'T':
    case 'C':
    case 'B': {
        // Name up to the first ",", the set up to the second, the number after it.
        const size_t c1 = rest.find(',');
        // For "@T,4,30@" the name is empty, the set is "4" and the number 30. A missing comma
        // makes the group malformed, and CompileCommand then reads its inside as plain notation.
        if (c1 == std::string_view::npos) return false;
        const size_t c2 = rest.find(',', c1 + 1);
        if (c2 == std::string_view::npos) return false;
        if (!ReadNumber(rest.substr(c2 + 1), n)) return false;
        step.type = letter == 'T' ? kCmdSustain : letter == 'C' ? kCmdContinuous : kCmdHoldTime;
        step.bits = SymbolSet(rest.substr(c1 + 1, c2 - c1 - 1));
        step.param = n;
        return true;
    }
    case 'H': {
        const size_t c1 = rest.find(',');
        if (c1 == std::string_view::npos) return false;
        step.type = kCmdHold;
        step.bits = SymbolSet(rest.substr(c1 + 1));
        return true;
    }
    case 'X': {
        const size_t c1 = rest.find(',');
        if (c1 == std::string_view::npos) return false;
        const std::string_view sets = rest.substr(c1 + 1);
        // Without a second comma c2 is npos, so the whole rest is the release set and bits2 stays
        // 0, which Match takes as no held direction wanted.
        const size_t c2 = sets.find(',');
        step.type = kCmdRelease;
        step.bits = SymbolSet(sets.substr(0, c2));
        if (c2 != std::string_view::npos) step.bits2 = SymbolSet(sets.substr(c2 + 1));
        return true;
    }
    case 'R':
        if (!ReadNumber(rest, n)) return false;
        step.type = kCmdRotation;
        // Kept within 1 to 3 because MatchRotation indexes the built-in levels with param - 1.
        step.param = uint16_t(std::clamp<int>(n == 0 ? 1 : n, 1, 3));
        return true;
    case 'N':
    case 'M':
    case 'F':
        if (!ReadNumber(rest, n)) return false;
        step.type = letter == 'N' ? kCmdNeutral : letter == 'M' ? kCmdHalfFloor : kCmdFreshFirst;
        step.param = n;
        return true;
    case 'D':
        if (!ReadNumber(rest, n)) return false;
        step.type = kCmdDefaultWin;
        step.param = n == 0 ? 1 : n;
        return true;
    case 'L': {
        std::string_view first = rest;
        if (!first.empty() && first[0] == ',') first.remove_prefix(1);
        const size_t c = first.find(',');
        uint16_t m = 0;
        if (!ReadNumber(first.substr(0, c), n)) return false;
        if (c != std::string_view::npos && !ReadNumber(first.substr(c + 1), m)) return false;
        step.type = kCmdLastWindow;
        // Two numbers share one field: "@L,3,8@" gives 8 + 256 * 3 = 776, which Match splits into
        // window 8 (low byte) and chord slack 3 (high byte).
        step.param = m != 0 ? uint16_t(m + 256 * n) : std::max<uint16_t>(n, 1);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Returns 1 when at least one step was made. Null or empty text returns 0 and leaves the pattern
// as it was, old steps included. "236A" gives the steps A, 6, 3, 2, while "2+A" gives a single
// step. As the steps run backwards, a modifier group acts on the inputs written to its left.
int CompileCommand(CMD_PATTERN& pattern, const char* text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    pattern.steps.clear();
    pattern.text = text;
    pattern.final_buttons = 0;
    const std::string_view src(pattern.text);

    // A leading "!" makes the whole text one step that matches without looking at the history;
    // what follows it is not parsed.
    if (src[0] == '!') {
        pattern.steps.push_back(CMD_STEP{0, 0, kCmdAlways, 0});
        return 1;
    }

    bool finalTaken = false;
    ptrdiff_t i = ptrdiff_t(src.size()) - 1;
    while (i >= 0) {
        const char c = src[size_t(i)];
        if (c == '@') {
            const size_t open = i > 0 ? src.rfind('@', size_t(i - 1)) : std::string_view::npos;
            CMD_STEP group;
            if (open != std::string_view::npos &&
                ParseGroup(src.substr(open + 1, size_t(i) - open - 1), group)) {
                pattern.steps.push_back(group);
                i = ptrdiff_t(open) - 1;
            } else {
                --i;  // only the closing "@" is skipped; the inside reads as plain notation
            }
            continue;
        }
        if (!IsSymbol(c)) {
            --i;
            continue;
        }
        uint32_t bits = SymbolBits(c);
        --i;
        // "A+B+C": each "+" joins the symbol before it into the same step.
        while (i >= 1 && src[size_t(i)] == '+' && IsSymbol(src[size_t(i - 1)])) {
            bits |= SymbolBits(src[size_t(i - 1)]);
            i -= 2;
        }
        pattern.steps.push_back(CMD_STEP{bits, 0, kCmdPlain, 0});
        // The first plain step with bits is the last one written. A lone direction there settles
        // final_buttons as 0: "6A" gives 1, "A6" gives 0.
        if (!finalTaken && bits != 0) {
            pattern.final_buttons = int(bits >> 12);
            finalTaken = true;
        }
    }
    return pattern.steps.empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Cursor
// ---------------------------------------------------------------------------------------------

CMD_CURSOR CMD_CURSOR::AtNewest(const INPUT_HISTORY& history)
{
    CMD_CURSOR cursor;
    cursor.history = &history;
    cursor.index = history.newest;
    cursor.entry_duration = int(history.Newest().duration);
    return cursor;
}

// An entry stands for `duration` equal frames and offset counts from its newest: with a duration
// of 3, offsets 0 to 2 stay inside and the next step moves to the older entry, wrapping round the
// ring. Returns 0 when the oldest slot is used up. The match loops take an entry of duration 0 as
// the end of the history.
int CMD_CURSOR::StepBack()
{
    ++offset;
    ++frames_back;
    if (offset < entry_duration) return 1;
    if (entries_back >= kInputHistorySize - 1) {
        offset = 0;  // the oldest entry: cycle through its frames, never into newer data
        return 0;
    }
    index = index == 0 ? kInputHistorySize - 1 : index - 1;
    ++entries_back;
    entry_duration = int(Entry().duration);
    offset = 0;
    return 1;
}

// Undoes a StepBack, but does nothing while frames_back is 0, so it cannot pass the frame the
// cursor started from. Entering a newer entry lands on that entry's oldest frame.
void CMD_CURSOR::StepForward()
{
    if (frames_back == 0) return;
    --offset;
    --frames_back;
    if (offset >= 0) return;
    if (entries_back > 0) {
        index = (index + 1) % kInputHistorySize;
        --entries_back;
        entry_duration = int(Entry().duration);
    }
    offset = entry_duration - 1;
}

// ---------------------------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kNeutralBit = 1;

// Swaps left and right: the set of ">" (8, 64, 512) becomes that of "<" (2, 16, 128). Bits 1, 4
// and 256 stay, and bits not named here are dropped. The step is mirrored, the history is left
// alone.
uint32_t MirrorDirectionBits(uint32_t d)
{
    uint32_t out = d & (1 | 4 | 256);
    if (d & 2) out |= 8;
    if (d & 8) out |= 2;
    if (d & 16) out |= 64;
    if (d & 64) out |= 16;
    if (d & 128) out |= 512;
    if (d & 512) out |= 128;
    return out;
}

uint32_t HistoryDirections(uint32_t word) { return (word >> kHistoryDirectionShift) & 0x3FFu; }

struct ResolvedStep {
    uint32_t buttons = 0;
    uint32_t dirs = 0;
    bool strict = false;

    bool HasButtons() const { return buttons != 0; }
    bool HasDirections() const { return dirs != 0; }
    bool IncludesNeutral() const { return (dirs & kNeutralBit) != 0; }
    bool PureDirection() const { return HasDirections() && !HasButtons(); }
    bool PureButton() const { return HasButtons() && !HasDirections(); }
};

ResolvedStep Resolve(uint32_t bits, bool mirror)
{
    ResolvedStep r;
    r.buttons = bits >> 12;
    r.dirs = bits & 0xFFFu;
    if (mirror) r.dirs = MirrorDirectionBits(r.dirs);
    return r;
}

bool IsModifier(uint16_t type)
{
    return type == kCmdNeutral || type == kCmdDefaultWin || type == kCmdLastWindow ||
           type == kCmdHalfFloor || type == kCmdFreshFirst;
}

// Everything one match carries from step to step.
struct MatchState {
    const CMD_MATCHER* matcher;
    const CMD_MATCH_PARAM* param;
    bool custom;
    int win1;
    // When positive it replaces win1 as the search window. A chord then uses win2 to find its
    // first press and win1 from there on.
    int win2;
    int default_window;
    ResolvedStep prev;
    // This many neutral frames in a row fail a plain step; 0 means no limit, and 255 also turns
    // off the stray check of half mode.
    int neutral_limit = 0;
    int half_floor = 0;
    bool fresh_first = false;
    int chord_slack = 0;
    bool single;

    int Window() const { return win2 > 0 ? win2 : win1; }
};

// One of the step's buttons or directions is enough here, unlike the H, X and B steps, which want
// every button of their set.
bool HeldInState(const INPUT_HISTORY_ENTRY& e, const ResolvedStep& s)
{
    return (e.state & s.buttons & kHistoryButtonMask) != 0 || (HistoryDirections(e.state) & s.dirs) != 0;
}

// Scans the cursor's frame and `window` frames before it for the newest frame that `found` accepts.
template <class Pred>
bool ScanWindow(CMD_CURSOR& cursor, int window, Pred found)
{
    // Window 0 tests just the cursor's frame, window 7 tests eight. On success the cursor rests on
    // the accepted frame, from which the caller goes on.
    for (int f = 0; f <= window; ++f) {
        const INPUT_HISTORY_ENTRY& e = cursor.Entry();
        if (e.duration == 0) return false;
        if (found(e)) return true;
        if (f < window) cursor.StepBack();
    }
    return false;
}

struct PlainMode {
    bool half = false;
    int extra = 0;
    bool strict = false;
};

// Looks back for the frames where the step's buttons were pressed and its direction given; RB and
// RD hold what is still missing. On success the cursor rests on the frame that completed the step
// or, after the start check, on the one where the direction began.
bool MatchPlainStep(MatchState& st, const ResolvedStep& step, bool isLast, const PlainMode& mode,
                    CMD_CURSOR& cursor)
{
    int W = st.Window();
    // Half mode serves neighbouring directions of which one includes neutral: a window of 7
    // becomes 3, is raised to 6 or to the floor of an M group, and is then scaled.
    if (mode.half && !st.fresh_first) {
        W >>= 1;
        W = st.half_floor > 0 ? std::max(W, st.half_floor) : std::max(W, 6);
        W = st.matcher->ScaleWindow(W);
    }
    const int buttonCount = std::popcount(step.buttons);
    const int nb = std::min(buttonCount, 2);
    const bool singleChord = step.HasDirections() && buttonCount == 1;

    W += mode.extra;
    int slack;
    if (st.chord_slack != 0) {
        slack = st.chord_slack;
        if (nb == 2) W += st.chord_slack;
    } else {
        slack = std::min(st.win1, 2);
    }

    if (nb == 2) {
        // Chord anchor: the newest press of any of the chord's buttons.
        const int budget = st.win2 > 0 ? st.win2 : W;
        if (!ScanWindow(cursor, budget, [&](const INPUT_HISTORY_ENTRY& e) {
                return (e.pressed & step.buttons & kHistoryButtonMask) != 0;
            }))
            return false;
        // From the anchor on, slack limits the spread of the chord: with slack 2, the anchor frame
        // and the next older one each use up one, so the missing buttons must appear at most 2
        // frames before the anchor.
        W = st.win1;
    }

    uint32_t RB = step.buttons;
    uint32_t RD = step.dirs;
    int spent = 0;
    int g = mode.strict ? 5 : 0;
    bool s = mode.strict;
    int stray = 0;
    int neutralRun = 0;
    // In the custom window of a longer pattern a lone direction counts only on a frame where it
    // was newly entered; holding it is not enough.
    const bool newlyEntered = !st.single && st.custom && !step.HasButtons();

    for (;;) {
        const INPUT_HISTORY_ENTRY& e = cursor.Entry();
        if (e.duration == 0) return false;
        bool freeFrame = false;
        if (RB != 0) {
            RB &= ~(e.pressed & kHistoryButtonMask);
            if (nb == 2 && RB != 0 && --slack < 0) return false;
        }
        if (RD != 0) {
            const uint32_t d = HistoryDirections(newlyEntered ? e.pressed : e.state);
            const bool neutral = (d & kNeutralBit) != 0;
            if (mode.half && st.neutral_limit != 255) {
                stray = (d & (step.dirs | st.prev.dirs)) ? 0 : stray + 1;
                if (stray >= 4) return false;
            }
            // Neutral frames are not limited between two steps that both have buttons, since the
            // stick may rest there.
            if (st.neutral_limit != 0 && !(step.HasButtons() && st.prev.HasButtons())) {
                neutralRun = neutral ? neutralRun + 1 : 0;
                if (neutralRun >= st.neutral_limit) return false;
            }
            if (d & RD) {
                RD = 0;
                if (RB == 0) break;
            }
            // Grace of strict mode: while s is set, neutral frames are free and g falls from 5 to
            // -1, so six cost nothing. A seventh adds 5 to spent and ends the grace; a non-neutral
            // frame ends it too. Outside strict mode g starts at 0 and drops to -1 on a neutral
            // frame, which takes one frame off lim below.
            if (g < 0) {
                if (neutral && s) {
                    spent += 5;
                    s = false;
                }
            } else {
                --g;
                if (neutral) {
                    if (s) freeFrame = true;
                } else if (s) {
                    s = false;
                } else {
                    g = 0;
                }
            }
        }
        if (RB == 0 && RD == 0) break;
        // Forgets what this frame delivered, so a direction with one button must come together on
        // a single frame, and in the custom window presses do not count while the direction is
        // missing.
        if ((st.custom && RD != 0) || singleChord) {
            RB = step.buttons;
            RD = step.dirs;
        }
        if (!freeFrame && ++spent > W) return false;
        cursor.StepBack();
    }

    // Start check: the direction must not have been entered too long before the scan began.
    if (step.HasDirections() && (!isLast || st.fresh_first)) {
        // k counts the older frames that still hold the direction. With W = 7, g = 0 and spent =
        // 2, five such frames pass and six fail. The oldest step is exempt unless an F group asks
        // for the check, so a command's first direction may be held for any length.
        const int lim = W + g;
        cursor.StepBack();
        int k = 0;
        for (;;) {
            if ((HistoryDirections(cursor.Entry().state) & step.dirs) == 0) {
                cursor.StepForward();
                break;
            }
            if (++k > lim + spent) break;
            cursor.StepBack();
        }
        if (spent + k > lim) return false;
    }
    return true;
}

// Tells whether a broken hold is the tail of a longer one. It skips the frames still held, where
// 12 in a row already settle it, then adds up held frames across breaks of at most 10 until they
// exceed param. The cursor is a copy, so the caller's stays put.
bool HasEarlierSustain(CMD_CURSOR cursor, const ResolvedStep& step, int param)
{
    int run = 0;
    for (;;) {
        const INPUT_HISTORY_ENTRY& e = cursor.Entry();
        if (e.duration == 0) return false;
        if (!HeldInState(e, step)) break;
        if (++run >= 12) return true;
        cursor.StepBack();
    }
    int total = 0;
    int breaks = 0;
    for (;;) {
        const INPUT_HISTORY_ENTRY& e = cursor.Entry();
        if (e.duration == 0) return false;
        if (HeldInState(e, step)) {
            breaks = 0;
            if (++total > param) return true;
        } else if (++breaks >= 11) {
            return false;
        }
        cursor.StepBack();
    }
}

// T (breaks tolerated after the window) and C (no breaks after the window).
bool MatchSustain(const MatchState& st, const ResolvedStep& step, const CMD_STEP& raw, CMD_CURSOR& cursor)
{
    const bool tolerant = raw.type == kCmdSustain;
    // A param of 30 needs 31 held frames, since run must exceed it. While W is above 0 a break
    // restarts the count; after that C fails, whereas T keeps its count through breaks of up to 10
    // frames and at most four resumptions.
    int W = st.Window();
    int run = 0;
    bool extended = false;
    bool inBreak = false;
    int breakRun = 0;
    int resumptions = 0;
    for (;;) {
        const INPUT_HISTORY_ENTRY& e = cursor.Entry();
        if (e.duration == 0) return false;
        if (HeldInState(e, step)) {
            if (inBreak && extended && ++resumptions >= 5) return false;
            inBreak = false;
            breakRun = 0;
            if (++run > raw.param) break;
        } else {
            ++breakRun;
            if (W > 0) {
                run = 0;
            } else {
                if (!tolerant) return false;
                extended = true;
                inBreak = true;
                if (breakRun > 10) return false;
            }
        }
        --W;
        // Past the oldest entry the cursor repeats that entry's frames, which must not count as
        // further holding.
        if (cursor.StepBack() == 0) return false;
    }
    if (extended) {
        CMD_CURSOR earlier = cursor;
        earlier.StepBack();
        if (HasEarlierSustain(earlier, step, raw.param)) return false;
    }
    return true;
}

bool MatchRotation(const MatchState& st, const CMD_STEP& raw, CMD_CURSOR& cursor)
{
    if (raw.param < 1 || raw.param > 3) return false;
    const CMD_PATTERN* level = BuiltinCommandPatterns().rotation[raw.param - 1];
    CMD_MATCH_PARAM inner;
    inner.first_custom = 1;
    // Each retry starts one frame earlier with a window one shorter, so the rotation's last
    // direction still has to fall inside the original window: 7 at the cursor, 0 seven frames
    // back. The tries run on copies, so the cursor ends where the successful one started.
    for (int n = st.Window();; --n) {
        inner.window1 = n;
        for (int p = 0; p < 8; ++p) {
            CMD_CURSOR copy = cursor;
            if (st.matcher->Match(level[p], copy, inner)) return true;
        }
        if (n <= 0) return false;
        cursor.StepBack();
    }
}

bool MatchHoldTime(const MatchState& st, const ResolvedStep& step, const CMD_STEP& raw, CMD_CURSOR& cursor)
{
    const uint32_t want = step.buttons & kHistoryButtonMask;
    if (!ScanWindow(cursor, st.Window(), [&](const INPUT_HISTORY_ENTRY& e) {
            return (e.state & want) == want && step.buttons == want;
        }))
        return false;
    const INPUT_HISTORY_ENTRY& e = cursor.Entry();
    uint32_t m = UINT32_MAX;
    // The smallest hold count decides, so each button must have been held for more than param.
    for (int b = 0; b < 8; ++b)
        if (step.buttons & (1u << b)) m = std::min<uint32_t>(m, e.hold[size_t(b)]);
    // On to the newest frame of the entry before this one.
    const int toPrevious = cursor.entry_duration - cursor.offset;
    for (int f = 0; f < toPrevious; ++f) cursor.StepBack();
    // Without a button among the low eight, m would still be UINT32_MAX and pass, hence the first
    // test.
    return (step.buttons & 0xFFu) != 0 && m > raw.param;
}

} // namespace

// At scale 50 a window of 7 becomes 3 and a window of 1 stays 1: a positive window does not shrink
// to 0.
int CMD_MATCHER::ScaleWindow(int value) const
{
    if (scale_ == 100) return value;
    if (value <= 0) return 0;
    return std::max(value * scale_ / 100, 1);
}

// Returns 1 if each step succeeds in turn. The cursor moves even when the match fails, so a caller
// that wants to try again must pass a copy, as MatchRotation does.
int CMD_MATCHER::Match(const CMD_PATTERN& pattern, CMD_CURSOR& cursor, const CMD_MATCH_PARAM& param) const
{
    if (pattern.steps.empty()) return 0;
    // The values are positional and follow the field order of MatchState; a field added or moved
    // there must be matched here.
    MatchState st{this, &param, param.first_custom != 0, 0, 0, ScaleWindow(7), {}, 0, 0, false, 0, false};
    if (st.custom) {
        st.win1 = param.window1 <= 0 ? 0 : ScaleWindow(param.window1);
        st.win2 = param.window2 <= 0 ? 0 : ScaleWindow(param.window2);
    } else {
        st.win1 = st.win2 = ScaleWindow(7);
    }
    st.single = pattern.steps.size() == 1;
    const bool mirror = param.mirror != 0;

    for (size_t k = 0; k < pattern.steps.size(); ++k) {
        const CMD_STEP& raw = pattern.steps[k];
        ResolvedStep step = Resolve(raw.bits, mirror);
        const bool isLast = k + 1 == pattern.steps.size();
        bool ok = true;
        switch (raw.type) {
        case kCmdPlain: {
            PlainMode mode;
            if (!st.custom && k != 0) {
                if (st.prev.PureDirection()) {
                    if (step.PureDirection()) {
                        mode.half = step.IncludesNeutral() || st.prev.IncludesNeutral();
                    } else if (step.PureButton()) {
                        cursor.StepForward();  // the button may share the direction's frame
                    } else if (!step.HasButtons() && !step.HasDirections()) {
                        mode.half = st.prev.IncludesNeutral();
                    }
                } else if (st.prev.PureButton() && step.PureDirection()) {
                    // In "6A" the direction may lie on the very frame of the press: this undoes
                    // the step back taken after A, and extra returns that frame to the window.
                    cursor.StepForward();
                    mode.extra = 1;
                }
            }
            // Forgives a short neutral between a direction and the button that follows it, through
            // the grace in MatchPlainStep.
            if ((param.flags & kCmdFlagStickHoldEx) && st.prev.PureButton() && step.PureDirection())
                mode.strict = true;
            ok = MatchPlainStep(st, step, isLast, mode, cursor);
            step.strict = mode.strict;
            break;
        }
        case kCmdSustain:
        case kCmdContinuous:
            ok = MatchSustain(st, step, raw, cursor);
            break;
        case kCmdRotation:
            ok = MatchRotation(st, raw, cursor);
            break;
        case kCmdHold: {
            const uint32_t want = step.buttons & kHistoryButtonMask;
            ok = step.buttons == want && ScanWindow(cursor, st.Window(), [&](const INPUT_HISTORY_ENTRY& e) {
                     return (e.state & want) == want &&
                            (!step.HasDirections() || (HistoryDirections(e.state) & step.dirs) != 0);
                 });
            break;
        }
        case kCmdRelease: {
            const uint32_t want = step.buttons & kHistoryButtonMask;
            const uint32_t heldDirs = Resolve(raw.bits2, mirror).dirs;
            ok = step.buttons == want && ScanWindow(cursor, st.Window(), [&](const INPUT_HISTORY_ENTRY& e) {
                     return (e.released & want) == want &&
                            (!step.HasDirections() || (HistoryDirections(e.released) & step.dirs) != 0) &&
                            (heldDirs == 0 || (HistoryDirections(e.state) & heldDirs) != 0);
                 });
            break;
        }
        case kCmdHoldTime:
            ok = MatchHoldTime(st, step, raw, cursor);
            break;
        case kCmdNeutral:
            st.neutral_limit = raw.param;
            break;
        case kCmdDefaultWin:
            // One less than written, but at least 1: D8 gives 7, while D1 and D2 both give 1. The
            // value is not scaled.
            st.default_window = std::max(int(raw.param) - 1, 1);
            break;
        case kCmdLastWindow:
            st.win1 = (raw.param & 0xFF) == 0 ? 1 : (raw.param & 0xFF);
            st.chord_slack = raw.param >> 8;
            break;
        case kCmdHalfFloor:
            st.half_floor = raw.param;
            break;
        case kCmdFreshFirst:
            st.fresh_first = raw.param != 0;
            break;
        case kCmdAlways:
            return 1;
        default:
            break;  // types the compiler never makes: a consuming step that always succeeds
        }
        if (!ok) return 0;

        // prev describes the plain step just matched, so that its neighbour can share a frame or
        // get half mode. N, D, M and F leave it alone; L and the other kinds clear it, and no such
        // link is made across them.
        if (raw.type == kCmdPlain)
            st.prev = step;
        else if (raw.type != kCmdNeutral && raw.type != kCmdDefaultWin && raw.type != kCmdHalfFloor &&
                 raw.type != kCmdFreshFirst)
            st.prev = ResolvedStep{};

        const bool consuming = !IsModifier(raw.type);
        if (consuming) {
            cursor.StepBack();
            st.custom = false;
        }
        // The custom windows last until the first consuming step, so modifiers before it leave
        // them standing. Later the default is put back even after a modifier, which makes a D
        // group act at once and limits the window of an L group to the newest input.
        if (consuming || !st.custom) {
            st.win1 = st.default_window != 0 ? st.default_window : ScaleWindow(7);
            st.win2 = 0;
        }
    }
    return 1;
}

int MatchCommandOnHistory(const INPUT_HISTORY& history, const CMD_PATTERN& pattern)
{
    const CMD_MATCHER matcher(history, 100);
    CMD_CURSOR cursor = CMD_CURSOR::AtNewest(history);
    CMD_MATCH_PARAM param;
    param.first_custom = 1;
    return matcher.Match(pattern, cursor, param);
}

namespace {

CMD_BUILTIN_PATTERNS CompileBuiltins()
{
    // Four starting directions and both turns per level, with 4, 7 and 11 directions. Each row
    // also holds the left-right twin of its entries (6248 and 4268), so a rotation needs no
    // mirroring.
    static const char* const kRotations[3][8] = {
        {"6248", "2486", "4862", "8624", "6842", "8426", "4268", "2684"},
        {"6248624", "2486248", "4862486", "8624862", "6842684", "8426842", "4268426", "2684268"},
        {"62486248624", "24862486248", "48624862486", "86248624862", "68426842684", "84268426842",
         "42684268426", "26842684268"},
    };
    static const char* const kRecovery[4] = {"@H,A@", "@H,B@", "@H,C@", "@H,D@"};
    CMD_BUILTIN_PATTERNS b;
    // Air recovery uses the first three texts, A to C, and ground recovery all four.
    for (int i = 0; i < 3; ++i) b.air_recovery[i].valid = CompileCommand(b.air_recovery[i], kRecovery[i]);
    for (int i = 0; i < 4; ++i)
        b.ground_recovery[i].valid = CompileCommand(b.ground_recovery[i], kRecovery[i]);
    for (int level = 0; level < 3; ++level)
        for (int p = 0; p < 8; ++p)
            b.rotation[level][p].valid = CompileCommand(b.rotation[level][p], kRotations[level][p]);
    return b;
}

} // namespace

const CMD_BUILTIN_PATTERNS& BuiltinCommandPatterns()
{
    // Compiled at the first call and only once, even with several threads. CompileBuiltins must
    // not match a rotation itself, as that would enter this initialisation again.
    static const CMD_BUILTIN_PATTERNS patterns = CompileBuiltins();
    return patterns;
}
