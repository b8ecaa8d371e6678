/*
 * Checks the byte order and size limits of the battle records by saving them, looking at single
 * bytes and loading them back. The mask checks work on the current battle's own table, which they
 * clear and then refill from the image.
 */
#include "code/btlfunc/training/btlrecords.h"

#include <gtest/gtest.h>

#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/world/btlglobals.h"

TEST(BattleRecords, FieldsAreBigEndianInTableOrder)
{
    CharaSubRecord sub;
    sub.ints = {1, 0, 0, -1};
    sub.shorts.fill(0x0102);
    std::array<uint8_t, 32> image{};
    ASSERT_EQ(sub.Save(image), 32u);
    EXPECT_EQ((std::array<uint8_t, 4>{image[0], image[1], image[2], image[3]}), (std::array<uint8_t, 4>{0, 0, 0, 1}));
    // ints[3] is -1 and fills bytes 12-15 with FF; the shorts begin at 16.
    EXPECT_EQ(image[12], 0xFF);
    EXPECT_EQ(image[16], 0x01);
    EXPECT_EQ(image[17], 0x02);
    CharaSubRecord back;
    ASSERT_EQ(back.Load(image), 32u);
    EXPECT_EQ(back.ints, sub.ints);
    EXPECT_EQ(back.shorts, sub.shorts);
    // One byte short of the 32 needed.
    EXPECT_EQ(back.Load(std::span<const uint8_t>(image).first(31)), 0u);

    WordPair pair{7, -2};
    std::array<uint8_t, 8> p{};
    ASSERT_EQ(pair.Save(p), 8u);
    WordPair pairBack;
    ASSERT_EQ(pairBack.Load(p), 8u);
    EXPECT_EQ(pairBack.second, -2);

    // The masks are the current battle's: an image of one battle loaded into another brings them.
    std::array<uint32_t, 10>& bits = Battle().directionTables.commandBits;
    // `bits` refers to the live table, so a copy is needed before it is cleared.
    const std::array<uint32_t, 10> masks = bits;
    std::array<uint8_t, 40> m{};
    ASSERT_EQ(SaveCommandDirectionMasks(m), 40u);
    EXPECT_EQ(m[39], 0x00);  // 512 = 00 00 02 00
    EXPECT_EQ(m[38], 0x02);
    bits.fill(0);
    EXPECT_EQ(CommandDirectionBit(9), 0u);
    EXPECT_EQ(LoadCommandDirectionMasks(std::span<const uint8_t>(m).first(39)), 0u) << "a short buffer reads nothing";
    ASSERT_EQ(LoadCommandDirectionMasks(m), 40u);
    EXPECT_EQ(bits, masks);
    EXPECT_EQ(CommandDirectionBit(9), 512u);
}

TEST(BattleRecords, EntryListsAreBoundedByTheBytesThatFollow)
{
    EntryList empty;
    std::array<uint8_t, 12> e{};
    // Even an empty list writes its 12-byte header.
    EXPECT_EQ(empty.Save(e), 12u);

    EntryList list;
    list.head = 3;
    list.tail = 4;
    list.entries = {{1, 2, 3, 4}, {-1, -2, -3, -4}};
    std::vector<uint8_t> image(list.Size());
    ASSERT_EQ(list.Save(image), 36u);
    EntryList back;
    ASSERT_EQ(back.Load(image), 36u);
    EXPECT_EQ(back.entries, list.entries);
    EXPECT_EQ(back.tail, 4);

    // A count larger than the bytes that follow (or negative) loads nothing.
    image[7] = 3;
    EntryList untouched;
    untouched.entries = {{9, 9, 9, 9}};
    // The 24 bytes after the header hold two entries, so a stored count of 3 is refused.
    EXPECT_EQ(untouched.Load(image), 0u);
    // Sets the top bit of the big-endian count, which makes it negative.
    image[4] = 0x80;
    EXPECT_EQ(untouched.Load(image), 0u);
    EXPECT_EQ(untouched.entries.size(), 1u);
}
