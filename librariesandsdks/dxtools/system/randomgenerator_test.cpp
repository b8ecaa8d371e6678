/*
 * Checks the generators against sequences fixed in advance, against states written byte by byte,
 * and against each other after a save and load. All but one of the tests work on local generators;
 * the one that calls ReseedAll changes the process-wide master and purpose generators and leaves
 * them changed.
 */
#include "librariesandsdks/dxtools/system/randomgenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The late draws depend on entries that were themselves redrawn, so an error in writing back shows
// there even when the first four match.
struct SeedCase {
    int32_t seed;
    std::vector<int32_t> first4;   // draws 1-4
    std::vector<int32_t> draws56;  // draws 56-58: the index has wrapped from 55 back to 1
};

// Worked out from the algorithm (subtractive generator, modulus 2^31 - 1, lag 21, 32-bit wrap)
// by an independent implementation with arbitrary-precision integers masked to 32 bits.
const SeedCase kCases[] = {
    {0, {1559595546, 1755192844, 1649316166, 1198642031}, {1885901857, 1772582790, 1579254086}},
    {5, {726643700, 610783965, 564707973, 1342984399}, {566150928, 960980078, 1038540372}},
    {-5, {726643700, 610783965, 564707973, 1342984399}, {566150928, 960980078, 1038540372}},
    {12345, {143337951, 150666398, 1663795458, 1097663221}, {1153550655, 1527729513, 144439007}},
    // Seeds whose magnitude exceeds the seed constant: the differences wrap at 32 bits.
    {2147483647, {1559595546, 1755192844, 1649316172, 1198642031}, {1885901857, 1772582790, 1579254100}},
    {INT32_MIN, {534011718, 237820880, 1002897804, 1657007234}, {333461483, 2039758977, 182621169}},
};

TEST(CRandomGenerator, SequencesMatchTheAlgorithm)
{
    for (const SeedCase& c : kCases) {
        SCOPED_TRACE(c.seed);
        CRandomGenerator generator;
        // Seed works from the magnitude, which is why the rows for 5 and -5 expect the same draws.
        generator.Seed(c.seed);
        std::vector<int32_t> draws;
        // 58 draws are one full turn of 55 and three more, so the index ends at 3 while the
        // counter stands at 58.
        for (int i = 0; i < 58; ++i) {
            draws.push_back(generator.Next());
            EXPECT_GE(draws.back(), 0);
            EXPECT_LT(draws.back(), CRandomGenerator::kModulus);
        }
        EXPECT_EQ(std::vector<int32_t>(draws.begin(), draws.begin() + 4), c.first4);
        EXPECT_EQ(std::vector<int32_t>(draws.begin() + 55, draws.end()), c.draws56);
        EXPECT_EQ(generator.DrawCount(), 58);
        EXPECT_EQ(generator.Index(), 3);
    }
}

TEST(CRandomGenerator, NextBelowAndNextFloatScaleOneDraw)
{
    CRandomGenerator generator;
    generator.Seed(42);
    // Draws of seed 42: 1434747710, 302596119, 269548474.
    EXPECT_EQ(generator.NextBelow(1000), 668);
    // 302596119 * 1000 / 2147483647 is about 140.9: the fraction is cut off, not rounded.
    EXPECT_EQ(generator.NextBelow(1000), 140);
    EXPECT_EQ(generator.NextBelow(1000), 125);
    EXPECT_EQ(generator.DrawCount(), 3);

    CRandomGenerator other;
    other.Seed(42);
    EXPECT_DOUBLE_EQ(other.NextFloat(), 1434747710.0 * 4.656612875028957e-10);
    EXPECT_LT(other.NextFloat(), 1.0);
}

TEST(CRandomGenerator, SavedStateIsBigEndianAndRestoresTheSequence)
{
    CRandomGenerator generator;
    generator.Seed(7);
    // Ten draws move both the index and the counter from 0 to 10, the values looked for in the
    // buffer.
    for (int i = 0; i < 10; ++i) {
        generator.Next();
    }
    uint8_t buffer[CRandomGenerator::kStateSize];
    ASSERT_EQ(generator.SaveState(buffer), 232u);
    // Index 10, big-endian, first; draw counter 10 last.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3], 10);
    EXPECT_EQ(buffer[231], 10);

    CRandomGenerator restored;
    ASSERT_EQ(restored.LoadState(buffer, sizeof(buffer)), 232u);
    // More than 55 draws, so each restored entry is used and the index wraps once; a single
    // wrongly loaded word would show.
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(restored.Next(), generator.Next());
    }
}

TEST(CRandomGenerator, CorruptOrShortStateIsRefused)
{
    CRandomGenerator generator;
    generator.Seed(3);
    uint8_t buffer[CRandomGenerator::kStateSize];
    generator.SaveState(buffer);
    CRandomGenerator target;
    target.Seed(9);
    // Entry 1 stands for the whole table: a load that wrote before checking would replace it with
    // the value from seed 3.
    const int32_t before = target.TableEntry(1);

    EXPECT_EQ(target.LoadState(buffer, sizeof(buffer) - 1), 0u);
    // Byte 3 is the low byte of the index word; the other three are 0 because the state was saved
    // straight after seeding.
    buffer[3] = 56;  // index past the table
    EXPECT_EQ(target.LoadState(buffer, sizeof(buffer)), 0u);
    buffer[0] = 0x80;  // negative index
    buffer[3] = 0;
    EXPECT_EQ(target.LoadState(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(target.TableEntry(1), before);
}

TEST(CRandomGenerator, RestoredDrawCounterAtTheTopWraps)
{
    CRandomGenerator generator;
    generator.Seed(5);
    uint8_t buffer[CRandomGenerator::kStateSize];
    generator.SaveState(buffer);
    buffer[228] = 0x7F;  // draw counter 2^31 - 1
    buffer[229] = buffer[230] = buffer[231] = 0xFF;
    CRandomGenerator restored;
    ASSERT_EQ(restored.LoadState(buffer, sizeof(buffer)), 232u);
    // The counter plays no part in the draw, so both generators give the same number although
    // their counters differ.
    EXPECT_EQ(restored.Next(), generator.Next());
    EXPECT_EQ(restored.DrawCount(), INT32_MIN);
}

TEST(CRandomGenerator, ReseedAllGivesEachPurposeItsOwnSequence)
{
    ReseedAll();
    // The seeds come from the clock, so no exact value can be expected here, only that the two
    // differ.
    EXPECT_NE(PurposeRandNext(0), PurposeRandNext(1));
    SeedPurposeRandom(4, 5);
    // The first draw for seed 5, as in the table above: reseeding replaces whatever state
    // ReseedAll left.
    EXPECT_EQ(PurposeRandNext(4), 726643700);
    SeedMasterRandom(5);
    EXPECT_EQ(MasterRandNext(), 726643700);
}

}  // namespace

// A state written by hand: table entry i holds 1000 i, so each draw shows which two positions it
// subtracted.
TEST(CRandomGenerator, EachDrawSubtractsThePositionTwentyOneAhead)
{
    // All zeros also sets the index word and the draw counter to 0, so the first draw uses
    // position 1.
    std::vector<uint8_t> state(CRandomGenerator::kStateSize, 0);
    const auto put = [&state](size_t word, uint32_t v) {
        for (int b = 0; b < 4; ++b) state[word * 4 + size_t(b)] = uint8_t(v >> (24 - 8 * b));
    };
    // Word 0 is the index and word 1 is entry 0, which puts entry i at word 1 + i.
    for (uint32_t i = 1; i <= 55; ++i) put(1 + i, 1000 * i);
    put(1 + 30, 1000 * 9);  // entry 30 equals entry 9: the 9th draw gives 0
    CRandomGenerator random;
    ASSERT_EQ(random.LoadState(state.data(), state.size()), CRandomGenerator::kStateSize);
    std::vector<int32_t> draws;
    for (int n = 0; n < 56; ++n) draws.push_back(random.Next());
    const int32_t m = CRandomGenerator::kModulus;
    // Restates the subtraction in 64 bits, where no wrap can occur, so the expected values do not
    // rest on the arithmetic under test.
    const auto minus = [m](int64_t a, int64_t b) { return int32_t(a - b < 0 ? a - b + m : a - b); };
    EXPECT_EQ(draws[0], 1000 - 22000 + m) << "first draw: positions 1 and 22";
    EXPECT_EQ(draws[8], 0) << "equal entries give 0, never 2^31 - 1";
    EXPECT_EQ(draws[33], 34000 - 55000 + m) << "34th: positions 34 and 55";
    // Past position 34 the partner index starts again at 1, where the first draw has already been
    // stored.
    EXPECT_EQ(draws[34], minus(35000, draws[0])) << "35th: position 35 and the new entry 1";
    EXPECT_EQ(draws[55], minus(draws[0], draws[21])) << "56th: position 1 again, with the new entry 22";
    EXPECT_EQ(random.Index(), 1);
    EXPECT_EQ(random.DrawCount(), 56);
    random.NextBelow(10);
    EXPECT_EQ(random.DrawCount(), 57) << "scaled draws count too";
}
