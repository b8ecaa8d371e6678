// The round flow: counts the round timer, detects knock-outs, double knock-outs, time over and
// mission ends, picks the round winner, records the round, decides whether the match is over,
// carries the battle through the finish and winner calls, the result motions and the fade, and
// finally writes the battle-end command for the dispatcher (255 next round, 1 or 2 match over).
// Everything it keeps lives in the battle's ROUND_FLOW_STATE, round timer (BTL_TIMER) and round-win records,
// so a rollback or a training state load restores it exactly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include "code/btlfunc/rounds/btlroundflowstate.h"

class CHARA_DATA;

// Round flow states.
constexpr int32_t kFlowFighting = 0;
constexpr int32_t kFlowResultMotions = 2;
constexpr int32_t kFlowFinishWait = 199;
constexpr int32_t kFlowHandOff = 200;
constexpr int32_t kFlowWinnerCall = 201;
constexpr int32_t kFlowScoreTally = 203;
constexpr int32_t kFlowLessonTalk = 204;
constexpr int32_t kFlowLessonMenu = 205;
constexpr int32_t kFlowLessonMenuWait = 206;
constexpr int32_t kFlowLessonClear = 207;
constexpr int32_t kFlowResultWait = 208;
constexpr int32_t kFlowFadeOut = 209;
constexpr int32_t kFlowRankPanel = 210;
constexpr int32_t kFlowRoundOver = 253;
constexpr int32_t kFlowChallengerRestart = 254;
constexpr int32_t kFlowEndDecision = 255;

// The knock-out must hold this many frames before the round is decided.
constexpr int32_t kKoHoldFrames = 6;

// The round timer (the HUD owns its display): frames left, the time-over flag, and its setting
// (-1 counts even while battle time stands still; 4 is infinite time).

void RoundFlowFrame(bool runLogic);
int RoundFlowStep();
void ResetRoundFlowState();
// The words a new mode or round starts from: the battle status record's frame-advanced flag, its
// three frame counters and its demo-cancelled flag are cleared, and the round flow starts over.
// The match's own frame number (the rollback's and the round books') runs on.
void ClearMatchSetup();
int32_t DetermineWinType();
int32_t DecideRoundWinner();
int32_t PickWinnerByHp();
int CountUnsettledFighters();
void SetFighterKeyCheck(bool keepKnockedOut, bool markKnockedOut);
int RequestResultMotions();
int CheckRoundSkip();
int IsRoundSkipDisabled();
int GetMatchOverKind();
// 1 when a decided round of a normal single play with the first special kind ends on a stage
// entry that asks for the hidden stage's white finish (not for side 1 on a boss-rush table).
int IsSpecialStageFinish(int32_t winner);
int IsMatchWinningRound();
int32_t GetFirstKoFinishType();
// 2 when the root is already knocked out, 0 while health is 0 or more, else 100 when the
// fighter's "KoCheck" answered 100, otherwise 1.
int ForceKnockOut(CHARA_DATA& fighter, bool withEffect);
void StartRoundFade(int32_t frames, uint32_t colour);
void StepRoundFade();
bool IsRoundFadeDone();
int32_t GetRoundFadeFrame();
void StartResultPanel();
void StepResultPanel();
void ResetResultPanel();
// The fade rectangle over the whole screen, then the rank result panel.
void DrawRoundFlowOverlay();

// The decided frame's bookings: queued (nothing in a demo battle), handed to the core's record
// sink once their frame is confirmed, dropped when a rollback goes back before them.
void BookMatchEnd();
void FlushRoundBookings();

size_t SaveRoundFlowState(const ROUND_FLOW_STATE& s, std::span<uint8_t> buffer);
size_t LoadRoundFlowState(ROUND_FLOW_STATE& s, std::span<const uint8_t> buffer);
