/*
 * Covers the debug menu's input, the debug text layout, the small records and requests, the black
 * waiting screen, the global character set and the battle halt refresh. The code under test keeps
 * process-wide state, so the tests first bring it to known values, and several put the old state
 * back afterwards. Text layout is checked on the queued primitives, which QueuedRects turns into
 * boxes, not on pixels. The waiting screen is driven by calling its frame function in a loop, so
 * its time is counted in frames and no real waiting takes place.
 */
#include "code/sceneproc/system/debugmenu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

struct Rect {
    float x, y, width, height;
    uint32_t color;
};

// Gives the bounding box of each queued primitive with the colour of its first vertex. Sorting by
// x makes the result independent of the queue order as long as the left edges differ; boxes with
// the same x come in no fixed order.
std::vector<Rect> QueuedRects(const CDrawList* list)
{
    std::vector<Rect> rects;
    for (const DRAW_PRIM* prim : CollectDrawPrims(list)) {
        // The limits start from the first vertex, so no artificial extreme value can end up in a
        // box.
        float minX = prim->screen[0].x, maxX = minX, minY = prim->screen[0].y, maxY = minY;
        for (const SCREEN_VERTEX& v : prim->screen) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        rects.push_back({minX, minY, maxX - minX, maxY - minY, prim->screen[0].diffuse});
    }
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    return rects;
}

// The table stores just the pointer to a label, so the strings must outlive the entries; these
// last for the whole program.
const char* const kLabels[3] = {"one", "two", "three"};

// Empties the shared table and the menu state before and after each test. A label left behind
// would change the page length, and with it the wrapping, in the next test.
class DebugMenu : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (auto& page : GetDebugMenuTable()) {
            for (DebugMenuEntry& entry : page) {
                entry = DebugMenuEntry{};
            }
        }
        GetDebugMenuState() = DebugMenuState{};
    }
};

}  // namespace

TEST(DebugPlayerPad, SideFollowsTheParityAndNeverWritesBeforeTheFirstSlot)
{
    struct Case {
        int32_t pad;
        int32_t slot0, slot1, secondSide;
    };
    const Case cases[] = {
        {0, 0, -1, 0},
        {1, -1, 1, 1},
        {2, 2, -1, 0},
        {3, -1, 3, 1},
        {-1, -1, -1, 0},  // negative odd is side -1: no slot is written, the flag stays 0
        {-3, -1, -1, 0},
        {-2, -2, -1, 0},
    };
    for (const Case& c : cases) {
        PlayerPadAssignment& assignment = GetPlayerPadAssignment();
        // The seeds 7 and 9 are not expected in any case, so a field that SetDebugPlayerPad fails
        // to write shows up.
        assignment.padSlot[0] = assignment.padSlot[1] = 7;
        assignment.companion[0] = assignment.companion[1] = 9;
        SetDebugPlayerPad(c.pad);
        EXPECT_EQ(assignment.padSlot[0], c.slot0) << c.pad;
        EXPECT_EQ(assignment.padSlot[1], c.slot1) << c.pad;
        EXPECT_EQ(assignment.secondSide, c.secondSide) << c.pad;
        EXPECT_EQ(assignment.companion[0], 0) << c.pad;
        EXPECT_EQ(assignment.companion[1], 0) << c.pad;
    }
}

TEST_F(DebugMenu, CursorAndPageMoves)
{
    for (int i = 0; i < 3; ++i) {
        // Entries get the codes 100 to 102 on page 0 alone; page 1 stays without labels and serves
        // as the empty page.
        GetDebugMenuTable()[0][i] = {100 + i, kLabels[i], nullptr, 0, 20};
    }
    DebugMenuState& state = GetDebugMenuState();
    struct Step {
        int32_t direction;
        int32_t cursor, page;
    };
    const Step steps[] = {
        {2, 1, 0}, {2, 2, 0}, {2, 0, 0},   // down past the last labelled entry wraps to 0
        {8, 2, 0},                          // up from 0 wraps to the last labelled entry
        {6, 0, 1},                          // right: page 1, cursor 0
        {8, -1, 1},                         // an empty page leaves the cursor before its first entry
        {6, 0, 0},                          // right on page 1 wraps to page 0
        {4, 0, 1},
    };
    // Each step starts from the cursor and page the step before it left, so the order of the rows
    // matters.
    for (const Step& s : steps) {
        // Nothing is confirmed, so the result is 0 and the null pad pointer is not written
        // through.
        EXPECT_EQ(DebugMenuInputFrom(s.direction, false, -1, nullptr), 0);
        EXPECT_EQ(state.cursor, s.cursor) << s.direction;
        EXPECT_EQ(state.page, s.page) << s.direction;
    }
    state.page = 0;
    state.cursor = 1;
    int32_t pad = -5;
    // Direction 5 moves nothing, so the confirm returns the code of entry 1, which is 100 + 1.
    EXPECT_EQ(DebugMenuInputFrom(5, true, 3, &pad), 101);
    EXPECT_EQ(pad, 3);
    EXPECT_EQ(DebugMenuInputFrom(5, true, -1, &pad), 101);
    EXPECT_EQ(pad, 0);  // no pad pressed: pad 0
}

TEST_F(DebugMenu, EmptyTableConfirmGivesKeyZero)
{
    int32_t pad = 0;
    // The cursor is 0 and therefore in range; the 0 comes from the key code of the cleared entry,
    // not from the range check.
    EXPECT_EQ(DebugMenuInputFrom(5, true, 0, &pad), 0);
    GetDebugMenuState().pendingKey = 77;
    // Both pages end at their first entry, so the search for 77 finds nothing and drops the key.
    RunDebugMenuKey();
    EXPECT_EQ(GetDebugMenuState().pendingKey, 0);
}

TEST_F(DebugMenu, PendingStorageDeleteKeyWaitsUntilTheRequestIsDone)
{
    // With no busy storage request the wait ends at once and clears the key.
    GetDebugMenuState().pendingKey = ';';
    // The true result comes from the poll of slot 0, which finds no request at work here.
    EXPECT_TRUE(WaitTusDataDelete());
    EXPECT_EQ(GetDebugMenuState().pendingKey, 0);
    GetDebugMenuState().pendingKey = '=';
    EXPECT_TRUE(WaitMultiSlotDelete());
    EXPECT_EQ(GetDebugMenuState().pendingKey, 0);
}

TEST(DebugFontText, TwoCellsSixPixelsApartOverOneBox)
{
    InitDefaultDrawList();
    ResetDrawList(GetDefaultDrawList());
    DrawDebugFontText(100, 50, "AB", 1.0f, 1.0f, 0xFFFFFFFFu, 3);
    const std::vector<Rect> rects = QueuedRects(GetDefaultDrawList());
    // Two characters and one box for their line.
    ASSERT_EQ(rects.size(), 3u);
    // The box starts one pixel left of the first character, so sorting by x puts it in front.
    const Rect& box = rects[0];
    EXPECT_EQ(box.color, 0xA0000000u);
    // Two advances of 6, plus the 2 pixels by which the last 8-wide cell reaches past its advance.
    EXPECT_FLOAT_EQ(box.width, 14.0f);
    EXPECT_FLOAT_EQ(box.height, 10.0f);
    // Positions are compared as differences, so a constant offset in the queued screen vertices
    // would not matter.
    EXPECT_FLOAT_EQ(rects[1].x - box.x, 1.0f);
    EXPECT_FLOAT_EQ(rects[1].y - box.y, 1.0f);
    EXPECT_FLOAT_EQ(rects[2].x - rects[1].x, 6.0f);
    EXPECT_FLOAT_EQ(rects[1].width, 8.0f);
    EXPECT_FLOAT_EQ(rects[1].height, 10.0f);
    ResetDrawList(GetDefaultDrawList());
    // Both calls run on a list that was just reset, so a single primitive from either would fail
    // the check below. Null text returns before anything is queued.
    DrawDebugFontText(0, 0, nullptr, 1.0f, 1.0f, 0xFFFFFFFFu, 3);
    DrawDebugFontText(0, 0, "\n", 1.0f, 1.0f, 0xFFFFFFFFu, 3);  // a line without characters has no box
    EXPECT_TRUE(QueuedRects(GetDefaultDrawList()).empty());
    ShutdownDefaultDrawList();
}

TEST(DebugFontText, LineFeedMovesDownOneCellHeightAtAnyScale)
{
    struct Case {
        float scaleX, scaleY;
        float lineStep;  // the second line's cell top minus the first's
    };
    // The third case shows that the horizontal scale has no effect on the line step. In the last
    // one 10 x 1.55 = 15.5 is cut to 15.
    const Case cases[] = {{1.0f, 1.0f, 10.0f}, {1.0f, 2.0f, 20.0f}, {2.0f, 1.0f, 10.0f}, {1.0f, 1.55f, 15.0f}};
    InitDefaultDrawList();
    for (const Case& c : cases) {
        ResetDrawList(GetDefaultDrawList());
        DrawDebugFontText(100, 50, "A\nB", c.scaleX, c.scaleY, 0xFFFFFFFFu, 3);
        std::vector<Rect> cells;
        for (const Rect& r : QueuedRects(GetDefaultDrawList())) {
            // Characters are queued in white and the boxes in translucent black, so the colour
            // tells them apart.
            if (r.color == 0xFFFFFFFFu) {
                cells.push_back(r);
            }
        }
        ASSERT_EQ(cells.size(), 2u) << c.scaleX << "/" << c.scaleY;
        // Both characters stand at x 100, where the sort by x leaves their order open; sorting by
        // y puts the upper line first.
        std::sort(cells.begin(), cells.end(), [](const Rect& a, const Rect& b) { return a.y < b.y; });
        EXPECT_FLOAT_EQ(cells[1].y - cells[0].y, c.lineStep) << c.scaleX << "/" << c.scaleY;
        EXPECT_FLOAT_EQ(cells[0].height, c.lineStep) << c.scaleX << "/" << c.scaleY;  // lines meet, never overlap
    }
    ShutdownDefaultDrawList();
}

TEST(SmallSceneSteps, RecordsAndPredicates)
{
    CounterRecord counter;
    EXPECT_EQ(SetupCounterRecord(&counter), &counter);
    EXPECT_EQ(counter.state, 1);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(counter.limit, 1000);
    EXPECT_EQ(AdvanceStateOneToTwo(&counter), 1);
    EXPECT_EQ(counter.state, 2);
    // The state is now 2, so a second call changes nothing and says so with 0.
    EXPECT_EQ(AdvanceStateOneToTwo(&counter), 0);
    EXPECT_EQ(counter.state, 2);
    // Starts with values that differ from the expected 1 and 0, so both writes are seen.
    PairRecord pair{5, 5};
    SetupPairRecord(&pair);
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(pair.second, 0);
    EXPECT_TRUE(GreaterByRatio({2, 3}, {3, 4}));   // 1500 > 1333
    EXPECT_FALSE(GreaterByRatio({0, 9}, {3, 1}));  // a zero first value sorts as 0
    // As a signed number 0x80000000 would be negative and sort before 1; the unsigned comparison
    // puts it after.
    EXPECT_TRUE(LessUnsigned(1, 0x80000000u));
}

TEST(SmallSceneSteps, SideRequestWritesOnlyTheCurrentSideUnlessBusy)
{
    struct Case {
        const char* name;
        int32_t busy;
        int32_t secondSide;
        int32_t result;
        int32_t touchedSide;  // -1: none
    };
    const Case cases[] = {
        {"first side", 0, 0, 14, 0},
        {"second side", 0, 1, 14, 1},
        {"stray flag value stays in range", 0, 7, 14, 0},
        {"busy", 1, 1, -1, -1},
    };
    // The assignment is process-wide and the loop overwrites its side flag, so a copy is put back
    // at the end.
    const PlayerPadAssignment assignmentBefore = GetPlayerPadAssignment();
    for (const Case& c : cases) {
        SideRequests& requests = GetSideRequests();
        requests.busy = c.busy;
        for (SideRequestRecord& side : requests.sides) {
            // 5 and 6 differ from the 0 and 14 a request writes, so an untouched record can be
            // told from a written one.
            side = SideRequestRecord{5, 6};
        }
        GetPlayerPadAssignment().secondSide = c.secondSide;
        EXPECT_EQ(RequestCurrentSide(), c.result) << c.name;
        for (int32_t side = 0; side < 2; ++side) {
            const bool touched = side == c.touchedSide;
            EXPECT_EQ(requests.sides[side].request, touched ? 0 : 5) << c.name << " side " << side;
            EXPECT_EQ(requests.sides[side].next, touched ? 14 : 6) << c.name << " side " << side;
        }
    }
    GetSideRequests() = SideRequests{};
    GetPlayerPadAssignment() = assignmentBefore;
}

TEST(BlackWaitScreen, MovesOnAfterTwoAndAHalfSeconds)
{
    ChangeScene(40);
    int frames = 0;
    // The limit of 1000 frames ends the loop even if the scene does not change; the frame count
    // below then fails.
    while (GetSceneState().sceneId == 40 && frames < 1000) {
        BlackWaitSceneFrame();
        ++frames;
    }
    // 150 frames are exactly 2.5 seconds, which does not yet count as past the limit, so one more
    // frame is needed.
    EXPECT_EQ(frames, 151);  // 151 / 60 is the first count above 2.5 seconds
    EXPECT_EQ(GetSceneState().sceneId, 15);
    // The next scene starts with its entry parameter set, so its own entry step is still to come.
    EXPECT_EQ(GetSceneState().entryParameter, 1);
}

TEST(BlackWaitScreen, ZeroesTheVersusEntryWordsOnlyWhenItMovesOn)
{
    ChangeScene(40);
    // Both words start at 1, so that the zeros passed on with the versus request become visible.
    GetVsScreenEntryWords() = VsScreenEntryWords{1, 1};
    BlackWaitSceneFrame();  // still waiting: the words are not touched yet
    EXPECT_EQ(GetVsScreenEntryWords().quickLoad, 1);
    EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, 1);
    for (int frames = 0; GetSceneState().sceneId == 40 && frames < 1000; ++frames) {
        BlackWaitSceneFrame();
    }
    EXPECT_EQ(GetSceneState().sceneId, 15);
    EXPECT_EQ(GetVsScreenEntryWords().quickLoad, 0);
    EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, 0);
}

TEST(BlackWaitScreen, EveryFrameMarksTheScreenInterruptible)
{
    ChangeScene(40);
    // Cleared by hand before each call, so a 1 can come only from the frame that follows.
    ScreenInterruptibleFlag() = 0;
    BlackWaitSceneFrame();
    EXPECT_EQ(ScreenInterruptibleFlag(), 1);
    ScreenInterruptibleFlag() = 0;
    BlackWaitSceneFrame();  // not only on entry
    EXPECT_EQ(ScreenInterruptibleFlag(), 1);
    ScreenInterruptibleFlag() = 0;
}

TEST(BlackWaitScreen, EntryShowsTheAlternativeCreditLineAndAsksForTheChallengerSound)
{
    // The sound manager's state is moved out and replaced by an empty one, so the queue holds just
    // what this test causes. It is moved back at the end.
    SoundEffectManagerState savedManager = std::move(GetSoundEffectManagerState());
    GetSoundEffectManagerState() = SoundEffectManagerState{};
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    // Index 155 needs at least 156 places; the other elements stay null and are not played here.
    list->elements.resize(156);
    const uint8_t bytes[] = {1, 2};
    list->elements[155] = std::make_unique<CSoundEffect_Element>();
    list->elements[155]->LoadFromMemory(bytes);
    GetAppCredit().SetCreditTextKind(0);

    ChangeScene(40);
    BlackWaitSceneFrame();
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(1), 1);
    // A reference to the live queue, so the size checks further down also see requests added
    // later.
    const std::vector<SE_PLAY_REQUEST>& queue = GetSoundEffectManagerState().playQueue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].listIndex, list->index);
    EXPECT_EQ(queue[0].element, 155);
    EXPECT_EQ(GetChallengerState().soundChoice, 1);
    EXPECT_EQ(GetChallengerState().frames, 1);  // the entry frame counts

    // A sound asked for while the screen waits goes to the idle loader, which has nothing to play.
    GetStreamedSoundRequest().state = 2;
    BlackWaitSceneFrame();
    EXPECT_EQ(GetStreamedSoundRequest().state, 3);
    EXPECT_EQ(GetStreamedSoundLoader().state, CAsyncSoundLoader::kEnded);
    EXPECT_EQ(queue.size(), 1u);  // only the entry plays the sound

    // Without the tick that follows it in a scene frame, the entry step leaves the frame count at
    // 0 instead of 1. It also plays the sound again, which makes the second queue entry.
    ResetBlackWaitScreen();  // the entry step alone
    EXPECT_EQ(GetStreamedSoundRequest().state, 0);
    EXPECT_EQ(GetStreamedSoundLoader().state, CAsyncSoundLoader::kIdle);
    EXPECT_EQ(GetChallengerState().frames, 0);
    EXPECT_EQ(queue.size(), 2u);

    GetAppCredit().SetCreditTextKind(0);
    GetSoundEffectManagerState() = std::move(savedManager);
}

namespace {
// Puts the global set and its pattern state in a used state.
void DirtyGlobalCharaData()
{
    GlobalCharaData& global = GetGlobalCharaData();
    // Writes through the optional, so a set must have been constructed before this is called.
    global.set->charaNo = 7;
    global.set->customFlag = 1;
    global.set->customColours[3] = 5;
    global.patState.pattern = 12;
    global.patState.frame = 3;
    global.patState.pendingPattern = 4;
    global.patState.speed = 64;
    global.count = 9;
    global.link = 2;
}

// The reset state is not all zeros: no pending pattern or frame is -1, and the speed goes back to
// 128.
void ExpectPatStateReset(const CJudraAnimPlayer& state)
{
    EXPECT_EQ(state.pattern, 0);
    EXPECT_EQ(state.frame, 0);
    EXPECT_EQ(state.pendingPattern, -1);
    EXPECT_EQ(state.pendingFrame, -1);
    EXPECT_EQ(state.speed, 128);
}
}  // namespace

TEST(GlobalCharaData, DestroyBeforeConstructLeavesNoSet)
{
    // The instance lasts for the whole process and another test may have constructed the set
    // already, so it is removed first.
    GetGlobalCharaData().set.reset();
    DestroyGlobalCharaData();
    DestroyGlobalCharaDataWithPalette();
    EXPECT_FALSE(GetGlobalCharaData().set.has_value());
    EXPECT_EQ(GetGlobalCharaData().count, 0);
}

TEST(GlobalCharaData, ConstructGivesAFreshSetAndResetState)
{
    ConstructGlobalCharaData();
    DirtyGlobalCharaData();
    // The second construct replaces a set that is in use; a plain first construct would not show
    // that the old values are gone.
    ConstructGlobalCharaData();  // again over a used set
    const GlobalCharaData& global = GetGlobalCharaData();
    ASSERT_TRUE(global.set.has_value());
    EXPECT_EQ(global.set->charaNo, -1);
    EXPECT_EQ(global.set->customFlag, 0);
    EXPECT_EQ(global.set->data, nullptr);
    ExpectPatStateReset(global.patState);
    EXPECT_EQ(global.count, 0);
    EXPECT_EQ(global.link, -1);
}

TEST(GlobalCharaData, BothDestroysClearTheSetAndResetTheState)
{
    // Both destroy functions must pass the same checks; the set is built and dirtied again for
    // each, so the second does not find the first one's result.
    for (void (*destroy)() : {&DestroyGlobalCharaData, &DestroyGlobalCharaDataWithPalette}) {
        ConstructGlobalCharaData();
        DirtyGlobalCharaData();
        destroy();
        const GlobalCharaData& global = GetGlobalCharaData();
        ASSERT_TRUE(global.set.has_value());  // cleared, not destroyed
        EXPECT_EQ(global.set->charaNo, -1);
        EXPECT_EQ(global.set->customFlag, 0);
        EXPECT_EQ(global.set->customColours[3], 0);
        ExpectPatStateReset(global.patState);
        EXPECT_EQ(global.count, 0);
        EXPECT_EQ(global.link, 2);  // only the construct sets the link
    }
}

// The scene switch takes the request in whatever scene runs, before the scene's own frame.
TEST(BattleHaltRefresh, OnlyARequestOfOnePausesAndHaltsTheBattle)
{
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = 14;  // a scene with nothing to run
    // A fresh world for each value keeps the flags of one round out of the next. The scope makes
    // that world the one the refresh works on.
    for (uint8_t request : {uint8_t{0}, uint8_t{2}, uint8_t{1}}) {
        CBattleWorld world;
        CBattleScope scope(world);
        BattleHaltRefreshRequest() = request;
        EXPECT_EQ(SceneProc(1), 1);
        const bool taken = request == 1;
        // A 2 stays stored, since only a value of exactly 1 is taken and cleared.
        EXPECT_EQ(BattleHaltRefreshRequest(), taken ? 0 : request);
        EXPECT_EQ(world.g.PauseRequest, taken ? 1 : 0);
        EXPECT_EQ(world.g.PauseFlag, taken ? 1 : 0);
        EXPECT_EQ(world.g.BattleHalted, taken ? 1 : 0);
        SceneProc(1);  // one-shot: the next frame finds nothing to do
        EXPECT_EQ(world.g.PauseFlag, taken ? 1 : 0);
    }
    // The last rounds leave shared state behind, so the request, the scene state and the previous
    // scene are reset for the tests that follow.
    BattleHaltRefreshRequest() = 0;
    GetSceneState() = SceneState{};
    ResetPreviousScene();
}
