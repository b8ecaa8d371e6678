#include "network/transport/ratelimitedlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// A burst of refusals writes ten lines in its second and drops the rest: a flooding peer cannot
// flood the log.
TEST(RateLimitedLog, ABurstWritesTenLines)
{
    CRateLimitedLog log("RateLimitedLogTest");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 25; ++i) log.Write(__LINE__, "refusal %d", i);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 10);
    EXPECT_NE(written.find("refusal 9\n"), std::string::npos);
    EXPECT_EQ(written.find("refusal 10\n"), std::string::npos);
}
