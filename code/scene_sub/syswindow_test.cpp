/*
 * Checks the geometry, colours and draw order of the shared menu drawers without a graphics
 * device. Each drawing test calls a drawer and then reads the quads recorded in the fixture's
 * sink, comparing the sheet, the screen rectangle and the sheet position it was cut from. The sink
 * accumulates, so a test that draws more than once clears it in between to make the indices start
 * at 0 again. The last test stands apart from the fixture and runs the load and release cycle
 * against a temporary data folder.
 */
#include "code/scene_sub/syswindow.h"

#include <gtest/gtest.h>

#include <string>

#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/sysgrpfont/sysstring.h"

namespace {

using SystemWindow = ScreenWidgetTest;

TEST_F(SystemWindow, BarAroundACentredTextHasItsCaps)
{
    const std::string text(100, 'A');  // 1,000 pixels
    // The coordinates below rest on this width: centred on 640, the text runs from 140 to 1140,
    // with the 32 pixel cap to its left and the 64 pixel cap to its right.
    ASSERT_EQ(MeasureKeyGuideText(100, text.c_str(), 100, 3), 1000);
    DrawKeyGuideBar(640, 688, 2, text.c_str(), 0xFFFFFFFF, 20, 0);
    D3DTEX_ST* sheet = GetSystemSheet(kSheetButtonType1);
    ASSERT_GE(sink.quads.size(), 3u);
    EXPECT_TRUE(sink.Is(0, sheet, 108, 688, 32, 32, 96, 96));
    EXPECT_TRUE(sink.Is(1, sheet, 140, 688, 1000, 32, 128, 96));
    EXPECT_TRUE(sink.Is(2, sheet, 1140, 688, 64, 32, 192, 96));
    EXPECT_EQ(sink.quads[3].x, 140) << "the text starts at x 140";
    // The text goes one layer above the bar's 20.
    EXPECT_EQ(sink.quads[3].layer, 21);
}

TEST_F(SystemWindow, WideBarSpansTheScreenAndScrolls)
{
    const std::string text(130, 'A');  // 1,300 pixels
    DrawKeyGuideBar(0, 688, 0, text.c_str(), 0xFFFFFFFF, 20, 0);
    D3DTEX_ST* sheet = GetSystemSheet(kSheetButtonType1);
    // The strip has no left cap: 1216 + 64 covers the 1280 pixel screen.
    EXPECT_TRUE(sink.Is(0, sheet, 0, 688, 1216, 32, 128, 96));
    EXPECT_TRUE(sink.Is(1, sheet, 1216, 688, 64, 32, 192, 96));
    EXPECT_EQ(sink.quads[2].x, 40);

    // Over L = 124 pixels in a cycle of 364 frames: 120 frames held, 124 moving, 120 held.
    const int cases[][2] = {{0, 40}, {119, 40}, {120, 40}, {121, 39}, {244, -84}, {363, -84}, {364, 40}, {485, 39}};
    // The travel ends with the text's right edge at the right cap: -84 + 1300 = 1216, so L = 40 +
    // 84. Frame 364 starts the cycle again, and 485 is its frame 121.
    for (const auto& c : cases) EXPECT_EQ(KeyGuideBarScrollX(1300, c[0]), c[1]) << "frame " << c[0];
    EXPECT_EQ(KeyGuideBarScrollX(1200, 0), 40) << "a text that fits does not scroll";
    EXPECT_EQ(KeyGuideBarScrollX(1210, 120 + 74), -34) << "up to 1,280 pixels it moves 40 more";
}

TEST_F(SystemWindow, ScrollBarThumbAndPulse)
{
    // The thumb is 300 * 10 / 30 = 100 long. Entry 25 would put it at 250, so the offset is held
    // at 300 - 100 = 200 to keep it inside the bar.
    EXPECT_EQ(ScrollBarThumb(25, 10, 30, 300).offset, 200);
    EXPECT_EQ(ScrollBarThumb(25, 10, 30, 300).length, 100);
    EXPECT_EQ(ScrollBarThumb(3, 10, 30, 300).offset, 30);
    EXPECT_EQ(ScrollBarThumb(2, 10, 5, 300).length, 300) << "all entries visible: the whole height";
    EXPECT_EQ(ScrollBarPulse(0), 255);
    EXPECT_EQ(ScrollBarPulse(60), 128);
    EXPECT_EQ(ScrollBarPulse(120), 255);

    DrawScrollBar(900, 100, 25, 10, 30, 300, 0x80, 60, 9);
    ASSERT_EQ(sink.quads.size(), 3u);
    EXPECT_EQ(sink.quads[0].y, 300);
    EXPECT_EQ(sink.quads[0].height, 100);
    // At frame 60 the pulse is 128, so the grey is 0x80 in each channel, under the alpha 0x80 that
    // was passed in.
    EXPECT_EQ(sink.quads[0].color, 0x80808080u);
    EXPECT_EQ(sink.quads[1].color, 0x80000000u);
    EXPECT_EQ(sink.quads[2].height, 304);
    EXPECT_EQ(sink.quads[2].color, 0x80E6E6E6u);
    sink.quads.clear();
    // A negative height must draw nothing, even though there are entries to scroll.
    DrawScrollBar(0, 0, 0, 1, 2, -1, 0xFF, 0, 0);
    EXPECT_TRUE(sink.quads.empty());
}

TEST_F(SystemWindow, ValueArrowsFollowTheLimit)
{
    const struct {
        int limit;
        std::size_t count;
    } cases[] = {{0, 2}, {1, 1}, {-1, 1}};
    for (const auto& c : cases) {
        sink.quads.clear();
        DrawValueArrows(400, 300, 100, c.limit, 0xFFFFFFFF, 3);
        EXPECT_EQ(sink.quads.size(), c.count) << c.limit;
    }
    sink.quads.clear();
    DrawValueArrows(400, 300, 100, 0, 0xFFFFFFFF, 3);
    // The arrows are 32 pixels high and centred on y 300, hence 284.
    EXPECT_TRUE(sink.Is(0, GetSystemSheet(kSheetWindowA), 334, 284, 32, 32, 480, 448));
    EXPECT_TRUE(sink.Is(1, GetSystemSheet(kSheetWindowA), 502, 284, 32, 32, 512, 448));
    sink.quads.clear();
    DrawValueArrows(400, 300, 100, 0, 0, 3);
    EXPECT_TRUE(sink.quads.empty()) << "no colour, no arrows";
}

TEST_F(SystemWindow, NinePartWindowRows)
{
    DrawNinePatchWindow(640, 360, 400, 200, 0xFFFFFFFF, 4);
    D3DTEX_ST* b = GetSystemSheet(kSheetWindowB);
    ASSERT_EQ(sink.quads.size(), 9u);
    // The size passed in is that of the middle part, centred on (640, 360), so its corner is (440,
    // 260). The 192 by 80 corner pieces lie outside it, which makes the whole window 784 by 360.
    // Quads come row by row: 4 is the centre and 8 the bottom right.
    EXPECT_TRUE(sink.Is(0, b, 248, 180, 192, 80, 0, 64));
    EXPECT_TRUE(sink.Is(1, b, 440, 180, 400, 80, 192, 64));
    EXPECT_TRUE(sink.Is(4, b, 440, 260, 400, 200, 192, 144));
    EXPECT_TRUE(sink.Is(8, b, 840, 460, 192, 80, 320, 176));
}

// The menu band: its edges kept, the middle stretched and the ornament in the lower left once the
// band is tall enough; while it opens, shorter than its edges, the edges share its height.
TEST_F(SystemWindow, MenuBandWindowKeepsItsEdges)
{
    D3DTEX_ST* p = GetSystemSheet(kSheetPauseWindow);
    DrawMenuBandWindow(640, 360, 1280, 300, 0xFFFFFFFF, 7);
    ASSERT_EQ(sink.quads.size(), 4u);
    EXPECT_TRUE(sink.Is(0, p, 0, 210, 1280, 64, 0, 0));
    // The middle takes what the edges leave: 300 - 64 - 8 = 228. The ornament's bottom, 438 + 64,
    // meets the lower edge at 502.
    EXPECT_TRUE(sink.Is(1, p, 0, 274, 1280, 228, 0, 64));
    EXPECT_TRUE(sink.Is(2, p, 0, 502, 1280, 8, 0, 128));
    EXPECT_TRUE(sink.Is(3, p, 80, 438, 104, 64, 544, 448));
    EXPECT_EQ(sink.quads[0].layer, 7);

    sink.quads.clear();
    // The edges need 64 + 8 = 72 pixels, so at 36 there is no room for a middle and they shrink to
    // fit.
    DrawMenuBandWindow(640, 360, 1280, 36, 0xFFFFFFFF, 7);
    ASSERT_EQ(sink.quads.size(), 2u) << "the edges alone, and no ornament, in a band still opening";
    EXPECT_EQ(sink.quads[0].y, 342);
    EXPECT_EQ(sink.quads[0].height + sink.quads[1].height, 36);
    sink.quads.clear();
    DrawMenuBandWindow(640, 360, 1280, 0, 0xFFFFFFFF, 7);
    EXPECT_TRUE(sink.quads.empty());
}

TEST_F(SystemWindow, ButtonSheetFollowsPadTypeAndIconStyle)
{
    EXPECT_EQ(GetKeyGuideButtonSheet(), GetSystemSheet(kSheetButtonType1));
    SetKeyGuidePadType(1);
    EXPECT_EQ(GetKeyGuideButtonSheet(), GetSystemSheet(kSheetButtonType2));
    KeyGuidePhase() = 1;
    EXPECT_EQ(GetKeyGuideButtonSheet(), GetSystemSheet(kSheetButtonType1));
    // The pad type is set through a free function and not a fixture member, so it is put back for
    // later tests.
    SetKeyGuidePadType(0);
}

TEST(SystemWindowResources, LoadOnceAndReleaseWithTheStrings)
{
    TempDataFolder folder;
    folder.Write("System/str_jp/sysstring.ini", "[STRINGTABLE]\r\nYES = Yes\r\n");
    EXPECT_EQ(LoadSystemWindowResources(), 1);
    EXPECT_TRUE(AreSystemWindowResourcesLoaded());
    EXPECT_STREQ(GetSysString(0), "Yes");
    // The file changes on disk so that a second load that really read it would show up as "Again".
    folder.Write("System/str_jp/sysstring.ini", "[STRINGTABLE]\r\nYES = Again\r\n");
    EXPECT_EQ(LoadSystemWindowResources(), 1);
    EXPECT_STREQ(GetSysString(0), "Yes") << "a second load while loaded does nothing";
    ReleaseSystemWindowResources();
    EXPECT_FALSE(AreSystemWindowResourcesLoaded());
    EXPECT_STREQ(GetSysString(0), "");
    // Releasing again with nothing loaded must be harmless.
    ReleaseSystemWindowResources();
}

}  // namespace
