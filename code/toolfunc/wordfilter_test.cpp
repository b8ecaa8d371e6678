#include "code/toolfunc/wordfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CWordFilter MakeFilter(const std::string& words, const std::string& convert = "",
                       const std::string& phones = "")
{
    CWordFilter filter;
    filter.SetCodePageType(0);
    EXPECT_TRUE(filter.LoadBannedWordsFromText(words));
    EXPECT_TRUE(filter.LoadInputConvertTableFromText(convert));
    EXPECT_TRUE(filter.LoadBannedPhoneNumbersFromText(phones));
    filter.NormalizeBannedWords();
    return filter;
}

TEST(WordFilter, CleanChecksFoldLookAlikeSpellings)
{
    // Banned: hiragana "a" (0x82A0), ASCII "bad", full-width lower-case "a" (0x8281), "A".
    const CWordFilter filter = MakeFilter("\x82\xA0\r\nbad\r\n\x82\x81\r\nQ");
    struct Case {
        const char* name;
        std::string text;
        bool clean;
    };
    const Case cases[] = {
        {"katakana form of a hiragana word", "x\x83\x41", false},
        {"hiragana itself", "\x82\xA0", false},
        {"mixed-case ASCII", "so BaD", false},
        {"full-width upper case", "\x82\x60", false},
        {"lower-case q", "q", false},
        {"trail byte that looks like a letter", "\x82\x71", true},
        {"harmless", "good", true},
        {"empty", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(filter.IsTextClean(c.text), c.clean) << c.name;
}

TEST(WordFilter, PhoneNumbers)
{
    const CWordFilter filter = MakeFilter("", "", "0120\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    EXPECT_TRUE(filter.IsTextFreeOfPhoneNumbers("012001200120"));
    EXPECT_TRUE(filter.IsTextFreeOfPhoneNumbers("12345678"));
    EXPECT_FALSE(filter.IsTextFreeOfPhoneNumbers("123456789"));
    EXPECT_TRUE(filter.IsTextFreeOfPhoneNumbers(""));
}

TEST(WordFilter, CensorMasksEveryOccurrenceWithWordIds)
{
    const CWordFilter filter = MakeFilter("bad");
    std::string text = "xBADybad";
    std::vector<int> ids;
    EXPECT_FALSE(filter.CensorText(text, ids));
    EXPECT_EQ(text, "x***y***");
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 1, 1, 0, 2, 2, 2}));

    std::string clean = "fine";
    EXPECT_TRUE(filter.CensorText(clean, ids));
    EXPECT_EQ(clean, "fine");
}

TEST(WordFilter, MaskFollowsReplacementsThatChangeTheLength)
{
    // Full-width X becomes full-width Y in the first pass, and Y becomes "QQQ" in the second:
    // the normalised text is longer than the input, yet the mask lands on the right input bytes.
    const std::string convert = "\x82\x77,\x82\x78\r\n\x82\x78,QQQ\r\n";
    const CWordFilter filter = MakeFilter("AB", convert);
    EXPECT_EQ(filter.GetConvertRowCount(), 2u);
    std::vector<int> map;
    EXPECT_EQ(filter.NormalizeFilterText("\x82\x77" "ab", &map), "QQQAB");
    EXPECT_EQ(map, (std::vector<int>{0, 0, 0, 4 + 2, 4 + 3}));

    std::string text = "\x82\x77" "ab";
    std::vector<int> ids;
    EXPECT_FALSE(filter.CensorText(text, ids));
    EXPECT_EQ(text, "\x82\x77**");

    // A two-byte character replaced by one byte is masked whole.
    const CWordFilter shrink = MakeFilter("Z", "\x82\x79,Z\r\n");
    std::string two = "a\x82\x79" "b";
    EXPECT_FALSE(shrink.CensorText(two, ids));
    EXPECT_EQ(two, "a**b");
}

TEST(WordFilter, JoinedLinesKeepOnlyWordsAcrossLineBreaks)
{
    const CWordFilter filter = MakeFilter("BC\r\nD");
    std::string out;
    EXPECT_FALSE(filter.CensorJoinedLines(out, {"AB", "CD"}));
    EXPECT_EQ(out, "A**D");
    EXPECT_TRUE(filter.CensorJoinedLines(out, {"", ""}));
    EXPECT_TRUE(filter.CensorJoinedLines(out, {"xy", "z"}));
    EXPECT_EQ(out, "xyz");
}

TEST(WordFilter, LoadersWaitForTheCodePageAndReadRules)
{
    CWordFilter filter;
    EXPECT_FALSE(filter.LoadBannedWordsFromText("x"));
    EXPECT_FALSE(filter.LoadInputConvertTableFromText("a,b"));
    EXPECT_FALSE(filter.LoadBannedPhoneNumbersFromText("1"));
    EXPECT_FALSE(filter.LoadBannedWords());
    EXPECT_EQ(filter.GetBannedWordCount(), 0u);

    filter.SetCodePageType(0);
    // A lone LF stays in the line; a line of 255 bytes is skipped; sorted longest first.
    ASSERT_TRUE(filter.LoadBannedWordsFromText("ab\r\n" + std::string(255, 'x') + "\r\nl\nf\r\nabcd"));
    EXPECT_EQ(filter.GetBannedWordCount(), 3u);
    filter.NormalizeBannedWords();
    EXPECT_STREQ(filter.FindBannedWord("ABCD"), "ABCD");
    EXPECT_STREQ(filter.FindBannedWord("L\nF"), "L\nF");

    // The conversion table stops at a row with an empty cell; a reload reads on after the rows held.
    ASSERT_TRUE(filter.LoadInputConvertTableFromText("\x82\x77,X\r\n\x82\x78,\r\n\x82\x79,Z"));
    EXPECT_EQ(filter.GetConvertRowCount(), 1u);
    ASSERT_TRUE(filter.LoadInputConvertTableFromText("\x82\x77,X\r\n\x82\x79,Z\r\n"));
    EXPECT_EQ(filter.GetConvertRowCount(), 2u);
}

TEST(WordFilter, LongTextsAreHandledWhole)
{
    const CWordFilter filter = MakeFilter("bad");
    std::string text = std::string(600, 'x') + "bad";
    std::vector<int> ids;
    EXPECT_FALSE(filter.CensorText(text, ids));
    EXPECT_EQ(text.substr(600), "***");
    EXPECT_EQ(ids.size(), 603u);
}

}  // namespace
