// The geometry of the online ranking and replay-board lists: the row pitch and row positions,
// the column widths measured from sample texts in the online menu fonts, and the layout that
// keeps, for the list kind that is open, the width of the widest line of each list category so
// that every line can be centred on x 640.
#pragma once

#include <cstdint>
#include <vector>

// A stored size rule: left operand, operator, right operand. Any other operator, and a division
// by 0, give 0.
struct RankingRowMetricRule {
    enum : int32_t { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3 };
    int32_t left = 60;
    int32_t op = kAdd;
    int32_t right = 0;
};
[[nodiscard]] int32_t ComputeRankingRowMetric(const RankingRowMetricRule& rule);
// The list geometry's rule (60 add 0): the row pitch of the online lists.
[[nodiscard]] int32_t ComputeRankingRowMetric();

// The row pitch of a rule, at least 18.
[[nodiscard]] int32_t GetRankingRowHeight(const RankingRowMetricRule& rule);
[[nodiscard]] int32_t GetRankingRowHeight();

// The top y of list row i: 192 + i x pitch - pitch / 2.
[[nodiscard]] int32_t ListColumnLeftX(int32_t row);
// The fixed row (the own entry under the list) is row 2147483647.
constexpr int32_t kRankingFixedRow = 2147483647;
[[nodiscard]] int32_t GetRankingRowTextY(int32_t row);
[[nodiscard]] int32_t GetRankingRowCentreY(int32_t row);
[[nodiscard]] int32_t GetRankingRowTopY(int32_t row);

// ---- columns ----
constexpr int32_t kRankingNameColumnWidth = 254;
constexpr int32_t kRankingAvatarColumnWidth = 48;
constexpr const char* kRankingNameSample = "WWWWWWWWWWWWWWWW";
[[nodiscard]] int32_t GetRankingNameColumnWidth();
[[nodiscard]] int32_t GetRankingAvatarColumnWidth();
// The name column with (254 + S + 4) or without (254 + 4) the avatar column before it.
[[nodiscard]] int32_t GetRankingNameCellWidth(bool withAvatar);
// The raw width of the sixteen-letter name sample.
[[nodiscard]] int32_t GetRankingNameSampleWidth();
// The date and time "9999/99/99 99:99" at text size 18, plus 8.
[[nodiscard]] int32_t GetRankingDateWidth();
// A number text at number size 18.
[[nodiscard]] int32_t GetRankingNumberWidth(const char* text);
// The same for a whole number written in decimal.
[[nodiscard]] int32_t GetRankingIntWidth(int32_t value);
// The note caption (ranking.csv row 81) at the current text size.
[[nodiscard]] int32_t GetRankingNoteCaptionWidth();
[[nodiscard]] int32_t GetRankingWinRateColumnWidth();
[[nodiscard]] int32_t GetRankingPairColumnWidth();
[[nodiscard]] int32_t GetRankingTimeColumnWidth();
[[nodiscard]] int32_t GetRankingCountColumnWidth();
// The wider of the replay board's two note texts (empty texts count 0).
[[nodiscard]] int32_t GetRankingNoteColumnWidth();
// The replay board's two note texts (set by the replay board while its list is open).
void SetRankingNoteTexts(const char* first, const char* second);
// Note text 0 or 1 ("" for any other).
[[nodiscard]] const char* GetRankingNoteText(int32_t which);

// ---- line widths ----
[[nodiscard]] int32_t GetRankingLineWidth();
[[nodiscard]] int32_t GetRankingScoreLineWidth();
[[nodiscard]] int32_t GetRankingWinRecordLineWidth();
[[nodiscard]] int32_t GetRankingTallyLineWidth();
[[nodiscard]] int32_t GetRankingTotalLineWidth();
[[nodiscard]] int32_t GetRankingPlayTimeLineWidth();
[[nodiscard]] int32_t GetRankingTallyByCharacterLineWidth();
[[nodiscard]] int32_t GetReplayLineWidth();
[[nodiscard]] int32_t GetReplayLineWidthWide();
// The line width of a ranking kind (RankingKind; both win-record rankings alike); 0 for any
// other kind.
[[nodiscard]] int32_t GetRankingLineWidthOfKind(int32_t kind);
// The left x of a line of the width centred on the screen.
[[nodiscard]] constexpr int32_t CentredLineLeftX(int32_t width) { return 640 - width / 2; }
// The largest element, 0 when there is no positive one.
[[nodiscard]] int32_t LargestWidth(const std::vector<int32_t>& widths);

// The list screen's placement record. The extent is overwritten by its owner with the list's
// measured extent (the ranking list its widest column position).
class CNetworkListMenuVisual {
public:
    virtual ~CNetworkListMenuVisual() = default;
    // The defaults again on an existing record.
    void Reset()
    {
        x = 640;
        extent = 500;
        scaleX = scaleY = 1.05f;
        alpha = 255;
    }

    int32_t x = 640;
    int32_t extent = 500;
    float scaleX = 1.05f;
    float scaleY = 1.05f;
    int32_t alpha = 255;
};

class CNetworkMenuRankingLayout {
public:
    enum Kind : int32_t { kNone = 0, kRanking = 1, kReplayBoard = 2 };

    CNetworkMenuRankingLayout();
    virtual ~CNetworkMenuRankingLayout();
    CNetworkMenuRankingLayout(const CNetworkMenuRankingLayout&) = delete;
    CNetworkMenuRankingLayout& operator=(const CNetworkMenuRankingLayout&) = delete;

    // Frees the width list's storage.
    void ClearItems();
    // Empty list, kind 0, no owner.
    void Reset();
    // Reset, then the ranking widths for the own placement record.
    void ResetToRanking();
    // Rebuilds the widths: the rankings seven (one per ranking kind), the replay board five, any
    // other kind none (kind and owner kept).
    void SetColumns(int32_t kind, const void* owner);

    [[nodiscard]] const std::vector<int32_t>& Widths() const { return widths_; }
    // Width of category i; 0 outside the list.
    [[nodiscard]] int32_t Width(int32_t category) const;
    [[nodiscard]] int32_t GetKind() const { return kind_; }
    [[nodiscard]] const void* Owner() const { return owner_; }
    [[nodiscard]] CNetworkListMenuVisual& Placement() { return placement_; }

private:
    std::vector<int32_t> widths_;
    int32_t kind_ = kNone;
    const void* owner_ = nullptr;
    CNetworkListMenuVisual placement_;
};
