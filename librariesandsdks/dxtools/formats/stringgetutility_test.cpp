/*
 * Checks the double-byte tests, the CSV reader and skippers, the blank, token and line readers,
 * and the cursor class built on them. Most tests run a table of inputs and compare the position
 * after each call as well as the result, since the next call continues from there. CSV tables go
 * through ReadAll, which repeats ReadCsvField and records each step. The last two tests drive one
 * cursor through several calls, where each call depends on the position left by the one before.
 */
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lib::ReadCsvField;

// The outcome of one ReadCsvField call: its result, the buffer as text up to the first NUL, and
// the position after the call.
struct CsvRead {
    int result;
    std::string field;
    std::uint32_t position;
};

// Reads fields until the end of the data (or a line end), recording each result.
std::vector<CsvRead> ReadAll(int language, const std::string& text)
{
    std::vector<CsvRead> reads;
    std::uint32_t position = 0;
    const auto end = static_cast<std::uint32_t>(text.size());
    // The limit ends the test with a wrong count instead of a hang if the reader ever kept
    // returning fields without moving.
    for (int guard = 0; guard < 32; ++guard) {
        char buffer[64];
        const int result = ReadCsvField(language, text.data(), position, end, buffer);
        reads.push_back({result, buffer, position});
        // Stopping at a line end is necessary because the reader stays on it and would report it
        // again on each call.
        if (result != lib::kCsvField) break;
    }
    return reads;
}

TEST(StringGetUtility, LeadAndTrailBytesPerLanguage)
{
    struct Case {
        int language;
        std::uint8_t byte;
        bool lead, trail;
    };
    // The bytes sit on or next to range borders. For language 0, 0xA0 falls between the two lead
    // ranges but is a trail byte; for language 2, 0xC7 does the same.
    const Case cases[] = {
        {0, 0x81, true, true},  {0, 0x9F, true, true},  {0, 0xA0, false, true},
        {0, 0xE0, true, true},  {0, 0xFC, true, true},  {0, 0xFD, false, false},
        {0, 0x5C, false, true}, {0, 0x7F, false, false}, {1, 0x95, true, true},
        {2, 0xA1, true, true},  {2, 0xC7, false, true}, {2, 0xC9, true, true},
        {2, 0x80, false, false}, {3, 0x81, true, true}, {3, 0xFE, true, true},
        {4, 0x41, false, true}, {4, 0x5B, false, false}, {4, 0x61, false, true},
        {5, 0x81, true, false}, {8, 0x40, false, false}, {9, 0x81, false, false},
        {-1, 0x81, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::IsLeadByteForLanguage(c.language, c.byte), c.lead)
            << c.language << " " << int(c.byte);
        EXPECT_EQ(lib::IsTrailByteForLanguage(c.language, c.byte), c.trail)
            << c.language << " " << int(c.byte);
    }
}

TEST(StringGetUtility, DoubleByteNeedsBothBytesBeforeTheEnd)
{
    const char text[] = "\x95\x5C";
    EXPECT_TRUE(lib::IsDoubleByteAt(0, text, 0, 2));
    // The trail byte is present in memory, but end 1 leaves it out of the data, so the lead byte
    // stands alone.
    EXPECT_FALSE(lib::IsDoubleByteAt(0, text, 0, 1));
    // European languages have lead bytes but no trail bytes.
    EXPECT_FALSE(lib::IsDoubleByteAt(5, text, 0, 2));
}

TEST(StringGetUtility, CharKindWalksFromTheStart)
{
    // "a", a double-byte character, "b", then a lead byte at the very end.
    const std::string text = "a\x82\xA0" "b\x82";
    EXPECT_EQ(lib::CharKindAtString(0, text, 0), 0);
    EXPECT_EQ(lib::CharKindAtString(0, text, 1), 1);
    EXPECT_EQ(lib::CharKindAtString(0, text, 2), 2);
    EXPECT_EQ(lib::CharKindAtString(0, text, 3), 0);
    // The final 0x82 has no byte after it and counts as a single-byte character.
    EXPECT_EQ(lib::CharKindAtString(0, text, 4), 0);
    // The trail byte 0xA0 looks like a lead byte in Big5 only when walked from the wrong place.
    EXPECT_EQ(lib::CharKindAtString(5, text, 2), 0);
}

TEST(StringGetUtility, LineEndLengths)
{
    const char text[] = "a\r\nb\rc\n";
    EXPECT_EQ(lib::LineEndLengthAt(text, 0, 7), 0);
    EXPECT_EQ(lib::LineEndLengthAt(text, 1, 7), 2);
    // Index 2 is the LF of the CR LF pair; asked there, the function sees one line end byte only.
    EXPECT_EQ(lib::LineEndLengthAt(text, 2, 7), 1);
    EXPECT_EQ(lib::LineEndLengthAt(text, 4, 7), 1);
    EXPECT_EQ(lib::LineEndLengthAt(text, 6, 7), 1);
    EXPECT_EQ(lib::LineEndLengthAt(text, 7, 7), -1);
    // A CR as the last byte is a lone CR.
    EXPECT_EQ(lib::LineEndLengthAt(text, 1, 2), 1);
}

TEST(StringGetUtility, CsvFieldCases)
{
    struct Case {
        const char* name;
        int language;
        std::string text;
        std::vector<CsvRead> expected;
    };
    // In the rows with a field at the end of the text, that field comes with result 2, not 0.
    // Texts containing a NUL need an explicit length, and the literals are split after \x1A
    // because the letter b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"trail byte 0x5C is no separator", 0, std::string("\x95\x5C,x"),
         {{0, "\x95\x5C", 3}, {2, "x", 4}}},
        {"quoted comma, line break, doubled quote", 0, "\"a,b\r\nc\"\"d\",e",
         {{0, "a,b\r\nc\"d", 12}, {2, "e", 13}}},
        {"a,\"b\"\"c\",d", 0, "a,\"b\"\"c\",d", {{0, "a", 2}, {0, "b\"c", 9}, {2, "d", 10}}},
        {"trailing comma reports no empty field", 0, "a,b,\r\n",
         {{0, "a", 2}, {0, "b", 4}, {1, "", 4}}},
        {"empty fields", 0, ",,x", {{0, "", 1}, {0, "", 2}, {2, "x", 3}}},
        {"quoted field ends at a line end", 0, "\"ab\"\r\nx", {{0, "ab", 4}, {1, "", 4}}},
        {"NUL and 26 copied inside quotes", 0, std::string("\"a\0\x1A" "b\",c", 8),
         {{0, std::string("a"), 7}, {2, "c", 8}}},
        {"quote then blank ends the data", 0, "\"ab\" ,c", {{2, "ab", 7}}},
        {"unclosed quote runs to the end, last byte unexamined", 0, "\"abc", {{2, "ab", 4}}},
        {"NUL ends an unquoted field", 0, std::string("ab\0cd", 5), {{2, "ab", 2}}},
        {"blanks stay part of the field", 0, " a ,b", {{0, " a ", 4}, {2, "b", 5}}},
        {"European languages have no double bytes", 5, std::string("\x95,x"),
         {{0, "\x95", 2}, {2, "x", 3}}},
        {"Big5 trail byte 0x5C kept whole", 2, std::string("\xA4\x5C,y"),
         {{0, "\xA4\x5C", 3}, {2, "y", 4}}},
    };
    for (const Case& c : cases) {
        const auto got = ReadAll(c.language, c.text);
        // A size mismatch must stop the test here, because the loop indexes the expected list by
        // the count of actual reads.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.expected[i].result) << c.name << " field " << i;
            EXPECT_EQ(got[i].field, c.expected[i].field) << c.name << " field " << i;
            EXPECT_EQ(got[i].position, c.expected[i].position) << c.name << " field " << i;
        }
    }
}

TEST(StringGetUtility, NulAndEofInsideQuotesAreCopied)
{
    const std::string text("\"a\0\x1A" "b\",c", 8);
    std::uint32_t position = 0;
    char buffer[16] = {};
    ASSERT_EQ(ReadCsvField(0, text.data(), position, 8, buffer), 0);
    // Compares four bytes by length; a comparison as C strings would stop at the NUL after "a" and
    // miss the rest.
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0\x1A" "b", 4));
}

TEST(StringGetUtility, LongFieldIsCutNotOverflowed)
{
    const std::string text = std::string(100, 'x') + ",y";
    char buffer[8];
    std::uint32_t position = 0;
    EXPECT_EQ(ReadCsvField(0, text.data(), position, static_cast<std::uint32_t>(text.size()),
                           buffer),
              0);
    // Eight bytes hold seven letters and the NUL. The position still passes all 100 letters and
    // the comma, giving 101.
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(position, 101u);
}

TEST(StringGetUtility, SkipFieldAndLine)
{
    // The quoted field starts at index 2 and holds a CR LF; its closing quote is at 6 and the real
    // line end at 7 and 8, so the second skip lands on 9.
    const std::string text = "a,\"b\r\n\"\r\nc\r\n\r\nd";
    const auto end = static_cast<std::uint32_t>(text.size());
    std::uint32_t p = 0;
    EXPECT_EQ(lib::SkipCsvField(0, text.data(), p, end), 0);
    EXPECT_EQ(p, 2u);
    EXPECT_EQ(lib::SkipCsvField(0, text.data(), p, end), 1);  // quoted, line end consumed
    EXPECT_EQ(p, 9u);
    EXPECT_EQ(lib::SkipCsvField(0, text.data(), p, end), 1);  // "c" then CR LF
    EXPECT_EQ(p, 12u);
    EXPECT_EQ(lib::SkipCsvField(0, text.data(), p, end), 1);  // empty line
    EXPECT_EQ(p, 14u);
    // The last letter has no line end after it, so the skip reports the end of the data.
    EXPECT_EQ(lib::SkipCsvField(0, text.data(), p, end), 2);

    // ReadCsvField stays on a line end; SkipCsvLine moves past CR LF.
    const std::string line = "\r\nx";
    std::uint32_t q = 0;
    char buffer[8];
    EXPECT_EQ(ReadCsvField(0, line.data(), q, 3, buffer), 1);
    EXPECT_EQ(q, 0u);
    EXPECT_EQ(lib::SkipCsvLine(0, line.data(), q, 3), 1);
    EXPECT_EQ(q, 2u);
    // No line end follows the "x", so the result is 0 although the position reached the end.
    EXPECT_EQ(lib::SkipCsvLine(0, line.data(), q, 3), 0);
    EXPECT_EQ(q, 3u);
}

TEST(StringGetUtility, SkipBlanksAndComments)
{
    struct Case {
        std::string text;
        int result;
        std::uint32_t position;
    };
    // Each position is the index where the walk stopped. In the second row the line comment with
    // its CR LF takes 9 bytes, the block comment 11 and the blank 1, which gives 21. The NUL row
    // stops on the NUL itself, at index 1.
    const Case cases[] = {
        {"  \t\r\nx", 0, 5},
        {"// note\r\n/* block */ y", 0, 21},
        {"\x81\x40z", 0, 2},
        {"   ", 1, 3},
        {std::string(" \0x", 3), 1, 1},
        {"// runs to the end", 2, 18},
        {"/* open", 2, 7},
    };
    for (const Case& c : cases) {
        std::uint32_t p = 0;
        EXPECT_EQ(lib::SkipBlanksAndComments(0, c.text.data(), p,
                                             static_cast<std::uint32_t>(c.text.size())),
                  c.result)
            << c.text;
        EXPECT_EQ(p, c.position) << c.text;
    }
}

TEST(StringGetUtility, ReadTokenRules)
{
    struct Case {
        std::string text;
        bool keepBlanks;
        std::string token;
        std::uint32_t position;
    };
    // Spaces and tabs that end a token are not consumed, so "  abc def" stops at 5, on the space.
    // A comment that ends a token is consumed with its line end, which is why the third row
    // reaches 7. The comma in "x1,2" does not separate.
    const Case cases[] = {
        {"  abc def", false, "abc", 5},
        {"  abc def", true, "  abc def", 9},
        {"ab//c\r\nd", false, "ab", 7},
        {"/*x*/ab cd", false, "ab", 7},
        {"\r\n\tx1,2\ty", false, "x1,2", 7},
        {std::string("\0ab", 3), false, "", 0},
        {"\x95\x5C" "a b", false, "\x95\x5C" "a", 3},
    };
    for (const Case& c : cases) {
        char buffer[32];
        const std::uint32_t p = lib::ReadToken(0, c.text.data(), 0,
                                               static_cast<std::uint32_t>(c.text.size()), buffer,
                                               c.keepBlanks);
        EXPECT_EQ(std::string(buffer), c.token) << c.text;
        EXPECT_EQ(p, c.position) << c.text;
    }
}

TEST(StringGetUtility, ReadLineTextStopsAtLineEnd)
{
    const std::string text = "ab\x95\x5C" "cd\r\nnext";
    char buffer[32];
    EXPECT_EQ(lib::ReadLineText(0, text.data(), 0, static_cast<std::uint32_t>(text.size()), buffer),
              6u);
    EXPECT_STREQ(buffer, "ab\x95\x5C" "cd");
    // After "ab" only one more byte would fit beside the NUL, so the two-byte character is dropped
    // whole, and "cd" is not stored after it either.
    char small[4];
    EXPECT_EQ(lib::ReadLineText(0, text.data(), 0, static_cast<std::uint32_t>(text.size()), small),
              2u);
    EXPECT_STREQ(small, "ab");
}

TEST(StringGetUtility, CursorReadNumber)
{
    lib::CStringGetUtility cursor;
    // The text is a named string because the cursor keeps only a pointer to it; a temporary would
    // be destroyed at the end of the InitFromString statement.
    const std::string digits = "00123x";
    cursor.InitFromString(0, digits, 0);
    char text[16];
    int value = -1;
    EXPECT_EQ(cursor.ReadNumber(text, &value), 1);
    EXPECT_EQ(value, 123);
    EXPECT_STREQ(text, "0000000123");
    // Five digits were consumed, zeros included, and the cursor rests on the letter.
    EXPECT_EQ(cursor.position(), 5u);

    const std::string letter = "x12";
    cursor.InitFromString(0, letter, 0);
    // An empty span is accepted when the text form is not wanted. The call still steps over the
    // letter, so the next one would start at the digits.
    EXPECT_EQ(cursor.ReadNumber({}, &value), 0);
    EXPECT_EQ(cursor.position(), 1u);

    // Ten digits at most; a value beyond an int saturates.
    const std::string many = "999999999999";
    cursor.InitFromString(0, many, 0);
    EXPECT_EQ(cursor.ReadNumber(text, &value), 1);
    // The first ten nines make 9999999999, above the largest int, so the value is capped; the last
    // two digits remain unread.
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_EQ(cursor.position(), 10u);
}

TEST(StringGetUtility, CursorWalksATable)
{
    const std::string text = "// header\r\nname,\"x,y\"\r\nnext";
    lib::CStringGetUtility cursor;
    cursor.InitFromString(0, text, 0);
    EXPECT_EQ(cursor.SkipBlanksAndComments(), 1);
    EXPECT_TRUE(cursor.MatchAt("name", 4));
    // Five bytes are available here, so this fails on the comparison of "x" with the comma, not on
    // the size check.
    EXPECT_FALSE(cursor.MatchAt("namex", 5));
    char buffer[16];
    EXPECT_EQ(cursor.ReadField(buffer), 0);
    EXPECT_STREQ(buffer, "name");
    EXPECT_EQ(cursor.ReadField(buffer), 0);
    EXPECT_STREQ(buffer, "x,y");
    // The quoted field left the cursor on the CR. This read reports the line end without moving,
    // and SkipLine is what takes the cursor to the next row.
    EXPECT_EQ(cursor.ReadField(buffer), 1);
    EXPECT_EQ(cursor.SkipLine(), 1);
    cursor.ReadToken(buffer);
    EXPECT_STREQ(buffer, "next");
    EXPECT_EQ(cursor.SkipBlanksAndComments(), 0);

    cursor.Reset();
    EXPECT_EQ(cursor.language(), -1);
    EXPECT_EQ(cursor.size(), 0u);
    // With the data pointer null after Reset, MatchAt returns false before comparing a byte.
    EXPECT_FALSE(cursor.MatchAt("a", 1));
}

}  // namespace
