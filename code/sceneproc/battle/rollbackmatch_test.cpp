// Two game processes play one battle under the rollback session over the local storefront service,
// with latency, jitter and loss on the link: each process sets the session up through the rank
// match's battle connection set-up and the versus screen's connection wait, runs its own battle, feeds its side's
// scripted pad input into the session, simulates wrong predictions again, and both must agree on
// the state of every frame that the session has confirmed.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/savedata/savedata.h"
#include "host/storefront_client.h"
#include "host/storefront_service.h"
#include "network/match/matchsession.h"
#include "network/rollback/rollbackglue.h"
#include "platform/storefront/onlinecontext.h"

namespace {

using namespace battletest;

constexpr int32_t kFrames = 1200;

// What a peer process reports: the checksums of the confirmed frames 0..n-1, its rollbacks, and
// whether it got there.
struct PeerReport {
    int32_t status = -1;  // 0 played every frame
    int32_t delay = -1;   // the frame delay the session was set up with
    uint32_t rollbacks = 0;
    int32_t confirmed = 0;
    std::array<int32_t, kFrames> checksums{};
};

// The scripted pad of a side for a battle frame: a direction that changes every few frames and a
// button pattern, different on each side, so the peer's input keeps changing and predictions fail.
void ScriptPad(int side, int frame)
{
    PadBlock& pad = GetSecondaryPadInput().Block(GetPlayerPad(side));
    const int step = frame / (side == 0 ? 7 : 11);
    pad.direction = kNeutralDirectionWord | uint32_t(1 + (step * 3 + side) % 9);
    for (int j = 0; j < 4; ++j) pad.buttons[j] = uint8_t(((step + j + side) % 5) == 0 ? 1 : 0);
}

PeerReport PlayAsPeer(int side, uint16_t port, const host::store::Hub::Credentials& self, host::store::StoreId other)
{
    PeerReport report;
    OnlineContext context;
    std::string why;
    context.client = host::store::ConnectToServiceAs(port, self.id, self.secret, &why);
    if (!context.client) {
        report.status = 1;
        return report;
    }
    OnlineContextBinding binding(context);

    SyntheticBattle b;
    // A rank match against the other process, as the match session leaves it once the sides are
    // decided; the input delay comes from the opponent's connection value.
    MatchSession& match = GetMatchSession();
    match.onlineMode = 1;
    match.stream.SetNetworkBattle();
    match.stream.localSide = side;
    match.stream.opponent.accountId = other;
    match.stream.BindPeer(match.stream.opponent, 4);
    AssignPlayerPad(side, 0, 0);  // each player holds the first pad of their own machine
    ConnectBattleOnline(b.world);

    // The versus screen's connection wait: the set-up builds the rank match's endpoints and starts
    // the session; the wait polls it without running battle frames until it has synchronised.
    ROLLBACK_CONNECTION_WAIT& wait = GetRollbackConnectionWait(false);
    wait.Reset();
    wait.Prepare();
    wait.Begin();
    if (GetRollbackSession() == nullptr) {
        report.status = 4;
        return report;
    }
    bool waiting = true;
    while (waiting) {
        PollRollbackSession(false);
        waiting = wait.Update();
        if (wait.state == 4) {
            report.status = 5;  // no connection within 900 frames
            return report;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    report.delay = GetRollbackFrameDelay();

    int32_t nextConfirmed = 0;
    int32_t played = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (nextConfirmed < kFrames && std::chrono::steady_clock::now() < deadline) {
        PollRollbackSession(true);
        ScriptPad(side, played);
        if (RollbackFrameStep() != kRollbackWait) ++played;
        // The peer's inputs can be confirmed ahead of this process's own frames: only frames run
        // here have a saved state.
        const int32_t confirmed = std::min(GetRollbackSession()->LastConfirmedFrame(), played);
        for (; nextConfirmed <= confirmed && nextConfirmed < kFrames; ++nextConfirmed) {
            if (!RollbackSavedChecksum(nextConfirmed, report.checksums[size_t(nextConfirmed)])) {
                report.status = 2;  // a confirmed frame whose save is gone
                report.confirmed = nextConfirmed;
                return report;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    report.confirmed = nextConfirmed;
    report.rollbacks = GetRollbackGlueState().rollbacks;
    report.status = nextConfirmed >= kFrames ? 0 : 3;
    CloseRollbackSession();
    return report;
}

TEST(RollbackMatch, TwoProcessesAgreeOnEveryConfirmedFrameOverALossyLink)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv_rollback_match_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    host::store::ServiceOptions options;
    options.folder = folder.string();
    options.hub.manualClock = false;
    host::store::Service service(options);
    ASSERT_TRUE(service.Start());
    host::store::Hub& hub = service.GetHub();
    hub.SetLatencyMs(60);
    hub.SetJitterMs(20);
    hub.SetLossPercent(3);
    const std::array<host::store::Hub::Credentials, 2> users{hub.RegisterUser("side one"), hub.RegisterUser("side two")};

    std::array<int, 2> reads{};
    std::array<pid_t, 2> children{};
    for (int side = 0; side < 2; ++side) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        children[size_t(side)] = fork();
        ASSERT_GE(children[size_t(side)], 0);
        if (children[size_t(side)] == 0) {
            close(fds[0]);
            const PeerReport r = PlayAsPeer(side, service.Port(), users[size_t(side)], users[size_t(1 - side)].id);
            const char* p = reinterpret_cast<const char*>(&r);
            for (size_t done = 0; done < sizeof r;) {
                const ssize_t n = write(fds[1], p + done, sizeof r - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            _exit(0);
        }
        close(fds[1]);
        reads[size_t(side)] = fds[0];
    }

    std::array<PeerReport, 2> reports;
    for (int side = 0; side < 2; ++side) {
        char* p = reinterpret_cast<char*>(&reports[size_t(side)]);
        size_t done = 0;
        while (done < sizeof(PeerReport)) {
            const ssize_t n = read(reads[size_t(side)], p + done, sizeof(PeerReport) - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(reads[size_t(side)]);
        int status = 0;
        waitpid(children[size_t(side)], &status, 0);
        ASSERT_EQ(done, sizeof(PeerReport)) << "side " << side << " reported nothing";
    }
    service.Stop();
    std::filesystem::remove_all(folder);

    for (int side = 0; side < 2; ++side) {
        const PeerReport& r = reports[size_t(side)];
        EXPECT_EQ(r.status, 0) << "side " << side << " confirmed " << r.confirmed << " frames";
        EXPECT_EQ(r.delay, 2) << "side " << side;
        EXPECT_GT(r.rollbacks, 0u) << "side " << side << ": the lossy link makes predictions fail";
        RecordProperty("rollbacks_side_" + std::to_string(side), int(r.rollbacks));
    }
    int32_t firstDifference = -1;
    for (int32_t f = 0; f < kFrames && firstDifference < 0; ++f) {
        if (reports[0].checksums[size_t(f)] != reports[1].checksums[size_t(f)]) firstDifference = f;
    }
    EXPECT_EQ(firstDifference, -1) << "the peers' battles differ from this confirmed frame on";
}

}  // namespace
