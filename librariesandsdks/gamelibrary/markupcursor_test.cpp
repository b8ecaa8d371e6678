/*
 * Pins down how the markup cursor looks at text and moves through it. Queries such as the newline
 * length or a peek must leave the position alone, while advancing and reading a parameter move it.
 * The parameter cases check the copied text, the stopping character and the buffer bound together.
 */
#include "librariesandsdks/gamelibrary/fontmanageex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MarkupTagCursor, NewlinesAndCharacterClasses)
{
    struct Case {
        const char* text;
        int length;
    };
    const Case newlines[] = {{"\r\nx", 2}, {"\rA", 1}, {"\nx", 1}, {"ab", 0}, {"", 0}};
    for (const Case& c : newlines) {
        CMarkupTagCursor cursor;
        cursor.Set(0, c.text);
        EXPECT_EQ(cursor.NewlineLength(), c.length) << static_cast<int>(c.text[0]);
        // Compares pointers, not text: measuring a newline must not step over it.
        EXPECT_EQ(cursor.position(), c.text);
    }

    CMarkupTagCursor cursor;
    cursor.Set(0, "");
    EXPECT_EQ(cursor.CharClass('\n'), 1);
    EXPECT_EQ(cursor.CharClass('\r'), 1);
    // The same byte is a lead byte under language 0, but an ordinary character under 9 and -1,
    // because the lead-byte test is consulted only for languages 0 to 8.
    EXPECT_EQ(cursor.CharClass(0x82), 3);
    EXPECT_EQ(cursor.CharClass('a'), 2);
    cursor.Set(9, "");
    EXPECT_EQ(cursor.CharClass(0x82), 2);
    cursor.Set(-1, "");
    EXPECT_EQ(cursor.CharClass(0x82), 2);
}

TEST(MarkupTagCursor, PositionArithmetic)
{
    const char* text = "abcdef";
    CMarkupTagCursor cursor;
    cursor.Set(0, text);
    EXPECT_EQ(cursor.Advance(3), 3);
    EXPECT_EQ(cursor.OffsetFrom(text), 3);
    EXPECT_EQ(cursor.PeekAt(0), 'd');
    // A negative offset is valid here only because the cursor has already moved 3 characters into
    // the text.
    EXPECT_EQ(cursor.PeekAt(-1), 'c');
    EXPECT_EQ(cursor.PeekAt(2), 'f');
    EXPECT_EQ(cursor.OffsetFrom(text), 3);
}

TEST(MarkupTagCursor, ReadUntilDash)
{
    struct Case {
        const char* text;
        std::size_t capacity;
        const char* read;
        char stopsOn;
    };
    const Case cases[] = {
        {",x", 16, "", ','},          // at a parameter end: nothing read, no move
        {"ab>", 16, "ab", '>'},
        {"one two-three", 16, "onetwo", '-'},
        {"abc", 16, "abc", '\0'},     // the end of the text
        {"", 16, "", '\0'},
        {"abcdefgh,", 4, "abc", ','}, // cut to the buffer, the parameter still stepped over
    };
    for (const Case& c : cases) {
        CMarkupTagCursor cursor;
        cursor.Set(0, c.text);
        char buffer[32];
        // The filler makes a stray write visible. The buffer is longer than the largest capacity
        // used, so the byte at index `capacity` can be read in each case.
        std::memset(buffer, 'z', sizeof(buffer));
        EXPECT_EQ(cursor.ReadUntilDash(buffer, c.capacity), 1);
        EXPECT_STREQ(buffer, c.read) << c.text;
        EXPECT_EQ(*cursor.position(), c.stopsOn) << c.text;
        EXPECT_EQ(buffer[c.capacity], 'z') << c.text;  // nothing written past the capacity
    }
}

}  // namespace
