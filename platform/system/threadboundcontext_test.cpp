#include "platform/system/threadboundcontext.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct PeerRecord {
    static constexpr const char* kBoundContextName = "peer record (test binding)";
    int value = 0;
};
using PeerRecords = ThreadBoundContext<PeerRecord>;

TEST(ThreadBoundContext, AThreadReachesItsBindingElseTheProgramsOwn)
{
    PeerRecords::Program().value = 1;
    PeerRecord peer{.value = 2};
    {
        PeerRecords::Binding binding(peer);
        EXPECT_EQ(PeerRecords::Current().value, 2);
        {
            // Binding the program's own on another thread is no peer of its own.
            std::thread([] {
                PeerRecords::Binding program(PeerRecords::Program());
                EXPECT_EQ(PeerRecords::Current().value, 1);
            }).join();
        }
    }
    EXPECT_EQ(PeerRecords::Current().value, 1);
}

TEST(ThreadBoundContextDeathTest, AnUnboundThreadBesideABoundPeerStopsAndNamesTheContext)
{
    if (!ContextChecksOn()) GTEST_SKIP() << "the check is on in debug builds and with ZV_CONTEXT_CHECKS=1";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            PeerRecord peer;
            PeerRecords::Binding binding(peer);
            std::thread([] { (void)PeerRecords::Current(); }).join();
        },
        "no peer record \\(test binding\\) bound");
}

}  // namespace
