// What a decided round books outside the battle: the finish statistics of the players' records,
// and, when the round decides the match, the battle information's counters, the players' records
// and rank points, the saved versus records, the online result, the replay's winner, the credit
// overlay and, after a challenger match, who holds the local side. Also the rank-match result panel.
//
// The round flow queues a ROUND_BOOKING on the decided frame (BookMatchEnd); the steps below run
// when the booking is handed over (at once offline, on the confirmed frame online), so a
// re-simulated decision books once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ROUND_BOOKING;

// The rank-point exchange of a decided match with a winner (nine words).
struct POINT_EXCHANGE_RECORD {
    int32_t winnerTopPoints = 0;          // the winner record's points on its top character
    std::array<int32_t, 2> points{};      // each side's points on the character it played (0: no profile)
    std::array<int32_t, 2> winner{};      // 1 for the winning side
    std::array<int32_t, 2> noProfile{};   // 1 for a record without a profile
    std::array<int32_t, 2> newPoints{};   // the two new totals
};

// A side's last-match record: result 0 win, 1 loss, 2 draw; own points; the opponent's points
// (-1 without an opponent record); the local time "YYYYMMDDhhmmss".
struct LAST_MATCH_RECORD {
    int32_t result = 2;
    int32_t ownPoints = 0;
    int32_t opponentPoints = -1;
    std::string timeStamp;
};

// What the rank result panel shows for one side.
struct RANK_PANEL_SIDE {
    static constexpr int32_t kLayer = 48;

    int32_t side = 0;
    int32_t x = 0;                 // 80 for side 0, 688 for side 1
    uint32_t alpha = 0;            // 0-255
    std::string name;
    int32_t shownPoints = 0;       // the point line: new points less what is still to count
    int32_t remaining = 0;         // the change still to count; 0: no change line
    std::string changeText;        // "%+d" with digit grouping, empty when remaining is 0
    uint32_t changeColour = 0;     // red for a loss, yellow for a gain
    int32_t newPoints = 0;         // the rank icon's points
};

// On the hand-over of a decided round: the finish counters of the counted sides' records.
void UpdateFinishStatistics(const ROUND_BOOKING& b);
// The winner's perfect and special-finish round counters of its battle information.
void AddFinishCounters(const ROUND_BOOKING& b);
// Everything a decided round books (the steps of the match end; nothing for a demo battle).
void ApplyMatchEndBooking(const ROUND_BOOKING& b);
// In score attack, time attack and survival: the local side's result goes to the single-play
// result's record step (0, 1 or 2).
void SubmitSingleModeResult(const ROUND_BOOKING& b);
// Both sides' last-match records (winner -1: a draw).
void WriteLastMatchRecords(int32_t charaA, int32_t charaB, int32_t winner);
// The point exchange of a decided match with a winner: both records' new points and their shown
// changes.
POINT_EXCHANGE_RECORD ExchangeMatchPoints(int32_t winner, const std::array<int32_t, 2>& chara);
// "%+d" with a comma between groups of three digits ("+1,234", "-56").
std::string FormatSignedGrouped(int32_t value);
// The rank result panel of the round flow's panel state (nothing before its first step).
void DrawRankResultPanel();
