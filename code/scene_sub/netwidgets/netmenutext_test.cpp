#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

#include <string>

#include "code/savedata/systemsavedata.h"

#include "code/scene_sub/screenwidget_testfixture.h"

namespace {

class NetworkMenuTextTest : public ScreenWidgetTest {
protected:
    void TearDown() override
    {
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
    static int Width(const char* run) { return int(Font()->GetTextWidth(run)); }
};

std::string Grouped(const char* text)
{
    char out[256];
    InsertDigitGroupingForced(out, text);
    return out;
}

}  // namespace

TEST_F(NetworkMenuTextTest, TagsAdvanceOrVanish)
{
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"AB%COLOR_S+%CD", Width("AB") + 32 + Width("CD")},
        {"AB%RED%CD", Width("AB") + Width("CD")},
        {"AB%%CD", Width("AB") + Width("CD")},
        {"AB%COLOR", Width("AB")},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetNetworkMenuTextWidth(c.text), c.width) << (c.text ? c.text : "null");
        EXPECT_TRUE(sink.quads.empty()) << "measuring draws nothing";
    }
    // Drawn: the runs stand where the measure put them, and the result is the same width.
    EXPECT_EQ(DrawNetworkMenuText(100, 50, "AB%COLOR_S+%CD", 10), Width("AB") + 32 + Width("CD"));
    ASSERT_EQ(sink.quads.size(), 4u);
    EXPECT_EQ(sink.quads[2].x - sink.quads[0].x, Width("AB") + 32);

    SetNetworkMenuTagsOff(true);
    EXPECT_EQ(GetNetworkMenuTextWidth("50%"), Width("50%"));
}

TEST_F(NetworkMenuTextTest, DigitGroupingAndFontKinds)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"1234567", "1,234,567"}, {"999", "999"},     {"-1000", "-1,000"}, {"1234.5678", "1,234.5,678"},
                 {"12 345", "12 345"},     {"99:59:99", "99:59:99"}};
    for (const auto& c : cases) EXPECT_EQ(Grouped(c.in), c.out) << c.in;
    EXPECT_FALSE(GetNetworkMenuTextState().digitGrouping);
    EXPECT_EQ(Grouped(std::string(300, '1').c_str()), "") << "a grouped text over 256 bytes is empty";

    // Kind 13 measures condensed but draws at normal spacing; kinds above 15 measure 0.
    EXPECT_EQ(GetNetworkMenuTextWidthByFont(16, "ABC"), 0);
    EXPECT_EQ(DrawNetworkMenuTextByFont(16, 0, 0, "ABC", 5), 0);
    EXPECT_TRUE(sink.quads.empty());
    EXPECT_EQ(GetNetworkMenuTextWidthByFont(13, "ABC"), GetNetworkMenuTextWidthCondensed("ABC"));
    EXPECT_EQ(DrawNetworkMenuTextByFont(13, 0, 0, "ABC", 5), GetNetworkMenuTextWidth("ABC"));

    // An empty chosen slot falls back to font 0.
    EXPECT_EQ(ResolveNetworkMenuFont(7), 0);
    EXPECT_EQ(ResolveNetworkMenuFont(3), 3);
}

TEST_F(NetworkMenuTextTest, StylesResetToDefaultsAndSizeBeforeFont)
{
    const int lineHeight = Font()->lineHeight;
    SetNetworkMenuTextColor(0xFF123456);
    CNetworkTextStyle style;
    style.SetSize(lineHeight * 2);
    style.SetScale(50, 50);
    style.SetFont(3);
    style.Apply();
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    EXPECT_EQ(s.textScaleY, 200) << "the size item overrides the scale item";
    EXPECT_EQ(s.textFont, 3);
    EXPECT_EQ(s.textColour, 0xFF123456u) << "items switched off are left alone";
    style.ResetAndClear();
    EXPECT_EQ(s.textScaleX, 100);
    EXPECT_EQ(s.numberScaleY, 100);
    EXPECT_EQ(s.textFont, 0);
    EXPECT_EQ(style.sizeOn, 0);

    // A scope without a borrowed style draws at the default height; a borrowed one is cleared.
    CNetworkTextStyle borrowed;
    borrowed.SetYellowSmall();
    CNetworkTextStyleScope scope;
    scope.Begin(&borrowed);
    scope.Apply();
    EXPECT_EQ(s.textColour, 0xFFFFE860u);
    EXPECT_EQ(s.textScaleX, 80);
    scope.Restore();
    scope.End();
    EXPECT_EQ(s.textColour, 0xFFFFFFFFu);
    EXPECT_EQ(s.textScaleX, 100);
    EXPECT_EQ(borrowed.colourOn, 0);
    EXPECT_EQ(borrowed.colour, 0u);

    CNetworkTextStyle odd;
    odd.alignOn = 1;
    odd.align = 3;
    odd.Apply();
    EXPECT_EQ(s.textAlign, NetworkMenuAlign::kLeft);
}

TEST_F(NetworkMenuTextTest, CapsRatesAndNameColours)
{
    char rate[32];
    const struct {
        uint32_t games, wins;
        const char* text;
    } rates[] = {{3, 1, "33.33"}, {0, 0, "0.00"}, {2, 2, "100.00"}};
    for (const auto& r : rates) {
        FormatWinRate(rate, sizeof rate, r.games, r.wins);
        EXPECT_STREQ(rate, r.text);
    }

    EXPECT_EQ(GetCountTextWidth(1234567), GetCountTextWidth(999999));
    EXPECT_EQ(GetCountTextWidth(999999), Width("999,999"));
    EXPECT_EQ(DrawBigCountRight(300, 0, -5, 3), Width("0"));
    EXPECT_EQ(GetInt64TextWidth(5000000000LL), Width("5000000000"));
    EXPECT_EQ(GetInt64TextWidth(200000000000LL), Width("99999999999"));
    EXPECT_FALSE(GetNetworkMenuTextState().digitGrouping);

    CNetworkPlayerNameInfo name;
    name.highlight = name.warning = true;
    EXPECT_EQ(GetPlayerNameColour(name, 0x80FFFFFF), 0x80FFE800u);
    name.dim = true;
    EXPECT_EQ(GetPlayerNameColour(name, 0xFFFFFFFF), 0xFF7F7400u);
    name.highlight = name.dim = false;
    EXPECT_EQ(GetPlayerNameColour(name, 0x40FFFFFF), 0x40FF4040u);

    // Names are measured as written: '%' and '<...>' do nothing.
    EXPECT_EQ(GetRawTextWidth("a%COLOR_S%b"), Width("a%COLOR_S%b"));
    EXPECT_EQ(GetRawTextWidth("<x>%"), Width("<x>%"));
    EXPECT_FALSE(IsNetworkMenuTagsOff());

    // A play time of 0 frames shows the largest time.
    EXPECT_EQ(GetTimeTextWidth(0), Width("99:59:99"));
    EXPECT_EQ(GetTimeTextWidth(61 * 60 + 30), Width("01:01:50"));
}

TEST_F(NetworkMenuTextTest, CountsAndRatesWithUnitWords)
{
    SetNetworkMenuUnitWord(0, "games");
    SetNetworkMenuUnitWord(1, "wins");
    SetNetworkMenuUnitWord(2, "%");
    SetNetworkMenuUnitWord(5, "pt");
    SetNetworkMenuUnitWord(6, "out of range");
    EXPECT_EQ(DrawRateWithUnitRight(500, 0, 3, 1, 4), Width("33.33") + 8 + 0) << "a lone '%' is a dropped tag";
    EXPECT_EQ(GetCountWithUnitWidth(1234567), Width("999,999") + 8 + Width("wins"));
    EXPECT_EQ(DrawSmallCountWithUnit(0, 0, 5000, -1), Width("999") + 15 + Width("pt"));
    EXPECT_EQ(DrawCountWithUnit0Right(500, 0, 12, 20, -1), Width("12") + 20 + Width("games"));
    EXPECT_FALSE(GetNetworkMenuTextState().digitGrouping);
    for (int i = 0; i < 6; ++i) SetNetworkMenuUnitWord(i, nullptr);
    EXPECT_STREQ(GetNetworkMenuUnitWord(6), "");
}

TEST_F(NetworkMenuTextTest, MenuNumberSettingStaysInsideItsRange)
{
    CSystemSettingData& settings = GetSystemSettingData();
    const uint8_t saved = settings.GetOption13();
    const struct {
        uint8_t from;
        int kind;
        bool pressed, changed;
        uint8_t to;
    } cases[] = {{4, 6, true, false, 4}, {4, 4, true, true, 3}, {0, 4, true, false, 0},
                 {0, 6, true, true, 1},  {2, 6, false, false, 2}, {2, 8, true, false, 2}};
    for (const auto& c : cases) {
        settings.SetOption13(c.from);
        EXPECT_EQ(AdjustMenuNumberSetting(c.kind, c.pressed), c.changed) << int(c.from) << " " << c.kind;
        EXPECT_EQ(settings.GetOption13(), c.to);
    }
    settings.SetOption13(saved);
}

TEST_F(NetworkMenuTextTest, CharacterNamesAndRankIconsStayInsideTheirTables)
{
    SetSpecialCharacterName("Guest");
    EXPECT_STREQ(GetCharacterDisplayName(28), "Guest");
    SetSpecialCharacterName(nullptr);
    EXPECT_STREQ(GetCharacterDisplayName(28), "");
    EXPECT_EQ(GetCharacterDisplayName(-1), nullptr);
    EXPECT_EQ(GetCharacterDisplayName(5000), nullptr);

    static int drawn = 0;
    drawn = 0;
    SetNetworkRankIconDrawer([](int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) { ++drawn; });
    const struct {
        int grade, step;
        int icons;
    } cases[] = {{0, 0, 1}, {9, 3, 1}, {10, 0, 0}, {-1, 0, 0}, {3, 4, 0}, {3, -1, 0}};
    for (const auto& c : cases) {
        drawn = 0;
        DrawNetworkRankIcon(c.grade, c.step, 0, 0, 0xFFFFFFFF, 1);
        EXPECT_EQ(drawn, c.icons) << c.grade << "/" << c.step;
    }
    CNetworkRankRowInfo row;
    row.grade = 2;
    row.step = 1;
    drawn = 0;
    DrawRankIconAndName(0, 0, row, 255, 1);
    EXPECT_EQ(drawn, 0) << "a row that is not present draws nothing";
    SetNetworkRankIconDrawer(nullptr);
}
