/*
 * Steps the icon list one frame at a time and checks its entries' timing, places and states. The
 * tests cover the staggered opening and the close, a selection made too early and withdrawn in
 * mid-pop, and the icon cell table. Loops that wait for a state have a frame limit, so a list that
 * gets stuck fails instead of hanging.
 */
#include "code/scene_sub/netwidgets/neteightitemlist.h"

#include <gtest/gtest.h>

TEST(NetworkEightItemList, EntriesSlideInOneAfterAnother)
{
    CNetworkEightItemList list;
    list.Open(3);
    const int32_t kinds[] = {2, 0, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.items[size_t(i)].kind, kinds[i]);
        EXPECT_EQ(list.items[size_t(i)].y, 92 + 40 * i);
    }
    // The first entry moves at once; the second 2 frames later, the third 4.
    int32_t firstMoved[3] = {-1, -1, -1};
    for (int32_t frame = 0; frame < 20; ++frame) {
        list.Update();
        // Alpha stays 0 while an entry's delay runs, so the first value above 0 marks the frame in
        // which it began to move.
        for (int32_t i = 0; i < 3; ++i)
            if (firstMoved[i] < 0 && list.items[size_t(i)].Alpha() > 0) firstMoved[i] = frame;
    }
    EXPECT_EQ(firstMoved[1] - firstMoved[0], 2);
    EXPECT_EQ(firstMoved[2] - firstMoved[0], 4);
    EXPECT_EQ(list.state, CNetworkEightItemList::kShown);
    EXPECT_EQ(list.items[0].DrawX(), 130);

    list.RequestClose();
    int frames = 0;
    while (list.state != CNetworkEightItemList::kClosed && frames < 50) {
        list.Update();
        ++frames;
    }
    EXPECT_EQ(list.state, CNetworkEightItemList::kClosed);
    EXPECT_FALSE(list.IsItemShown(0)) << "gone icons are not drawn";
}

TEST(NetworkEightItemList, PopsOnlyWhenShownAndFinishesItsPop)
{
    CNetworkEightItemList list;
    list.Open(2);
    list.Select(1);
    // Entry 1 has a delay of 2, so this update only counts down.
    list.Update();
    EXPECT_EQ(list.items[1].state, CNetworkIconListItem::kAppearing) << "an appearing entry does not pop yet";
    for (int i = 0; i < 10 && list.items[1].state == CNetworkIconListItem::kAppearing; ++i) list.Update();
    // The loop ends in the update that reaches kShown; the selection is read one update later.
    list.Update();
    EXPECT_EQ(list.items[1].state, CNetworkIconListItem::kPoppingOut) << "popping once shown";
    list.Deselect(1);
    list.Update();
    EXPECT_EQ(list.items[1].state, CNetworkIconListItem::kPoppingOut) << "the pop finishes first";
    for (int i = 0; i < 10 && list.items[1].state == CNetworkIconListItem::kPoppingOut; ++i) list.Update();
    // The resting x of 130 plus the full pop of 15.
    EXPECT_EQ(list.items[1].DrawX(), 145);
    // The deselect made during the pop takes effect here, in the first update that starts from
    // kPoppedOut.
    list.Update();
    EXPECT_EQ(list.items[1].state, CNetworkIconListItem::kPoppingBack);
    for (int i = 0; i < 10 && list.items[1].state == CNetworkIconListItem::kPoppingBack; ++i) list.Update();
    EXPECT_EQ(list.items[1].state, CNetworkIconListItem::kShown);
    EXPECT_EQ(list.items[1].DrawX(), 130);
}

TEST(NetworkEightItemList, IconCellsSwapKindsFiveAndSix)
{
    const int32_t cells[] = {102, 103, 104, 105, 106, 108, 107, 109};
    for (int32_t kind = 0; kind < 8; ++kind) EXPECT_EQ(CNetworkEightItemList::IconCell(kind), cells[kind]) << kind;
    // Kind 8 is the first one past the table.
    EXPECT_EQ(CNetworkEightItemList::IconCell(8), -1);
}
