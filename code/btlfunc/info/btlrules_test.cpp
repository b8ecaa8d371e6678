// The battle rules by mode and the computer level of the running battle.
#include "code/btlfunc/info/btlrules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/savedata.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/info/btlstatus.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"

namespace {

class BattleRules : public ::testing::Test {
protected:
    // The demo-battle request comes from the scene framework; the test's own word stands in.
    void SetUp() override
    {
        savedHooks_ = GetBattleSceneHooks();
        savedReplayMode_ = GetReplayControl().mode;
        GetBattleSceneHooks().demoBattleRequested = [] { return demoRequested; };
        Reset();
    }
    void TearDown() override
    {
        Reset();
        GetBattleSceneHooks() = savedHooks_;
        GetReplayControl().mode = savedReplayMode_;
    }
    static void Reset()
    {
        GetBtlRules().Reset();
        SpecialComLevel() = 4;
        GetBtlStatus().Reset();
        GetGameModeWords() = GameModeWords{};
        demoRequested = false;
        GetSaveDataSet().gameSetting.record.Reset();
        GetPcInfo(0) = BATTLE_PC_INFO{};
        GetTrainingSetting()[TRAINING_SETTING::kComLevel] = 0;
        GetNetMatchWords() = NetMatchWords{};
        GetMatchSession().onlineMode = 0;
        GetMatchStream().ClearNetworkBattle();
        // No replay recorded or played: the rules are the mode's.
        GetReplayControl().mode = CReplayControl::kModeOff;
    }
    static void Mode(int32_t mode, int32_t kind)
    {
        GetBtlStatus().battleMode = mode;
        GetBtlStatus().playKind = kind;
    }

    static inline bool demoRequested = false;

private:
    BATTLE_SCENE_HOOKS savedHooks_;
    int32_t savedReplayMode_ = CReplayControl::kModeOff;
};

}  // namespace

TEST_F(BattleRules, FilledByModeWithTheDemoOverAll)
{
    GameSettingBlock& options = GetSaveDataSet().gameSetting.record;
    options.difficulty = 3;
    options.damageLevel = 4;
    options.winCount = 3;
    options.winCountVs = 1;
    options.timeSpeed = 0;
    struct Case {
        int32_t mode, kind, bossRush;
        bool demo;
        std::vector<int32_t> expected;  // com, damage, rounds, time
    };
    const Case cases[] = {
        {0, 0, 0, false, {3, 2, 3, 0}},  // arcade
        {0, 0, 1, false, {4, 4, 3, 0}},  // boss rush: its own level, the options otherwise
        {0, 1, 0, false, {2, 2, 0, 2}},  // training with arcade rules: no rounds to win
        {0, 2, 0, false, {2, 2, 2, 2}},  {0, 4, 0, false, {2, 2, 1, 2}},
        {0, 5, 0, false, {3, 4, 3, 0}},  // story: the options
        {3, 0, 0, false, {3, 4, 1, 1}},  {4, 0, 0, false, {2, 2, 1, 2}},
        {6, 0, 0, false, {3, 4, 3, 0}},  {3, 0, 0, true, {4, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        Mode(c.mode, c.kind);
        GetBtlStatus().bossRush = c.bossRush;
        demoRequested = c.demo;
        BTL_RULES& rules = GetBtlRules();
        rules.systemVoiceId = 7;
        rules.SetFromMode();
        EXPECT_EQ((std::vector<int32_t>{rules.comLevel, rules.damageLevel, rules.roundsToWin, rules.timeSpeed}), c.expected)
            << c.mode << " " << c.kind;
        EXPECT_EQ(rules.systemVoiceId, 7) << "the system voice is not touched";
    }
    // Online: a room's player match takes the room's rounds and time; other online matches 2, 2, 2, 2.
    demoRequested = false;
    Mode(1, 0);
    NetMatchWords& net = GetNetMatchWords();
    GetMatchStream().SetNetworkBattle();
    struct Online {
        int32_t kind, rounds, time;
        std::vector<int32_t> expected;
    };
    for (const Online& o : {Online{2, 3, 4, {2, 2, 3, 4}}, {2, 5, 0, {2, 2, 2, 0}}, {1, 3, 4, {2, 2, 2, 2}}}) {
        GetMatchSession().onlineMode = o.kind;
        net.roomRounds = o.rounds;
        net.roomTime = o.time;
        BTL_RULES& rules = GetBtlRules();
        rules.SetFromMode();
        EXPECT_EQ((std::vector<int32_t>{rules.comLevel, rules.damageLevel, rules.roundsToWin, rules.timeSpeed}), o.expected)
            << o.kind << " " << o.rounds;
    }
    // The 20-byte form.
    GetBtlRules() = BTL_RULES{4, 1, 3, 0, 7};
    std::vector<uint8_t> bytes(20);
    ASSERT_EQ(GetBtlRules().SaveState(bytes), 20u);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 16, bytes.end())), (std::vector<uint8_t>{0, 0, 0, 7}));
    BTL_RULES loaded;
    ASSERT_EQ(loaded.LoadState(bytes), 20u);
    EXPECT_EQ(loaded.roundsToWin, 3);
    EXPECT_EQ(loaded.damageLevel, 1);
    EXPECT_EQ(loaded.LoadState(std::span<const uint8_t>(bytes.data(), 19)), 0u);
}

// A played replay fights by the rules it was recorded with, whatever the options say now; a
// recording keeps the rules the mode gave.
TEST_F(BattleRules, AReplayKeepsAndGivesBackItsRules)
{
    CReplayControl& control = GetReplayControl();
    const std::array<int32_t, 4> savedRules = control.replay.header.rules;
    GameSettingBlock& options = GetSaveDataSet().gameSetting.record;
    options.winCountVs = 3;
    Mode(1, -1);
    BTL_RULES& rules = GetBtlRules();

    control.mode = CReplayControl::kModeRecording;
    rules.SetFromMode();
    EXPECT_EQ(control.replay.header.rules, (std::array<int32_t, 4>{rules.comLevel, rules.damageLevel, 3, rules.timeSpeed}));

    control.mode = CReplayControl::kModePlayback;
    control.replay.header.rules = {1, 4, 1, 0};
    rules.SetFromMode();
    EXPECT_EQ((std::array<int32_t, 4>{rules.comLevel, rules.damageLevel, rules.roundsToWin, rules.timeSpeed}),
              (std::array<int32_t, 4>{1, 4, 1, 0}));

    control.replay.header.rules = savedRules;
}

TEST_F(BattleRules, ComputerLevelByModeStageAndSurvivalWins)
{
    // Training: the training menu's level, clamped.
    Mode(3, 0);
    GetBtlRules().comLevel = 1;
    for (const auto& [menu, expected] : {std::pair{-3, 0}, {3, 3}, {9, 4}}) {
        GetTrainingSetting()[TRAINING_SETTING::kComLevel] = menu;
        EXPECT_EQ(GetComLevel(), expected) << menu;
    }
    // Arcade: the first two stages one lower, never below 0.
    Mode(0, 0);
    struct Stage {
        int32_t difficulty, stage, expected;
    };
    for (const Stage& s : {Stage{0, 0, 0}, {2, 1, 1}, {2, 2, 2}, {4, 9, 4}, {2, 12, 2}}) {
        GetBtlRules().comLevel = s.difficulty;
        GetPcInfo(0).stageIndex = s.stage;
        EXPECT_EQ(GetComLevel(), s.expected) << s.difficulty << " " << s.stage;
    }
    // Survival: by the wins and the course.
    Mode(0, 4);
    struct Survival {
        int32_t course, wins, expected;
    };
    for (const Survival& s : {Survival{0, 39, 3}, {0, 40, 4}, {0, 9, 0}, {1, 5, 1}, {2, 2, 0}, {2, 3, 1}, {7, 20, 4}}) {
        GetPcInfo(0).survivalCourse = s.course;
        GetPcInfo(0).winCount = s.wins;
        EXPECT_EQ(GetComLevel(), s.expected) << s.course << " " << s.wins;
    }
    // Versus: the rules' level.
    Mode(2, 0);
    GetBtlRules().comLevel = 3;
    EXPECT_EQ(GetComLevel(), 3);
}
