#include "code/talk/talkplayer.h"

#include <gtest/gtest.h>

#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {


uint32_t g_input = 0;
TalkRouteContext g_route;
int32_t g_versusQuick = -1, g_titleEntry = -1;

class TalkPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab", "cd"}));
        g_input = 0;
        g_route = TalkRouteContext{0, 0, 0, 1, -1};
        g_versusQuick = g_titleEntry = -1;
        TalkHostHooks hooks;
        hooks.route = [] { return g_route; };
        hooks.input = [] { return g_input; };
        hooks.toVersus = [](int32_t quick, int32_t) { g_versusQuick = quick; };
        hooks.toTitle = [](int32_t entry) { g_titleEntry = entry; };
        SetTalkHostHooks(hooks);
        TalkPending() = 0;
        TalkFollowUpCode() = 0;
        TalkStageRequest() = -1;
    }
    void TearDown() override
    {
        EndTalk();
        SetTalkHostHooks({});
        GetBtlCharaTable().Release();
    }

    // One frame of the talk with the given input.
    bool Step(uint32_t input)
    {
        g_input = input;
        return UpdateTalkAndCheckEnd();
    }

    TempDataFolder folder;
    CFakeTableSource source;
};

TEST_F(TalkPlayer, ScriptPathsBySetChapterAndNumbers)
{
    struct Case {
        int32_t set, number, second, chapter;
        const char* path;
    };
    const Case cases[] = {
        {0, 40, -1, -1, "BattleRes/talk/script/ab/talk_ab_40.txt"},
        {0, 40, -1, 2, "BattleRes/talk/script/ab_02/talk_ab_02_40.txt"},
        {0, 40, -1, 0, "BattleRes/talk/script/ab_00/talk_ab_00_40.txt"},
        {0, 5, -1, -1, "BattleRes/talk/script/ab/talk_ab_05.txt"},
        {0, 123, -1, -1, "BattleRes/talk/script/ab/talk_ab_123.txt"},
        {6, 40, -1, 3, "BattleRes/talk/script/98br/ab/br_talk_ab_40.txt"},
        {0, 60, 1, -1, "BattleRes/talk/script/ab/talk_ab_60_01.txt"},
        {0, 60, 1, 2, "BattleRes/talk/script/ab_02/talk_ab_02_60_01.txt"},
        {6, 60, 1, 2, "BattleRes/talk/script/98br/ab/br_talk_ab_60_01.txt"},
        {5, 60, 1, -1, ""},
        {1, 40, -1, -1, ""},
        {8, 40, -1, -1, ""},
    };
    for (const Case& c : cases) {
        std::string path = "stale";
        const bool built = c.second < 0 ? BuildTalkScriptPath(c.set, 0, c.number, c.chapter, path)
                                        : BuildTalkScriptPathPair(c.set, 0, c.number, c.second, c.chapter, path);
        EXPECT_EQ(built, c.path[0] != '\0') << c.path;
        EXPECT_EQ(path, c.path) << c.set << " " << c.number;
    }
    std::string path;
    EXPECT_FALSE(BuildTalkScriptPath(0, 7, 40, -1, path)) << "no such character";
}

TEST_F(TalkPlayer, KindFlagsAndFileNameFlags)
{
    CTalkManager talk;
    const std::pair<int32_t, uint32_t> kinds[] = {{0, 0x1}, {1, 0x10}, {2, 0x2}, {3, 0x20}, {4, 0x10004},
                                                  {5, 0x4}, {6, 0x10008}, {7, 0x8}, {8, 0x100}, {12, 0x1}};
    for (const auto& [kind, flags] : kinds) {
        talk.SetTalkKind("x", kind);
        EXPECT_EQ(talk.talkFlags, flags) << kind;
    }
    const std::pair<const char*, uint32_t> names[] = {{"a/talk_ab_80.txt", 0x10204},
                                                      {"a/br_talk_ab_80.txt", 0x10208},
                                                      {"a/br_talk_ab_95.txt", 0x208},
                                                      {"a/talk_ab_90_07.txt", 0x204},
                                                      {"a/talk_ab_40.txt", 0x200}};
    for (const auto& [name, flags] : names) {
        talk.endKind = 3;
        talk.SetTalkKind(name, 9);
        EXPECT_EQ(talk.talkFlags, flags) << name;
        EXPECT_EQ(talk.endKind, 0);
    }
}

TEST_F(TalkPlayer, PagesWaitForConfirmAndTheStageRequestIsKept)
{
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt",
                 "// a note with \\k in it\nFirst page\\k/* skipped \\p /* nested */ still skipped */"
                 "@LOAD_BATTLE_BG@<7>Second page\\pThird\\e never read\\k");
    PrepareTalkManager(0);
    ASSERT_TRUE(SelectStageTalk(0, 0, 1, 1, -1, 0));
    CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->talkFlags, 0x2u);
    talk->Start();
    EXPECT_EQ(talk->state, 1);
    EXPECT_EQ(talk->stageDrawing, 1) << "an intro talk shows the battle behind it";
    EXPECT_FALSE(Step(0));
    EXPECT_EQ(TalkStageRequest(), -1) << "the stage command lies after the first wait";
    EXPECT_EQ(talk->page, "\nFirst page") << "the comment is not shown";
    EXPECT_FALSE(Step(kTalkInputConfirm));
    EXPECT_EQ(TalkStageRequest(), 7);
    EXPECT_EQ(talk->page, "Second page") << "a new page without the comment and the command";
    EXPECT_FALSE(Step(0));
    EXPECT_TRUE(Step(kTalkInputConfirm)) << "the end escape ends the talk";
    EXPECT_TRUE(IsTalkFinished());
}

TEST_F(TalkPlayer, StartSkipsToTheEnd)
{
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "One\\kTwo\\kThree\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    EXPECT_FALSE(Step(kTalkInputConfirm));
    EXPECT_TRUE(Step(kTalkInputStart));
    EXPECT_EQ(GetTalkManager()->talkFlags, 0x10u);
}

TEST_F(TalkPlayer, NumberedStartsTryTheOpponentsTalkAndFailWithoutOne)
{
    // Battle index 2 with offset 1: talk 60 numbered 03 first, then talk 61 with the opponent.
    g_route.battleIndex = 2;
    folder.Write("BattleRes/talk/script/ab/talk_ab_61_01.txt", "x");
    ASSERT_EQ(StartTalk60(0, 1), 1);
    EXPECT_EQ(GetTalkManager()->scriptPath, "BattleRes/talk/script/ab/talk_ab_61_01.txt");
    folder.Write("BattleRes/talk/script/ab/talk_ab_60_03.txt", "x");
    ASSERT_EQ(StartTalk60(0, 1), 1);
    EXPECT_EQ(GetTalkManager()->scriptPath, "BattleRes/talk/script/ab/talk_ab_60_03.txt");

    EXPECT_EQ(StartTalk40(0), 0);
    EXPECT_EQ(GetTalkManager(), nullptr) << "a failed start ends the player";
    // Outside the route the opponent is -1: the fallback is the name without a second number.
    g_route.opponent = -1;
    folder.Write("BattleRes/talk/script/ab/talk_ab_41.txt", "x");
    EXPECT_EQ(StartTalk40(0), 1);
    // Story play builds no numbered path.
    g_route.scriptSet = 5;
    EXPECT_EQ(StartTalk40(0), 0);
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "x");
    EXPECT_EQ(StartTalk00(0), 0);
    g_route.scriptSet = 0;
    EXPECT_EQ(StartTalk00(0), 1);
    EXPECT_TRUE(TalkFile50Exists(0, 0, 1, 1, -1) == false);
    folder.Write("BattleRes/talk/script/ab/talk_ab_51_01.txt", "x");
    EXPECT_TRUE(TalkFile50Exists(0, 0, 1, 1, -1));
}

TEST_F(TalkPlayer, UnreadableScriptFailsAndVersusEntriesMarkTheTalkPending)
{
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "");
    ASSERT_EQ(StartTalk00(0), 1);
    EXPECT_TRUE(IsTalkFailed()) << "an empty script cannot be read";
    EndTalk();

    EXPECT_EQ(EnterVersusFromTalk256(), 1);
    EXPECT_EQ(TalkPending(), 1);
    EXPECT_EQ(TalkFollowUpCode(), 256);
    EXPECT_EQ(g_versusQuick, 1);
    EnterVersusFromTalk257(1);
    EXPECT_EQ(TalkFollowUpCode(), 258);

    PrepareTalkManager(0);
    EXPECT_EQ(ApplyTalkExitRequest(), 0);
    GetTalkManager()->endKind = 6;
    EXPECT_TRUE(IsTalkLeaveRequested());
    EXPECT_EQ(ApplyTalkExitRequest(), 0) << "end kind 6 leaves the scene alone";
    GetTalkManager()->endKind = 7;
    EXPECT_EQ(ApplyTalkExitRequest(), 1);
    EXPECT_EQ(g_titleEntry, 10000);
}

}  // namespace
