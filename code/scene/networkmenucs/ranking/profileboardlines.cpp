/*
 * Draws the items of a profile page one line at a time and the cells of an information row one
 * column at a time. An item first advances the shared layout cursor by its own height or width and
 * then draws at the position the cursor gives, so the order of the calls decides the layout. The
 * caller owns the cursor, and both classes keep only a pointer to it. Small yellow captions and
 * row texts change shared text settings for a single drawing and put them back straight after.
 */
#include "code/scene/networkmenucs/ranking/profileboardlines.h"

#include "code/scene/charaselect/charaspritesurface.h"
#include "code/scene/networkmenucs/ranking/charaentryrow.h"
#include "code/scene/networkmenucs/ranking/playerlist.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr int32_t kBoardCaptionLine = 18;
constexpr int32_t kTitleEntryLine = 48;
constexpr int32_t kPlayerListX = 270;
constexpr int32_t kAvatarColumn = 48;

const char* BoardRankingText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// One text in the small yellow style; centred on x when asked.
void DrawSmallYellow(int32_t x, int32_t y, const char* text, bool centred, int32_t layer)
{
    // The style acts on the shared text state, so each drawing applies it and resets it, leaving
    // nothing behind for the next text.
    CNetworkTextStyle style;
    style.SetYellowSmall();
    ApplyNetworkTextStyle(style);
    if (centred) DrawNetworkMenuTextCentered(x, y, text, layer);
    else DrawNetworkMenuText(x, y, text, layer);
    ResetNetworkTextStyle(style);
}

// The width has to be measured with the small style applied, since it depends on the font in use.
// The style is reset before returning.
int32_t SmallCaption45Width()
{
    CNetworkTextStyle style;
    style.SetYellowSmall();
    ApplyNetworkTextStyle(style);
    const int32_t width = GetNetworkMenuTextWidth(BoardRankingText(45));
    ResetNetworkTextStyle(style);
    return width;
}

// The row's draw list as the text and number lists for one drawing.
class RowListScope {
public:
    explicit RowListScope(CDrawList* list)
    {
        SetNetworkMenuTextDrawList(list);
        SetNetworkMenuNumberDrawList(list);
    }
    // Puts back the default list, not the one set before. Scopes must therefore not be nested: the
    // end of an inner one would send the rest of the outer one's texts to the default list.
    ~RowListScope()
    {
        SetNetworkMenuTextDrawList(nullptr);
        SetNetworkMenuNumberDrawList(nullptr);
    }
    RowListScope(const RowListScope&) = delete;
    RowListScope& operator=(const RowListScope&) = delete;
};

}  // namespace

// ---- vertical lines ----

void CNetworkBoardLines::Gap(int32_t height)
{
    if (cursor_ != nullptr) cursor_->NextLine(height);
}

void CNetworkBoardLines::DrawRankingDivider(int32_t width, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(8);
    // For a page 900 wide this is 900 / 4 * 3 + 50 = 725, so the divider starts at 640 - 362 =
    // 278. The 256 px strip of the sheet is stretched to that width.
    const int32_t w = DividerWidth(width);
    QueueSheetRect(GetWindowSink(), GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0),
                   640 - w / 2, cursor_->y, w, 8, 0, 160, 256, 8, 0xFFFFFFFFu, layer);
}

void CNetworkBoardLines::DrawDividerCaption(int32_t row, int32_t width, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(kBoardCaptionLine);
    // Measured from the divider's left end, the caption starts 30 px in, and row 56 starts 90 px
    // in. With a 900 px page that is 308 and 368.
    const int32_t left = (row == 56 ? 730 : 670) - DividerWidth(width) / 2;
    DrawSmallYellow(left, cursor_->y, BoardRankingText(row), false, layer);
}

void CNetworkBoardLines::DrawBoardCaption46(int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(kBoardCaptionLine);
    DrawSmallYellow(640, cursor_->y, BoardRankingText(46), true, layer);
}

void CNetworkBoardLines::DrawBoardCount(uint32_t count, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(kBoardCaptionLine);
    DrawSmallStyleCountCentred(640, cursor_->y, count, layer);
}

void CNetworkBoardLines::DrawBoardInfoRow(int32_t x, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(kBoardCaptionLine);
    // The captions run along a cursor of their own, so the page's cursor moves by the one line
    // only and its columns are untouched. The null list leaves them on the default draw list.
    CNetworkLayoutCursor row;
    row.x = x;
    row.y = cursor_->y;
    CNetworkInfoRowCells captions(nullptr, &row);
    captions.DrawCaption55Cell(layer);
    captions.DrawCaption45Cell(layer);
}

void CNetworkBoardLines::DrawBoardTitleEntry(CNetworkCharaEntryRow& row, int32_t n, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(kTitleEntryLine);
    DrawProfileTitleEntry(row, 640, cursor_->y, n, layer);
}

void CNetworkBoardLines::DrawBoardPlayerList(CNetworkPlayerList& list, int32_t layer)
{
    if (cursor_ == nullptr) return;
    // The height is read from the list at this moment, so the list needs its source, and with it
    // its viewHeight, before this call.
    cursor_->NextLine(list.viewHeight);
    list.Draw(kPlayerListX, cursor_->y, layer);
}

// ---- information row cells ----

CNetworkInfoRowCells::CNetworkInfoRowCells(const CharaSpriteSurface& surface, CNetworkLayoutCursor* cursor)
    : list_(surface.list), cursor_(cursor), surface_(&surface)
{
}

void CNetworkInfoRowCells::DrawAvatarCell(CNetworkAvatar& avatar, int32_t character, const CNetworkCharaRecord* look,
                                          int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextColumn(kAvatarColumn);
    // The column has already been taken, so the cells to the right keep their place when there is
    // no look. The test must come before Setup, which dereferences it.
    if (layer < 0 || look == nullptr) return;
    avatar.Setup(character, *look);
    // Half the row's height less half the 48 px figure centres it: in a 60 px row it starts 6 px
    // down. The surface is null for a row built from a draw list; otherwise it is the caller's
    // object and must outlive these cells.
    avatar.Draw(cursor_->CellX(), cursor_->y + cursor_->pendingHeight / 2 - kAvatarColumn / 2, 0, CNetworkAvatar::kWhite,
                layer, surface_);
}

void CNetworkInfoRowCells::DrawCountCell(uint32_t count, int32_t layer)
{
    if (cursor_ == nullptr) return;
    // The same width as in DrawCaption45Cell, so the counts and their caption stay in one column
    // whatever the digits.
    cursor_->NextColumn(GetSmallStyleMaxCountUnit0Width());
    if (layer < 0) return;
    RowListScope lists(list_);
    // The caption of row 45 starts at the cell's left edge, so half its width is its middle, and
    // the count is centred under it. With a caption 60 px wide the count is centred 30 px into the
    // cell.
    DrawSmallStyleCountCentred(cursor_->CellX() + SmallCaption45Width() / 2, cursor_->y + cursor_->pendingHeight / 2,
                               count, layer);
}

void CNetworkInfoRowCells::DrawNameCell(int32_t character, int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextColumn(250);
    if (layer < 0) return;
    // Held until the end of the function, so the name goes to the row's list and the default list
    // returns afterwards. The early return above comes before it and changes nothing.
    RowListScope lists(list_);
    DrawSmallStyleCharacterName(cursor_->CellX(), cursor_->y + cursor_->pendingHeight / 2, character, layer);
}

void CNetworkInfoRowCells::DrawCaption45Cell(int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextColumn(GetSmallStyleMaxCountUnit0Width());
    if (layer >= 0) DrawSmallYellow(cursor_->CellX(), cursor_->y, BoardRankingText(45), false, layer);
}

void CNetworkInfoRowCells::DrawCaption55Cell(int32_t layer)
{
    if (cursor_ == nullptr) return;
    cursor_->NextColumn(308);
    if (layer >= 0) DrawSmallYellow(cursor_->CellX(), cursor_->y, BoardRankingText(55), false, layer);
}
