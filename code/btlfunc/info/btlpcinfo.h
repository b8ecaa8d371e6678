// The per-side record of one player's play. Two records exist, one per side; the side numbers
// and the remembered character of the character selection are set when a play is prepared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "code/loadcharaset/stagetable.h"

// The arcade-training clock a side's record holds.
struct MATCH_WAIT_PANEL {
    int32_t ownerSide = 0;
    int32_t remainingFrames = 0;
    int32_t maximumFrames = 0;
    // Eight further words (the course menu writes the player's and the opponent's choices into
    // words 5-10 of the whole record) and the running flag.
    std::array<int32_t, 8> words{};
    int32_t running = 0;

    // The clock's two draws (only while the owner side's credit line is a custom line; 0 when that
    // is not so, else 1): the time with the chosen message at the top of the owner's half, and the
    // character that waits for a challenger on the far half.
    int32_t DrawTime() const;
    int32_t DrawInfo() const;
};

// The point fields of a play: the total, the stage being fought and the points of stages 0..31.
struct POINT_TOTALS {
    static constexpr size_t kStateSize = 136;

    int32_t totalPoints = 0;
    int32_t stagePoints = 0;
    std::array<int32_t, 32> history{};

    // Entry i for 0..31, else 0.
    [[nodiscard]] int32_t GetHistory(int32_t i) const;
    // Entry i takes the stage points (i outside 0..31: nothing).
    void StoreStage(int32_t i);
    void ClearStage() { stagePoints = 0; }
    // The stage points go into the total; returns them.
    int32_t Commit();
    // Total and stage points to 0; the history stays.
    void Clear();
    // 34 big-endian words; both answer 136, or 0 (nothing done) for a shorter buffer.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};

// Survival runs keep the opponent of each win, up to this many.
constexpr int32_t kSurvivalOpponentMax = 999;
// The most points a side holds, in a battle and in a stage's score.
constexpr int64_t kMaxBattleBonusPoints = 999999999;

struct BATTLE_PC_INFO {
    static constexpr size_t kStateSize = 1540;

    // Everything zero, the clock at 500 seconds, the tuning words 60, 100 and 10, the member
    // defaults, then Clear.
    BATTLE_PC_INFO();

    int32_t side = 0;
    // The member set-up; word 4 is the active member of a tag pair.
    std::array<int32_t, 9> memberConfig{};
    int32_t matchWord = 0;
    int32_t chara = -1;
    int32_t color = 0;
    // [0] handed to the character's set-up, [1] the boss flag.
    std::array<int32_t, 2> setupWords{};
    int32_t pairWord = 0;  // the boss number; neither Clear nor the image touch it
    int32_t tagWord = -1;   // remembered character of the character selection; -1 none
    int32_t tagWord2 = 0;
    // The music number the side selected (move scripts read it); not part of the image.
    int32_t selectedMusic = 0;
    MATCH_WAIT_PANEL acTraining;
    // Hits of the side: counter hits landed, shields (normal, special).
    int32_t counterHits = 0;
    std::array<int32_t, 2> shieldCounts{};
    // Rounds the side won without taking damage, and by a special or ex-special finish (counted
    // once a decided round is booked; not part of the image).
    int32_t perfectRounds = 0, specialFinishRounds = 0;
    // The most hits and the most damage of one combo of the side in the match, followed by the
    // battle every logic frame (the round's combo bonus reads the hits). They are the first two
    // match words of the image, so a rollback takes back a best combo with the combo.
    int32_t bestComboHits = 0, bestComboDamage = 0;
    // The guard-rate record of the side's last guarded chip: three rates of the character, the
    // cut rate, the result rate and its second copy (hundredths of a percent).
    std::array<int32_t, 3> guardRates{};
    int32_t guardCutRate = 0;
    int32_t guardResultRate = 0;
    int32_t guardResultRate2 = 0;
    // The single-player route: the number of the current stage (0 the first) and the stage list,
    // whose loaded flag says that a route is there and whose count is the route's length.
    int32_t stageIndex = 0;
    STAGE_TABLE route;
    // Matches won in the play, and the survival course (0, 1 or 2) that picks the survival level
    // curve.
    int32_t winCount = 0;
    int32_t survivalCourse = 0;
    // Scores of the play (the total and the stage being fought) with the stage history 0..15.
    uint64_t totalScore = 0;
    uint64_t stageScore = 0;
    std::array<uint64_t, 16> stageScoreHistory{};
    int32_t bonusTotal = 0;
    // The four bonus flags the after-battle point awards pay for (bonus 1 to 4); no battle rule
    // sets them yet, so they stay clear. Not part of the image.
    std::array<uint8_t, 4> bonusFlags{};
    // Set when the side's pre-battle talk has played (a talk that leads on to the versus screen).
    uint8_t talkDone = 0;
    POINT_TOTALS points;
    int32_t streakCount = 0, bestStreak = 0, bestStreakChara = 0;
    int32_t matchCount = 0, winStreak = 0, bestWinStreak = 0;
    // The play kind the record belongs to (4 survival, 5 story; -1 none).
    int32_t playKindCopy = -1;
    int32_t routeWord = 0;
    int32_t survivalWins = 0;
    // The survival record carried into the next stage: the special gauge and the health.
    int32_t survivalWord1 = 0, survivalWord2 = 0;
    std::array<int32_t, kSurvivalOpponentMax> survivalOpponents{};
    // Words of the play, the match and the round, kept and reset here for the battle engine and
    // the mode front end.
    // playWord5 is the course-cleared word: set when the play's last stage was won (the route
    // was played through).
    int32_t playWord1 = 0, playWord2 = 0, playWord3 = 0, playWord4 = 0, playWord5 = 0, playWord6 = 0;
    std::array<int32_t, 6> matchCounters{};
    int32_t tuneA = 60, tuneB = 100, tuneC = 10;
    int32_t roundWord1 = 0, roundWord2 = 0;
    std::array<int32_t, 15> roundCounters{};
    int32_t matchTime = 0;
    // The third match word (the first two are the best-combo records above).
    int32_t matchWord3 = 0;
    std::array<int32_t, 256> matchLog{};
    int32_t totalTime = 0;

    void ResetMemberConfig();
    // The full reset (the points history stays).
    void Clear();
    void ResetForNewMatch();
    void ClearRound();
    void ResetForStage(bool clearStreak);
    // The 1,540-byte image (big-endian); both answer 1540, or 0 (nothing done) for a shorter
    // buffer. The boss number, the route, the survival list, the match and round counters and the
    // survival course do not travel.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);

    // The side number (also the clock's owner); the remembered character forgotten.
    void SetSide(int32_t newSide);

    // The end of a stage: the stage score into the total and its history; unless skipped, the
    // survival opponent list and a new survival opponent, or the stage points into their history
    // and the next stage; the stage points into the total. Returns the stage index.
    int32_t CommitRoundScore(int32_t skip);
    // Points the battle awards the side (damage scores, round bonuses, scripts) go to the score
    // of the stage being fought, held within 0..999,999,999.
    void AddBonusPoints(int64_t points);
    // Counts a match; returns the current run of wins.
    int32_t RecordMatchResult(bool won);
    void ClearMatchStatistics();
    // A negative character counts for the record's own.
    void CountStreak(int32_t countedChara);
    void ClearStreak() { streakCount = 0; }
    // The route, the stage index, the survival words and list.
    void ClearStageHistory();
    // 1 without a route or on its last stage.
    [[nodiscard]] int32_t IsLastStage() const;
    [[nodiscard]] int32_t GetRouteLength() const;
    // The score of the play as shown: the finished stages' and the running stage's scores, held
    // within 0..999,999,999, times 100, plus the second play word (0..99, read unsigned).
    [[nodiscard]] int64_t GetFinalScore() const;
    // With a route of more than one stage and start below its length, the stages before the last
    // rotate so that `start` comes first; a negative start changes nothing.
    void RotateRoute(int32_t start);
    // The route of a single play from the character's battle table (kind 3: one default stage);
    // 1 when a route is there. A character of -1 gets no route.
    int32_t LoadBattleTable(int32_t kind);
    // One default stage (none for a character of -1).
    void SetSingleStageRoute();
    // The route for the current play kind: arcade (its variants 6 and 7), score attack (1) or time
    // attack (2); a table that cannot be read gives one default stage.
    void LoadRouteForKind();
    // The arcade-training clock: started with `seconds` as its full time, or set to `seconds`
    // within 0..its full time.
    void InitAcTrainingClock(int32_t seconds);
    void SetAcTrainingClock(int32_t seconds);
};

// At the end of a stage of training with arcade rules: the local side's clock gains the option's
// time bonus in whole seconds, within 0..its full time, and runs.
void AddAcTrainingTimeBonus();
// The same bonus for one record's clock, whatever the mode.
void GrantAcTrainingTimeBonus(BATTLE_PC_INFO& info);

// The random opponent pick a survival run draws its next opponent with (the character select's
// grid pick); without one the opponent is left open (-1).
using RandomCharaPicker = int32_t (*)(int32_t excluded);
void SetRandomCharaPicker(RandomCharaPicker picker);
// The record of the local side.
BATTLE_PC_INFO& GetLocalPcInfo();

// The current battle's record of side 0 or 1; any other number gives side 0's record.
BATTLE_PC_INFO& GetPcInfo(int32_t side);
// Record 0 becomes side 0 and record 1 side 1 (SetSide).
void InitPcInfoSides();
