/*
 * Tests the ending data and the two ending shows from the bottom up. The first group writes small
 * csv files into a temporary data folder and checks what the loaders and lookups make of them. The
 * next drives the last pictures and the staff roll frame by frame without loading a picture, so
 * only counters and states matter. The final group plays whole ending talks through the talk
 * manager, with route and keys fed in by host hooks, and records which states are passed. The
 * loaded tables are global, so the fixture puts them back after each test.
 */
#include "code/talk/talkending.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_stage.h"
#include "tools/sample_story.h"
#include "tools/sampledata.h"

namespace {

constexpr const char* kInfoPath = "BattleRes/talk/script/talk_ending_info.csv";
constexpr const char* kCgPath = "BattleRes/talk/st_ending/ed_cg_info.csv";

// Joins the three sections, each closed by a -1 row. The caller's rows must end in a line break,
// because that -1 is appended directly behind them. The two endings are fixed: end_a has music 3,
// length 50, set 1, and end_b has music 4, length 60, set 0.
std::string EndingInfo(const std::string& def, const std::string& list)
{
    return "[def]\r\n" + def + "-1\r\n[ed_info]\r\nend_a,3,50,1\r\nend_b,4,60,0\r\n-1\r\n[ed_list]\r\n" + list + "-1\r\n";
}

class TalkEndingData : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These are references to shared tables that outlive the test; left filled, they would
        // change the starting values of the next one.
        GetTalkEndingInfo() = TalkEndingInfo{};
        GetEndingCgSet(0) = TalkEndingCgSet{};
        GetEndingCgSet(1) = TalkEndingCgSet{};
        CurrentEndingCgSetIndex() = 0;
    }
    TempDataFolder folder;
};

TEST_F(TalkEndingData, TheTableChoosesEndingsByKindKeyAndVariant)
{
    // The five default rows are music, length factor, speed divisor, sub-pixel unit and base
    // speed; the set index is not among them and stays 0. The last list row names an ending that
    // has no info row, so its lookup has to fail although the key is found.
    folder.Write(kInfoPath, EndingInfo("2\r\n90\r\n4096\r\n128\r\n-1000\r\n",
                                       "normal,ab,0,end_a\r\nboss_rush,ab,0,end_b\r\nnormal,cd,1,end_b\r\n"
                                       "normal,ef,0,missing\r\n"));
    ASSERT_TRUE(LoadTalkEndingInfo());
    const TalkEndingDefaults& d = GetTalkEndingInfo().defaults;
    EXPECT_EQ((std::array{d.music, d.lengthFactor, d.speedDivisor, d.subPixelUnit, d.baseSpeed}),
              (std::array{2, 90, 4096, 128, -1000}));
    struct Case {
        int32_t kind;
        const char* key;
        int32_t variant;
        bool found;
        int32_t music, length, set;
    };
    // "cd" is listed for kind 0 with flag 1 alone, so it fails both with variant 0 and with kind
    // 6. Each failing case expects the file's own defaults 2, 90, 0 and not the built-in 1, 94, 0.
    const Case cases[] = {
        {0, "ab", 0, true, 3, 50, 1},  {6, "ab", 0, true, 4, 60, 0},   {0, "cd", 1, true, 4, 60, 0},
        {0, "cd", 0, false, 2, 90, 0}, {0, "ef", 0, false, 2, 90, 0}, {0, "zz", 0, false, 2, 90, 0},
        {6, "cd", 1, false, 2, 90, 0},
    };
    for (const Case& c : cases) {
        // Starting from -5 shows that a failed lookup really writes the defaults into the result
        // and does not leave it untouched.
        TalkEndingChoice choice{-5, -5, -5};
        EXPECT_EQ(FindTalkEndingInfo(c.kind, c.key, c.variant, choice), c.found) << c.key;
        EXPECT_EQ((std::array{choice.music, choice.lengthFactor, choice.setIndex}), (std::array{c.music, c.length, c.set}))
            << c.kind << " " << c.key << " " << c.variant;
    }
}

TEST_F(TalkEndingData, AMalformedTableFallsBackToTheDefaults)
{
    const std::string good = "2\r\n90\r\n4096\r\n128\r\n-1000\r\n";
    // One fault per file: a speed divisor of 0, an unknown kind name, a key of eight characters, a
    // list row without its ending name, and a section without its closing -1 row.
    const std::string files[] = {
        EndingInfo("2\r\n90\r\n0\r\n128\r\n-1000\r\n", "normal,ab,0,end_a\r\n"),
        EndingInfo(good, "arcade,ab,0,end_a\r\n"),
        EndingInfo(good, "normal,abcdefgh,0,end_a\r\n"),
        EndingInfo(good, "normal,ab,0\r\n"),
        "[def]\r\n2\r\n90\r\n4096\r\n128\r\n-1000\r\n",
    };
    for (const std::string& file : files) {
        folder.Write(kInfoPath, file);
        EXPECT_FALSE(LoadTalkEndingInfo()) << file;
        // The files give music 2 and, apart from the first, divisor 4096, so finding 1 and 8192
        // proves that nothing read before the fault is kept.
        EXPECT_EQ(GetTalkEndingInfo().defaults.music, 1);
        EXPECT_EQ(GetTalkEndingInfo().defaults.speedDivisor, 8192);
        EXPECT_TRUE(GetTalkEndingInfo().list.empty());
        TalkEndingChoice choice;
        EXPECT_FALSE(FindTalkEndingInfo(0, "ab", 0, choice));
        EXPECT_EQ(choice.lengthFactor, 94);
    }
    // Rows beyond the table's room are left out; what fits is kept.
    std::string many = "[ed_info]\r\n";
    // Twelve rows against room for ten: the load still succeeds, unlike with a malformed row. The
    // file also shows that the other two sections may be absent.
    for (int i = 0; i < 12; ++i) many += "e" + std::to_string(i) + ",1,2,0\r\n";
    folder.Write(kInfoPath, many + "-1\r\n");
    EXPECT_TRUE(LoadTalkEndingInfo());
    EXPECT_EQ(GetTalkEndingInfo().infos.size(), TalkEndingInfo::kMaxInfoRows);
}

TEST_F(TalkEndingData, PictureSetsReadTheirCountsAndNames)
{
    // The first row is a heading and is skipped. In the second, the last picture count, skip
    // delay, fade and hold follow the leading number, and then comes one credit name per row.
    folder.Write(kCgPath, "n,last,skip,fade,hold\r\n3,2,60,30,240\r\ncr00\r\ncr01\r\ncr02\r\n");
    // The row announces four names but two follow, asks for 12 last pictures where 10 fit, leaves
    // the skip delay empty and has no hold field at all.
    folder.Write("BattleRes/talk/st_ending/ed_cg_info_0001.csv", "h\r\n4,12,,10\r\ncr10\r\ncr11\r\n");
    EXPECT_TRUE(LoadEndingCgInfo());
    const TalkEndingCgSet& first = GetEndingCgSet(0);
    EXPECT_EQ(first.creditNames, (std::vector<std::string>{"cr00", "cr01", "cr02"}));
    EXPECT_EQ((std::array{first.lastPictureCount, first.skipDelay, first.crossFadeFrames, first.holdFrames}),
              (std::array{2, 60, 30, 240}));
    // Set 1: too many last pictures are capped, the missing numbers keep their defaults, the names
    // end at the first missing row.
    const TalkEndingCgSet& second = GetEndingCgSet(1);
    EXPECT_EQ(second.lastPictureCount, TalkEndingCgSet::kMaxLastPictures);
    EXPECT_EQ(second.skipDelay, 60);
    EXPECT_EQ(second.crossFadeFrames, 10);
    EXPECT_EQ(second.holdFrames, 240);
    EXPECT_EQ(second.creditNames.size(), 2u);
    CurrentEndingCgSetIndex() = 1;
    // Comparing addresses shows that the current set is the stored one itself, so later changes to
    // the set are seen through it.
    EXPECT_EQ(&GetCurrentEndingCgSet(), &second);
}

// Updates until the show leaves `state`; the number of updates.
int32_t UpdatesIn(CTalkEndingLastCG& show, int32_t state)
{
    int32_t updates = 0;
    // The limit makes a show that never leaves its state fail on the count instead of hanging the
    // test.
    while (show.state == state && updates < 10000) {
        show.Update();
        ++updates;
    }
    return updates;
}

TEST_F(TalkEndingData, LastPicturesHoldCrossFadeAndFinish)
{
    TalkEndingCgSet& set = GetEndingCgSet(0);
    // Only the count is set; the 240 hold frames and 30 fade frames are the set's built-in values.
    set.lastPictureCount = 1;
    CTalkEndingLastCG show;
    show.Start();
    EXPECT_EQ(show.Alpha(0), 255) << "opaque at once";
    EXPECT_EQ(UpdatesIn(show, CTalkEndingLastCG::Holding), 240);
    EXPECT_EQ(show.state, CTalkEndingLastCG::Finished) << "one picture finishes without a fade";

    // With two pictures the whole show takes 240 + 30 + 30 + 240 = 540 updates. The index moves on
    // when the fade-out ends, so the fade-in already belongs to picture 1.
    set.lastPictureCount = 2;
    // The same object is started again after finishing, so Start has to bring back the first
    // picture and its full alpha.
    show.Start();
    EXPECT_EQ(UpdatesIn(show, CTalkEndingLastCG::Holding), 240);
    ASSERT_EQ(show.state, CTalkEndingLastCG::FadingOut);
    EXPECT_EQ(UpdatesIn(show, CTalkEndingLastCG::FadingOut), 30);
    EXPECT_EQ(show.Alpha(0), 0);
    EXPECT_EQ(show.index, 1);
    EXPECT_EQ(UpdatesIn(show, CTalkEndingLastCG::FadingIn), 30);
    EXPECT_EQ(show.Alpha(1), 255);
    EXPECT_EQ(UpdatesIn(show, CTalkEndingLastCG::Holding), 240);
    EXPECT_EQ(show.state, CTalkEndingLastCG::Finished);
}

TEST_F(TalkEndingData, LastPicturesAreSkippedOnlyAfterTheDelay)
{
    GetEndingCgSet(0).lastPictureCount = 2;
    CTalkEndingLastCG show;
    show.Start();
    CTalkInput input;
    // The check runs before the update of the same frame. The press in frame 60 therefore sees 59
    // finished updates and is refused, while the one after the loop sees 60 and is accepted. The
    // press in frame 10 shows that an early one is not remembered.
    for (int32_t frame = 1; frame <= 60; ++frame) {
        input.Read(frame == 10 || frame == 60 ? kTalkInputConfirm : 0);
        const bool skipped = show.CheckSkip(input);
        show.Update();
        EXPECT_FALSE(skipped) << "frame " << frame;
    }
    input.Read(kTalkInputConfirm);
    EXPECT_TRUE(show.CheckSkip(input));
    EXPECT_EQ(show.state, CTalkEndingLastCG::Finished);
    EXPECT_FALSE(input.Take(CTalkInput::Confirm)) << "the press is consumed";
}

TEST_F(TalkEndingData, TheStaffRollWaitsTurnsAndRunsFasterOnHeldConfirm)
{
    CTalkStaffRoll roll;
    roll.Start(nullptr, 40);
    EXPECT_EQ(roll.scrollPosition, 1040);
    EXPECT_EQ(roll.creditsX, 1240);
    // No cover: one step ends the empty cover fade, then the wait of 40 + 60 frames.
    for (int32_t i = 0; i < 101; ++i) roll.Update(false, false, true);
    EXPECT_EQ(roll.phase, StaffRollPhase::Turn);
    EXPECT_EQ(roll.turn.frame, 0);
    roll.Update(false, false, true);
    EXPECT_EQ(roll.turn.frame, 1) << "the turn starts after extra wait + 60";

    // Held confirm: thirty steps a frame once the fast-forward delay has run out.
    CTalkStaffRoll fast;
    // The wait becomes 1000 + 60 frames, long enough that the sixty delay updates and the fast
    // frame after them all stay inside the wait phase.
    fast.Start(nullptr, 1000);
    for (int32_t i = 0; i < 60; ++i) fast.Update(true, false, true);
    const int32_t before = fast.wait.value;
    // Letting go of confirm gives a single step but does not bring the delay back: the next held
    // frame runs thirty steps at once. Counted from `before`, that makes 1, then 31, then 32.
    fast.Update(false, false, true);
    EXPECT_EQ(fast.wait.value, before - 1);
    fast.Update(true, false, true);
    EXPECT_EQ(fast.wait.value, before - 31);
    fast.Update(false, false, false);
    EXPECT_EQ(fast.wait.value, before - 32);

    // The turn over, the roll scrolls (here 100 pixels a step) and asks for the music; without
    // credits it folds at once, and ends after the pause that follows the scroll.
    fast.speed = -100 * 256;
    int32_t updates = 0;
    while (!fast.Update(true, false, true) && updates < 1000) ++updates;
    EXPECT_EQ(fast.state, CTalkStaffRoll::Finished);
    // The request stays at Requested because marking it Started is the talk player's part, and
    // none runs here.
    EXPECT_EQ(fast.musicRequest, EndingMusicRequest::Requested);
    EXPECT_EQ(fast.fold.value, 0);
}

TEST(TalkStepCounter, StopsAtItsLimit)
{
    CTalkStepCounter down;
    down.Set(0, 255, 0, 4);
    // Counting starts at 1 because the loop leaves out the step that returns 0. From 255 by 4, 63
    // steps reach 3, and the 64th stops at 0 instead of going below.
    int32_t steps = 1;
    while (down.Step() != 0) ++steps;
    EXPECT_EQ(steps, 64);
    EXPECT_EQ(down.value, 0);
    CTalkStepCounter up;
    up.Set(1, 0, 10, 3);
    // The values run 3, 6, 9 and then 10: the fourth step would give 12, is held at the limit and
    // reports 0.
    EXPECT_EQ(up.Step(), 1);
    EXPECT_EQ(up.Step(), 1);
    EXPECT_EQ(up.Step(), 1);
    EXPECT_EQ(up.Step(), 0);
    EXPECT_EQ(up.value, 10);
}

// ---- the ending route through the talk player --------------------------------------------------

TalkRouteContext g_endingRoute;
// The hooks read this and the route whenever they are called, so a test can change keys and route
// after SetUp.
uint32_t g_endingInput = 0;

// Builds a complete small ending for character "ab": one credit, two last pictures, the event
// picture, and scripts for talk 90 and its follow-up 95. Each test then starts talk 90 and steps
// the manager with UpdateTalkAndCheckEnd.
class TalkEndingRoute : public TalkEndingData {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab", "cd"}));
        g_endingRoute = TalkRouteContext{0, 0, 0, 1, -1};
        g_endingRoute.modeCode = 0;
        TalkHostHooks hooks;
        hooks.route = [] { return g_endingRoute; };
        hooks.input = [] { return g_endingInput; };
        SetTalkHostHooks(hooks);
        CSampleDataBuilder data(folder.path().string());
        AddStageTalkSampleData(data);
        const auto picture = [](int32_t w, int32_t h) { return WriteTga(w, h, std::vector<uint32_t>(size_t(w * h), 0xFF808080u)); };
        data.AddLoose("BattleRes/talk/st_ending/ed_credit00.tga", picture(64, 720));
        data.AddLoose("BattleRes/talk/st_ending/ed_last00.tga", picture(32, 18));
        data.AddLoose("BattleRes/talk/st_ending/ed_last01.tga", picture(32, 18));
        data.AddLoose("BattleRes/talk/st_ev/ab_ed001.tga", picture(48, 27));
        ASSERT_TRUE(data.Finish(nullptr));
        folder.Write(kCgPath, "h\r\n1,2,60,30,240\r\ned_credit00\r\n");
        // The length factor 10 differs from the built-in 94, so a test can tell that the row was
        // really chosen.
        folder.Write(kInfoPath, "[ed_info]\r\nend_a,1,10,0\r\n-1\r\n[ed_list]\r\nnormal,ab,0,end_a\r\n-1\r\n");
        folder.Write("BattleRes/talk/script/ab/talk_ab_90.txt", "The end.\\k");
        folder.Write("BattleRes/talk/script/ab/talk_ab_95.txt", "After.\\k");
        ASSERT_TRUE(LoadTalkEndingInfo());
        ASSERT_TRUE(LoadEndingCgInfo());
    }
    void TearDown() override
    {
        // The talk ends first, while its hooks and the character table are still in place; the
        // base class clears the ending tables last.
        EndTalk();
        SetTalkHostHooks({});
        GetBtlCharaTable().Release();
        TalkEndingData::TearDown();
    }
    // Frames until the talk reaches the state (pressing confirm each frame when asked).
    int32_t RunUntil(TalkFlowState state, uint32_t input, int32_t limit = 3000)
    {
        CTalkManager* talk = GetTalkManager();
        int32_t frames = 0;
        while (talk->flow.state != state && frames < limit) {
            // Loading takes real time rather than a number of frames; the pause keeps the frame
            // limit from running out before it is done.
            if (talk->flow.state == CTalkManager::Loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g_endingInput = input;
            UpdateTalkAndCheckEnd();
            ++frames;
        }
        return frames;
    }
    // States seen from now until the talk ends.
    std::vector<TalkFlowState> RouteToTheEnd(uint32_t input)
    {
        std::vector<TalkFlowState> seen;
        CTalkManager* talk = GetTalkManager();
        for (int32_t frame = 0; frame < 20000 && talk->flow.state != CTalkManager::kEnded; ++frame) {
            if (talk->flow.state == CTalkManager::Loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool show = talk->flow.state == CTalkManager::StaffRoll || talk->flow.state == CTalkManager::LastPictures;
            // Loading and other states are not recorded, and a state equal to the last recorded
            // one is dropped. Two key waits with only loading between them would thus appear once.
            if (seen.empty() || seen.back() != talk->flow.state) {
                if (show || talk->flow.state == CTalkManager::KeyWait) seen.push_back(talk->flow.state);
            }
            // At a key wait confirm is pressed on even frames and released on odd ones, so each
            // press is a new one. Elsewhere the given input stays held, which also fast-forwards
            // the roll.
            g_endingInput = talk->flow.state == CTalkManager::KeyWait ? (frame % 2 == 0 ? kTalkInputConfirm : 0) : input;
            UpdateTalkAndCheckEnd();
        }
        return seen;
    }

    RecordingGraphics graphics;
    CFakeTableSource source;
};

TEST_F(TalkEndingRoute, WithoutTheRouteFlagTheRollLeadsToTheLastPictures)
{
    ASSERT_EQ(StartTalk90(0), 1);
    CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->endKind, TalkEndKind::StaffRoll);
    EXPECT_EQ(talk->endingShows.lengthFactor, 10);
    EXPECT_EQ(talk->endingShows.staffRoll.characterPictureName, "ab_ed001");
    RunUntil(CTalkManager::KeyWait, 0);
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    const std::vector<TalkFlowState> seen = RouteToTheEnd(kTalkInputConfirm);
    EXPECT_EQ(seen, (std::vector<TalkFlowState>{CTalkManager::KeyWait, CTalkManager::StaffRoll, CTalkManager::LastPictures}));
    EXPECT_EQ(talk->followUpPlayed, 0);
}

TEST_F(TalkEndingRoute, WithTheRouteFlagTheRollLeadsToTalk95)
{
    // Has to be set before the end route is selected; SelectEndRoute takes any value other than 0
    // as the route to the follow-up talk.
    g_endingRoute.endingRoute = 1;
    ASSERT_EQ(StartTalk90(0), 1);
    CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->endKind, TalkEndKind::StaffRollThenFollowUp);
    RunUntil(CTalkManager::KeyWait, 0);
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    g_endingInput = kTalkInputConfirm;
    UpdateTalkAndCheckEnd();
    ASSERT_LT(RunUntil(CTalkManager::StaffRoll, 0), 200);
    // SetEndKind returns early here because nothing was skipped, which leaves the screen fade as
    // ResetForEnding cleared it.
    EXPECT_EQ(talk->screenFade.alphaStart, 0) << "read to its end, the roll has no fade from black";
    const std::vector<TalkFlowState> seen = RouteToTheEnd(kTalkInputConfirm);
    EXPECT_EQ(seen, (std::vector<TalkFlowState>{CTalkManager::StaffRoll, CTalkManager::KeyWait}));
    EXPECT_EQ(talk->followUpPlayed, 1);
    ASSERT_FALSE(talk->backLog.Entries().empty());
    EXPECT_EQ(talk->backLog.Entries().back().lines, std::vector<std::string>{"After."}) << "talk 95 was read";
}

TEST_F(TalkEndingRoute, ASkippedEndingStillRollsFromBlack)
{
    g_endingRoute.endingRoute = 1;
    ASSERT_EQ(StartTalk90(0), 1);
    CTalkManager* talk = GetTalkManager();
    RunUntil(CTalkManager::KeyWait, 0);
    // Skip from the pause menu (its first item in arcade play); the question is taken as yes.
    g_endingInput = kTalkInputStart;
    UpdateTalkAndCheckEnd();
    ASSERT_EQ(talk->flow.state, CTalkManager::PauseMenu);
    // The idle frames release start, so that the confirm after them arrives as a separate press.
    RunUntil(TalkFlowState(-1), 0, 5);  // a state never reached: five frames
    g_endingInput = kTalkInputConfirm;
    UpdateTalkAndCheckEnd();
    ASSERT_LT(RunUntil(CTalkManager::StaffRoll, 0), 200);
    EXPECT_EQ(talk->skippedByPlayer, 1);
    EXPECT_EQ(talk->screenFade.alphaStart, 255) << "from black";
    // The kind already names the step after the roll, since StartStaffRoll moves it on before the
    // roll runs.
    EXPECT_EQ(talk->endKind, TalkEndKind::FollowUpTalk);
}

}  // namespace
