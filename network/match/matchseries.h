// A rank match is a series of battles against one opponent over one link. Here: the series tally,
// the quit watch that lets a player leave once a side has won two battles, the one-shot battle
// signals the versus and after-battle screens use as two-sided barriers, and the five match words
// a rollback snapshot carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Side 0 or a positive side wins one more battle of the series; a negative side changes nothing.
void AddSeriesWin(int32_t side);
// A rank-match network battle in which a side has won at least two battles.
[[nodiscard]] bool IsSeriesQuitOpen();

// Once a battle frame: while the series is open for quitting and no quit was asked for, the start
// button held for 45 frames in a row asks to quit (code 163 to the opponent).
constexpr int32_t kSeriesQuitHoldFrames = 45;
void UpdateSeriesQuitWatch(bool startHeld);

// One frame of the opponent-left window (a series open for quitting whose opponent asked to quit):
// it slides in over 8 frames, and out again while the hiding flag is set. False when the window is
// not active. `load` is true on the frame the window must be (re)built; `offset` is how far it is
// pushed right of its place (420 hidden, 0 shown).
constexpr int32_t kMatchWindowSlideSteps = 8;
constexpr int32_t kMatchWindowSlideWidth = 420;
bool StepMatchWindowSlide(bool& load, int32_t& offset);

// A barrier of kind 1 or 2: the local flag is set and announced once (announcing one kind clears
// both sides' flags of the other); true once both sides' flags of this kind are set.
bool SendMatchSignalOnce(int32_t kind);

// The two series wins, then the match seed, the local seed and the peer's seed, as big-endian
// words: both answer 20, or 0 with nothing done for a shorter buffer.
constexpr size_t kNetMatchWordsSize = 20;
size_t SaveNetMatchWords(std::span<uint8_t> out);
size_t LoadNetMatchWords(std::span<const uint8_t> in);
