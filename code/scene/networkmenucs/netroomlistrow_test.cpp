#include "code/scene/networkmenucs/netroomlistrow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

class NetworkRoomListRowDraw : public ScreenWidgetTest {
protected:
    void TearDown() override
    {
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // The lowest glyph y and the glyph count of one row drawn alone.
    std::pair<int, size_t> DrawAlone(int32_t rowIndex, const CNetworkRoomListRowData& data)
    {
        sink.quads.clear();
        CNetworkRoomListRow row;
        row.Draw(375, 0, 142, rowIndex, data);
        int top = 1 << 30;
        for (const BMGlyphQuad& q : sink.quads) top = std::min(top, q.y);
        return {top, sink.quads.size()};
    }
};

TEST(NetworkRoomListRow, TheMemberCountReadsMembersOverLimit)
{
    EXPECT_EQ(CNetworkRoomListRow::MemberText(3, 8), "3/8");
    EXPECT_EQ(CNetworkRoomListRow::MemberText(1, 8), "1/8");
}

TEST_F(NetworkRoomListRowDraw, ALaterRowStandsAHundredPixelsLowerPerIndex)
{
    CNetworkRoomListRowData data;
    data.roomName = "ROOM";
    data.ownerName = "OWNER";
    data.ownerValid = true;
    data.members = 3;
    data.memberLimit = 8;
    const auto first = DrawAlone(0, data);
    const auto third = DrawAlone(2, data);
    ASSERT_GT(first.second, 0u);
    EXPECT_EQ(third.second, first.second);
    EXPECT_EQ(third.first - first.first, 200);
    // The owner's name is drawn only for a known owner; a room without a name shows the owner's.
    data.ownerValid = false;
    EXPECT_LT(DrawAlone(0, data).second, first.second);
}

}  // namespace
