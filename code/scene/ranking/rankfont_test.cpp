// The ranking font's number formats read back from the cells they draw: character cells decode to
// their codes, digit-strip cells to digits, '.', '%' and the count label 'C'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/scene/ranking/rankfont.h"

namespace {

// The cells of one call in drawing order. An ordinal suffix is one cell but two letters, so
// positions in text and xs need not match.
struct Drawn {
    std::string text;
    std::vector<int32_t> xs;
};

class RankFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_.loaded = 1;  // cells are recorded, so no texture is needed
        font_.record = &cells_;
    }
    // Clears the recorded cells first, so each call sees only its own output, then turns the
    // source rectangles back into characters.
    template <typename Fn>
    Drawn Draw(Fn fn)
    {
        cells_.clear();
        fn(font_);
        Drawn d;
        for (const RankFontCell& c : cells_) {
            // The strip's y is enough to tell the two kinds apart: the highest character code
            // used, 130, lies in the row at y 360, well above 440.
            if (c.srcY == CRankFontResource::kDigitStripY) {
                const int32_t cell = c.srcX / 24;
                // The count label is found by its left edge, 312 / 24 = 13, although it is two
                // cells wide. A cell without a meaning here shows as '?', which makes a comparison
                // fail visibly.
                d.text += cell < 10 ? char('0' + cell) : cell == 11 ? '.' : cell == 12 ? '%' : cell == 13 ? 'C' : '?';
            } else {
                // Reverses the arithmetic of DrawGlyphScaled: source 144, 120 gives 32 + 3 + 30 =
                // 65, which is 'A'.
                const int32_t code = 32 + c.srcX / 48 + 10 * (c.srcY / 40);
                d.text += code == 127 ? std::string("st") : code == 128 ? "nd" : code == 129 ? "rd" : code == 130 ? "th"
                                                                                                  : std::string(1, char(code));
            }
            d.xs.push_back(c.x);
        }
        return d;
    }
    CRankFontResource font_;
    std::vector<RankFontCell> cells_;
};

TEST_F(RankFont, RankLabels)
{
    // Covers both sides of each limit: 8 is the last rank with one digit, 9 the only one with two,
    // and 10 and -1 draw nothing.
    const struct {
        int32_t rank;
        const char* text;
    } cases[] = {{0, "1st"}, {1, "2nd"}, {2, "3rd"}, {3, "4th"}, {8, "9th"}, {9, "10th"}, {10, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Draw([&](auto& f) { f.DrawRankLabel(100, 0, c.rank); }).text, c.text) << c.rank;
    // A single digit is inset by 16 and its suffix by 54; rank 9 starts at x itself, with its
    // cells at offsets 0, 26 and 64.
    EXPECT_EQ(Draw([](auto& f) { f.DrawRankLabel(100, 0, 0); }).xs, (std::vector<int32_t>{116, 154}));
    EXPECT_EQ(Draw([](auto& f) { f.DrawRankLabel(100, 0, 9); }).xs, (std::vector<int32_t>{100, 126, 164}));
}

TEST_F(RankFont, TimesShowDashesForZeroAndCapTheirPlaces)
{
    // DrawTime prints two places per part and relies on UnpackTime for the caps, so these cases
    // pin down both together.
    const struct {
        uint32_t packed;
        const char* text;
    } cases[] = {
        {0, "--'--\"--"},
        {(1u << 16) | (2u << 8) | 3u, "01'02\"03"},
        {(120u << 16) | (5u << 8) | 6u, "99'05\"06"},   // minutes above 99 show 99
        {(0xFFFFu << 16), "99'00\"00"},
        {(3u << 16) | (75u << 8) | 150u, "03'59\"99"},  // seconds and hundredths capped
    };
    for (const auto& c : cases) {
        const Drawn d = Draw([&](auto& f) { f.DrawTime(10, 0, c.packed); });
        EXPECT_EQ(d.text, c.text) << c.packed;
        // The spacing holds for the dashes as well, so a missing time fills the same width as a
        // real one.
        EXPECT_EQ(d.xs[1] - d.xs[0], 28);
    }
}

TEST_F(RankFont, MatchupValuesTenthsAndPercents)
{
    // Takes in both ends of the scale: 0 is a real rating and shows "0", while -1 shows dashes; 99
    // is the last value with a fraction.
    const struct {
        int32_t value;
        const char* text;
    } matchups[] = {{50, "5"}, {55, "5.5"}, {100, "10"}, {-1, "--"}, {0, "0"}, {99, "9.9"}};
    for (const auto& c : matchups)
        EXPECT_EQ(Draw([&](auto& f) { f.DrawMatchupValue(200, 0, c.value); }).text, c.text) << c.value;
    // Centred: "5" (advance 20) starts 10 left of the centre; "5.5" (advance 12) 18 left, and the
    // point moves the pen 4 to the left before it is drawn.
    EXPECT_EQ(Draw([](auto& f) { f.DrawMatchupValue(200, 0, 50); }).xs, (std::vector<int32_t>{190}));
    EXPECT_EQ(Draw([](auto& f) { f.DrawMatchupValue(200, 0, 55); }).xs, (std::vector<int32_t>{182, 190, 202}));

    const struct {
        int32_t value;
        // The value -5 matters most, as its whole part is 0 and cannot carry the sign.
        const char* text;
    } signedTenths[] = {{15, "(+1.5)"}, {-5, "(-0.5)"}, {0, "(+0.0)"}, {-25, "(-2.5)"}};
    for (const auto& c : signedTenths)
        EXPECT_EQ(Draw([&](auto& f) { f.DrawSignedTenths(0, 0, c.value); }).text, c.text) << c.value;
    // The point moves from 30 to 28 and then advances 8, so the tenths digit lands on 36.
    EXPECT_EQ(Draw([](auto& f) { f.DrawSignedTenths(0, 0, 15); }).xs, (std::vector<int32_t>{0, 10, 20, 28, 36, 46}));

    // The two leading blanks appear in the text because this format draws code 32 as a cell; the
    // digit-strip formats skip it.
    EXPECT_EQ(Draw([](auto& f) { f.DrawTenths(100, 0, 0); }).text, "  0.0");
    EXPECT_EQ(Draw([](auto& f) { f.DrawTenths(100, 0, 1234); }).text, "123.4");
    // The first cell lies 34 to the left of the given x: 100 - 34 = 66.
    EXPECT_EQ(Draw([](auto& f) { f.DrawTenths(100, 0, 1234); }).xs.front(), 66);

    // 12.34 %: the leading cell stays empty (its pen still moves), the point sits 6 to the left.
    const Drawn percent = Draw([](auto& f) { f.DrawPercent(0, 0, 1234); });
    EXPECT_EQ(percent.text, "12.34%");
    EXPECT_EQ(percent.xs, (std::vector<int32_t>{22, 44, 60, 76, 98, 120}));
    EXPECT_EQ(Draw([](auto& f) { f.DrawPercent(0, 0, 0); }).text, "0.00%");
}

TEST_F(RankFont, ScoresCountsAndRightAlignedNumbers)
{
    EXPECT_EQ(Draw([](auto& f) { f.DrawScore14(0, 0, 1234567ull); }).text, "00000001234567");
    // 10^14 has fifteen digits: only the first fourteen characters are drawn.
    EXPECT_EQ(Draw([](auto& f) { f.DrawScore14(0, 0, 100000000000000ull); }).text, "10000000000000");
    // The last of fourteen digits stands 13 pitches from the start, whatever the size of the
    // value.
    EXPECT_EQ(Draw([](auto& f) { f.DrawScore14(0, 0, 5ull); }).xs.back(), 13 * 22);

    const Drawn count = Draw([](auto& f) { f.DrawCount(0, 0, 4999); });
    EXPECT_EQ(count.text, "4999C");
    // Four of the eight places are blank, so the first digit is at 4 * 22 = 88 and the label
    // follows at 176.
    EXPECT_EQ(count.xs, (std::vector<int32_t>{88, 110, 132, 154, 176}));

    const Drawn right = Draw([](auto& f) { f.DrawNumberRightAligned(500, 0, 907ull); });
    EXPECT_EQ(right.text, "709") << "drawn from the last digit leftwards";
    EXPECT_EQ(right.xs, (std::vector<int32_t>{478, 456, 434}));

    EXPECT_EQ(Draw([](auto& f) { f.DrawText(0, 0, "AB\tC"); }).xs, (std::vector<int32_t>{0, 40, 120}))
        << "a code below 32 draws nothing but takes its place";
    EXPECT_EQ(Draw([](auto& f) { f.DrawText(0, 0, nullptr); }).text, "");
    // The record vector is still set here, so the empty result shows that the loaded flag stops
    // recording too.
    font_.loaded = 0;
    EXPECT_EQ(Draw([](auto& f) { f.DrawCount(0, 0, 1); }).text, "") << "nothing while the font is not loaded";
}

// The calls fail before a picture is requested, so no files are needed, and the object must still
// be in its empty state afterwards.
TEST(RankCharaPictures, EntriesWithoutAPlayableCharacterHaveNone)
{
    CRankCharaResource pictures;
    for (int32_t index : {-1, 64, 1000}) {
        EXPECT_EQ(pictures.Load(index), 0) << index;
        EXPECT_EQ(pictures.index, -1);
        EXPECT_EQ(pictures.scoreFace, nullptr);
    }
}

}  // namespace
