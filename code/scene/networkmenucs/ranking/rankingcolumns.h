// The painter of the online ranking lines: one line per entry laid out left to right with a
// layout cursor whose line is centred on x 640 (rank, avatar, rank icon with the name and the
// name plate, then the value columns of the ranking kind), the header captions above the columns,
// and the message rows that stand where entries would.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/rankinglayout.h"

class CNetworkLayoutCursor;
struct CNetworkRankRowInfo;

// The columns a ranking or replay line is laid out of: the rank, the name (the sample's width,
// the name alone, the name with its avatar), the score, the wins, losses and win rate, the tally,
// total, play time and per-character tally, the upload date and the replay notes.
enum RankingColumn : int32_t {
    kRankingColumnRank = 0,
    kRankingColumnNameSample = 1,
    kRankingColumnName = 2,
    kRankingColumnNameWithAvatar = 3,
    kRankingColumnScore = 4,
    kRankingColumnWins = 5,
    kRankingColumnLosses = 6,
    kRankingColumnWinRate = 7,
    kRankingColumnTally = 8,
    kRankingColumnTotal = 9,
    kRankingColumnPlayTime = 10,
    kRankingColumnTallyByCharacter = 11,
    kRankingColumnDate = 12,
    kRankingColumnNotes = 13,
};
constexpr int32_t kRankingColumnCount = 14;
constexpr int32_t kRankingCaptionY = 128;
constexpr uint32_t kRankingNumberColour = 0xFFFFE860u;

// Column captions (ranking.csv rows; the notes player_list.csv row 11) and widths by RankingColumn.
[[nodiscard]] const char* GetRankingColumnCaption(int32_t index);
[[nodiscard]] int32_t GetRankingColumnWidth(int32_t index);
// The note caption, two name-and-avatar columns and 8.
[[nodiscard]] int32_t GetRankingHeaderCaptionWidth();

// The message row of a ranking list, laid out for the page data's displayed kind: the rank (none
// below 0) in the rank column and the text where the entry's avatar would stand.
void DrawRankingHeaderRow(int32_t row, int32_t rank, const char* text);

class CNetworkRankingColumns {
public:
    CNetworkRankingColumns() { Reset(); }
    ~CNetworkRankingColumns() { Release(); }
    CNetworkRankingColumns(const CNetworkRankingColumns&) = delete;
    CNetworkRankingColumns& operator=(const CNetworkRankingColumns&) = delete;

    void Reset();
    void Release();
    void Setup(const void* owner, CNetworkLayoutCursor* cursor);

    // Starts a line: the cursor cleared and put at the left edge of a line of the kind's width.
    void BeginKind(int32_t kind, int32_t row);
    void SetAlpha(int32_t alpha) { alpha_ = alpha; }

    // ---- cells (each moves the cursor one column on first) ----
    void DrawNumberColumn(int32_t rank);
    // Reserves the avatar column.
    void DrawAvatarColumn();
    // Avatar column, name with rank icon (squeezed to the sample's width when asked) and the
    // name plate of the entry's card.
    void DrawRow(int32_t set, int32_t cardMode, const CNetworkRankRowInfo& entry, bool withAvatar, bool shrinkName);
    void DrawSmallCountColumn(uint32_t count);
    void DrawCountColumn(uint32_t count);
    void DrawLossColumn(uint32_t matches, uint32_t wins);
    void DrawWinRateColumn(uint32_t matches, uint32_t wins);
    void DrawTimeColumn(int32_t frames);
    void DrawInt64Column(int64_t value);
    void DrawScoreColumn(int32_t score);
    void DrawDateColumn(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
    void DrawSpacer(int32_t width);

    // ---- header captions at y 128 ----
    void DrawCaptionRight(int32_t index);
    void DrawCaptionCentred(int32_t index);

    [[nodiscard]] int32_t Row() const { return row_; }
    [[nodiscard]] CNetworkMenuRankingLayout& Layout() { return layout_; }

private:
    void NextColumn(int32_t width);
    [[nodiscard]] int32_t CellX() const;
    [[nodiscard]] int32_t CellRight() const;
    [[nodiscard]] int32_t CellCentre() const;
    // The card slot of the row's name plate: 119 for the fixed row, else row + 17 (set 0) or 68.
    [[nodiscard]] int32_t PlateSlot(int32_t set) const;

    int32_t row_ = 0;
    int32_t alpha_ = 255;
    CNetworkMenuRankingLayout layout_;
    int32_t scoreLineWidth_ = 0;
    CNetworkLayoutCursor* cursor_ = nullptr;
    const void* owner_ = nullptr;
};
