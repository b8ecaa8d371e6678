/*
 * Draws key-guide texts and reads back the rectangles that land in the fixture's sink, checking
 * position, size, sheet source, colour and layer. The width a draw reports is also compared with
 * the measuring function, because screens place texts by measuring first and the two must walk a
 * text alike. Cases that change shared state, such as the tag switch, the key tables or the
 * replace words, put it back as their last step so that it does not leak into the next case.
 */
#include "code/scene_sub/keyguidetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sysgrpfont/languagetables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

using KeyGuideText = ScreenWidgetTest;

// Text after the closing percent sign does not count ("%L1%x" has length 4), and a name that only
// begins like a tag ("%OKK%") is no match.
TEST_F(KeyGuideText, TagsAreFoundInTableOrder)
{
    struct Case {
        const char* text;
        int language;
        int icon;
        int length;
    };
    // "%TM%" is tried at both ends of its language range, 5 and 8, and just past it at 9.
    const Case cases[] = {
        {"%OK%", 0, 5, 4},         {"%CANCEL%", 0, 4, 8},     {"%L1%x", 0, 8, 4},     {"%L%", 0, 16, 3},
        {"%TM%", 1, 19, 4},        {"%TM%", 5, 20, 4},        {"%TM%", 8, 20, 4},     {"%TM%", 9, 19, 4},
        {"%DPAD_V%", 0, 2, 8},     {"%MARK_LOSE%", 0, 26, 11}, {"%OKK%", 0, -1, 0},  {"OK", 0, -1, 0},
    };
    for (const Case& c : cases) {
        int length = 0;
        EXPECT_EQ(ParseKeyGuideTag(c.language, c.text, &length), c.icon) << c.text;
        // The length is compared only for a found tag; with -1 the caller has no use for it.
        if (c.icon >= 0) EXPECT_EQ(length, c.length) << c.text;
    }
    // The switch outlives the call, so it has to return to 0 or later cases would find no tags.
    SetKeyGuideTagsDisabled(1);
    EXPECT_EQ(ParseKeyGuideTag(0, "%OK%", nullptr), -1);
    SetKeyGuideTagsDisabled(0);
    EXPECT_STREQ(GetKeyGuideTagText(0), "%DPAD_OFF%");
    EXPECT_STREQ(GetKeyGuideTagText(27), "%CANCEL%");
}

TEST_F(KeyGuideText, IconsComeFromTheButtonSheet)
{
    int width = 0;
    // The top of a 32-pixel icon is y plus half the line minus half the icon: 200 + 12 - 16 = 196.
    // The second icon starts where the first ends, at 100 + 32.
    DrawKeyGuideText(100, 200, "%OK%%CANCEL%", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    ASSERT_EQ(sink.quads.size(), 2u);
    EXPECT_TRUE(sink.Is(0, Sheet(1), 100, 196, 32, 32, 32, 0)) << "the cross icon, centred on the line";
    EXPECT_TRUE(sink.Is(1, Sheet(1), 132, 196, 32, 32, 0, 0)) << "the circle icon";
    EXPECT_EQ(width, 64);

    sink.quads.clear();
    DrawKeyGuideText(0, 0, "%DPAD_V%", nullptr, 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_EQ(width, 0) << "without a sheet the icon takes no room";
}

TEST_F(KeyGuideText, MisspeltTagsAndLinesDrawAsText)
{
    int width = 0;
    // An unknown tag is not swallowed: both percent signs and both letters come out as four
    // glyphs.
    DrawKeyGuideText(0, 0, "%OX%", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    EXPECT_EQ(sink.quads.size(), 4u);
    EXPECT_EQ(width, 4 * CharWidth());

    sink.quads.clear();
    DrawKeyGuideText(10, 20, "A\nBC", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    ASSERT_EQ(sink.quads.size(), 3u);
    EXPECT_EQ(width, 2 * CharWidth()) << "the width of the last line only";
    EXPECT_EQ(sink.quads[1].x, sink.quads[0].x) << "the second line starts at the start x again";
    EXPECT_EQ(sink.quads[1].y, sink.quads[0].y + 24);
}

TEST_F(KeyGuideText, OutlineQueuesFourBlackCopies)
{
    // The icon itself comes first in the given colour, then its four copies with colour 0 on the
    // same layer. A null width pointer is accepted.
    DrawKeyGuideText(50, 60, "%CIRCLE%", Sheet(1), 0xFF102030, 7, Font(), nullptr, 1, -1, -1, 0);
    ASSERT_EQ(sink.quads.size(), 5u);
    EXPECT_EQ(sink.quads[0].color, 0xFF102030u);
    const int offsets[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sink.quads[i + 1].color, 0u);
        EXPECT_EQ(sink.quads[i + 1].x, 50 + offsets[i][0]);
        EXPECT_EQ(sink.quads[i + 1].y, 60 + 12 - 16 + offsets[i][1]);
        EXPECT_EQ(sink.quads[i + 1].layer, 7);
    }
}

TEST_F(KeyGuideText, KeyboardStyleShowsTheAssignedKeyCaps)
{
    // The pointer leads into the live settings, so the writes take effect at once and ResetAll has
    // to undo them.
    uint8_t* keys = GetSystemSettingData().KeyTable2(0);
    keys[0] = 0x26;  // up
    keys[2] = 0x28;  // down
    // With phase 1 the keys of table 0 are drawn as caps in place of the button icon, side by side
    // and 32 pixels apart.
    KeyGuidePhase() = 1;
    int width = 0;
    DrawKeyGuideText(0, 0, "%DPAD_V%", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    ASSERT_EQ(sink.quads.size(), 2u);
    const int up = KeyToIcon(0x26), down = KeyToIcon(0x28);
    ASSERT_GE(up, 0);
    EXPECT_TRUE(sink.Is(0, GetKeyCapSheet(), 0, -4, 32, 32, GetKeyIconX(up), GetKeyIconY(up)));
    EXPECT_TRUE(sink.Is(1, GetKeyCapSheet(), 32, -4, 32, 32, GetKeyIconX(down), GetKeyIconY(down)));
    EXPECT_EQ(width, 64);

    // The win mark stays a button icon whatever the style.
    sink.quads.clear();
    DrawKeyGuideText(0, 0, "%MARK_WIN%", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    ASSERT_EQ(sink.quads.size(), 1u);
    EXPECT_EQ(sink.quads[0].texture, Sheet(1));
    GetSystemSettingData().ResetAll();
}

TEST_F(KeyGuideText, ReplaceWordsNestAndMeasureAgreesWithDrawing)
{
    // OUTER contains INNER, which contains a tag, so one text passes through nested replacement
    // and tag parsing. "<NONE" has no closing bracket and stays plain text.
    folder.Write("words.csv", "OUTER,go <INNER>!\r\nINNER,%OK%ok\r\nLOOP,<LOOP>\r\n");
    ASSERT_TRUE(GetKeyGuideReplaceWords().Load("words.csv"));
    int width = 0;
    const char* text = "a<OUTER> <NONE";
    DrawKeyGuideText(0, 0, text, Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    // a, g, o, (blank), the cross icon, o, k, !, (blank), <, N, O, N, E
    EXPECT_EQ(sink.quads.size(), 12u);
    // One 32-pixel icon plus 13 characters; the two blanks take width but queue no rectangle,
    // which leaves 11 glyphs and the icon, 12 in all.
    EXPECT_EQ(width, 32 + 13 * CharWidth());
    EXPECT_EQ(MeasureKeyGuideText(-1, text, -1, 0), width);

    // A word that names itself stops after a few levels instead of recursing without end.
    sink.quads.clear();
    DrawKeyGuideText(0, 0, "<LOOP>", Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    EXPECT_FALSE(sink.quads.empty());
    GetKeyGuideReplaceWords().Clear();
}

TEST_F(KeyGuideText, LeadByteBeforeTheEndStopsAtTheTerminator)
{
    // 0x81 opens a two-byte character. Stepping two bytes from it would jump over the terminator
    // and go on into "ZZ".
    const char text[] = {'A', '\x81', '\0', 'Z', 'Z', '\0'};
    int width = 0;
    DrawKeyGuideText(0, 0, text, Sheet(1), 0xFFFFFFFF, 5, Font(), &width, 0, -1, -1, 0);
    EXPECT_EQ(sink.quads.size(), 2u) << "the bytes after the terminator are never read";
    EXPECT_EQ(MeasureKeyGuideText(-1, text, -1, 0), width);
}

TEST_F(KeyGuideText, MeasuringCountsLineBreaksAndTheWiderOfIconAndKeyCaps)
{
    // Table 1 is filled this time because measuring takes the larger of both players' assignments,
    // and it does so even in phase 0, where icons are drawn.
    uint8_t* keys = GetSystemSettingData().KeyTable2(1);
    keys[0] = 0x26;
    keys[2] = 0x28;
    KeyGuidePhase() = 0;
    EXPECT_EQ(MeasureKeyGuideText(-1, "%DPAD_V%", -1, 0), 64) << "two key caps of player 2 beat the 40-pixel icon";
    EXPECT_EQ(MeasureKeyGuideText(-1, "%OK%", -1, 0), 32);
    // Measuring does not break lines: CR LF adds the width of its two bytes between A and B,
    // whereas drawing would start again at the left.
    EXPECT_EQ(MeasureKeyGuideText(-1, "A\r\nB", -1, 0), 2 * CharWidth() + CharWidth2("\r\n"));
    EXPECT_EQ(MeasureKeyGuideText(-1, "", -1, 0), 0);
    GetSystemSettingData().ResetAll();
}

TEST_F(KeyGuideText, CentredTextStartsHalfItsWidthLeft)
{
    // The %TM% icon is 21 pixels wide: with eight 10-pixel characters the text is 101 wide.
    ASSERT_EQ(CharWidth(), 10);
    // Halving is done in whole pixels: 101 / 2 = 50, so the text starts at 300 - 50 = 250. The
    // right-aligned text below starts at 300 - 2 * 10 = 280.
    DrawFontTextCentred(300, 0, "%TM%ABCDEFGH", Sheet(1), 0xFFFFFFFF, 5, 0, -1, -1, 0);
    ASSERT_FALSE(sink.quads.empty());
    EXPECT_EQ(sink.quads[0].x, 250);
    sink.quads.clear();
    DrawFontTextRight(300, 0, "AB", Sheet(1), 0xFFFFFFFF, 5, 0, -1, -1, 0);
    EXPECT_EQ(sink.quads[0].x, 280);
}

}  // namespace
