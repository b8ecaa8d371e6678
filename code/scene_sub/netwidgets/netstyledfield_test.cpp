// The styled field's value drawers over the fixed-advance test font: formats, caps and the text
// state they leave behind.
#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"
#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

// Gives each test the number drawer its recorder can see and a fresh text state afterwards.
class NetworkStyledFieldTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        // Numbers through the key-guide drawer, so that the recorder sees them.
        SetNetworkMenuNumberSceneDrawer(true);
    }
    void TearDown() override
    {
        // The text state is shared between tests, and a style resets only the items it switched
        // on, so the whole state is replaced here.
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    // Returns the quads recorded since the last call and empties the list, so each expectation
    // counts one drawing only.
    size_t Drawn()
    {
        const size_t n = sink.quads.size();
        sink.quads.clear();
        return n;
    }
};

TEST_F(NetworkStyledFieldTest, ValuesAreCappedAndFormatted)
{
    // No style is held, so each call below runs at the default size. Separators and the decimal
    // point count as quads too: "999,999" gives seven.
    CNetworkStyledField field;
    field.DrawWinRateCentred(300, 100, 0, 0, 5);
    EXPECT_EQ(Drawn(), 4u) << "0.00 without matches";
    field.DrawCountCentred(300, 100, 1000000, 5);
    EXPECT_EQ(Drawn(), 7u) << "999,999";
    field.DrawCountCentred(300, 100, 1000, 5);
    EXPECT_EQ(Drawn(), 5u) << "1,000";
    field.DrawScoreRight(300, 100, -5, 5);
    EXPECT_EQ(Drawn(), 1u) << "0";
    field.DrawScoreRight(300, 100, 123456789, 5);
    EXPECT_EQ(Drawn(), 10u) << "99,999,999";
    field.DrawSmallCountCentred(300, 100, 5000, 5);
    EXPECT_EQ(Drawn(), 3u) << "999";
    EXPECT_EQ(field.GetScoreWidth(123456789), field.GetScoreWidth(99999999));
    EXPECT_EQ(field.GetCountUnit0Width(5000000), field.GetMaxCountUnit0Width());
    // A character without a name returns before any scope or drawing.
    field.DrawCharacterName(300, 100, -1, 5);
    EXPECT_EQ(Drawn(), 0u) << "no character, no name";
    EXPECT_EQ(field.GetCharacterNameWidth(-1), 0);
}

TEST_F(NetworkStyledFieldTest, SmallStyleIsUndoneAfterEachCall)
{
    const int small = DrawSmallStyleCountCentred(640, 200, 12, 5);
    // Holds nothing, so its width is taken at the default size and serves as the yardstick for the
    // small one.
    CNetworkStyledField plain;
    EXPECT_LT(small, plain.GetCountWidth(12)) << "the small style draws at 80 %";
    // This is a reference to the live state, so the checks read what the calls above left behind.
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    EXPECT_EQ(s.numberScaleX, 100);
    EXPECT_EQ(s.textScaleY, 100);
    EXPECT_EQ(s.textFont, 0);
    EXPECT_GT(GetSmallStyleMaxCountUnit0Width(), 0);
}

TEST_F(NetworkStyledFieldTest, PresetsSwitchOnTheirItemsAndTheSize18CaptionLeavesTheScalesAtRest)
{
    CNetworkTextStyle style;
    // The alpha goes into the top byte: 0x80 shifted by 24, joined with 0xFFE860, gives
    // 0x80FFE860.
    style.SetYellowAlpha(0x80);
    EXPECT_EQ(style.colour, 0x80FFE860u);
    EXPECT_TRUE(style.colourOn && style.sizeOn);
    EXPECT_FALSE(style.scaleOn || style.fontOn || style.outlineColourOn);
    style.SetSize18();
    EXPECT_FALSE(style.colourOn) << "a preset first undoes what the record had switched on";
    // With the scale off and the size on, the line height is the size itself.
    EXPECT_EQ(style.GetLineHeight(), 18);

    DrawSize18TextCentred(300, 100, "AB", 5);
    ASSERT_EQ(Drawn(), 2u);
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    EXPECT_EQ(s.textScaleX, 100);
    EXPECT_EQ(s.textScaleY, 100);
}

}  // namespace
