// The battle activity values and the "%NUM%" / "%%" placeholder filling.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/scene_sub/netwidgets/netactivityvalue.h"

namespace {

// Uses a fresh machine per call and returns a marker on failure, so a refused format cannot be
// mistaken for empty output.
std::string Fill(const char* format, int32_t value, int32_t divisor)
{
    CNetworkNumberPlaceholder machine;
    char out[256] = {};
    if (!machine.FormatRow(format, out, sizeof out, value, divisor)) return "<failed>";
    return out;
}

TEST(NetworkActivityValue, PlaceholdersAndNumbers)
{
    const struct {
        const char* format;
        int32_t value, divisor;
        const char* text;
    } cases[] = {
        {"abc", 7, 1, "abc"},
        {"%%", 7, 1, "%"},
        {"a%X%b", 7, 1, "ab"},
        {"%NUM%%%", 1234, 10000, "12.34%"},
        {"%NUM%", 5, 10000, "0.05"},
        {"%NUM% wins", 1234567, 1, "1,234,567 wins"},
        {"%NUM%", 0, 1, "0"},
        {"%NUM%", 999, 0, "0"},
        {"%NUM%", 456, 50, "91.01"},
        {"", 1234, 1, "1,234"},
        // An unfinished token is dropped; "%NUM" alone is no placeholder.
        {"ab%NUM", 1, 1, "ab"},
        {"%NUMX%!", 1, 1, "!"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.format, c.value, c.divisor), c.text) << c.format;

    CNetworkNumberPlaceholder machine;
    char out[256];
    EXPECT_FALSE(machine.FormatRow(nullptr, out, sizeof out, 1, 1));
    char small[4];
    // "123,456" needs 8 bytes with its terminator, twice what the buffer has.
    EXPECT_FALSE(machine.FormatRow("%NUM%", small, sizeof small, 123456, 1)) << "\"123,456\" does not fit";

    // An overlong format is cut at 255 bytes, never past the buffers.
    const std::string longFormat = std::string(150, 'x') + "%NUM%" + std::string(150, 'y');
    const std::string filled = Fill(longFormat.c_str(), 42, 1);
    // 150 x, the two digits and the first 103 y fill the 255 characters.
    EXPECT_EQ(filled.size(), 255u);
    // Offset 148 catches the last two x, the number and the first y, showing that the number was
    // inserted whole.
    EXPECT_EQ(filled.substr(148, 5), "xx42y");
}

TEST(NetworkActivityValue, RowKindsReadTotalsAndRatios)
{
    // The block holds 256 fields of 204 bytes, over 52,000 bytes, so it lives on the heap.
    auto stats = std::make_unique<CNetworkActivityStatistics>();
    // Starting at -1 shows that the calls write both outputs, even when the result is 0.
    int32_t value = -1, divisor = -1;
    // Shares and per-slot averages with nothing to divide by read 0.
    EXPECT_EQ(GetBattleActivityValue(stats.get(), 14, &value, &divisor), ActivityValueKind::kNumber);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(divisor, 10000);
    GetBattleActivityValue(stats.get(), 20, &value, &divisor);
    EXPECT_EQ(value, 0);

    stats->fields[15].total = 321;
    stats->fields[55].total = 3;
    stats->fields[56].total = 1;
    stats->fields[90].total = 7;
    stats->fields[111].total = 1;
    stats->fields[115].total = 3;
    // Two non-zero slots in field 0 make two used matches; their values do not matter to the
    // average.
    stats->fields[0].slots[0] = 2024;
    stats->fields[0].slots[40] = 1;
    stats->extraB = 9;
    // Kinds 14 and 27 both compute 1 x 10000 / (3 + 1) = 2500, and kind 20 computes 7 x 10000 / 2
    // = 35000. Kinds 30 and -1 lie just outside the table and must give 0 with divisor 1.
    const struct {
        int32_t kind, value, divisor;
    } cases[] = {{3, 321, 1}, {8, 9, 1}, {14, 2500, 10000}, {20, 35000, 10000}, {27, 2500, 10000}, {30, 0, 1},
                 {-1, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetBattleActivityValue(stats.get(), c.kind, &value, &divisor), ActivityValueKind::kNumber) << c.kind;
        EXPECT_EQ(value, c.value) << c.kind;
        EXPECT_EQ(divisor, c.divisor) << c.kind;
    }
    EXPECT_EQ(GetBattleActivityValue(stats.get(), 0, &value, &divisor), ActivityValueKind::kDate);
    EXPECT_EQ(GetBattleActivityValue(stats.get(), 2, &value, &divisor), ActivityValueKind::kResultMarks);
    // Kind 3 read 321 above, so the 0 comes from the null block.
    GetBattleActivityValue(nullptr, 3, &value, &divisor);
    EXPECT_EQ(value, 0) << "no block";
}

}  // namespace
