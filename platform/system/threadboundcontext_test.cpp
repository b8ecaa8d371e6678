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

TEST(ThreadBoundContext, AThreadBindsWhatItsStarterHadBoundAndNothingForNone)
{
    PeerRecord peer{.value = 3};
    PeerRecords::Binding binding(peer);
    std::thread([starter = PeerRecords::Bound()] {
        PeerRecords::Binding inherited(starter);
        EXPECT_EQ(PeerRecords::Bound(), starter);
        {
            // A null binding keeps what the thread had.
            PeerRecords::Binding none(static_cast<PeerRecord*>(nullptr));
            EXPECT_EQ(PeerRecords::Current().value, 3);
        }
    }).join();
    std::thread([] {
        EXPECT_EQ(PeerRecords::Bound(), nullptr);
        // The program's own, bound for the thread's life, is no peer of its own: reached without
        // the check while the peer above is bound.
        PeerRecords::BindProgramForThread();
        EXPECT_EQ(&PeerRecords::Current(), &PeerRecords::Program());
    }).join();
}

// A kind whose contexts travel to the threads their holders start.
struct MatchRecord {
    static constexpr const char* kBoundContextName = "match record (test binding)";
    ContextTravelsToStartedThreads<MatchRecord> travels;
    int value = 0;
};
using MatchRecords = ThreadBoundContext<MatchRecord>;

TEST(StarterContexts, AStartedThreadWorksOnItsStartersContextOfEachTravellingKindOnly)
{
    MatchRecord match;
    PeerRecord peer;
    {
        MatchRecords::Binding matchBinding(match);
        PeerRecords::Binding peerBinding(peer);
        std::thread(OnStartersContexts([&] {
            EXPECT_EQ(MatchRecords::Bound(), &match);
            // A kind that does not travel stays the started thread's own business.
            EXPECT_EQ(PeerRecords::Bound(), nullptr);
        })).join();
    }
    // A starter with none bound hands none on.
    std::thread(OnStartersContexts([] { EXPECT_EQ(MatchRecords::Bound(), nullptr); })).join();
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
