// The line items that stack a profile board or player-information page under a layout cursor:
// gaps, dividers, captions and counts one under the other, and the cells of an information row
// left to right. A holder without a cursor draws nothing and moves nothing.
#pragma once

#include <cstdint>

class CDrawList;
class CNetworkAvatar;
class CNetworkCharaEntryRow;
class CNetworkLayoutCursor;
class CNetworkPlayerList;
struct CNetworkCharaRecord;
struct CharaSpriteSurface;

class CNetworkBoardLines {
public:
    explicit CNetworkBoardLines(CNetworkLayoutCursor* cursor = nullptr) : cursor_(cursor) {}
    void SetCursor(CNetworkLayoutCursor* cursor) { cursor_ = cursor; }

    void Gap(int32_t height);
    // The divider of a page of width w: w / 4 x 3 + 50 wide, centred on x 640.
    void DrawRankingDivider(int32_t width, int32_t layer);
    // ranking.csv rows 73 and 55 from 670 - W / 2, row 56 from 730 - W / 2 (small yellow).
    void DrawDividerCaption(int32_t row, int32_t width, int32_t layer);
    // ranking.csv row 46 centred on x 640 (small yellow).
    void DrawBoardCaption46(int32_t layer);
    void DrawBoardCount(uint32_t count, int32_t layer);
    // The page's header row of captions (rows 55 and 45 of ranking.csv), one 18-pixel line from x.
    void DrawBoardInfoRow(int32_t x, int32_t layer);
    // The profile's title entry n of the row, centred on x 640 in a 48-pixel line.
    void DrawBoardTitleEntry(CNetworkCharaEntryRow& row, int32_t n, int32_t layer);
    // The scrolling player list at x 270, its line as high as the list's visible strip.
    void DrawBoardPlayerList(CNetworkPlayerList& list, int32_t layer);

    [[nodiscard]] static int32_t DividerWidth(int32_t width) { return width / 4 * 3 + 50; }

private:
    CNetworkLayoutCursor* cursor_;
};

// The cells of a player-information row: a negative layer advances without drawing; texts and
// numbers go to the row's draw list (null: the default list).
class CNetworkInfoRowCells {
public:
    CNetworkInfoRowCells(CDrawList* list, CNetworkLayoutCursor* cursor) : list_(list), cursor_(cursor) {}
    // A row drawn into an off-screen page: its texts and figures go to the page's surface.
    CNetworkInfoRowCells(const CharaSpriteSurface& surface, CNetworkLayoutCursor* cursor);

    // The figure column (48 px): with a look, the avatar set up and drawn at the cell, centred on
    // the row; without one the column stays empty.
    void DrawAvatarCell(CNetworkAvatar& avatar, int32_t character, const CNetworkCharaRecord* look, int32_t layer);
    void DrawCountCell(uint32_t count, int32_t layer);
    void DrawNameCell(int32_t character, int32_t layer);
    void DrawCaption45Cell(int32_t layer);
    void DrawCaption55Cell(int32_t layer);

private:
    CDrawList* list_;
    CNetworkLayoutCursor* cursor_;
    const CharaSpriteSurface* surface_ = nullptr;
};
