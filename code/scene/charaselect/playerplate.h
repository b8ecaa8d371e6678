// Player plates and the record texts the select, versus and result screens share: time values of
// frame counts, the battle record line with its win rate, the rank and point line with its rank
// colours, the single-play grades, and the plate's character-select panel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct D3DTEX_ST;

// ---- time values (60 frames a second; packed: minutes << 16 | seconds << 8 | hundredths) ------
void SplitFramesToTime(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths);
uint32_t PackFramesToTime(int32_t frames);
void UnpackTime(uint32_t packed, int32_t* minutes, int32_t* seconds, int32_t* hundredths);

// ---- record and rank texts (words from the system string table) -------------------------------
std::string FormatWinRecordText(uint32_t count);
std::string FormatBattleCountText(uint32_t count);
// The win rate in tenths of a percent.
int32_t RecordWinRate(int32_t matches, int32_t wins);
// Empty for negative matches; matches only for wins of 0x7FFF or more; empty for a text language
// above 8.
std::string FormatRecordText(int32_t matches, int32_t wins);
// kNoRank for no rank, change 0 for no change; empty for negative points.
constexpr int32_t kNoRank = -1;
std::string FormatRankPointText(int32_t points, int32_t change, int32_t rank);
// The rank's colour with the alpha of `colour`; ranks outside 1..20 keep `colour`.
uint32_t GetRankColor(int32_t rank, uint32_t colour);

// ---- single-play grades 0..5 (5 best) against the rank table ----------------------------------
using SinglePlayRankTable = std::array<uint32_t, 20>;
int32_t GetScoreGrade(const SinglePlayRankTable& table, uint64_t score);
int32_t GetTimeGrade(const SinglePlayRankTable& table, uint32_t frames);
int32_t GetSurvivalGrade(const SinglePlayRankTable& table, uint32_t wins);

// ---- the versus-battle plate's point line and the online rank gauge ---------------------------
// progress runs 0..1000: the shown points count up to the new points while the change counts down.
struct BattlePlatePoints {
    int32_t points = 0;
    int32_t change = 0;
};
BattlePlatePoints BattlePlatePointsAt(int32_t newPoints, int32_t gain, int32_t progress);
// A side's rank-change record: [1] old grade, [2] new grade, [3] old step, [4] new step, [5] old
// rank points, [6] new rank points (-100..100).
using RankChangeRecord = std::array<int32_t, 7>;
// The gauge bar's width for the round flow's state and counter (state 11 animates over 120 frames).
int32_t RankGaugeBarWidth(const RankChangeRecord& record, int32_t flowState, int32_t flowCounter);

// ---- the plate -----------------------------------------------------------------------------
struct PLAYER_PLATE {
    int32_t owner = -1;  // the player entry whose character is used; negative: nothing is drawn
    std::array<int32_t, 4> layerIds{};
    std::array<D3DTEX_ST*, 4> layers{};
    int32_t chara = -1;
    int32_t network = 0;
    int32_t side = 0;
    int32_t loaded = 0;

    // 1 when the layers are loaded and the plate is a network plate or its record has a profile.
    [[nodiscard]] int32_t IsReady() const;
    void SetPanelChara(int32_t panelChara) const;
    // The character-select panel of the plate's side, centred on x.
    void DrawSelectPanel(int32_t x) const;
};

// Per side the character shown on the select and win panels (-1 none).
int32_t& PanelChara(int32_t side);

// The system plate behind the select panel ("./grpdat/sys_card/csel_sysplate00").
void ShowSystemPlate();
void ReleaseSystemPlate();
D3DTEX_ST* GetSystemPlate();
