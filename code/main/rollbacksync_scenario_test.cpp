// The program's own online battle under the rollback kit's sync test: a versus match of the sample
// fighters set up as a network battle, played by the program's start-up and frame (the battle scene
// with its HUD, announcers, effects, stage and music, drawn every frame), while the kit rolls back
// a long way and runs the frames again through the battle snapshot. Side 0 walks in and punches,
// side 1 walks back and punches, as the players of a room battle do, until the match is decided
// and the after-battle scene runs. A state that a frame's step changes outside the snapshot, or a
// step that reads something the snapshot does not put back (a drawing pass, a scene word, a
// counter of its own), shows as a difference at the first frame it changes; the test names the
// image sections whose bytes differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/main/match_scenario_fixture.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/ggpo/p2p.h"
#include "network/match/matchsession.h"
#include "network/match/sessionmatchglue.h"
#include "network/profile/networkprofile.h"
#include "network/profile/shownrecords.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/synctest_fixture.h"
#include "platform/sessions/sessionmatch.h"
#include "tools/sample_windemo.h"

namespace {

// The sections each peer keeps in its own time, which the two copies of a room battle do not
// compare either: the HUD, whose drawing passes step its draw counters and the gauge's slide
// offset (only drawing reads them, and a frame run again draws nothing), and the sides' player
// records, which a decided round's booking changes once its frame is confirmed (at once in a
// frame run again, a frame later in the first run).
constexpr std::array<std::string_view, 2> kOwnTimeSections = {"battle HUD", "side player records"};

bool KeptInOwnTime(size_t section)
{
    return std::find(kOwnTimeSections.begin(), kOwnTimeSections.end(), CBattleWorld::ImageSectionName(section)) !=
           kOwnTimeSections.end();
}

// One save of a frame: the battle image's sections one by one.
struct FRAME_SAVE {
    int frame = -1;
    std::vector<std::vector<uint8_t>> sections;

    void Take(int number)
    {
        frame = number;
        const CBattleWorld& battle = Battle();
        sections.resize(CBattleWorld::ImageSectionCount());
        static std::vector<uint8_t> scratch(kRollbackSnapshotBytes);
        for (size_t i = 0; i < sections.size(); ++i) {
            bytes::SpanWriter writer(scratch);
            sections[i].clear();
            if (!KeptInOwnTime(i) && battle.SaveImageSection(i, writer))
                sections[i].assign(scratch.begin(), scratch.begin() + long(writer.position()));
        }
    }
};

// Each frame's first save is kept; a save of the same frame in a re-run is compared with it,
// section by section (the snapshot's records beside the battle image, the announcers among them,
// are not compared: their animations' render words follow the drawing passes). The
// sync test saves frames 0, 1, 2, ... in order; after the save of frame n it loads frame
// n - distance and saves the frames after it again, so the frame a save belongs to follows from
// the distance. The peer's input is side 1's pad, given to the session beside the local input.
class RerunCompare {
public:
    static void Install(int distance)
    {
        distance_ = distance;
        next_ = 0;
        highest_ = -1;
        compared_ = 0;
        first_.clear();
        kept_ = GetRollbackBattleHooks();
        ROLLBACK_BATTLE_HOOKS hooks = kept_;
        hooks.saveSnapshot = &Save;
        hooks.loadSnapshot = &Load;
        hooks.buildLocalInput = &BothSides;
        SetRollbackBattleHooks(hooks);
    }
    static void Remove() { SetRollbackBattleHooks(kept_); }
    // The first frame whose re-run differed and where, empty while none did.
    [[nodiscard]] static const std::string& FirstDifference() { return first_; }
    [[nodiscard]] static int Compared() { return compared_; }

private:
    static constexpr size_t kKept = 64;

    static size_t Save(std::span<uint8_t> out, CRollbackChecksum& sum)
    {
        const size_t written = kept_.saveSnapshot(out, sum);
        // Once the battle has left, the session's remaining frames run nothing.
        if (written == 0 || GetRollbackGlueState().simulationStopped || !first_.empty()) return written;
        const int frame = next_++;
        FRAME_SAVE& first = saves_[size_t(frame) % kKept];
        if (frame > highest_) {
            highest_ = frame;
            first.Take(frame);
            return written;
        }
        if (first.frame != frame) return written;
        FRAME_SAVE again;
        again.Take(frame);
        ++compared_;
        if (again.sections == first.sections) return written;
        std::ostringstream text;
        text << "session frame " << frame << " (battle logic frame " << Battle().status.logicFrames << "):";
        for (size_t i = 0; i < again.sections.size(); ++i) {
            const std::vector<uint8_t>& a = first.sections[i];
            const std::vector<uint8_t>& b = again.sections[i];
            if (a == b) continue;
            const auto [at, ignored] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
            text << " section \"" << CBattleWorld::ImageSectionName(i) << "\" from byte " << (at - a.begin()) << " of "
                 << a.size() << ";";
        }
        first_ = text.str();
        return written;
    }
    static bool Load(std::span<const uint8_t> in)
    {
        next_ = highest_ - distance_ + 1;
        return kept_.loadSnapshot(in);
    }
    static void BothSides(uint8_t out[16])
    {
        kept_.buildLocalInput(out);
        uint8_t remote[kRollbackInputBytes];
        BuildRollbackSideInput(1, remote);
        if (GGPOSession* session = GetRollbackSession()) session->AddLocalInput(2, remote, sizeof remote);
    }

    static inline ROLLBACK_BATTLE_HOOKS kept_{};
    static inline int distance_ = 1, next_ = 0, highest_ = -1, compared_ = 0;
    static inline std::array<FRAME_SAVE, kKept> saves_{};
    static inline std::string first_;
};

class RollbackSyncScenario : public MatchScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddWinDemoSampleData(data);
    }
    void TearDown() override
    {
        EndTheSession();
        MatchScenario::TearDown();
    }

    // The versus match between pads 0 and 1 becomes a network battle, side 0 the local player,
    // under a sync-test session that rolls back `distance` frames; the versus screen is loading
    // the battle.
    void StartTheSession(int distance)
    {
        MatchStream& stream = GetMatchStream();
        stream.SetNetworkBattle();
        stream.localSide = 0;
        stream.remoteSide = 1;
        GetMatchSession().role = 1;
        Battle().status.localSide = 0;
        AdoptSyncTestSession(distance, 0);
        RerunCompare::Install(distance);
        installed_ = true;
    }
    void EndTheSession()
    {
        if (!installed_) return;
        installed_ = false;
        RerunCompare::Remove();
        CloseRollbackSession();
        MatchStream& stream = GetMatchStream();
        stream.ClearNetworkBattle();
        stream.localSide = stream.remoteSide = -1;
        GetMatchSession().onlineMode = 0;
        GetMatchSession().role = -1;
    }

    // From boot to the battle's end: pads 0 and 1 pick the sides, the match becomes a network
    // battle while the versus screen loads it, and the sides fight as the room's players do
    // (side 0: 8 frames right, a punch, 3 frames still; side 1 the same to the left) until the
    // battle scene is left.
    void PlayTheMatch(int distance)
    {
        EnterVersusSelect(false);
        ASSERT_NO_FATAL_FAILURE(PickBothSides(1));
        StartTheSession(distance);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
        // A room's battle: the lobby kind the battle's wait and booking read.
        GetMatchSession().onlineMode = 2;
        while (GetSceneState().sceneId == kSceneBattle && battleFrames_ < kFrameLimit) {
            const int phase = battleFrames_++ % 12;
            const uint16_t punch = phase == 8 ? uint16_t(host::kPadX) : uint16_t(0);
            Step({phase < 8 ? uint16_t(host::kPadRight) : punch, phase < 8 ? uint16_t(host::kPadLeft) : punch});
        }
    }

    static constexpr int kFrameLimit = 40000;
    bool installed_ = false;
    int battleFrames_ = 0;
};

// Rolling back as far as the kit predicts (15 frames): every frame of the battle runs again from
// its snapshot and ends as it did the first time, through the rounds' hand-overs, up to the
// match's end and the after-battle scene.
TEST_F(RollbackSyncScenario, TheProgramsOnlineBattleRunsIdenticallyUnderLongRollbacks)
{
    const int distance = GGPO_MAX_PREDICTION_FRAMES;
    // The session's match record with its two players, as the online menu leaves it.
    CSessionMatch& record = SessionMatchRecord();
    record.Init();
    record.UseTwoPlayers();
    // Side 0 shows its games played with character 0.
    CNetworkPlayerProfile& side0 = GetSideProfile(0);
    side0.shownKinds[0] = kShownPlayed;
    side0.shownValues[0][0] = 0;
    side0.entry.valid = 1;
    side0.entry.charaIndex = 0;
    side0.stored.versusStats[0].played[kProfileTotalIndex] = 5;
    ASSERT_NO_FATAL_FAILURE(PlayTheMatch(distance));
    EXPECT_EQ(RerunCompare::FirstDifference(), "") << "rolling back " << distance << " frames";
    EXPECT_GT(RerunCompare::Compared(), battleFrames_ / 2) << "frames run again and compared";
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo) << "the match was not decided in " << battleFrames_ << " frames";
    const CBattleWorld& w = Battle();
    EXPECT_GE(w.roundWins.roundIndex, 1) << "a second round followed the first";
    const int32_t winner = w.roundFlow.winnerSide;
    // The after-battle scene runs its steps.
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    // The first side wrote the ranks into the match record on its way into the after-battle
    // scene; with no match created on the storefront the report ends at once without a match id.
    EXPECT_EQ(record.GetResult(0), winner == 1 ? 2 : 1) << "winner " << winner;
    EXPECT_EQ(record.GetResult(1), winner == 0 ? 2 : 1) << "winner " << winner;
    EXPECT_EQ(record.Error(), -9992);
    record.Init();
    EXPECT_EQ(GetSideProfile(0).shownValues[0][0], 5u) << "the shown records were evaluated after the battle";
    ClearSideProfile(0);
}

}  // namespace
