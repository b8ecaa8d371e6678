/*
 * Places the rows of the online lists from a single pitch rule and sizes their lines by measuring
 * sample texts in the menu fonts. Column widths are measured first, summed into line widths, and
 * then stored by the layout class as a snapshot for the open list kind. Measuring works through
 * the shared menu text state: a size is set, the text measured and the scales put back to 100, so
 * a caller that draws with other scales must set them again afterwards. The replay board's widest
 * line depends on the note texts, which therefore have to be set before its columns are built.
 */
#include "code/scene/networkmenucs/ranking/rankinglayout.h"

#include <algorithm>
#include <string>

#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

constexpr int32_t kMinimumRowHeight = 18;
constexpr int32_t kLayoutMeasureSize = 18;
constexpr int32_t kNoteCaptionRow = 81;

struct RankingNoteTexts {
    std::string first, second;
};
// One pair of texts for the whole program, created on first use. Setting, reading and measuring
// the notes all go through it.
RankingNoteTexts& NoteTexts()
{
    static RankingNoteTexts texts;
    return texts;
}

// The scales go to 100, not to the values they had before the measurement.
void ResetLayoutTextScales()
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    s.textScaleX = s.textScaleY = 100;
}

void ResetLayoutNumberScales()
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    s.numberScaleX = s.numberScaleY = 100;
}

}  // namespace

// ---- row metric and positions ----

int32_t ComputeRankingRowMetric(const RankingRowMetricRule& rule)
{
    // All operators work on whole numbers, so a division drops its remainder: 120 / 2 gives 60,
    // but 125 / 2 gives 62.
    switch (rule.op) {
    case RankingRowMetricRule::kAdd: return rule.left + rule.right;
    case RankingRowMetricRule::kSubtract: return rule.left - rule.right;
    case RankingRowMetricRule::kMultiply: return rule.left * rule.right;
    // A division by 0 has no value: it gives 0 like an unknown operator.
    case RankingRowMetricRule::kDivide: return rule.right != 0 ? rule.left / rule.right : 0;
    default: return 0;
    }
}

int32_t ComputeRankingRowMetric()
{
    return ComputeRankingRowMetric(RankingRowMetricRule{});
}

int32_t GetRankingRowHeight(const RankingRowMetricRule& rule)
{
    // The floor also catches rules without a value: 10 + 0 and a division by 0 both give a height
    // of 18.
    return std::max(ComputeRankingRowMetric(rule), kMinimumRowHeight);
}

int32_t GetRankingRowHeight()
{
    return GetRankingRowHeight(RankingRowMetricRule{});
}

int32_t ListColumnLeftX(int32_t row)
{
    const int32_t pitch = ComputeRankingRowMetric();
    // With the pitch of 60 row 0 gives 162 and row 1 gives 222. The row must be a list row: the
    // functions below branch on the fixed row first, because 2147483647 times the pitch would
    // overflow.
    return 192 + row * pitch - pitch / 2;
}

int32_t GetRankingRowTextY(int32_t row)
{
    // Row 1 gives 222 + 30 - 9 = 243. The fixed row keeps the same distance of 9 above its centre
    // at 648.
    return row == kRankingFixedRow ? 639 : ListColumnLeftX(row) + GetRankingRowHeight() / 2 - 9;
}

int32_t GetRankingRowCentreY(int32_t row)
{
    return row == kRankingFixedRow ? 648 : ListColumnLeftX(row) + GetRankingRowHeight() / 2;
}

int32_t GetRankingRowTopY(int32_t row)
{
    return row == kRankingFixedRow ? 648 - GetRankingRowHeight() / 2 : ListColumnLeftX(row);
}

// ---- columns ----

int32_t GetRankingNameColumnWidth()
{
    return kRankingNameColumnWidth;
}

int32_t GetRankingAvatarColumnWidth()
{
    return kRankingAvatarColumnWidth;
}

int32_t GetRankingNameCellWidth(bool withAvatar)
{
    return kRankingNameColumnWidth + (withAvatar ? kRankingAvatarColumnWidth : 0) + 4;
}

int32_t GetRankingNameSampleWidth()
{
    return GetRawTextWidth(kRankingNameSample);
}

int32_t GetRankingDateWidth()
{
    SetNetworkMenuTextSize(kLayoutMeasureSize);
    // The nines stand for the widest field lengths, four digits for the year and two for each
    // other part. They need not form a real date.
    const int32_t width = GetDateTimeTextWidth(9999, 99, 99, 99, 99);
    ResetLayoutTextScales();
    return width;
}

int32_t GetRankingNumberWidth(const char* text)
{
    // Numbers have their own pair of scales, so measuring one leaves the text scales alone.
    SetNetworkMenuNumberSize(kLayoutMeasureSize);
    const int32_t width = GetNetworkMenuNumberWidth(text);
    ResetLayoutNumberScales();
    return width;
}

int32_t GetRankingIntWidth(int32_t value)
{
    return GetRankingNumberWidth(std::to_string(value).c_str());
}

int32_t GetRankingNoteCaptionWidth()
{
    // No size is set here, so the result follows whatever text scale the caller has left in the
    // shared state.
    return GetNetworkMenuTextWidth(GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(kNoteCaptionRow));
}

int32_t GetRankingWinRateColumnWidth()
{
    SetNetworkMenuTextSize(kLayoutMeasureSize);
    SetNetworkMenuNumberSize(kLayoutMeasureSize);
    // The gap has to be set before the number is measured, since it belongs to the shared state
    // the measurement reads. It goes back to 0 afterwards so that later numbers are not spread
    // out.
    SetNetworkMenuNumberGap(8);
    const int32_t width = GetNetworkMenuNumberWidth(GetNetworkMenuExtraLabel()) + 8 +
                          GetNetworkMenuTextWidth(GetNetworkMenuUnitWord(2));
    SetNetworkMenuNumberGap(0);
    ResetLayoutTextScales();
    ResetLayoutNumberScales();
    return width;
}

int32_t GetRankingPairColumnWidth()
{
    return 2 * GetRankingIntWidth(999999) + GetRankingWinRateColumnWidth() + 60;
}

int32_t GetRankingTimeColumnWidth()
{
    // The capped play time.
    return GetRankingNumberWidth("99:59:99");
}

int32_t GetRankingCountColumnWidth()
{
    // Eleven nines do not fit in an int32_t, so the sample is passed as text and not through
    // GetRankingIntWidth.
    return GetRankingNumberWidth("99999999999");
}

void SetRankingNoteTexts(const char* first, const char* second)
{
    // The texts are copied, so the caller's buffers may go away. Null becomes an empty text
    // because a std::string must not be assigned from a null pointer.
    NoteTexts().first = first != nullptr ? first : "";
    NoteTexts().second = second != nullptr ? second : "";
}

const char* GetRankingNoteText(int32_t which)
{
    // The pointer refers to the stored string and holds only until the notes are set again.
    if (which == 0) return NoteTexts().first.c_str();
    if (which == 1) return NoteTexts().second.c_str();
    return "";
}

int32_t GetRankingNoteColumnWidth()
{
    const RankingNoteTexts& notes = NoteTexts();
    return std::max(GetNetworkMenuTextWidth(notes.first.c_str()), GetNetworkMenuTextWidth(notes.second.c_str()));
}

// ---- line widths ----

int32_t GetRankingLineWidth()
{
    return GetRankingDateWidth() + 2 * (kRankingNameColumnWidth + kRankingAvatarColumnWidth) +
           GetRankingNoteCaptionWidth() + 8;
}

namespace {

// Avatar, name, one value column, the rank column and the gaps around them.
int32_t EntryLineWidth(int32_t valueColumn, int32_t gaps)
{
    return kRankingAvatarColumnWidth + kRankingNameColumnWidth + valueColumn + GetRankingIntWidth(99999) + gaps;
}

}  // namespace

int32_t GetRankingScoreLineWidth()
{
    return EntryLineWidth(GetRankingIntWidth(99999999), 204);
}

int32_t GetRankingWinRecordLineWidth()
{
    return EntryLineWidth(GetRankingPairColumnWidth(), 64);
}

int32_t GetRankingTallyLineWidth()
{
    return EntryLineWidth(GetRankingIntWidth(999), 204);
}

int32_t GetRankingTotalLineWidth()
{
    return EntryLineWidth(GetRankingCountColumnWidth(), 204);
}

int32_t GetRankingPlayTimeLineWidth()
{
    return EntryLineWidth(GetRankingTimeColumnWidth(), 204);
}

int32_t GetRankingTallyByCharacterLineWidth()
{
    return EntryLineWidth(GetRankingIntWidth(999), 204);
}

int32_t GetReplayLineWidth()
{
    return GetRankingNameSampleWidth() + GetRankingDateWidth() + 35;
}

int32_t GetReplayLineWidthWide()
{
    return GetRankingNameSampleWidth() + GetRankingDateWidth() + GetRankingNoteColumnWidth() + 70;
}

int32_t GetRankingLineWidthOfKind(int32_t kind)
{
    // The score kind gets its measured width here, whereas the layout class keeps 0 in that slot.
    switch (kind) {
    case kRankingKindScore: return GetRankingScoreLineWidth();
    case kRankingKindWinRecord:
    case kRankingKindWinRecordSecond: return GetRankingWinRecordLineWidth();
    case kRankingKindTally: return GetRankingTallyLineWidth();
    case kRankingKindTotal: return GetRankingTotalLineWidth();
    case kRankingKindPlayTime: return GetRankingPlayTimeLineWidth();
    case kRankingKindTallyByCharacter: return GetRankingTallyByCharacterLineWidth();
    default: return 0;
    }
}

int32_t LargestWidth(const std::vector<int32_t>& widths)
{
    // Starting from 0 makes an empty list, or one with only negative widths, give 0.
    int32_t largest = 0;
    for (const int32_t w : widths) largest = std::max(largest, w);
    return largest;
}

// ---- CNetworkMenuRankingLayout ----

CNetworkMenuRankingLayout::CNetworkMenuRankingLayout()
{
    Reset();
}

CNetworkMenuRankingLayout::~CNetworkMenuRankingLayout()
{
    Reset();
}

void CNetworkMenuRankingLayout::ClearItems()
{
    // Swapping with an empty temporary releases the storage. A plain clear() would keep the
    // capacity.
    std::vector<int32_t>().swap(widths_);
}

void CNetworkMenuRankingLayout::Reset()
{
    // The placement record is not touched here and has its own Reset.
    ClearItems();
    kind_ = kNone;
    owner_ = nullptr;
}

void CNetworkMenuRankingLayout::ResetToRanking()
{
    Reset();
    // The owner is the address of a member of this object, which stays valid because the class
    // cannot be copied.
    SetColumns(kRanking, &placement_);
}

void CNetworkMenuRankingLayout::SetColumns(int32_t kind, const void* owner)
{
    // Clearing first means that a kind without columns ends with an empty list and not with the
    // widths of the kind before. The owner is only stored, never read through or freed.
    Reset();
    kind_ = kind;
    owner_ = owner;
    if (kind == kRanking) {
        // One width per ranking kind, in RankingKind order. The score line's painter measures its
        // own line; its slot keeps 0.
        widths_ = {0,
                   GetRankingWinRecordLineWidth(),
                   GetRankingWinRecordLineWidth(),
                   GetRankingTallyLineWidth(),
                   GetRankingTotalLineWidth(),
                   GetRankingPlayTimeLineWidth(),
                   GetRankingTallyByCharacterLineWidth()};
    } else if (kind == kReplayBoard) {
        const int32_t shortLine = GetRankingDateWidth() + 324;
        widths_ = {shortLine, GetRankingDateWidth() + 324, GetReplayLineWidth(), GetReplayLineWidth(),
                   GetReplayLineWidthWide()};
    }
}

int32_t CNetworkMenuRankingLayout::Width(int32_t category) const
{
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (category < 0 || size_t(category) >= widths_.size()) return 0;
    return widths_[size_t(category)];
}
