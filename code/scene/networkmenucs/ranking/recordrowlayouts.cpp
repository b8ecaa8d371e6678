/*
 * Walks an x position from left to right over a record row's columns, and the same walk serves for
 * measuring and for drawing. The count row keeps the position in its own fields, while the value
 * row passes a cursor to shared cell drawers. For count rows the caller first takes the widest
 * text widths over its list and then gives them to each row.
 */
#include "code/scene/networkmenucs/ranking/recordrowlayouts.h"

#include <algorithm>

#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr int32_t kColumnGap = 40;
constexpr int32_t kFigureColumn = 48;
constexpr int32_t kNameGap = 10;

}  // namespace

int32_t CNetworkCountRowLayout::CountAWidth(uint32_t countA)
{
    CNetworkStyledField field;
    return field.GetCountUnit0Width(countA);
}

int32_t CNetworkCountRowLayout::CountBWidth(uint32_t countB)
{
    CNetworkStyledField field;
    return field.GetCountUnit1Width(countB);
}

int32_t CNetworkCountRowLayout::RateWidth(uint32_t countA, uint32_t countB)
{
    CNetworkStyledField field;
    return field.GetWinRateWidth(countA, countB);
}

int32_t CNetworkCountRowLayout::Draw(int32_t rowY, int32_t character, const CNetworkCharaRecord& look,
                                     uint32_t countA, int32_t widthA, uint32_t countB, int32_t widthB,
                                     int32_t widthRate)
{
    // The first pass only measures, because the left edge depends on the full width: a width of
    // 600 puts the row at 375 - 300 = 75. The second pass sets x and y again and draws.
    const int32_t width = DrawAt(0, rowY, character, look, countA, widthA, countB, widthB, widthRate, -1);
    return DrawAt(kCentreX - width / 2, rowY, character, look, countA, widthA, countB, widthB, widthRate, 0);
}

void CNetworkCountRowLayout::Clear()
{
    avatar.ReleaseCopy();
    x = y = pending = 0;
}

int32_t CNetworkCountRowLayout::DrawAt(int32_t left, int32_t top, int32_t character, const CNetworkCharaRecord& look,
                                       uint32_t countA, int32_t widthA, uint32_t countB, int32_t widthB,
                                       int32_t widthRate, int32_t layer)
{
    x = left;
    y = top;
    rowHeight = kRowHeight;
    // pending holds the width of the column just placed and is added to x only when the next one
    // starts. From left 0 the figure ends at 48 and count A's column starts at 88.
    pending = kFigureColumn;
    const int32_t middle = y + rowHeight / 2;
    CNetworkStyledField field;
    if (layer >= 0) {
        avatar.Setup(character, look);
        avatar.Draw(x, y, 1, CNetworkAvatar::kWhite, layer, &surface);
    }
    x += pending;
    pending = kColumnGap;
    x += pending;
    // The text ends at x + widthA, so shorter counts of the list share one right edge.
    if (layer >= 0) field.DrawCountUnit0RightCentred(x + widthA, middle, countA, layer);
    // The advance uses the style's maximum width, not widthA, so the row's width does not depend
    // on the counts passed in.
    pending = field.GetMaxCountUnit0Width();
    x += pending;
    pending = kColumnGap;
    x += pending;
    if (layer >= 0) field.DrawCountUnit1Right(x + widthB, middle, countB, layer);
    pending = field.GetMaxCountUnit1Width() + 8;
    x += pending;
    pending = kColumnGap;
    x += pending;
    if (layer >= 0) field.DrawWinRateRight(x + widthRate, middle, countA, countB, layer);
    // The last column stays in pending, so the return value adds it to x and takes off the left
    // edge.
    pending = field.GetSampleUnit2Width();
    return x + pending - left;
}

int32_t CNetworkValueRowLayout::Draw(int32_t left, int32_t middle, int32_t character, const CNetworkCharaRecord& look,
                                     uint32_t value, int32_t layer)
{
    CNetworkLayoutCursor cursor;
    cursor.x = left;
    cursor.y = middle;
    avatar.Release();
    CNetworkInfoRowCells cells(surface, &cursor);
    cells.DrawAvatarCell(avatar, character, &look, layer);
    cursor.NextColumn(kNameGap);
    cells.DrawNameCell(character, layer);
    cells.DrawCountCell(value, layer);
    return cursor.x + cursor.pendingWidth - left;
}

int32_t CNetworkValueRowLayout::Measure()
{
    // The negative layer keeps this from drawing; character -1 and value 0 are mere placeholders
    // for the measurement.
    return Draw(0, 0, -1, CNetworkCharaRecord{}, 0, -1);
}
