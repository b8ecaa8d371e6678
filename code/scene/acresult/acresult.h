// The result screen after a score attack, time attack or survival play (scenes 7, 8 and 9): the
// play's scores, times or wins stage by stage with the totals, the rank reached (0 best to 4),
// whether a personal record was set, and the offer to register the result on the online ranking.
// The scene object keeps the state and draws the panels; the script "result_demo.txt" adds the
// animated parts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/loadcharaset/stagetable.h"
#include "code/squirrelfunc/sqsquirrel.h"

struct CSceneMessageDlg;
struct D3DTEX_ST;

constexpr int32_t kAcResultTime = 7, kAcResultScore = 8, kAcResultSurvival = 9;
// Kinds: 0 score attack, 1 time attack, 2 survival, 3 other.
constexpr int32_t kAcKindScore = 0, kAcKindTime = 1, kAcKindSurvival = 2, kAcKindOther = 3;

// What the script sees of the result.
struct AC_RESULT_RECORD {
    std::string name;
    int32_t resultCount = 0;
    int32_t kind = 0;
    int32_t routePlayed = 0;
    int32_t rank = 0;  // 0..4; -1 for a time attack without a route
    int32_t newRecord = 0;
};
AC_RESULT_RECORD& GetAcResultRecord();

// The rank 0 (best) to 4 of a value by the kind's single-play grade (entries 0-4 score, 5-9 time,
// 10-14 survival): score and wins rank by "at least", times by "at most"; a time of 0 (none) and a
// negative value rank 4.
int32_t AcResultRank(int32_t kind, int64_t value, const std::array<uint32_t, 20>& thresholds);
// "%02d'%02d\"%02d" of a frame count (60 a second).
std::string FormatResultTime(int32_t frames);

struct AC_SURVIVAL_ROW {
    int32_t x = 0, y = 0, fall = 0, alpha = 0, icon = 0;
};

class CAcResultScene {
public:
    CAcResultScene();
    ~CAcResultScene();

    // The set-up on entry: records, rank, graphics, script, music and the panel rows.
    void Start(int32_t kind);
    // One frame; true once the screen has faded out (the caller leaves).
    bool Update();
    void Render();
    void Finalize();
    // One step of the online-ranking offer; 0 once it has finished.
    int32_t UpdateRankingUpload();

    int32_t started = 0, state = 0, kind = 0, frameCount = 0, fade = 0, inputTimer = 0;
    D3DTEX_ST* face = nullptr;
    D3DTEX_ST* numberSheet = nullptr;
    std::array<D3DTEX_ST*, 2> iconSheets{};
    int32_t uploadMessage = -1;
    std::unique_ptr<CSceneMessageDlg> dialog;
    int32_t uploadState = 0;
    std::array<uint8_t, 2> uploadSlots{};
    CSqScriptHandle script;
    int32_t drawCount = 0;
    // One counter per row: the score panel shows up to 16 stages, the time panel every stage of the
    // route.
    std::array<std::array<int32_t, kStageTableMax>, 2> rowCounters{};
    std::vector<AC_SURVIVAL_ROW> survivalRows;
    int32_t shownCount = 0;
    int32_t resultCount = 0;
    bool finished = false;

private:
    void Begin();
    void DrawScorePanel();
    void DrawTimePanel();
    void DrawSurvivalPanel();
    bool StepRow(int32_t panel, int32_t row);
};

CAcResultScene& GetAcResultScene();
// Writes the side's personal bests for the character and kind; 1 when a record was broken.
int32_t CommitAcResultRecords(int32_t side, int32_t kind);
// Draws a text with the number sheet, the last character's left edge at x, 30 pixels a character.
void DrawResultNumberText(int32_t x, int32_t y, const char* text, int32_t layer, D3DTEX_ST* sheet);
// A text in the system grid font at (x, y) on layer.
void DrawResultGridText(int32_t x, int32_t y, const char* text, int32_t layer);

// The frame functions of scenes 7 (time attack), 8 (score attack) and 9 (survival).
int32_t AcResultSceneProc();
