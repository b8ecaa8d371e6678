/*
 * Checks the connection-quality text column by column: round trip, jitter and loss at ordinary
 * values, at their caps and with the markers for unknown and left out, then the cut in a short
 * buffer.
 */
#include "network/transport/rttprobe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Ping(int32_t roundTrip, uint32_t jitter, uint32_t loss)
{
    char text[64];
    const int32_t length = FormatPingText(text, sizeof text, roundTrip, jitter, loss);
    // Checked for each case, so the returned length must agree with the text written.
    EXPECT_EQ(length, int32_t(std::string(text).size()));
    return text;
}

TEST(PingText, RoundTripJitterAndLossColumns)
{
    struct Case {
        int32_t roundTrip;
        uint32_t jitter, loss;
        const char* text;
    };
    const Case cases[] = {
        {12345, 2000, 0, " 12ms +-2  ( 0%)"},
        {-1, uint32_t(-1), uint32_t(-1), "---ms +-   (--%)"},
        {999999, 150000, 250, "999ms +-99 (99%)"},  // each column at its cap
        {500, 10000, 7, "  1ms +-10 ( 7%)"},        // under a millisecond shows 1
        {0, uint32_t(-2), uint32_t(-2), "  1ms"},     // -2 leaves a column out
        {45000, uint32_t(-2), 12, " 45ms (12%)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ping(c.roundTrip, c.jitter, c.loss), c.text) << c.roundTrip;
}

TEST(PingText, ShortBufferIsCutAndTerminated)
{
    char text[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // Six bytes hold five characters and the terminator, while the whole text " 12ms +-2  ( 0%)"
    // has 16.
    EXPECT_EQ(FormatPingText(text, sizeof text, 12345, 2000, 0), 16) << "the full length is still returned";
    EXPECT_STREQ(text, " 12ms");
    EXPECT_EQ(FormatPingText(nullptr, 0, -1, uint32_t(-2), uint32_t(-2)), 5);
}

}  // namespace
