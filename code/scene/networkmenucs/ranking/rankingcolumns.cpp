/*
 * Paints ranking lines, their captions and the message rows by stepping a layout cursor from
 * column to column. Setup supplies the cursor and measures the line widths, BeginKind puts the
 * cursor at the left edge of a centred line, and each cell method then calls NextColumn before it
 * draws, so the order of the calls is the order of the columns. A caption line and an entry line
 * stay aligned because the cells and GetRankingColumnWidth use the same widths. Text and number
 * styles are shared menu state, so a cell that changes one puts it back before the next cell
 * draws.
 */
#include "code/scene/networkmenucs/ranking/rankingcolumns.h"

#include <algorithm>
#include <cstdlib>

#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr int32_t kColumnsRowLayer = 109;
constexpr int32_t kColumnsCaptionLayer = 105;
constexpr int32_t kColumnsTextSize = 18;
constexpr uint32_t kColumnsWhite = 0xFFFFFFFFu;
constexpr int32_t kFixedRowPlateSlot = 119;
constexpr int32_t kFixedRowPlateY = 648;

// The caption text row of each column, in RankingColumn order.
constexpr int32_t kCaptionRows[kRankingColumnCount] = {17, 18, 18, 19, 21, 22, 23, 24, 22, 25, 26, 22, 28, 11};

const char* ColumnsRankingText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// Number cells draw at size 18 in the ranking colour and leave the number state at its defaults.
class RankingNumberScope {
public:
    // The style lives in shared state, so a scope must stay alive until the drawing and any
    // measuring that depends on it are done. It covers number size, colour and scale only; a cell
    // that changes alignment or grouping restores that itself.
    explicit RankingNumberScope(uint32_t colour = kRankingNumberColour)
    {
        SetNetworkMenuNumberSize(kColumnsTextSize);
        SetNetworkMenuNumberColor(colour);
    }
    ~RankingNumberScope()
    {
        SetNetworkMenuNumberColor(kColumnsWhite);
        SetNetworkMenuNumberScale(100, 100);
    }
    // A copy would put the defaults back when it ended, while the first scope was still drawing.
    RankingNumberScope(const RankingNumberScope&) = delete;
    RankingNumberScope& operator=(const RankingNumberScope&) = delete;
};

void DrawRankRight(int32_t xRight, int32_t y, int32_t rank)
{
    // A negative rank means no rank. Callers work out their columns without regard to this return,
    // so the rest of the line does not move.
    if (rank < 0) return;
    RankingNumberScope scope;
    DrawNetworkMenuIntRight(xRight, y, rank, kColumnsRowLayer);
}

// The gap a line of the ranking kind leaves between the rank column and the avatar.
int32_t RankGapOfKind(int32_t kind)
{
    return kind == kRankingKindWinRecord || kind == kRankingKindWinRecordSecond ? 30 : 100;
}

}  // namespace

// ---- captions and widths ----

const char* GetRankingColumnCaption(int32_t index)
{
    // The check comes before the table is indexed: 13 is the last column, and 14 gives an empty
    // caption.
    if (index < 0 || index >= kRankingColumnCount) return "";
    if (index == kRankingColumnNotes)
        return GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerList).Text(kCaptionRows[index]);
    return ColumnsRankingText(kCaptionRows[index]);
}

int32_t GetRankingColumnWidth(int32_t index)
{
    // These widths have to match what the cell methods pass to NextColumn, or captions drift away
    // from their values. The runs of nines are the widest number a column holds: a score of
    // 123456789 is drawn as 99,999,999 and still fits the width of 99999999.
    switch (index) {
    case kRankingColumnRank: return GetRankingIntWidth(99999);
    case kRankingColumnNameSample: return GetRankingNameSampleWidth();
    case kRankingColumnName: return GetRankingNameColumnWidth();
    case kRankingColumnNameWithAvatar: return GetRankingNameCellWidth(true);
    case kRankingColumnScore: return GetRankingIntWidth(99999999);
    case kRankingColumnWins:
    case kRankingColumnLosses: return GetRankingIntWidth(999999);
    case kRankingColumnWinRate: return GetRankingWinRateColumnWidth();
    case kRankingColumnTally:
    case kRankingColumnTallyByCharacter: return GetRankingIntWidth(999);
    case kRankingColumnTotal: return GetRankingCountColumnWidth();
    case kRankingColumnPlayTime: return GetRankingTimeColumnWidth();
    case kRankingColumnDate: return GetRankingDateWidth();
    case kRankingColumnNotes: return GetRankingNoteColumnWidth() + GetRankingNameSampleWidth() + 35;
    default: return 0;
    }
}

int32_t GetRankingHeaderCaptionWidth()
{
    return GetNetworkMenuTextWidth(ColumnsRankingText(81)) +
           2 * (GetRankingNameColumnWidth() + GetRankingAvatarColumnWidth()) + 8;
}

void DrawRankingHeaderRow(int32_t row, int32_t rank, const char* text)
{
    // Message rows use no cursor, so the position is worked out from the displayed kind. Kind 1
    // puts the text 30 after the rank column and kind 0 puts it 100 after. A kind outside group 0,
    // such as 9, has no line width, so its line starts at x 0 with the name sample as the gap.
    const int32_t kind = GetRankingPageData().displayedKind;
    int32_t gap = GetRankingNameSampleWidth();
    int32_t x0 = 0;
    if (kind >= 0 && kind < kRankingGroup0Kinds) {
        gap = RankGapOfKind(kind);
        x0 = CentredLineLeftX(GetRankingLineWidthOfKind(kind));
    }
    const int32_t y = GetRankingRowTextY(row);
    const int32_t rankWidth = GetRankingIntWidth(99999);
    DrawRankRight(x0 + rankWidth, y, rank);
    SetNetworkMenuTextSize(kColumnsTextSize);
    DrawNetworkMenuText(x0 + rankWidth + gap, y, text, kColumnsRowLayer);
    SetNetworkMenuTextScale(100, 100);
}

// ---- CNetworkRankingColumns ----

void CNetworkRankingColumns::Reset()
{
    // The row and the score line's width are not touched here; BeginKind and Setup assign them
    // before a line is drawn.
    alpha_ = 255;
    cursor_ = nullptr;
    owner_ = nullptr;
    layout_.Reset();
}

void CNetworkRankingColumns::Release()
{
    // The cursor and the owner are borrowed pointers, so there is nothing to free for them.
    layout_.Reset();
}

void CNetworkRankingColumns::Setup(const void* owner, CNetworkLayoutCursor* cursor)
{
    Release();
    // Reset clears the cursor and the owner, so it has to run before they are assigned.
    Reset();
    cursor_ = cursor;
    owner_ = owner;
    layout_.SetColumns(CNetworkMenuRankingLayout::kRanking, owner);
    scoreLineWidth_ = GetRankingScoreLineWidth();
}

void CNetworkRankingColumns::BeginKind(int32_t kind, int32_t row)
{
    // Without a cursor no line is begun, and the row keeps its former value.
    if (cursor_ == nullptr) return;
    *cursor_ = CNetworkLayoutCursor{};
    // The line widths were measured once by Setup; the score line keeps its own (its layout slot
    // holds 0).
    cursor_->x = CentredLineLeftX(kind == kRankingKindScore ? scoreLineWidth_ : layout_.Width(kind));
    row_ = row;
}

void CNetworkRankingColumns::NextColumn(int32_t width)
{
    // The cursor holds the new width as pending and moves past it only on the next call. After a
    // rank column and a spacer of 100, x has advanced by the rank column alone.
    if (cursor_ != nullptr) cursor_->NextColumn(width);
}

int32_t CNetworkRankingColumns::CellX() const
{
    return cursor_ != nullptr ? cursor_->CellX() : 0;
}

int32_t CNetworkRankingColumns::CellRight() const
{
    // The pending width can be negative, so its absolute value gives the cell's extent. Without a
    // cursor both edges are 0.
    return cursor_ != nullptr ? CellX() + std::abs(cursor_->pendingWidth) : 0;
}

int32_t CNetworkRankingColumns::CellCentre() const
{
    return (CellX() + CellRight()) / 2;
}

int32_t CNetworkRankingColumns::PlateSlot(int32_t set) const
{
    // Set 0 puts row 3 in slot 20, and another set puts row 0 in slot 68. The fixed row has one
    // slot for both sets.
    if (row_ == kRankingFixedRow) return kFixedRowPlateSlot;
    return row_ + (set == 0 ? 17 : 68);
}

void CNetworkRankingColumns::DrawNumberColumn(int32_t rank)
{
    NextColumn(GetRankingIntWidth(99999));
    DrawRankRight(CellRight(), GetRankingRowTextY(row_), rank);
}

void CNetworkRankingColumns::DrawAvatarColumn()
{
    NextColumn(GetRankingAvatarColumnWidth());
}

void CNetworkRankingColumns::DrawRow(int32_t set, int32_t cardMode, const CNetworkRankRowInfo& entry, bool withAvatar,
                                     bool shrinkName)
{
    if (withAvatar) DrawAvatarColumn();
    NextColumn(4);
    NextColumn(GetRankingNameColumnWidth());
    const int32_t centreY = GetRankingRowCentreY(row_);
    // The font and size are set before the name is measured, because the squeeze below compares
    // the width in the style it is drawn in.
    SetNetworkMenuTextFont(GetNetworkMenuFontLanguageType() <= 8 ? 4 : 0);
    SetNetworkMenuTextSize(kColumnsTextSize);
    if (shrinkName) {
        // A name wider than sixteen wide letters is squeezed to their width.
        const int32_t nameWidth = GetPlayerNameTextWidth(&entry.name.userId);
        const int32_t sample = GetRankingNameSampleWidth();
        if (nameWidth > sample) {
            NetworkMenuTextState& s = GetNetworkMenuTextState();
            // Only the horizontal scale changes: a name twice as wide as the sample gets half the
            // vertical scale as its horizontal one.
            s.textScaleX = sample * s.textScaleY / nameWidth;
        }
    }
    DrawRankIconAndName(CellX(), centreY - 13, entry, uint32_t(alpha_), kColumnsRowLayer);
    // Undoes the size and the squeeze together; otherwise the next text would be drawn narrow.
    SetNetworkMenuTextScale(100, 100);
    SetNetworkMenuTextFont(0);

    const int32_t slot = PlateSlot(set);
    // A row without a slot in the cache still shows its name, only without a plate.
    if (slot < 0 || slot >= kNetworkPlayerBoardCount) return;
    // The card is a shared cache entry, not a copy, so two lines that map to the same slot
    // overwrite each other's values.
    CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
    card.x = CellX();
    // The fixed row's plate stands at 648 - 11 = 637, whatever the centre used for its name.
    card.y = (row_ == kRankingFixedRow ? kFixedRowPlateY : centreY) - 11;
    card.priority = kColumnsRowLayer;
    card.alpha = alpha_;
    card.layout = cardMode == 1 ? PlayerCardLayout::kFullCardLabels : PlayerCardLayout::kPartsOnly;
    card.redName = 0;
    card.userId = entry.name.userId;
    card.Draw();
}

void CNetworkRankingColumns::DrawSmallCountColumn(uint32_t count)
{
    NextColumn(GetRankingIntWidth(999));
    RankingNumberScope scope;
    DrawSmallCountText(CellCentre(), GetRankingRowTextY(row_), count, kColumnsRowLayer);
}

void CNetworkRankingColumns::DrawCountColumn(uint32_t count)
{
    NextColumn(GetRankingIntWidth(999999));
    RankingNumberScope scope;
    // The number scope does not restore alignment, so it is set back to left after the draw.
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kCentre;
    DrawCountText(CellCentre(), GetRankingRowTextY(row_), count, kColumnsRowLayer);
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kLeft;
}

void CNetworkRankingColumns::DrawLossColumn(uint32_t matches, uint32_t wins)
{
    // More wins than matches wraps past the cap: the column shows the capped count.
    DrawCountColumn(matches - wins);
}

void CNetworkRankingColumns::DrawWinRateColumn(uint32_t matches, uint32_t wins)
{
    NextColumn(GetRankingWinRateColumnWidth());
    RankingNumberScope scope;
    SetNetworkMenuTextSize(kColumnsTextSize);
    SetNetworkMenuTextColor(kRankingNumberColour);
    // This first call is there for the returned width; half of it is then taken off the cell's
    // centre to place the visible text.
    const int32_t width = DrawRateWithUnit(0, 0, matches, wins, -1);
    DrawRateWithUnit(CellCentre() - width / 2, GetRankingRowTextY(row_), matches, wins, kColumnsRowLayer);
    SetNetworkMenuTextColor(kColumnsWhite);
    SetNetworkMenuTextScale(100, 100);
}

void CNetworkRankingColumns::DrawTimeColumn(int32_t frames)
{
    NextColumn(GetRankingTimeColumnWidth());
    RankingNumberScope scope;
    DrawTimeTextRight(CellRight(), GetRankingRowTextY(row_), frames);
}

void CNetworkRankingColumns::DrawInt64Column(int64_t value)
{
    NextColumn(GetRankingCountColumnWidth());
    RankingNumberScope scope;
    // Grouping is switched on before the width is measured, so that the separators count towards
    // the right alignment.
    SetNetworkMenuGrouping(true);
    DrawInt64Text(CellRight() - GetInt64TextWidth(value), GetRankingRowTextY(row_), value);
    SetNetworkMenuGrouping(false);
}

void CNetworkRankingColumns::DrawScoreColumn(int32_t score)
{
    NextColumn(GetRankingIntWidth(99999999));
    // The line's alpha goes into the top byte: 255 gives 0xFFFFE860, the usual number colour, and
    // 128 gives 0x80FFE860. It has to stay within 0 to 255, as higher bits are shifted out.
    RankingNumberScope scope(uint32_t(alpha_) << 24 | 0xFFE860u);
    DrawBigCountRight(CellRight(), GetRankingRowTextY(row_), score, kColumnsRowLayer);
}

void CNetworkRankingColumns::DrawDateColumn(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    NextColumn(GetRankingDateWidth());
    SetNetworkMenuTextSize(kColumnsTextSize);
    SetNetworkMenuTextColor(kRankingNumberColour);
    DrawDateAndTimeText(CellX(), GetRankingRowTextY(row_), year, month, day, hour, minute);
    SetNetworkMenuTextColor(kColumnsWhite);
    SetNetworkMenuTextScale(100, 100);
}

void CNetworkRankingColumns::DrawSpacer(int32_t width)
{
    // The space shows up only when the following cell moves the cursor on.
    NextColumn(width);
}

void CNetworkRankingColumns::DrawCaptionRight(int32_t index)
{
    // The same index picks the width and the text, so the caption ends at the right edge of the
    // values below it.
    NextColumn(GetRankingColumnWidth(index));
    SetNetworkMenuTextSize(kColumnsTextSize);
    DrawNetworkMenuTextRight(CellRight(), kRankingCaptionY, GetRankingColumnCaption(index), kColumnsCaptionLayer);
    SetNetworkMenuTextScale(100, 100);
}

void CNetworkRankingColumns::DrawCaptionCentred(int32_t index)
{
    NextColumn(GetRankingColumnWidth(index));
    DrawSize18TextCentred(CellCentre(), kRankingCaptionY, GetRankingColumnCaption(index), kColumnsCaptionLayer);
}
