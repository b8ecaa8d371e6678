#include "code/scene/tutorial/tutomanager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsaveimage.h"
#include "code/savedata/systemsavedata.h"
#include "code/padinput/padstate.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene/tutorial/missionprogress.h"
#include "code/scene_sub/bgselect.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene/tutorial/guidetextwalk.h"
#include "code/scene_sub/keyguidetext.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"
#include "tools/sample_text.h"
#include "tools/sampledata.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene/tutorial/tutooverlay.h"
#include "code/scene/tutorial/tutotalk.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlbg/stagelist.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/tutorial/tutorecording.h"

namespace {

// ---- talks by hand ----

std::unique_ptr<CTutorialTalk> Talk(const std::vector<std::pair<int32_t, int32_t>>& commands)
{
    auto talk = std::make_unique<CTutorialTalk>();
    for (const auto& [kind, value] : commands) {
        if (kind == kTalkMessage || kind == kTalkTalk) {
            talk->items.push_back(std::make_unique<CTutorialTalk_ItemText>(kind, "page"));
        } else if (kind == kTalkVoicePlay) {
            talk->items.push_back(std::make_unique<CTutorialTalk_ItemVOICE_PLAY>("missing.ogg"));
        } else {
            auto v = std::make_unique<CTutorialTalk_ItemValues>(kind);
            v->values[0] = value;
            talk->items.push_back(std::move(v));
        }
    }
    return talk;
}

// Frames until the predicate holds (the buttons handed over every frame); -1 past the limit.
template <class Fn>
int FramesUntil(CTutorialTalkReader& r, uint32_t buttons, Fn done, int limit = 200)
{
    for (int f = 1; f <= limit; ++f) {
        r.inputButtons = buttons;
        r.Update();
        if (done()) return f;
    }
    return -1;
}

TEST(TutorialTalkReader, PagesWaitsAndTheEndOfATalk)
{
    CTutorialTalkReader r;
    // An empty talk: both windows start fading in and are sent out at alpha 0, close in the
    // second frame, and the reader finishes.
    auto empty = Talk({});
    r.SetTalk(empty.get());
    r.active = 1;
    EXPECT_EQ(FramesUntil(r, 0, [&] { return r.finished != 0; }), 2);
    EXPECT_EQ(r.active, 0);

    // A page becomes fully shown in frame 17, waits from frame 18 without reading the input, and
    // a held next button advances it in frame 19.
    auto one = Talk({{kTalkMessage, 0}, {kTalkWait, 5}});
    r.SetTalk(one.get());
    r.active = 1;
    EXPECT_EQ(FramesUntil(r, CTutorialTalkReader::kNext, [&] { return r.message.state == kTalkWinShown; }), 17);
    r.inputButtons = CTutorialTalkReader::kNext;
    r.Update();
    EXPECT_EQ(r.message.state, kTalkWinWaiting);
    EXPECT_EQ(r.command, 0) << "next is ignored in the frame the page becomes fully shown";
    r.Update();
    EXPECT_EQ(r.command, 1);
    EXPECT_EQ(r.page, 1);
    EXPECT_EQ(r.pageCount, 1);

    // Waits of 0 and 1 frames advance in the frame they start; MESSAGE_OUT 1 waits for the fade.
    for (int32_t frames : {0, 1}) {
        auto wait = Talk({{kTalkWait, frames}, {kTalkWait, 100}});
        r.SetTalk(wait.get());
        r.active = 1;
        r.Update();
        EXPECT_EQ(r.command, 1) << frames;
    }
    auto out = Talk({{kTalkMessage, 0}, {kTalkMessageOut, 1}, {kTalkWait, 100}});
    r.SetTalk(out.get());
    r.active = 1;
    FramesUntil(r, 0, [&] { return r.message.state == kTalkWinWaiting; });
    r.inputButtons = CTutorialTalkReader::kNext;
    r.Update();
    ASSERT_EQ(r.command, 1);
    const int waited = FramesUntil(r, 0, [&] { return r.command == 2; });
    EXPECT_GE(waited, 15);
    EXPECT_LE(waited, 17);

    // Skip ends the talk from a waiting page.
    r.SetTalk(one.get());
    r.active = 1;
    FramesUntil(r, 0, [&] { return r.message.state == kTalkWinWaiting; });
    EXPECT_GT(FramesUntil(r, CTutorialTalkReader::kSkip, [&] { return r.finished != 0; }), 0);
}

TEST(TutorialTalkReader, BackStepReplaysThePageBeforeWithItsVoice)
{
    CTutorialTalkReader r;
    auto talk = Talk({{kTalkVoicePlay, 0}, {kTalkMessage, 0}, {kTalkMessage, 0}, {kTalkWait, 100}});
    r.SetTalk(talk.get());
    r.active = 1;
    FramesUntil(r, 0, [&] { return r.message.state == kTalkWinWaiting; });
    EXPECT_FALSE(r.CanStepBack(false)) << "no page before the first";
    r.inputButtons = CTutorialTalkReader::kNext;
    r.Update();
    FramesUntil(r, 0, [&] { return r.message.state == kTalkWinWaiting; });
    ASSERT_EQ(r.command, 2);
    EXPECT_EQ(r.page, 2);
    EXPECT_TRUE(r.CanStepBack(false));
    r.inputButtons = CTutorialTalkReader::kBack;
    r.Update();
    EXPECT_EQ(r.command, 0) << "the voice before the first page plays again";
    r.inputButtons = 0;
    r.Update();
    EXPECT_EQ(r.command, 1);
    r.Update();
    EXPECT_EQ(r.voice->LoadingPath(), "./se/tutorial/missing.ogg") << "the voice is loaded again";
    EXPECT_EQ(r.page, 1);
    EXPECT_EQ(r.backFlag, 1) << "the window slides in from the left";
    r.voice->Stop();
    EXPECT_FALSE(r.voice->IsLoading());
}

// ---- a course by hand ----

struct CourseFixture {
    CTutorialChara course;

    CTutorialInfo_Item& AddItem(int32_t category, int32_t filter, int32_t saveslot)
    {
        if (!course.definition) course.definition = std::make_unique<CTutorialInfo>();
        auto item = std::make_unique<CTutorialInfo_Item>();
        item->category = category;
        item->filter = filter;
        item->saveslot = saveslot;
        item->title = "item" + std::to_string(course.definition->items.size());
        course.definition->items.push_back(std::move(item));
        return *course.definition->items.back();
    }
    void AddCategory(int32_t category)
    {
        if (!course.definition) course.definition = std::make_unique<CTutorialInfo>();
        auto menu = std::make_unique<CTutorialInfo_Menu>();
        menu->category = category;
        course.definition->menus.push_back(std::move(menu));
    }
    void AddFilter(int32_t filter)
    {
        auto f = std::make_unique<CTutorialInfo_ItemFilter>();
        f->filter = filter;
        course.definition->filters.push_back(std::move(f));
    }
};

TEST(TutorialMenu, RowsNextItemsFiltersAndCursors)
{
    CourseFixture c;
    c.AddCategory(2);
    c.AddCategory(1);
    c.AddItem(1, 1, 0);    // 0
    c.AddItem(2, 1, 1);    // 1
    c.AddItem(1, 2, 2);    // 2
    c.AddItem(150, 1, 3);  // 3: no bucket, not listed
    c.AddItem(2, 2, 4);    // 4
    CTutorialMenu menu;
    // Headers in the course's category order, then their items in course order.
    EXPECT_EQ(menu.SetCourse(&c.course), 2);
    EXPECT_EQ(menu.Rows(), (std::vector<int32_t>{10000, 1, 4, 10001, 0, 2}));
    const struct {
        int32_t item, next;
    } next[] = {{1, 4}, {4, 0}, {0, 2}, {2, -1}, {3, -1}, {99, -1}, {-1, -1}};
    for (const auto& n : next) EXPECT_EQ(menu.NextItemIndex(n.item), n.next) << n.item;

    // A filter shows only its items; a filter without items leaves the menu empty.
    c.AddFilter(2);
    c.AddFilter(7);
    menu.filterIndex = 0;
    menu.RebuildRows();
    EXPECT_EQ(menu.Rows(), (std::vector<int32_t>{10000, 4, 10001, 2}));
    menu.filterIndex = 1;
    menu.RebuildRows();
    EXPECT_TRUE(menu.Rows().empty());
    EXPECT_EQ(menu.CursorRowCode(), -1);

    // Single steps wrap, page steps clamp, the top keeps one row of margin.
    CTutorialMenu::MenuListCursor cursor{20, 17, 0, 0};
    cursor.Move(-1);
    EXPECT_EQ(cursor.cursor, 19);
    EXPECT_EQ(cursor.top, 3);
    cursor.Move(1);
    EXPECT_EQ(cursor.cursor, 0);
    EXPECT_EQ(cursor.top, 0);
    cursor.Move(10);
    cursor.Move(10);
    EXPECT_EQ(cursor.cursor, 19);
    CTutorialMenu::MenuListCursor none{0, 17, 0, 0};
    none.Move(1);
    EXPECT_EQ(none.cursor, 0);
}

class TutorialManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetTutorialResultArea().fill(0);
        GetBtlStatus().battleMode = 4;
        b.P(0).inUse = 1;
        b.P(1).inUse = 1;
        m.SetCourse(&c.course);
    }
    void TearDown() override
    {
        m.SetCourse(nullptr);
        GetBtlStatus().Reset();
    }

    battletest::SyntheticBattle b;
    CourseFixture c;
    CTutorialManager m;
};

// A step whose condition the test sets.
class ScriptedStep : public CTutorialInfo_SkillItem {
public:
    ScriptedStep(int32_t reset, int32_t time, bool* holds) : CTutorialInfo_SkillItem(kStepMvCheck), time_(time), holds_(holds)
    {
        this->reset = reset;
        text = "step";
    }
    bool CheckCharacter(const CHARA_DATA&) const override { return *holds_; }
    int32_t Time() const override { return time_; }

private:
    int32_t time_;
    bool* holds_;
};

TEST_F(TutorialManagerTest, StepsCountOncePerTrueStretchAndParallelItemsNeedOneMore)
{
    bool holds = false;
    CTutorialInfo_Item& item = c.AddItem(1, 1, 0);
    item.steps.push_back(std::make_unique<ScriptedStep>(0, 2, &holds));
    item.steps.push_back(std::make_unique<ScriptedStep>(0, 1, &holds));
    m.SelectItem(0, 0);
    // reset 0: a stretch of true frames counts once; a false frame must come between counts.
    const struct {
        bool holds;
        int32_t step, count;
    } frames[] = {{true, 0, 1}, {true, 0, 1}, {true, 0, 1}, {false, 0, 0}, {true, 0, 1}};
    m.latch = 1;
    for (const auto& f : frames) {
        holds = f.holds;
        m.EvaluateSteps(&b.P(0), false);
        EXPECT_EQ(m.currentStep, f.step);
        EXPECT_EQ(m.pairs[0].count, f.count);
    }
    EXPECT_FALSE(m.AreStepsDone());

    // A parallel item: a step with required count 1 is done on its second true check.
    CTutorialInfo_Item& parallel = c.AddItem(1, 1, 1);
    parallel.skilltype = 1;
    parallel.steps.push_back(std::make_unique<ScriptedStep>(2, 1, &holds));
    m.SelectItem(0, 1);
    m.ResetSteps(true, true);
    holds = true;
    m.EvaluateSteps(&b.P(0), false);
    EXPECT_EQ(m.pairs[0].done, 0);
    m.EvaluateSteps(&b.P(0), false);
    EXPECT_EQ(m.pairs[0].done, 1);
    EXPECT_TRUE(m.AreStepsDone());
}

TEST_F(TutorialManagerTest, ResultsBySpeedAndCharactersWithoutABlock)
{
    c.AddItem(1, 1, 5);
    c.AddItem(1, 1, -1);
    m.BindResultBlock(-1);
    m.SelectItem(0, 0);
    uint8_t* block = GetTutorialResultArea().data() + kTutorialCommonBlock;
    // Speed 2 records 10; at full speed 1 (not a first clear); at a reduced speed again 1 stays.
    const struct {
        int32_t speed, byte;
    } clears[] = {{2, 10}, {0, 1}, {3, 1}};
    for (const auto& clear : clears) {
        m.speedLevel = clear.speed;
        m.result = 1;
        m.EndItem(true, false);
        EXPECT_EQ(block[5], clear.byte) << clear.speed;
    }
    EXPECT_EQ(block[1023], 1) << "cleared items of the common lessons";
    // An item without a save slot has no result byte; a silent end records nothing.
    m.SelectItem(0, 1);
    m.EndItem(true, false);
    EXPECT_EQ(m.GetItemResult(1), 0);
    // Characters past 59 have no block: nothing is written anywhere.
    const std::array<uint8_t, 65536> before = GetTutorialResultArea();
    m.BindResultBlock(60);
    m.SelectItem(0, 0);
    m.EndItem(true, false);
    EXPECT_EQ(GetTutorialResultArea(), before);
    EXPECT_EQ(m.GetItemResult(0), 0);
}

TEST_F(TutorialManagerTest, AnItemsEndStartsItsSuccessOrFailedCall)
{
    c.AddItem(1, 1, -1).endtype = 0;
    m.SelectItem(0, 0);
    CBtlAnnounce_Ko& call = GetBtlAnnounceKo();
    for (const bool success : {true, false}) {
        call.active = 0;
        m.EndItem(success, true);
        EXPECT_EQ(call.finishKind, success ? 8 : 9);
        EXPECT_EQ(call.tutorialFlag, 1);
        EXPECT_EQ(call.active, 1);
        EXPECT_EQ(call.finished, 0);
    }
}

TEST_F(TutorialManagerTest, AnItemsRecordingGoesIntoTheSlots)
{
    c.AddItem(1, 1, -1);
    auto set = std::make_unique<TUTORIAL_RECORDING_SET>();
    set->current = 2;
    set->recordings[1].count = 2;
    set->recordings[1].entries = {7, 8};
    set->recordings[2].count = 1;
    set->recordings[2].entries = {9};
    m.SelectItem(0, 0);
    m.dummyCursor.SetSet(set.get());
    RecordingSlots& slots = TutorialRecordingSlots();
    m.LoadItemRecording(0);
    EXPECT_EQ(slots.current, 2);
    EXPECT_EQ(slots.slots[1].count, 2);
    EXPECT_EQ(slots.slots[2].count, 0) << "the current slot is emptied for a new recording";
    m.sampleCursor.SetSet(nullptr);
    m.LoadItemRecording(1);
    EXPECT_EQ(slots.slots[1].count, 2) << "an item without a sample leaves the slots";
    m.dummyCursor.SetSet(nullptr);
    slots.ClearAll();
}

TEST_F(TutorialManagerTest, AnItemsSettingsGiveThePlayerTheRouteAndHisRecord)
{
    CTutorialInfo_Item& item = c.AddItem(1, 1, -1);
    item.player = 2;
    item.enemy = 3;
    CTutorialManager& global = GetTutorialManager();
    global.SetCourse(&c.course);
    global.SelectItem(0, 0);
    SetBattleStageIndex(90);
    GetLocalPlayerResult().block[100] = 7;
    GetSidePlayerResult(1).block[100] = 0;
    EXPECT_EQ(ApplyTutorialItemSettings(1), 1);
    EXPECT_EQ(GetPlayerSelect(0).chara, 2);
    EXPECT_EQ(GetPlayerSelect(1).chara, 3);
    EXPECT_EQ(GetPcInfo(1).chara, 3);
    const STAGE_TABLE& route = GetPcInfo(0).route;
    EXPECT_EQ(route.count, 1);
    EXPECT_EQ(route.entries[0].enemy, 3);
    EXPECT_EQ(route.entries[0].stageNo, 90);
    EXPECT_EQ(GetSidePlayerResult(1).block[100], 7) << "both sides fight with the player's record";
    EXPECT_EQ(ApplyTutorialItemSettings(0), 0) << "nothing changed";
    GetLocalPlayerResult().block[100] = 0;
    global.SetCourse(nullptr);
    for (int32_t side : {0, 1}) {
        GetSidePlayerResult(side).Reset();
        ResetPlayerSelect(side);
        GetPcInfo(side).route.Reset();
    }
}

// First clears pay into the wallet: a mission group's first clear its event points, every tenth
// mission overall five times the total, a character's last mission 10,000 and the last mission of
// all characters 50,000 more; the wallet stops at its cap. Category sums unlock the achievements.
TEST_F(TutorialManagerTest, MissionClearsPayPointsAndUnlockAchievements)
{
    for (int32_t slot = 0; slot < 3; ++slot) c.AddItem(4, 1, slot);
    m.courseKind = kCourseMission;
    m.missionItems = 12;
    ResetAchievementTable();
    // Nine missions of another character, all in its first mission category.
    uint8_t* other = GetTutorialResultArea().data() + kTutorialMissionBlocks;
    other[1023] = other[1022] = 9;
    m.BindResultBlock(3);
    SetPointWallet(0);
    const struct {
        int32_t item;
        uint32_t wallet;
        const char* why;
    } clears[] = {{0, 150 + 50, "the group's first clear and the tenth mission: 150 + 5 x 10"},
                  {1, 200, "the eleventh mission pays nothing"},
                  {2, 999'999'999u, "the character's last and everyone's last mission: 10,000 + 50,000, capped"}};
    for (const auto& clear : clears) {
        if (clear.item == 2) SetPointWallet(999'990'000u);
        m.settingsChanged = 0;
        m.SelectItem(0, clear.item);
        m.result = 1;
        m.EndItem(true, false);
        EXPECT_EQ(GetPointWallet(), clear.wallet) << clear.why;
        EXPECT_EQ(m.settingsChanged, 1);
        if (clear.item == 0) {
            EXPECT_TRUE(IsAchievementDone(11)) << "ten missions of the first category";
        }
    }
    EXPECT_FALSE(IsAchievementDone(12));
    // A second clear is no first clear: nothing more is paid.
    SetPointWallet(0);
    m.SelectItem(0, 0);
    m.EndItem(true, false);
    EXPECT_EQ(GetPointWallet(), 0u);
}

// The common lessons: a filter's first clear pays from the second table; the course's last lesson
// 10,000; a course (filter) whose lessons are all cleared unlocks its achievement, an empty one
// counts as cleared.
TEST_F(TutorialManagerTest, LessonClearsPayPointsAndUnlockTheCourseAchievements)
{
    c.AddItem(1, 1, 0);
    c.AddItem(1, 1, 1);
    c.AddItem(1, 2, 2);
    ResetAchievementTable();
    m.BindResultBlock(-1);
    SetPointWallet(0);
    const struct {
        int32_t item;
        uint32_t paid;
        std::array<bool, 3> achievements;  // 14, 15, 16
    } clears[] = {{0, 50, {false, false, true}}, {2, 100, {false, true, true}}, {1, 10000, {true, true, true}}};
    for (const auto& clear : clears) {
        SetPointWallet(0);
        m.SelectItem(0, clear.item);
        m.result = 1;
        m.EndItem(true, false);
        EXPECT_EQ(GetPointWallet(), clear.paid) << clear.item;
        for (int32_t a = 0; a < 3; ++a) EXPECT_EQ(IsAchievementDone(14 + a), clear.achievements[size_t(a)]) << clear.item << " " << a;
    }
}

// The player's inputs are sampled once the item's talk is over and shown with the pause menu's
// option; they are drawn only while the item is undecided.
TEST_F(TutorialManagerTest, TheInputHistoryShowsThePlayersInputsWhileTheLessonRuns)
{
    bool holds = false;
    c.AddItem(1, 1, 0).steps.push_back(std::make_unique<ScriptedStep>(0, 1, &holds));
    m.SelectItem(0, 0);
    b.world.g.BattleCreated = 1;
    m.inputHistoryOption = 1;
    b.P(0).input.current = (6u << 24) | 1u;
    m.Update();
    m.Update();
    const INPUT_HISTORY_SIDE& own = m.inputHistory.sides[0];
    EXPECT_EQ(own.mode, INPUT_HISTORY_SIDE::kShown);
    EXPECT_EQ(own.ring[size_t(own.head)], (INPUT_HISTORY_ROW{6, 1, 2}));
    EXPECT_EQ(m.inputHistory.sides[1].mode, INPUT_HISTORY_SIDE::kHidden) << "the enemy's inputs are not shown";

    int cells = 0;
    static int* counter = nullptr;
    counter = &cells;
    SetInputIconCellDrawer([](D3DTEX_ST*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) { ++*counter; });
    m.Draw();
    EXPECT_GT(cells, 0);
    cells = 0;
    m.result = 1;
    m.Draw();
    EXPECT_EQ(cells, 0) << "a decided item hides the history";
    SetInputIconCellDrawer(nullptr);

    // The option off: hidden, and the rows go.
    m.result = 0;
    m.inputHistoryOption = 0;
    m.Update();
    EXPECT_EQ(own.mode, INPUT_HISTORY_SIDE::kHidden);
    EXPECT_EQ(own.ring[size_t(own.head)].frames, 0);
}

// A bound challenge course drives the score attack, time attack and survival battles only; its
// rounds keep the run's hit points.
TEST_F(TutorialManagerTest, AChallengeDrivesItsRunsBattlesAndKeepsTheirHitPoints)
{
    c.AddItem(1, 1, -1);
    c.AddItem(1, 1, -1);
    m.courseKind = kCourseArcade;
    BTL_STATUS& status = b.world.status;
    const struct {
        int32_t mode, kind;
        bool drives;
    } battles[] = {{0, 2, true}, {0, 3, true}, {0, 4, true}, {0, 0, false}, {0, 1, false}, {1, 2, false}, {5, 0, true}};
    for (const auto& battle : battles) {
        status.battleMode = battle.mode;
        status.playKind = battle.kind;
        EXPECT_EQ(m.DrivesBattle(), battle.drives) << battle.mode << " " << battle.kind;
    }
    status.battleMode = 0;
    status.playKind = 4;
    // A later survival stage: the refill of the round start gives way to the carried hit points.
    BATTLE_PC_INFO& info = GetPcInfo(0);
    info.survivalWins = 1;
    info.survivalWord1 = info.survivalWord2 = 123;
    b.P(0).health = b.P(0).recoverableHealth = 5;
    m.OnRoundStart();
    EXPECT_EQ(b.P(0).health, 123) << "a survival stage's carried hit points stay";
    info.survivalWins = info.survivalWord1 = info.survivalWord2 = 0;
    EXPECT_EQ(m.PickRandomItem(), 1);
    EXPECT_TRUE(m.itemIndex == 0 || m.itemIndex == 1);
    m.SetCourse(nullptr);
    EXPECT_FALSE(m.DrivesBattle()) << "no course, no challenge";
}

// Mission play leaves for training with its music and its course released, keeping the menu's
// row; back from training the same mission is chosen again (a header row moves on to its first
// mission).
TEST(MissionSwitch, TrainingAndMissionsSwitchThroughTheVersusLoadingScreen)
{
    CourseFixture c;
    c.AddCategory(4);
    c.AddItem(4, 1, 0);
    c.AddItem(4, 1, 1);
    CTutorialMenu& menu = GetTutorialMenu();
    CTutorialManager& m = GetTutorialManager();
    menu.SetCourse(&c.course);
    ASSERT_EQ(menu.Rows(), (std::vector<int32_t>{10000, 0, 1}));
    m.SetCourse(&c.course);
    menu.rowCursor.cursor = 2;
    m.bgmEntry = 0;
    m.bgmNumber = 42;
    const int32_t selectionBefore = CurrentBgmSelection();
    SwitchMissionToTraining();
    EXPECT_EQ(GetBtlStatus().battleMode, 3);
    EXPECT_EQ(m.course, nullptr);
    EXPECT_EQ(CurrentBgmSelection(), 42) << "the resolved music without a chosen entry";
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);

    // The course loads again for the way back (the training menu's mission entry).
    menu.SetCourse(&c.course);
    m.SetCourse(&c.course);
    menu.rowCursor.cursor = 0;
    SwitchTrainingToMission();
    EXPECT_EQ(GetBtlStatus().battleMode, 5);
    EXPECT_EQ(menu.rowCursor.cursor, 2);
    EXPECT_EQ(m.itemIndex, 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);

    // Left on a header row: the mission under it.
    menu.rowCursor.cursor = 0;
    SwitchMissionToTraining();
    menu.SetCourse(&c.course);
    m.SetCourse(&c.course);
    SwitchTrainingToMission();
    EXPECT_EQ(m.itemIndex, 0);
    EXPECT_EQ(menu.rowCursor.cursor, 1);

    ReleaseTutorialResources();
    CurrentBgmSelection() = selectionBefore;
    GetBtlStatus().Reset();
    GetSceneState() = SceneState{};
}

// A challenge step's success function runs with the player's fighter as the current character.
CHARA_DATA* g_successCurrent = nullptr;
int g_successCalls = 0;
void NoteSuccessCall()
{
    ++g_successCalls;
    g_successCurrent = BattleStatusStack().Current();
}

TEST_F(TutorialManagerTest, AChallengeStepCallsItsSuccessFunctionForThePlayer)
{
    CSquirrel vm(1024);
    Sqrat::RootTable(vm.GetVM()).Func("NoteSuccess", &NoteSuccessCall);
    const std::string script = "SuccessList <- [ function() {}, function() { NoteSuccess(); } ];";
    ASSERT_EQ(vm.LoadBuffer(script.data(), int32_t(script.size()), "success"), 1);
    SQ_ObjectArray list(Sqrat::RootTable(vm.GetVM()).GetSlot("SuccessList"));
    for (int i = 0; i < list.GetSize(); ++i) {
        Sqrat::Object f;
        list.GetAt(f, i);
        c.course.successFunctions.push_back(f);
    }
    bool holds = true;
    auto step = std::make_unique<ScriptedStep>(1, 1, &holds);
    step->successfuncnum = 1;
    c.AddItem(1, 1, -1).steps.push_back(std::move(step));
    m.courseKind = kCourseArcade;
    m.SelectItem(0, 0);
    g_successCalls = 0;
    m.EvaluateSteps(&b.P(0), false);
    EXPECT_EQ(g_successCalls, 1);
    EXPECT_EQ(g_successCurrent, &b.P(0));
    EXPECT_TRUE(BattleStatusStack().Empty()) << "popped after the call";
    c.course.successFunctions.clear();
}

// The key guide names the demonstration's key only for an item with a demonstration, by the
// player's first configured button; the next lesson only when one follows.
TEST_F(TutorialManagerTest, TheKeyGuideNamesTheDemonstrationKeyOnlyWithADemonstration)
{
    c.AddItem(1, 1, -1);
    m.SelectItem(0, 0);
    AssignPlayerPad(0, 0, 0);
    uint8_t& first = GetSystemSettingData().PadButtons(0)[0];
    const uint8_t firstBefore = first;
    first = 0;
    const std::string plain = m.KeyGuideLine();
    EXPECT_EQ(plain.find("%DPAD_V%"), std::string::npos) << plain;
    EXPECT_EQ(plain.rfind("%START%", 0), 0u) << plain;

    TUTORIAL_RECORDING_SET demonstration;
    demonstration.recordings[0].count = 20;
    m.sampleCursor.SetSet(&demonstration);
    m.sampleCursor.length = 20;
    EXPECT_NE(m.KeyGuideLine().find("%DPAD_V%+%SQUARE%"), std::string::npos) << m.KeyGuideLine();
    first = 8;
    EXPECT_EQ(m.KeyGuideLine(), plain) << "a button without a tag names nothing";
    m.nextItemState = 1;
    EXPECT_NE(m.KeyGuideLine().find("%DPAD_V%+%START%"), std::string::npos);
    m.sampleCursor.SetSet(nullptr);
    first = firstBefore;
    AssignPlayerPad(0, -1, 0);
}

// The item's KXT type every frame: drained gauges leave the judge, the judge is kept just before
// its call while it is undecided, type 5 holds it at its start; a start percentage places it.
TEST_F(TutorialManagerTest, TheKxtTypesDrainTheGaugesAndPlaceTheJudge)
{
    CTutorialInfo_Item& item = c.AddItem(1, 1, -1);
    m.SelectItem(0, 0);
    KXT_JUDGE& judge = KxtJudge();
    const int32_t last = judge.judgeThreshold - 1;
    const struct {
        int32_t type;
        bool playerOut, enemyOut;
        int32_t counter, freeze, playerBlocks;
    } cases[] = {{0, false, false, 100, 0, 3},    {1, false, true, 100, 0, 3},   {2, true, false, 100, 0, 2},
                 {3, false, true, last, 0, 3},    {4, true, false, last, 0, 2},  {5, true, true, 0, -1, 2},
                 {105, false, true, last, 0, 5}};
    for (const auto& t : cases) {
        for (int side = 0; side < 2; ++side) {
            KxtGauge(side).Reset();
            KxtGauge(side).AddValue(3 * KXT_GAUGE::kBlock, false);
        }
        judge.judgeCounter = 100;
        judge.judgeFreeze = 0;
        item.kxttype = t.type;
        m.gaugeStart = 0;
        m.UpkeepGauges();
        EXPECT_EQ(KxtGauge(0).judgeExcluded != 0, t.playerOut) << t.type;
        EXPECT_EQ(KxtGauge(1).judgeExcluded != 0, t.enemyOut) << t.type;
        EXPECT_EQ(judge.judgeCounter, t.counter) << t.type;
        EXPECT_EQ(judge.judgeFreeze, t.freeze) << t.type;
        EXPECT_EQ(KxtGauge(0).blocks, t.playerBlocks) << t.type;
    }
    // A locked gauge is emptied and the judge starts over instead.
    KxtGauge(0).breakState = KXT_GAUGE::kLocked;
    judge.judgeCounter = 100;
    item.kxttype = 103;
    m.UpkeepGauges();
    EXPECT_EQ(KxtGauge(0).blocks, 0);
    EXPECT_EQ(judge.judgeCounter, 0);
    KxtGauge(0).Reset();
    // The item's start percentage places the judge once, with the start stocks.
    item.kxttype = 0;
    item.tsvalue = 50;
    m.gaugeStart = 1;
    m.UpkeepGauges();
    EXPECT_EQ(judge.judgeCounter, judge.judgeThreshold / 2);
    EXPECT_EQ(m.gaugeStart, 0);
    for (int side = 0; side < 2; ++side) KxtGauge(side).Reset();
}

// The character select's completion rates come from the course statistics and the saved results.
TEST(MissionProgressTable, FollowsTheCourseStatisticsAndTheSavedResults)
{
    CTutorialManager& m = GetTutorialManager();
    const auto itemsBefore = m.missionItemsOf;
    GetTutorialResultArea().fill(0);
    m.missionItemsOf.fill(0);
    m.missionItemsOf[0] = 4;
    m.missionItemsOf[2] = 3;
    uint8_t* area = GetTutorialResultArea().data();
    area[kTutorialMissionBlocks + 1023] = 1;
    area[kTutorialMissionBlocks + 2 * 1024 + 1023] = 3;
    RefreshMissionProgress();
    const auto& p = MissionProgress();
    EXPECT_EQ(p[0].lessons, 4);
    EXPECT_EQ(p[0].cleared, 1);
    EXPECT_EQ(p[0].completed, 0);
    EXPECT_EQ(p[2].cleared, 3);
    EXPECT_EQ(p[2].completed, 1);
    EXPECT_EQ(p[1].completed, 0) << "no lessons: never completed";
    m.missionItemsOf = itemsBefore;
    GetTutorialResultArea().fill(0);
    RefreshMissionProgress();
}

TEST_F(TutorialManagerTest, TimeLimitAndFailureListsFailTheItem)
{
    CTutorialInfo_Item& timed = c.AddItem(1, 1, 0);
    bool holds = false;
    timed.steps.push_back(std::make_unique<ScriptedStep>(0, 1, &holds));
    timed.failed_time = 3;
    CTutorialInfo_Item& guarded = c.AddItem(1, 1, 1);
    guarded.steps.push_back(std::make_unique<ScriptedStep>(0, 1, &holds));
    guarded.failed_guard = {"@"};
    m.SelectItem(0, 0);
    m.lessonRunning = 1;
    b.world.g.BattleCreated = 1;
    for (int f = 0; f < 3; ++f) m.Update();
    EXPECT_EQ(m.result, 2) << "the time limit fails the item";
    EXPECT_EQ(m.GetFailedTimeLeft(), 0);

    m.SelectItem(0, 1);
    m.ResetSteps(true, true);
    m.lessonRunning = 1;
    m.OnHitReport(b.P(1), b.P(0), false);
    EXPECT_EQ(m.failed, 0) << "a hit taken is not a guard";
    m.OnHitReport(b.P(1), b.P(0), true);
    EXPECT_EQ(m.failed, 1) << "\"@\" matches any move";
}

TEST_F(TutorialManagerTest, TheSpeedLevelHoldsTheFightOnNFramesOfTen)
{
    const struct {
        int32_t level, held;
    } levels[] = {{0, 0}, {1, 10}, {2, 20}, {5, 50}, {9, 90}};
    for (const auto& l : levels) {
        m.speedLevel = l.level;
        m.speedAccumulator = 0;
        int held = 0;
        for (int f = 0; f < 100; ++f) held += m.SlowFrame() ? 1 : 0;
        EXPECT_EQ(held, l.held) << l.level;
    }
    // Without a course nothing is slowed.
    m.speedLevel = 5;
    m.SetCourse(nullptr);
    EXPECT_FALSE(m.SlowFrame());
    EXPECT_FALSE(m.SlowFrame());
}

TEST(TutorialIcons, FilterIconsAndItemTypeLabelsWidenTheItemTitle)
{
    const struct {
        int32_t itemtype, width;
    } labels[] = {{0, 0}, {-1, 0}, {1, 144}, {0b1011, 432}, {0xff, 576}};
    for (const auto& l : labels) EXPECT_EQ(DrawTutorialItemTypeLabels(l.itemtype, 0, 0, 0, 0), l.width) << l.itemtype;
    EXPECT_EQ(DrawTutorialFilterIcon(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(DrawTutorialFilterIcon(-2, 0, 0, 0, 0), 0);
    EXPECT_EQ(DrawTutorialFilterIcon(3, 0, 0, 0, 0), 80);

    // Flags 2 and 8 leave out the filter icon (80 and a wider text start) and the labels (with
    // their 8-pixel gap).
    CourseFixture c;
    c.AddItem(1, 2, 0).itemtype = 5;
    const int32_t bare = DrawTutorialItemTitle(&c.course, 0, 0, 0, 0, 0, 2 | 8 | 16);
    EXPECT_EQ(DrawTutorialItemTitle(&c.course, 0, 0, 0, 0, 0, 8 | 16), bare + 80 + 8);
    EXPECT_EQ(DrawTutorialItemTitle(&c.course, 0, 0, 0, 0, 0, 2 | 16), bare + 288 + 8);
    c.AddItem(1, 0, 1);
    EXPECT_EQ(DrawTutorialItemTitle(&c.course, 1, 0, 0, 0, 0, 16), DrawTutorialItemTitle(&c.course, 1, 0, 0, 0, 0, 2 | 16) + 8)
        << "no filter, no item type: only the text start moves";
}

// ---- the lesson's enemy ----

TEST(LessonEnemy, TheComputerFollowsTheItemAndTheRoundPlacesAndHandsOverTheEnemy)
{
    battletest::SyntheticBattle b;
    b.P(0).inUse = 1;
    b.P(1).inUse = 1;
    CourseFixture c;
    c.AddItem(1, 1, 0);
    CTutorialInfo_Item& crouching = c.AddItem(1, 1, 1);
    crouching.enemytype = 2;
    crouching.enemyguard = 3;
    crouching.recover_air = 1;
    crouching.recover_emergency = 4;
    crouching.recover_ground = 5;
    crouching.startdistance = 300;
    c.AddItem(1, 1, 2).enemytype = 255;
    CTutorialManager& m = GetTutorialManager();
    m.SetCourse(&c.course);
    IComTrainingLink& link = LessonComLink();

    // The computer reads the item only in a lesson battle.
    m.SelectItem(0, 1);
    EXPECT_EQ(link.CurrentLesson(), nullptr);
    b.world.status.battleMode = 4;
    const COM_LESSON* lesson = link.CurrentLesson();
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->dummyAction, 2);
    EXPECT_EQ(lesson->dummyGuard, 1);
    EXPECT_EQ(lesson->guardMode, 3);
    EXPECT_EQ(lesson->recoverySel, (std::array<int32_t, 3>{1, 4, 5})) << "air, getting up, ground";
    m.currentStep = 2;
    EXPECT_EQ(link.TutorialSkillPos(), 2);

    // Round start: the computer plays the enemy, the fighters stand the item's distance apart
    // around the centre; with the recordings in charge (255) the enemy is no computer's.
    m.OnRoundStart();
    EXPECT_EQ(b.P(1).controlByte, 1);
    EXPECT_EQ(b.P(0).posX, -300 * 64);
    EXPECT_EQ(b.P(1).posX, 300 * 64);
    m.SelectItem(0, 2);
    m.OnRoundStart();
    EXPECT_EQ(b.P(1).controlByte, 0);
    m.SelectItem(0, 0);
    m.OnRoundStart();
    EXPECT_EQ(b.P(1).controlByte, 1);
    EXPECT_EQ(b.P(1).posX, 300 * 64) << "no distance: the round set-up's placement stays";

    // The enemy knocked down: the item's down reversal becomes the computer's buffered reversal,
    // once; an item without one hands over nothing.
    CBtlCom& com = *GetBtlCom(1);
    com.LoadComData("", 0);
    ASSERT_TRUE(com.reader);
    crouching.reversal_down = 101003;
    m.SelectItem(0, 1);
    b.world.g.DownStatus = 2;
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 101003);
    EXPECT_EQ(b.world.g.DownStatus, 0);
    EXPECT_EQ(m.recoverySituation, 0);
    com.reader->reversalId = 0;
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 0) << "handed over once";
    // The enemy's knock-back reaching a point where it may recover hands over the bound
    // reversal, once per knock-back.
    crouching.reversal_bound = 101004;
    b.P(1).recoverFlags = 3;
    m.NoteEnemyRecovery();
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 101004);
    com.reader->reversalId = 0;
    m.NoteEnemyRecovery();
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 0) << "the same knock-back";
    b.P(1).recoverFlags = 0;
    m.NoteEnemyRecovery();
    b.P(1).recoverFlags = 3;
    m.NoteEnemyRecovery();
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 101004) << "the next knock-back";
    com.reader->reversalId = 0;
    b.P(1).recoverFlags = 0;
    m.SelectItem(0, 0);
    b.world.g.DownStatus = 2;
    m.HandOverEnemyReversal();
    EXPECT_EQ(com.reader->reversalId, 0);
    com.Release();
    m.SetCourse(nullptr);
    EXPECT_EQ(link.CurrentLesson(), nullptr) << "no course, no lesson";
}

// A tag side (slot 0 in play, slot 2 waiting): an item with `starttagpos` starts its rounds with
// the partner in play; without it, or on a side that is no tag side, the pair stays.
TEST(LessonEnemy, AStartTagPositionPutsThePlayersPartnerInPlay)
{
    const struct {
        int32_t starttagpos, teamMode;
        bool switched;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto& t : cases) {
        battletest::SyntheticBattle b;
        auto other = battletest::MakeStandardData();
        battletest::SetupFighter(b.world, 2, other.get(), 0, -50000);
        b.P(2).playerFlags |= kPlayerWaiting;
        b.world.status.battleMode = 4;
        const SIDE_TEAM_INFO savedTeam = SideTeamInfo(0);
        const BATTLE_PC_INFO savedInfo = GetPcInfo(0);
        SideTeamInfo(0) = SIDE_TEAM_INFO{t.teamMode, {0, 2}, 0};
        CourseFixture c;
        c.AddItem(1, 1, 0).starttagpos = t.starttagpos;
        CTutorialManager& m = GetTutorialManager();
        m.SetCourse(&c.course);
        m.SelectItem(0, 0);
        m.OnRoundStart();
        EXPECT_EQ((b.P(2).playerFlags & kPlayerWaiting) == 0, t.switched) << t.starttagpos << " " << t.teamMode;
        EXPECT_EQ((b.P(0).playerFlags & kPlayerWaiting) != 0, t.switched);
        EXPECT_EQ(SideTeamInfo(0).activeMember, t.switched ? 1 : 0);
        m.SetCourse(nullptr);
        SideTeamInfo(0) = savedTeam;
        GetPcInfo(0) = savedInfo;
    }
}

// ---- guide text ----

class GuideTextQuadSink : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    std::vector<BMGlyphQuad> quads;
};

class TutorialManagerRecordingSink : public IGuideTextSink {
public:
    struct Placed {
        std::string ch;
        int32_t x, y;
    };
    std::vector<Placed> chars;
    void Char(std::string_view ch, int32_t x, int32_t y, uint32_t, int32_t) override { chars.push_back({std::string(ch), x, y}); }
    void Icon(int32_t, int32_t, int32_t, int32_t) override {}
};

TEST(GuideText, WrapsAtBlanksBreaksLongWordsAndEndsInsideTheText)
{
    // Without a font every byte is 10 pixels wide (the ideographic space 20).
    TutorialManagerRecordingSink sink;
    const int32_t total = WalkGuideText({0, 0, 100, 0xffffffffu, 0, 255, 0}, "abc defg hij", &sink);
    EXPECT_EQ(total, 100);
    std::vector<int32_t> lineOf;
    for (const auto& c : sink.chars) lineOf.push_back(c.y / 28);
    // "abc defg" would reach the limit with the ideographic space: "defg" starts line 2.
    EXPECT_EQ(sink.chars[3].ch, "d");
    EXPECT_EQ(sink.chars[3].x, 0);
    EXPECT_GT(sink.chars[3].y, sink.chars[2].y);

    TutorialManagerRecordingSink longWord;
    WalkGuideText({0, 0, 60, 0xffffffffu, 0, 255, 0}, "abcdefghij", &longWord);
    int32_t lines = 1;
    for (size_t i = 1; i < longWord.chars.size(); ++i) lines += longWord.chars[i].y != longWord.chars[i - 1].y ? 1 : 0;
    EXPECT_GE(lines, 2) << "a word longer than the line is broken inside it";

    // Commands cut by the end of the text read no further.
    for (const char* cut : {"\\c", "\\c12", "\\sf", "\\sf1", "\\@12", "\\w", "<unfinished"}) {
        TutorialManagerRecordingSink s;
        WalkGuideText({0, 0, 0, 0xffffffffu, 0, 255, 0}, cut, &s);
        SUCCEED();
    }
    EXPECT_EQ(DrawGuideText(0, 0, 0, nullptr, 0xffffffffu, 0, 255, 0), 0);
}

// An image glyph in a guide text is drawn from the image glyph set, 18 pixels square in its cell,
// with a copy in the second colour 2 pixels right and down; measuring draws nothing.
TEST(GuideText, ImageGlyphsAreDrawnFromTheGlyphSetWithTheirSecondColour)
{
    RecordingGraphics graphics;
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddImageGlyphSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadImageFontSets());
    UseImageFontSet(&GetImageFontSet());
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    D3DTEX_ST* page = GetImageFontSet().FindGlyph(1, 18, cellX, cellY, cellWidth, cellHeight);
    ASSERT_NE(page, nullptr);

    GuideTextQuadSink quads;
    {
        ScopedScreenPartSink scoped{quads};
        TutorialManagerRecordingSink placed;
        WalkGuideText({100, 200, 0, 0x80ffffffu, 0x00102030u, 255, 5}, "\\sf001x", &placed);
        ASSERT_EQ(placed.chars.size(), 1u);
        EXPECT_EQ(placed.chars[0].x, 100 + cellWidth) << "the glyph moves the position by its cell width";
        std::vector<BMGlyphQuad> fromPage;
        for (const BMGlyphQuad& q : quads.quads) {
            if (q.texture == page) fromPage.push_back(q);
        }
        ASSERT_EQ(fromPage.size(), 2u);
        EXPECT_EQ(fromPage[0].x, 102 + (cellWidth - 18) / 2) << "the second-colour copy";
        EXPECT_EQ(fromPage[0].y, 202 + (cellHeight - 18) / 2);
        EXPECT_EQ(fromPage[1].x, 100 + (cellWidth - 18) / 2);
        EXPECT_EQ(fromPage[1].width, 18);
        EXPECT_EQ(fromPage[1].height, 18);

        quads.quads.clear();
        WalkGuideText({100, 200, 0, 0, 0x00102030u, 255, 5}, "\\sf001", nullptr);
        EXPECT_TRUE(quads.quads.empty()) << "measuring draws nothing";
    }
    UseImageFontSet(nullptr);
    GetImageFontSet().Release();
}

// A glyph whose cell is 2 or more pixels away from 18 is scaled with the smooth filter; an
// 18-pixel cell keeps the caller's. Either way the caller's filter mode holds after the text.
TEST(GuideText, OffSizeImageGlyphCellsAreDrawnWithTheSmoothFilter)
{
    // The sink applies a quad's filter mode as the draw list's does.
    class FilterApplyingSink : public IBMGlyphSink {
    public:
        void DrawGlyphQuad(const BMGlyphQuad& quad) override
        {
            if (quad.filterMode != 0) SetDrawFilterMode(uint8_t(quad.filterMode));
            filters.push_back(quad.filterMode);
        }
        std::vector<int> filters;
    };
    struct Case {
        const char* list;  // the glyph sets the list names
        int filter;        // the filter mode both copies of the glyph ask for
    };
    for (const Case& c : {Case{"18,grpdat/FontEx/ButtonGlyph18,1\r\n", 0}, Case{"32,grpdat/FontEx/ButtonGlyph32,1\r\n", 2}}) {
        RecordingGraphics graphics;
        TempDataFolder folder;
        CSampleDataBuilder data(folder.path().string());
        AddImageGlyphSampleData(data);
        data.AddLooseText("grpdat/FontEx/FontExList.csv", c.list);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        ASSERT_TRUE(LoadImageFontSets());
        UseImageFontSet(&GetImageFontSet());
        FilterApplyingSink sink;
        const uint8_t callerFilter = SetDrawFilterMode(1);
        {
            ScopedScreenPartSink scoped{sink};
            WalkGuideText({100, 200, 0, 0x80ffffffu, 0x00102030u, 255, 5}, "\\sf001", nullptr);
        }
        EXPECT_EQ(sink.filters, std::vector<int>(2, c.filter)) << c.list;
        EXPECT_EQ(GetDrawFilterMode(), 1) << "the caller's filter mode again";
        SetDrawFilterMode(callerFilter);
        UseImageFontSet(nullptr);
        GetImageFontSet().Release();
    }
}

}  // namespace

// ---- the load screen on its threads ----
#include "code/btlfunc/world/btltables.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_tutorial.h"
#include "tools/sampledata.h"

namespace {

TEST(TutorialLoadScreen, LoadsTheCourseOnItsThreadsAndSkipsTheMenuWhenAsked)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddTutorialSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadExStringFile());
    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    screen.Begin(-1, kCourseTutorial, 999, 0, true);
    EXPECT_EQ(GetTutorialManager().courseKind, kCourseTutorial);
    int32_t result = 0;
    for (int frame = 0; frame < 2000 && result == 0; ++frame) {
        result = screen.UpdateAndTakeResult();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, 1) << "the menu is skipped once the second phase ended";
    EXPECT_EQ(screen.result, 0) << "the result is handed over once";
    EXPECT_EQ(screen.state, 3);
    CTutorialManager& m = GetTutorialManager();
    ASSERT_EQ(m.course, GetTutorialCourseRecord(-1));
    EXPECT_EQ(m.course->GetItemCount(), 6);
    EXPECT_NE(m.course->sampleRecordings[0], nullptr) << "the recordings of the second phase";
    EXPECT_EQ(m.course->resultBlock, GetTutorialResultArea().data() + kTutorialCommonBlock);
    EXPECT_FALSE(GetTutorialMenu().Rows().empty());
    screen.End(true);
    EXPECT_EQ(m.course, nullptr);
    EXPECT_TRUE(GetTutorialMenu().Rows().empty());
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();
}

}  // namespace
