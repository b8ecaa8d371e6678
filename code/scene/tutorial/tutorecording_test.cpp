/*
 * Checks the recording parser, the cursor, the slots and the extended-string rule on data built by
 * hand. U32 and Entries write the little-endian bytes of a recording file, which is parsed whole,
 * at each shorter length and through a temporary data folder. The cursor test goes on using one
 * set, so its later steps depend on the current number left by the earlier ones.
 */
#include "code/scene/tutorial/tutorecording.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/world/btltables.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

void U32(std::vector<uint8_t>& b, uint32_t v)
{
    // Low byte first, the order in which the parser reads.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Writes each word low byte first, so 0x0607 becomes 07 06.
void Entries(std::vector<uint8_t>& b, std::initializer_list<uint16_t> words)
{
    for (uint16_t w : words) {
        b.push_back(uint8_t(w));
        b.push_back(uint8_t(w >> 8));
    }
}

}  // namespace

TEST(TutorialRecording, FilesByHand)
{
    // Ten recordings: the first eight are read, the last two ignored; a count of -5 is kept.
    std::vector<uint8_t> b;
    U32(b, 1);
    U32(b, 10);
    for (int i = 0; i < 10; ++i) {
        if (i == 2) {
            // Only the count is written: the parser expects no entries after a negative one.
            U32(b, uint32_t(-5));
            continue;
        }
        U32(b, 2);
        Entries(b, {uint16_t(0x0600 + i), uint16_t(0x0001 + i)});
    }
    // Starts as true so that the check below proves the parser clears it.
    bool cut = true;
    auto set = ParseTutorialRecording(b, &cut);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(cut);
    EXPECT_EQ(set->current, 0);
    // Recording 7 was written as 0x0600 + 7 and 0x0001 + 7, which shows that the negative count at
    // 2 did not shift the ones after it.
    EXPECT_EQ(set->recordings[7].entries, (std::vector<uint16_t>{0x0607, 0x0008}));
    EXPECT_EQ(set->recordings[2].count, -5);

    // Every short length: a short header or another format gives no set; a file shorter than its
    // counts is cut at its end.
    for (size_t n = 0; n < b.size(); ++n) {
        auto s = ParseTutorialRecording(std::span<const uint8_t>(b).first(n), &cut);
        // The header is two 4-byte numbers, so fewer than 8 bytes give no set.
        if (n < 8) {
            EXPECT_EQ(s, nullptr) << n;
            continue;
        }
        ASSERT_NE(s, nullptr) << n;
        for (const TUTORIAL_RECORDING& r : s->recordings) {
            EXPECT_LE(r.entries.size(), size_t(std::max(0, r.count))) << n;
            // A cut lowers the count to the entries that are there, so both agree at each length;
            // a negative count goes with zero entries.
            EXPECT_EQ(r.entries.size(), size_t(std::max(0, r.count))) << n;
        }
    }
    std::vector<uint8_t> other = b;
    // Changes the low byte of the format number from 1 to 2.
    other[0] = 2;
    EXPECT_EQ(ParseTutorialRecording(other), nullptr);

    TempDataFolder folder;
    folder.Write("grpdat/tutorial/000mvp.dat", std::string(b.begin(), b.end()));
    std::unique_ptr<TUTORIAL_RECORDING_SET> read;
    EXPECT_TRUE(ReadTutorialRecording("grpdat/tutorial/000mvp.dat", read));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->recordings[0].count, 2);
    // A failed read must also drop the set left from the read before it.
    EXPECT_FALSE(ReadTutorialRecording("grpdat/tutorial/missing.dat", read));
    EXPECT_EQ(read, nullptr);
}

TEST(TutorialRecording, CursorsAndSlots)
{
    TUTORIAL_RECORDING_SET set;
    set.recordings[1] = {3, {0x0601, 0x0602, 0x0603}};
    set.recordings[4] = {1, {0x0204}};
    set.recordings[5] = {-5, {}};
    CRandomGenerator random;
    random.Seed(9);
    RecordingCursor c;
    c.SetSet(&set);
    int picked[8] = {};
    for (int i = 0; i < 400; ++i) {
        c.Rewind(true, random);
        ++picked[set.current];
    }
    // Only recordings 1 and 4 have a count above 0, so all 400 draws must fall on them.
    EXPECT_EQ(picked[1] + picked[4], 400);
    // An even draw has a standard deviation of 10 over 400 tries, so 50 leaves a wide margin.
    EXPECT_NEAR(picked[1], 200, 50);

    set.current = 1;
    c.Rewind(false, random);
    std::vector<uint16_t> played;
    while (!c.finished) {
        played.push_back(c.CurrentEntry());
        c.Advance();
    }
    // The last entry stays current once the cursor has finished.
    EXPECT_EQ(played, (std::vector<uint16_t>{0x0601, 0x0602, 0x0603}));
    EXPECT_EQ(c.position, 2);
    EXPECT_EQ(c.CurrentEntry(), 0x0603);

    // A count of -5: entry 0, and the first advance finishes it at position 0.
    set.current = 5;
    c.Rewind(false, random);
    EXPECT_EQ(c.CurrentEntry(), 0);
    c.Advance();
    EXPECT_TRUE(c.finished);
    EXPECT_EQ(c.position, 0);
    // Empty recordings: a random rewind keeps the current one.
    TUTORIAL_RECORDING_SET empty;
    empty.current = 3;
    c.SetSet(&empty);
    c.Rewind(true, random);
    EXPECT_EQ(empty.current, 3);

    RecordingSlots slots;
    slots.LoadFromSet(set);
    // The set's current number was left at 5 by the steps above and is copied with the recordings.
    EXPECT_EQ(slots.current, 5);
    EXPECT_EQ(slots.slots[1].entries.size(), 3u);
    slots.current = 0;
    // Indices 1800 to 1804 are past the capacity and must be refused.
    for (int32_t i = 0; i < 1805; ++i) slots.Append(i, uint16_t(i));
    EXPECT_EQ(slots.slots[0].count, 1800);
    EXPECT_EQ(slots.slots[0].entries.size(), 1800u);
    slots.ClearSlot(0);
    slots.Append(-1, 1);
    // The slot was just emptied, so this is refused for its index and not because the slot is
    // full.
    slots.Append(1800, 1);
    EXPECT_EQ(slots.slots[0].count, 0);
    slots.ClearAll();
    EXPECT_EQ(slots.slots[1].count, 0);
}

TEST(TutorialRecording, ExtendedStringTexts)
{
    TempDataFolder folder;
    folder.Write("System/stringfile.csv", "System/list_a.csv\r\nSystem/list_b.csv\r\n");
    folder.Write("System/list_a.csv", "HELLO,first\r\nEMPTY,\r\nHELLO,again\r\n");
    folder.Write("System/list_b.csv", "HELLO,later file\r\n");
    ASSERT_TRUE(LoadExStringFile());
    // The tag stands in both lists, twice in the first; the entry of the later file wins.
    EXPECT_EQ(ResolveExStringText("/HELLO"), "later file");
    EXPECT_EQ(ResolveExStringText("/EMPTY"), "*");
    EXPECT_EQ(ResolveExStringText("/NOPE"), "*");
    EXPECT_EQ(ResolveExStringText("plain"), "plain");
    EXPECT_EQ(ResolveExStringText(nullptr), "");
    // The string table is not tied to this test's folder, so it is loaded again from an empty list
    // at the end.
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();
}
