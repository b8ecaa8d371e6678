// Restarting the running round while a replay is recorded and while it is played. A versus match
// against the computer, played with scripted pads, has its first round restarted part way by the
// battle's restart command; the match is fought to its end, its replay saved as a file and played
// back: every round ends as it ended in the match, and the match with the same round results. The
// playback restarts its first round with the previous-round button (there is no round before) and
// its second round by the restart command; each restarted round starts from its block's round
// results and plays on as recorded.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/main/match_scenario_fixture.h"
#include "code/replay/replaycontrol.h"
#include "code/replay/replayname.h"
#include "code/scene/mainmenu/mainmenu.h"
#include "code/sceneproc/replays/replaysetup.h"

namespace {

// The battle's command that restarts the running round.
constexpr int32_t kRestartRoundCommand = 200;

class ReplayRestartScenario : public MatchScenario {
protected:
    void SetUp() override
    {
        MatchScenario::SetUp();
        BattleReplayControl().Init();
    }
    void TearDown() override
    {
        GetReplaySeekControl().Reset();
        BattleReplayControl().Init();
        MatchScenario::TearDown();
    }

    // How each round ended (both fighters' health on the round's last fight frame) and the round
    // results the match ended with.
    struct MatchOutcome {
        std::map<int32_t, std::array<int32_t, 2>> roundEnds;
        std::array<int32_t, 2> results{};

        void Keep()
        {
            if (GetSceneState().sceneId != kSceneBattle) return;
            CBattleWorld& w = Battle();
            results = {w.roundWins.side[0].count, w.roundWins.side[1].count};
            if (!BattleReplayControl().IsFightRunning()) return;
            roundEnds[w.roundWins.roundIndex] = {w.Player(0).health, w.Player(1).health};
        }
    };

    // The frames of inputs a block holds for a slot.
    static int32_t RecordedFrames(int block, int slot)
    {
        int32_t frames = 0;
        for (const REPLAY_INPUT_ELEMENT& e : BattleReplayControl().replay.Blocks().at(size_t(block)).streams[size_t(slot)].elements)
            frames += e.run;
        return frames;
    }
    // The battle's round results as the replay's current block holds them.
    static void ExpectBlockResults(const char* when)
    {
        const CReplayControl& control = BattleReplayControl();
        const REPLAY_INPUT_BLOCK& block = control.replay.Blocks().at(size_t(control.replay.currentBlock));
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(Battle().roundWins.side[size_t(side)].count, block.round.sides[size_t(side)].count) << when << ", side " << side;
    }
};

TEST_F(ReplayRestartScenario, ARestartedRoundIsRecordedAgainAndThePlaybackRestartsFromItsBlock)
{
    PickVersusTheComputer();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    ASSERT_TRUE(RunUntil([] { return GetBattleIntro().state >= 2; }, 3000));
    CReplayControl& control = BattleReplayControl();
    ASSERT_TRUE(control.IsRecording());

    static constexpr uint16_t kPattern[] = {host::kPadRight, host::kPadRight, host::kPadA, host::kPadLeft,
                                            host::kPadX,     host::kPadUp,    0,           host::kPadB};
    // The match: pad 0 walks, jumps and attacks in a fixed pattern. At the first round's fight
    // frame 300 the round restarts.
    MatchOutcome recorded;
    int32_t firstRoundFrames = 0;
    bool restarted = false;
    for (int i = 0; i < 40000 && GetSceneState().sceneId == kSceneBattle; ++i) {
        Step({kPattern[(i / 9 + 2) % 8]});
        recorded.Keep();
        if (restarted || Battle().roundWins.roundIndex != 0 || !control.IsFightRunning()) continue;
        if (++firstRoundFrames < 300) continue;
        ASSERT_GE(RecordedFrames(0, 0), 300);
        Battle().g.BattleEndCommand = kRestartRoundCommand;
        Step({kPattern[(i / 9 + 2) % 8]});
        restarted = true;
        EXPECT_EQ(control.replay.currentBlock, 0) << "the same round again";
        EXPECT_LT(RecordedFrames(0, 0), 10) << "its inputs are recorded again";
        ExpectBlockResults("the restarted first round");
    }
    ASSERT_TRUE(restarted);
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    ASSERT_GE(recorded.roundEnds.size(), 2u) << "the match has a second round";
    ASSERT_EQ(control.replay.BlockCount(), int32_t(recorded.roundEnds.size())) << "a block per round";

    // The replay saved as a file, as the end menu saves it; back to the main menu.
    std::string written;
    ASSERT_TRUE(control.SaveToFolder(kReplayFolder, "restarted.rep", &written));
    ASSERT_NO_FATAL_FAILURE(LeaveEndMenuForTheMainMenu());
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3 || CMainMenuCS::Instance().state == 7; }));

    // The file played back, as the replay browser plays a chosen file.
    ASSERT_TRUE(LoadReplayForPlayback(written.substr(written.rfind('/') + 1)));
    SetupBattleFromReplay();
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    ASSERT_TRUE(control.IsPlaying());
    CReplaySeekControl& seek = GetReplaySeekControl();
    MatchOutcome played;
    // The first round: at frame 100 the previous-round button (P on the keyboard) has no round
    // before, so it restarts the round.
    ASSERT_TRUE(RunUntil([&] {
        played.Keep();
        return seek.frameCounter >= 100;
    }, 3000));
    ASSERT_EQ(Battle().roundWins.roundIndex, 0);
    const int32_t blockFrames = RecordedFrames(0, 0);
    Key('P', true);
    Step();
    Key('P', false);
    Step();
    ASSERT_TRUE(RunUntil([&] { return seek.frameCounter < 100; }, 10)) << "the round starts again";
    EXPECT_EQ(control.replay.currentBlock, 0);
    ExpectBlockResults("the played first round restarted");
    EXPECT_EQ(RecordedFrames(0, 0), blockFrames) << "a playback keeps the block's inputs";
    // The second round: at frame 200 the restart command.
    ASSERT_TRUE(RunUntil([&] {
        played.Keep();
        return Battle().roundWins.roundIndex == 1 && control.IsFightRunning() && seek.frameCounter >= 200;
    }, 40000));
    Battle().g.BattleEndCommand = kRestartRoundCommand;
    Step();
    EXPECT_EQ(control.replay.currentBlock, 1);
    ExpectBlockResults("the played second round restarted");
    EXPECT_EQ(Battle().roundWins.side[0].count + Battle().roundWins.side[1].count, 1) << "the first round's result";
    for (int i = 0; i < 40000 && GetSceneState().sceneId == kSceneBattle; ++i) {
        Step();
        played.Keep();
    }
    ASSERT_NE(GetSceneState().sceneId, kSceneBattle) << "the replay ends with its last round";
    EXPECT_EQ(played.roundEnds, recorded.roundEnds) << "every round ends as in the match";
    EXPECT_EQ(played.results, recorded.results) << "the match's round results";
}

}  // namespace
