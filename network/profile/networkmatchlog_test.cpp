/*
 * Checks the log's three duties: lines that keep the newest hundred values with their total,
 * filters over a small set of known matches, and the byte form. The filter test fixes the hub's
 * server time and the time zone, so this month and today mean the same on each run.
 */
#include "network/profile/networkmatchlog.h"

#include <gtest/gtest.h>

#include <numeric>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/system/rtctick.h"

namespace {

// Pushes one match: date fields 0-4, character id 5, result 10, and field 25.
void PushMatch(CNetworkMatchLog& log, int year, int month, int day, int chara, int result, int field25 = 0)
{
    // Hour 12 and minute 0 are the same for each match; the tests vary only the day.
    const int values[] = {year, month, day, 12, 0};
    for (int k = 0; k < 5; ++k) log.Push(k, uint16_t(values[k]));
    log.Push(5, uint16_t(chara));
    log.Push(10, uint16_t(result));
    log.Push(25, uint16_t(field25));
    // The 1 in these fields makes a line's total count the matches.
    for (int k : {6, 7, 8, 9, 11}) log.Push(k, 1);
}

}  // namespace

TEST(NetworkMatchLog, PushKeepsTheNewestHundredAndTheirTotal)
{
    MatchLogLine line;
    // The first value, 1, falls out at the last push; 2 to 101 remain and sum to 5150.
    for (int v = 1; v <= 101; ++v) line.Push(uint16_t(v));
    EXPECT_EQ(line.values[0], 101);
    EXPECT_EQ(line.values[99], 2);
    EXPECT_EQ(line.total, uint32_t((2 + 101) * 100 / 2));
    CNetworkMatchLog log;
    // Fields outside 0 to 255 are ignored without an error.
    log.Push(300, 5);
    log.Push(-1, 5);
    uint32_t max = 0;
    EXPECT_FALSE(log.GetMax(24, &max));
    log.Push(25, 9);
    // The smaller value is newer, but 9 is still in the line and stays the maximum.
    log.Push(25, 3);
    ASSERT_TRUE(log.GetMax(25, &max));
    EXPECT_EQ(max, 9u);
}

TEST(NetworkMatchLog, FiltersGiveThisMonthsWins)
{
    host::store::HubOptions options;
    options.serverTimeBase = 1589544000;  // 2020-05-15 12:00 UTC
    host::store::Hub hub(options);
    OnlineContext context;
    OnlineContextBinding binding(context);
    context.client = hub.Connect("local");
    // Local calendar fields follow TZ, so a fixed zone keeps the host's own setting out of the
    // dates.
    setenv("TZ", "UTC0", 1);

    CNetworkMatchLog log;
    // The matches are pushed oldest first, so the dateless one ends up at index 0.
    PushMatch(log, 2020, 4, 30, 3, 0);  // last month, won
    PushMatch(log, 2020, 5, 1, 3, 0);   // won
    PushMatch(log, 2020, 5, 15, 4, 1);  // lost, today
    PushMatch(log, 2020, 5, 14, 3, 2);  // draw
    PushMatch(log, 2020, 5, 15, 3, 0);  // won, today
    PushMatch(log, 0, 0, 0, 3, 0);      // no date

    struct Case {
        // The first five numbers go to CMatchLogFilter::Set in this order. In the first case the
        // wins of 1 and 15 May pass; the April win and the dateless one do not.
        int count, date, chara, index, result;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, 2},   // this month's wins
        {0, 2, 0, 0, 0, 2},   // today
        {0, 0, 0, 0, 0, 6},   // everything, the dateless match included
        {0, 1, 0, 0, 2, 2},   // not won: the loss and the draw
        {0, 0, 1, 4, 0, 1},   // against character 4
        {2, 0, 0, 0, 0, 1},   // at most one
        {1, 0, 0, 0, 1, 4},   // at most ten, wins
        {3, 0, 0, 0, 0, 0},   // no count
        {0, 5, 0, 0, 0, 0},   // unknown date mode
    };
    for (const Case& c : cases) {
        CMatchLogFilter filter;
        filter.Set(c.count, c.date, c.chara, c.index, c.result);
        CNetworkMatchLog filtered;
        filtered.BuildFiltered(filter, log);
        // Field 6 is 1 in each match, so this total is the number of matches that passed.
        EXPECT_EQ(int(filtered.Line(6).total), c.expected) << c.count << c.date << c.chara << c.result;
    }
    CMatchLogFilter wins;
    wins.Set(1, 1, 0, 0, 1);
    CNetworkMatchLog filtered;
    filtered.BuildFiltered(wins, log);
    EXPECT_EQ(filtered.Line(2).values[0], 15);  // newest first
    EXPECT_EQ(filtered.Line(2).values[1], 1);
    // Only two matches passed, so the third place keeps the zero of the cleared log.
    EXPECT_EQ(filtered.Line(2).values[2], 0);
    unsetenv("TZ");
}

TEST(NetworkMatchLog, WireFormKeepsStoredMaxima)
{
    CNetworkMatchLog log;
    log.Push(25, 7);
    std::vector<uint8_t> bytes(CNetworkMatchLog::kWireBytes);
    bytes::SpanWriter writer(bytes);
    log.Write(writer);
    ASSERT_EQ(writer.position(), 52232u);
    // The lines end at 256 * 204 = 52224, where the first maximum starts. It is big-endian, so the
    // fourth byte is the lowest one and 7 becomes 50.
    bytes[52224 + 3] = 50;  // a stored maximum that disagrees with line 25
    CNetworkMatchLog back;
    bytes::ByteReader reader(bytes.data(), bytes.size());
    back.Read(reader);
    EXPECT_EQ(back.Max25(), 50u);
    back.Push(25, 1);
    // A push scans the line again, and max(7, 1) replaces the stored 50.
    EXPECT_EQ(back.Max25(), 7u);
}
