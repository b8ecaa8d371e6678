/*
 * Runs talk script commands as text through a CTalkManager and checks two things: how much of the
 * text a command takes, and what it leaves in the manager's state. Run hands the text to
 * RunObjectCommand and returns the rest; Frames then steps the pictures, so that a test can look
 * at a fade or a slide at a chosen frame. What the manager asks of the game goes through the
 * global host hooks, which SetUp installs and TearDown empties; some tests put recording hooks on
 * top. Within a test the commands build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "code/talk/talkpictures_fixture.h"
#include "code/talk/talkplayer.h"

namespace {

// Kept at namespace scope because the route hook captures nothing. The hook copies it at each
// call, so a test may change a field after SetUp and the next command that asks for the route sees
// it.
TalkRouteContext g_commandRoute;

// A talk player over the fixture's pictures and layout, its route given by the test.
class TalkCommands : public TalkPictureFolder {
protected:
    void SetUp() override
    {
        TalkPictureFolder::SetUp();
        g_commandRoute = TalkRouteContext{};
        TalkHostHooks hooks;
        hooks.route = [] { return g_commandRoute; };
        SetTalkHostHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks are global and outlive the fixture, so they are emptied here; otherwise other
        // suites in the same program would still be given this route.
        SetTalkHostHooks({});
        TalkPictureFolder::TearDown();
    }

    // Runs one command; what follows it in the text.
    std::string Run(const std::string& command)
    {
        const char* text = command.c_str();
        const char* after = talk.RunObjectCommand(text, text + command.size());
        // Null means that no command took the text, which is kept apart from "", a command that
        // used the text up. The rest is copied into a string because it points into the buffer of
        // the command.
        return after == nullptr ? "<unmatched>" : std::string(after);
    }
    void Frames(int32_t count)
    {
        // Colour layers, the shake and the notice are not stepped here, so they stay as their
        // commands left them.
        for (int32_t i = 0; i < count; ++i) {
            for (CTalkChara& chara : talk.screen.charas) chara.Update();
            for (CTalkEventCG& picture : talk.screen.eventCgs) picture.Update();
            talk.screen.background.Update();
        }
    }

    // Google Test builds a new fixture for each test, so slots, flags and waits start fresh; only
    // the globals carry over.
    CTalkManager talk;
};

TEST_F(TalkCommands, ArgumentListsAreReadStrictly)
{
    // Signs and blanks are read; reading goes on after the ">".
    EXPECT_EQ(Run("@CHARA_IN@< 0 , 0, 0, 1, -5 >rest"), "rest");
    EXPECT_TRUE(talk.screen.charas[0].HasTexture());
    // A missing "," between required arguments: nothing happens.
    EXPECT_EQ(Run("@CHARA_IN@<1 0,0,1,0>x"), "x");
    // The broken list is still taken up to its ">", which is why Run gave "x": the command is
    // dropped, not handed back as text.
    EXPECT_FALSE(talk.screen.charas[1].HasTexture());
    // No "<": the text up to the next ">" is skipped.
    EXPECT_EQ(Run("@CHARA_CLEAR@ 0 lost>kept"), "kept");
    EXPECT_TRUE(talk.screen.charas[0].HasTexture());
    // Out-of-range slots do nothing.
    EXPECT_EQ(Run("@CHARA_IN@<5,0,0,1,0>"), "");
    // A refused slot or layer is no different from an accepted one as far as the text goes: the
    // command and its list are taken, and nothing is left over.
    EXPECT_EQ(Run("@EVENTCG_IN@<3,\"ev\",0,0>"), "");
    EXPECT_EQ(Run("@FADE_IN@<7,0,0,0,1>"), "");
    // "@TALK_IN@" has nothing to forget; "@CHARA_VIEW@" 2 stays text.
    EXPECT_EQ(Run("@TALK_IN@<>x"), "x");
    EXPECT_EQ(Run("@CHARA_VIEW@<1>y"), "y");
    EXPECT_EQ(Run("@STAFFCREDIT_CG_SET@<\"ab_ed002\">z"), "z");
    EXPECT_EQ(talk.endingShows.staffRoll.eventPictureName, "ab_ed002") << "the staff roll's picture";
    EXPECT_EQ(Run("@CHARA_VIEW@<2>"), "<unmatched>");
    // A longer name never matches a shorter one; unknown names are not taken.
    EXPECT_EQ(Run("@CHARA_IN_X@<0>"), "<unmatched>");
    // A quoted text with two-byte characters is taken whole: the picture name does not exist.
    EXPECT_EQ(Run("@BG_IN@<\"\x82\xa0\x82\xa2\",0,2>"), "");
    EXPECT_FALSE(talk.screen.background.HasTexture());
}

TEST_F(TalkCommands, PicturePatternsSetTimesLayersAndAlpha)
{
    // 119 frames and then one more pin the length of the fade from both sides: alpha is below 255
    // after 119 updates and reaches it on the 120th. Layer and priority run in opposite
    // directions, layer 2 giving 500 here and layer 0 giving 780 below.
    Run("@EVENTCG_IN@<0,\"ev\",0,42>");
    EXPECT_EQ(talk.screen.eventCgs[0].picture.priority, 500);
    Frames(119);
    EXPECT_LT(talk.screen.eventCgs[0].picture.alpha.current, 255);
    Frames(1);
    EXPECT_EQ(talk.screen.eventCgs[0].picture.alpha.current, 255) << "pattern 42: 120 frames on layer 2";
    Run("@EVENTCG_IN@<1,\"ev\",0,7>");
    EXPECT_EQ(talk.screen.eventCgs[1].picture.priority, 780);
    Frames(30);
    EXPECT_EQ(talk.screen.eventCgs[1].picture.alpha.current, 255) << "pattern 7: 30 frames on layer 0";

    Run("@BG_IN@<\"bg\",0,2,1>");
    EXPECT_FALSE(talk.screen.background.HasTexture()) << "condition 1 never shows";
    // The next two runs differ in talkMode alone, so both the missing picture and the shown one
    // come from condition 0. No frame is stepped before alpha is read, which is how the test tells
    // an immediate picture from a fade.
    talk.talkMode = 0;
    Run("@BG_IN@<\"bg\",0,2,0>");
    EXPECT_FALSE(talk.screen.background.HasTexture()) << "condition 0 only in talk mode 1";
    talk.talkMode = 1;
    Run("@BG_IN@<\"bg\",0,2,0>");
    EXPECT_EQ(talk.screen.background.picture.alpha.current, 255) << "kind 2 is immediate";

    Run("@CHARA_IN@<0,0,0,1,2>");
    EXPECT_EQ(talk.screen.charas[0].picture.alpha.current, 255) << "entrance 2 starts at full alpha";
}

TEST_F(TalkCommands, CharactersMakeRoomAtTheFrontAndDimByFocus)
{
    // A newcomer takes priority 550 and those already shown drop by one. Slot 0 stands at 549 once
    // slot 1 is in and at 548 once slot 2 is in, while slot 1 goes from 550 to 549.
    Run("@CHARA_IN@<0,0,0,1,0>");
    Run("@CHARA_IN@<1,1,0,1,0>");
    EXPECT_EQ(talk.screen.charas[0].picture.priority, 549);
    EXPECT_EQ(talk.screen.charas[1].picture.priority, 550);
    Run("@CHARA_IN@<2,0,1,1,0>");
    EXPECT_EQ(talk.screen.charas[0].picture.priority, 548);
    EXPECT_EQ(talk.screen.charas[1].picture.priority, 549);
    EXPECT_EQ(talk.screen.charas[2].picture.priority, 550);

    // In place of a slot, -1 means the occupied ones. Slots 0 to 2 are dimmed to 128; slot 3 gets
    // its character only afterwards.
    Run("@CHARA_FOCUS_COLOR@<-1,1>");
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(talk.screen.charas[size_t(slot)].picture.multiplier[0], 128);
    EXPECT_EQ(talk.screen.charas[3].picture.multiplier[0], 256) << "an empty slot is left alone";
    Run("@CHARA_IN@<3,0,0,1,1>");
    EXPECT_EQ(talk.screen.charas[3].picture.multiplier[0], 256) << "entrance 1 highlights";
    // Slot 2 was at 128 before, so this checks that highlighting the newcomer does not brighten
    // the others.
    EXPECT_EQ(talk.screen.charas[2].picture.multiplier[0], 128);

    // The route is read when the command runs, so setting the side this late is enough.
    g_commandRoute.side = 1;
    Run("@CHARA_EMOVE@<0,0,3>");
    EXPECT_EQ(talk.screen.charas[0].emotion.kind, TalkTurnKind::kSwingRight) << "kind 3 on side 1 pushes right";
    Run("@CHARA_MUKI@<0,1>");
    EXPECT_EQ(talk.screen.charas[0].picture.flip, 1);
}

TEST_F(TalkCommands, PartnersOfASideTakeFrontAndBackAndCloseUpAfterAnExit)
{
    // Layout: standing 320, front 360, back 240 on the left; slots 0 and 2 share a side.
    Run("@CHARA_IN@<0,0,0,1,0>");
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, -400) << "entering from outside: no focus place yet";
    Frames(30);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 320);
    // The second character appears at standing: it takes the front, its partner eases back.
    Run("@CHARA_IN@<2,1,0,1,1>");
    EXPECT_EQ(talk.screen.charas[2].picture.position.x, 360);
    // The entering character is placed at once, but its partner moves in Update, so a frame has to
    // pass before 240 can be read.
    Frames(1);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 240);
    // A face change at the front keeps both places.
    Run("@CHARA_FACE@<2,0,-1,-1>");
    Frames(1);
    EXPECT_EQ(talk.screen.charas[2].picture.position.x, 360);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 240);

    // The front one leaves (close-up kind 1): the partner slides from the back to standing over
    // 45 frames, eased.
    Run("@CHARA_OUT@<2,-1,-1,1,0>");
    // The command sets the target itself, so it can be read before any frame has run.
    EXPECT_EQ(talk.screen.charas[0].picture.position.endX, 320);
    Frames(20);
    // With an eased slide the exact place after 20 frames is left open; it must only lie strictly
    // between 240 and 320. The remaining 25 frames complete the 45 and must land exactly on 320.
    const int32_t halfway = talk.screen.charas[0].picture.position.x;
    EXPECT_GT(halfway, 240);
    EXPECT_LT(halfway, 320);
    Frames(25);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 320);
    EXPECT_FALSE(talk.screen.charas[2].HasTexture()) << "the leaver is released";

    // Exit type 1 has no close-up; an exit kind outside the table leaves the character and its
    // partner where they are.
    Run("@CHARA_IN@<2,1,0,1,1>");
    Frames(1);
    Run("@CHARA_OUT@<2,-1,-1,1,1>");
    // 45 frames are as long as a close-up would take, so a partner found at 240 afterwards was not
    // sent anywhere.
    Frames(45);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 240);
    // Slot 2 enters again after its exit, so that the exit with kind 9 meets a character it could
    // have removed.
    Run("@CHARA_IN@<2,1,0,31,1>");
    Run("@CHARA_OUT@<2,-1,-1,9,0>");
    Frames(45);
    EXPECT_EQ(talk.screen.charas[0].picture.position.x, 240);
    EXPECT_TRUE(talk.screen.charas[2].HasTexture());
}

TEST_F(TalkCommands, SystemCodesDriveTheWindowAndQuakesTheShake)
{
    Run("@QUAKE@<2,20,30>");
    EXPECT_EQ(talk.screen.shake.type, CTalkShake::Type::RandomFade);
    EXPECT_EQ(talk.screen.shake.p[2], 30);
    // The type and ten parameters make eleven values; 99 and 98 come after them and do not keep
    // the box shake from being set.
    Run("@QUAKE@<1,10,0,0,0,0,0,0,0,0,0,99,98>");
    EXPECT_EQ(talk.screen.shake.type, CTalkShake::Type::Box) << "parameters beyond ten are ignored";
    Run("@QUAKE@<0>");
    EXPECT_EQ(talk.screen.shake.type, CTalkShake::Type::Still);

    // The last argument picks the length: 1 gives a single frame, and 0 in the fade below gives
    // 90.
    Run("@FADE_OUT@<1,255,0,0,1>");
    ASSERT_TRUE(talk.screen.colourLayers[1].active);
    EXPECT_EQ(talk.screen.colourLayers[1].frameCount, 1);
    EXPECT_EQ(talk.screen.colourLayers[1].priority, 600);
    Run("@FADE_IN@<0,0,0,0,0>");
    EXPECT_EQ(talk.screen.colourLayers[0].frameCount, 90);
    Run("@FADE_CLEAR@<1>");
    EXPECT_FALSE(talk.screen.colourLayers[1].active);

    // This code sets two bits at once, 0x10000 and 0x8.
    Run("@SYSTEM@<1007>");
    EXPECT_EQ(talk.talkFlags, 0x10008u) << "code 1007";
    Run("@DRAW_EFFECT@<1>");
    EXPECT_TRUE(talk.screen.monochrome);
    Run("@DRAW_EFFECT@<2>");
    EXPECT_TRUE(talk.screen.monochrome) << "other values change nothing";
    Run("@CHANGE@");
    EXPECT_FALSE(talk.page.alternateLayout);
}

// The format is filled in only when it asks for exactly the one value there is: %d for kind 0, %s
// for kind 2, where the value 5 becomes the text "[deb]". Any other mix is shown as it stands,
// since printf given "%d and %d" with one number would read an argument that was never passed. An
// empty format shows the bare number.
TEST_F(TalkCommands, NoticesFormatOnlyTheirOneValue)
{
    struct Case {
        int32_t kind;
        std::string format;
        std::string shown;
    };
    const Case cases[] = {
        {0, "You got %d coins", "You got 5 coins"},
        {0, "", "5"},
        {0, "100%% and %d", "100% and 5"},
        {0, "%s%s", "%s%s"},
        {0, "%d and %d", "%d and %d"},
        {2, "Got %s", "Got [deb]"},
        {2, "%s%s", "%s%s"},
        {2, "%d", "%d"},
    };
    for (const Case& c : cases) {
        // Starting from an empty notice makes sure that state 1 comes from this command and not
        // from the case before.
        talk.notice = {};
        talk.texts.notices[size_t(c.kind)] = c.format;
        Run("@GET@<" + std::to_string(c.kind) + ",5>");
        EXPECT_EQ(talk.notice.text, c.shown) << c.format;
        EXPECT_EQ(talk.notice.state, 1);
    }
    // It slides in to x 20, stays 600 frames and slides out.
    int32_t frames = 0;
    // The notice of the last case is still sliding in. The limit of 200 keeps a notice that never
    // arrives from hanging the run. The loop ends on the first step that leaves state 1, so the
    // 600 steps below count from the start of the stay and end in state 3, the slide out.
    while (talk.notice.state == 1 && frames < 200) {
        talk.notice.Step();
        ++frames;
    }
    EXPECT_EQ(talk.notice.x, 20);
    for (int i = 0; i < 600; ++i) talk.notice.Step();
    EXPECT_EQ(talk.notice.state, 3);
}

TEST_F(TalkCommands, EasyMessagePrintsAScriptBlockOrTheTableText)
{
    talk.SetupEasyMessage(24, 8, 8, 0, 28, 20, 2);
    const std::string script = "@EMG_PRINT_TEXT@<3,100,200>\r\n  @TEXT_ID@<7>\r\nHello there\r\n\r\nrest";
    std::string after = Run(script);
    // While the table is empty, the block's own text is printed: what follows the id line, up to
    // the blank line.
    EXPECT_EQ(talk.easyMessage.GetLines(), std::vector<std::string>{"Hello there"});
    // Comparing just the last four characters leaves open how many of the line breaks before
    // "rest" are taken.
    EXPECT_EQ(after.substr(after.size() - 4), "rest");

    // Two entries share id 7. The later one wins, and of its two texts the second is used, which
    // gives "last" and not "second".
    talk.texts.table.push_back({7, "first", "second"});
    talk.texts.table.push_back({7, "first again", "last"});
    Run(script);
    EXPECT_EQ(talk.easyMessage.GetLines(), std::vector<std::string>{"last"}) << "the last entry's second text";
    // Once the table has entries, the block's own text is no longer a fallback: id 9 is not in the
    // table, so "Hello" is passed over and one empty line is printed.
    Run("@EMG_PRINT_TEXT@<3,100,200>\r\n  @TEXT_ID@<9>\r\nHello\r\n\r\n");
    EXPECT_EQ(talk.easyMessage.GetLines(), std::vector<std::string>{""}) << "an unknown id prints an empty text";
    Run("@EMG_PRINT_TEXT@<3,100,200>\r\nno id here");
    EXPECT_EQ(talk.easyMessage.GetLines(), std::vector<std::string>{""});
}

}  // namespace

namespace {

// What the commands asked of the battle characters: "pattern 5 12", "command 6 2", "move 7 name".
std::vector<std::string> g_charaRequests;
// What the pattern hook reports for whichever slot it is asked about; -1 stands for a slot without
// a character.
int32_t g_charaPattern = -1;

TEST_F(TalkCommands, BattleCharacterCommandsReachSlotsFourToTenAndEndAPatternWait)
{
    // Starting from the installed hooks keeps the route hook of SetUp, as SetTalkHostHooks is
    // given the whole set.
    TalkHostHooks hooks = GetTalkHostHooks();
    hooks.battleCharas.setPattern = [](int32_t slot, int32_t pattern) {
        g_charaRequests.push_back("pattern " + std::to_string(slot) + " " + std::to_string(pattern));
    };
    hooks.battleCharas.setCommand = [](int32_t slot, int32_t command) {
        g_charaRequests.push_back("command " + std::to_string(slot) + " " + std::to_string(command));
    };
    hooks.battleCharas.setMove = [](int32_t slot, const char* move) {
        g_charaRequests.push_back("move " + std::to_string(slot) + " " + move);
    };
    hooks.battleCharas.pattern = [](int32_t) { return g_charaPattern; };
    SetTalkHostHooks(hooks);
    g_charaRequests.clear();
    struct Case {
        const char* command;
        const char* request;  // empty: none
    };
    // A missing number is read as 0, so <5> asks for pattern 0, while a missing name asks for
    // nothing. Slots 3 and 11 lie just outside the range of 4 to 10.
    const Case cases[] = {
        {"@CHARA_SET_PATTERN@<5,12>", "pattern 5 12"},
        {"@CHARA_SET_PATTERN@<5>", "pattern 5 0"},
        {"@CHARA_SET_PATTERN@<3,1>", ""},  // a fighter's own slot is not the talk's
        {"@CHARA_SET_COMMAND@<10,2>", "command 10 2"},
        {"@CHARA_SET_COMMAND@<11,2>", ""},
        {"@CHARA_SET_MVNAME@<7,\"TalkMv_Neutral\">", "move 7 TalkMv_Neutral"},
        {"@CHARA_SET_MVNAME@<7>", ""},
    };
    for (const Case& c : cases) {
        g_charaRequests.clear();
        // The wait is armed anew for each case, so its end is due to this command. Refused
        // commands, such as the one for slot 3, end it as well.
        talk.battle.SetPatternWait(1, 1);
        EXPECT_EQ(Run(std::string(c.command) + "x"), "x") << c.command;
        EXPECT_EQ(g_charaRequests, c.request[0] != '\0' ? std::vector<std::string>{c.request} : std::vector<std::string>{})
            << c.command;
        EXPECT_FALSE(talk.battle.patternWait.active) << c.command << " ends the pattern wait";
    }

    // The wait: slots beyond 7 wait on slot 0; what the list lacks is 0.
    Run("@CHARA_WAIT_PATTERN@<9,4>");
    EXPECT_TRUE(talk.battle.patternWait.active);
    EXPECT_EQ(talk.battle.patternWait.slot, 0);
    EXPECT_EQ(talk.battle.patternWait.pattern, 4);
    // The wait is for pattern 4, so 3 holds it up and 4 ends it. IsPatternWaitOver clears a wait
    // that is met, so calling it is more than a query.
    g_charaPattern = 3;
    EXPECT_FALSE(talk.battle.IsPatternWaitOver()) << "the character is in another pattern";
    g_charaPattern = 4;
    EXPECT_TRUE(talk.battle.IsPatternWaitOver());
    EXPECT_FALSE(talk.battle.patternWait.active) << "met, the wait is cleared";
    Run("@CHARA_WAIT_PATTERN@ x>");
    EXPECT_EQ(talk.battle.patternWait.pattern, 0);
    // -1 differs from the pattern 0 waited for, so it is the empty slot and not a match that ends
    // this wait.
    g_charaPattern = -1;
    EXPECT_TRUE(talk.battle.IsPatternWaitOver()) << "an empty slot holds nothing up";
}

// A code sets talkFlags and works out endKind from the kind of talk, the route's endingRoute and
// followUpPlayed. The flags are replaced, not added to: after 0x10008 the last row expects plain
// 0x1.
TEST_F(TalkCommands, SystemCodesOfTalkKindsRecomputeTheEndRoute)
{
    struct Case {
        int32_t code, endingRoute, followUpPlayed;
        uint32_t flags;
        TalkEndKind endKind;
    };
    const Case cases[] = {
        // an ending talk without the ending route: the last pictures
        {1002, 0, 0, 0x4, TalkEndKind::StaffRoll},
        // with it: the follow-up talk
        {1002, 1, 0, 0x4, TalkEndKind::StaffRollThenFollowUp},
        {1007, 1, 1, 0x10008, TalkEndKind::None},  // the follow-up already played
        {1000, 1, 0, 0x1, TalkEndKind::None},      // not an ending talk
    };
    for (const Case& c : cases) {
        g_commandRoute.endingRoute = c.endingRoute;
        talk.followUpPlayed = uint8_t(c.followUpPlayed);
        // LastPicturesShown is none of the expected results, so a command that left endKind alone
        // would fail in each row.
        talk.endKind = TalkEndKind::LastPicturesShown;
        Run("@SYSTEM@<" + std::to_string(c.code) + ">");
        EXPECT_EQ(talk.talkFlags, c.flags) << c.code;
        EXPECT_EQ(talk.endKind, c.endKind) << c.code << " " << c.endingRoute;
    }
}

TEST_F(TalkCommands, VariablesAndExtraCharacterModes)
{
    // The variables live outside the talk object. Filling them with 9 lets a written 0 stand out
    // from a variable that was not touched.
    TalkVariables().fill(9);
    const std::pair<const char*, std::array<int32_t, 3>> cases[] = {
        {"@CHARA_SET_COLOR@<2,7>", {9, 9, 7}},
        {"@CHARA_SET_COLOR@<1>", {9, 0, 7}},  // only the index: value 0
        {"@CHARA_SET_COLOR@ x>", {0, 0, 7}},  // no list: variable 0 becomes 0
        {"@CHARA_SET_COLOR@<11,5>", {0, 0, 7}},  // out of range: nothing
    };
    // The rows build on one another: variable 2 keeps its 7 from the first row on, variable 1
    // turns to 0 in the second and variable 0 in the third. Reordering them changes the expected
    // values.
    for (const auto& [command, expected] : cases) {
        Run(command);
        EXPECT_EQ((std::array<int32_t, 3>{TalkVariables()[0], TalkVariables()[1], TalkVariables()[2]}), expected)
            << command;
    }
    EXPECT_EQ(talk.npcShadowMode, -1) << "none set";
    EXPECT_EQ(talk.npcEffectMode, -1);
    Run("@NPC_CHARA_SHADOW@<4>");
    Run("@NPC_CHARA_SHADOW@<5>");
    EXPECT_EQ(talk.npcShadowMode, 4) << "5 is no shadow mode";

    // Lit drawing with a stage loads that stage's lighting; other modes, or no stage, do not.
    static std::vector<int32_t> lit;
    static std::vector<int32_t> views;
    // Being static, the lists can be used by lambdas that capture nothing, but they also outlast
    // the test, so a repeated run must empty them first.
    lit.clear();
    views.clear();
    TalkHostHooks hooks = GetTalkHostHooks();
    hooks.stageLighting = [](int32_t stage) { lit.push_back(stage); };
    hooks.battleCharaView = [](int32_t flag) { views.push_back(flag); };
    SetTalkHostHooks(hooks);
    Run("@NPC_CHARA_EFFECT@<1,3>");
    Run("@NPC_CHARA_EFFECT@<1>");
    Run("@NPC_CHARA_EFFECT@<2,4>");
    Run("@NPC_CHARA_EFFECT@<3,5>");
    // Mode 3 is refused, so mode 2 from the command before stays. Stage 3 is the one stage lit:
    // the second command names no stage, and mode 2 does not light the stage 4 it names.
    EXPECT_EQ(talk.npcEffectMode, 2);
    EXPECT_EQ(lit, std::vector<int32_t>{3});

    // The battle's character draw-order flag is the inverse of the switch; no list is 0.
    Run("@CHARA_VIEW@<0>");
    Run("@CHARA_VIEW@<1>");
    Run("@CHARA_VIEW@ >");
    EXPECT_EQ(views, (std::vector<int32_t>{1, 0, 1}));
}

}  // namespace
