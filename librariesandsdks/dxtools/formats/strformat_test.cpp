/*
 * Exercises printf-style formatting into narrow and wide strings, case conversion, text search and
 * byte swapping through free functions. The formatting and upper-case tests also query a buffer
 * size after a long input, so they check that storage has grown as well as the returned text. One
 * test runs the formatter from eight threads at once, and the search tests pin down what a miss, a
 * null or an empty pattern returns.
 */
#include "librariesandsdks/dxtools/formats/strformat.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(StrFormat, GrowsTheSharedBufferForLongTexts)
{
    const std::string long5000(5000, 'x');
    // One bracket, 5000 letters, one bracket and one digit make 5003 characters, which puts the
    // closing bracket at index 5001.
    const std::string text = StrFormat("<%s>%d", long5000.c_str(), 7);
    EXPECT_EQ(text.size(), 5003u);
    EXPECT_EQ(text.substr(0, 2), "<x");
    EXPECT_EQ(text.substr(5001), ">7");
    EXPECT_GE(GetNarrowFormatBufferSize(), 8192u);

    std::string out;
    EXPECT_EQ(StrFormatAssign(out, "%s-%03d", "ab", 5), 6u);
    EXPECT_EQ(out, "ab-005");
    EXPECT_STREQ(StrFormatAssignCStr(out, "%x", 255), "ff");

    std::wstring wide;
    const std::wstring wideLong(3000, L'w');
    EXPECT_EQ(StrFormatAssignW(wide, L"%ls%d", wideLong.c_str(), 1), 3001u);
    EXPECT_EQ(wide.back(), L'1');
}

TEST(StrFormat, IsSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    // Each thread increments only the element at its own index and the vector is not resized
    // meanwhile, so the counters need no lock.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 500; ++i) {
                if (StrFormat("%d:%d", t, i) != std::to_string(t) + ":" + std::to_string(i)) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(StrCase, ConvertsUpToTheFirstNulAndGrowsTheBuffer)
{
    const std::string text(600, 'q');
    const std::string upper = StrToUpper(text);
    EXPECT_EQ(upper, std::string(600, 'Q'));
    EXPECT_GT(GetUpperCaseBufferSize(), 600u);

    // The explicit length 7 keeps the bytes after the embedded NUL in the string; without it the
    // constructor would stop after three characters.
    const std::string withNul("AbC\0dEf", 7);
    EXPECT_EQ(StrToLower(withNul), "abc");

    char destination[8];
    EXPECT_EQ(CapitalizeCopy("hello", destination), 'H');
    EXPECT_STREQ(destination, "Hello");
    char* copy = StrDuplicate("dup");
    EXPECT_STREQ(copy, "dup");
    delete[] copy;
    EXPECT_EQ(StrDuplicate(nullptr), nullptr);
}

TEST(StrSearch, CharacterOffsets)
{
    EXPECT_EQ(FindCharOffset("abcabc", 'c'), 2u);
    // A miss returns 0 here, the same as a match at index 0; the OrMinus1 variant tells the two
    // apart.
    EXPECT_EQ(FindCharOffset("abc", 'z'), 0u);
    EXPECT_EQ(FindCharOffsetOrMinus1("abc", 'a'), 0);
    EXPECT_EQ(FindCharOffsetOrMinus1("abc", 'c'), 2);
    EXPECT_EQ(FindCharOffsetOrMinus1("abc", 'z'), -1);
}

TEST(StrSearch, FindTextDbcsSkipsTheSecondByteOfDoubleByteCharacters)
{
    // 0x82 0xA0 is one double-byte character in code pages 0 and 1; its second byte 0xA0 must
    // not start a match.
    const char text[] = "\x82\xA0" "ab";
    EXPECT_EQ(FindTextDbcs(text, "\xA0" "a", 0), nullptr);
    EXPECT_EQ(FindTextDbcs(text, "ab", 0), text + 2);
    // Code page 5 has no double-byte characters: every byte is a start.
    EXPECT_EQ(FindTextDbcs(text, "\xA0" "a", 5), text + 1);

    EXPECT_EQ(FindTextDbcs(nullptr, "a", 0), nullptr);
    EXPECT_EQ(FindTextDbcs("abc", nullptr, 0), nullptr);
    EXPECT_EQ(FindTextDbcs("abc", "abcd", 0), nullptr);
    const char* abc = "abc";
    EXPECT_EQ(FindTextDbcs(abc, "", 0), abc + 3);  // an empty pattern matches only the empty rest
    // A lead byte at the very end never steps past the terminating NUL.
    EXPECT_EQ(FindTextDbcs("a\x82", "z", 0), nullptr);
}

TEST(ByteOrder, SwapsHalvesAndBytes)
{
    EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
    EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
    // The first argument is the upper half: 0x0102030405060708 reversed byte by byte gives the
    // expected value.
    EXPECT_EQ(ByteSwap64(0x01020304u, 0x05060708u), 0x0807060504030201ull);
}

}  // namespace
