/*
 * Tests the stage and BGM select panel with fake game links, a temporary data folder and injected
 * input. The panel is one global object, so the fixture loads the BGM list before a test and puts
 * the panel and help texts back afterwards. Tests that need input open the panel, run its opening
 * fade, then step it frame by frame and read its public fields. Two tests stand outside the
 * fixture: one for position arithmetic, and one over generated sample data that also loads the
 * colour-edit information and a character preview.
 */
#include "code/scene_sub/bgselect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/coloreditpreview.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

// Sections 00-04 with a gap, a section without "num", a track above the 128 marks and a name
// longer than the panel row.
constexpr const char* kBgmSelect =
    "[00]\r\nname = first\r\nnum = 4\r\n"
    "[01]\r\nname = no_number\r\n"
    "[03]\r\nname = far_track\r\nnum = 500\r\n"
    "[04]\r\nname = fifth\r\nnum = 9\r\n";

// Stages 5, 3 and 7 selectable; 9 hidden, 11 not available, 200 out of range.
class FakeLinks : public IBgSelectLinks {
public:
    // Entry 0 is the random stage. Of the rest only 5, 3 and 7 pass the filter and keep this
    // order, so the panel's entries are 0, 5, 3, 7 at cursors 0 to 3.
    std::vector<int32_t> StageOrder() override { return {0, 5, 3, 9, 11, 200, 7}; }
    BgSelectStageInfo StageInfo(int32_t id) override
    {
        BgSelectStageInfo info;
        info.exists = id != 0;
        info.available = id != 11;
        info.hidden = id == 9;
        info.thumbnail = id * 2;
        info.name = "stage" + std::to_string(id);
        return info;
    }
    int32_t CharaStageBgm(int32_t chara) override { return 40 + chara; }
    bool OnlinePlay() override { return online; }
    int32_t BattleMode() override { return battleMode; }
    int32_t MatchKind() override { return matchKind; }
    int32_t LocalSide() override { return localSide; }
    bool BgmDeferred() override { return deferred; }
    BgSelectPeerChoice PeerChoice() override { return peer; }
    int32_t PeerChannelFill() override { return fill; }
    void SendToPeer(const uint8_t* bytes, size_t size) override { sent.emplace_back(bytes, bytes + size); }

    bool online = false;
    int32_t battleMode = 1;
    int32_t matchKind = 0;
    int32_t localSide = 0;
    bool deferred = false;
    BgSelectPeerChoice peer;
    int32_t fill = 0;
    std::vector<std::vector<uint8_t>> sent;
};

class BgSelectTest : public PadLayerTest {
protected:
    // The files and the cleared marks are in place before the list is loaded. Selection 4 is the
    // track of section 00, which puts the BGM cursor on entry 3. Dropping the old help texts lets
    // the next load read this folder's file.
    void SetUp() override
    {
        folder.Write("grpdat/CSel/bgmselect.txt", kBgmSelect);
        folder.Write("System/str_jp/BgSelectHelpText.csv", "fixed help,cancel help,two,three,online\r\n");
        GetSystemSaveData().bytes.fill(0);
        SetSystemDataChanged(0);
        SetBgSelectLinks(&links);
        CurrentBgmSelection() = 4;
        FreeBgSelectHelpText();
        ASSERT_TRUE(CBgSelect::LoadBgmList());
        Start();
    }
    // The fake links die with the fixture while the panel lives on, so the pointer is withdrawn
    // first. Emptying the stage list and reopening keeps one test's entries from reaching the
    // next.
    void TearDown() override
    {
        SetBgSelectLinks(nullptr);
        FreeBgSelectHelpText();
        LoadBgmSelectFile(true);
        panel.FreeStageList();
        panel.Open(0, 0);
    }

    // Opens and runs the opening fade; input mode 1.
    void OpenActive(int32_t cancellable, int32_t bgmOnly = 0)
    {
        // The mode is set after Open and before Start. The eight steps finish the fade and leave
        // the panel in state 3, where it takes input.
        panel.Open(cancellable, bgmOnly);
        panel.inputMode = 1;
        panel.Start();
        for (int i = 0; i < 8; ++i) Step();
        ASSERT_EQ(panel.state, 3);
    }
    void Step(int32_t direction = 0, int32_t decide = 0, int32_t cancel = 0)
    {
        // Update comes last, so it reads the values injected here. All three are written on each
        // step, so a plain Step() means no input. Directions follow the number pad: 4 left, 6
        // right, 8 up, 2 down.
        Frame();
        panel.injectedDirection = direction;
        panel.injectedDecide = decide;
        panel.injectedCancel = cancel;
        panel.Update();
    }
    // Marks are returned by reference into the saved record: stage marks are indexed by stage id,
    // not by cursor, and track marks by track number.
    uint8_t& StageMark(int id) { return StageBgmRecord()[CBgSelect::kStageMarks + id]; }
    uint8_t& TrackMark(int n) { return StageBgmRecord()[CBgSelect::kTrackMarks + n]; }

    TempDataFolder folder;
    FakeLinks links;
    CBgSelect& panel = GetBgSelect();
};

TEST_F(BgSelectTest, ListsFromTheFileAndTheStageTable)
{
    panel.Open(1, 0);
    const auto& bgm = panel.BgmEntries();
    ASSERT_EQ(bgm.size(), 7u);
    EXPECT_EQ(bgm[0].number, -1);
    EXPECT_EQ(bgm[1].number, 0);
    EXPECT_EQ(bgm[2].number, -2);
    EXPECT_EQ(bgm[3].name, "first");
    EXPECT_EQ(bgm[4].number, 1) << "a section without \"num\" is track 1";
    EXPECT_EQ(bgm[5].number, 500);
    EXPECT_EQ(bgm[6].name, "fifth");
    EXPECT_EQ(panel.bgmCursor, 3) << "the cursor starts on the current selection";
    EXPECT_STREQ(panel.HelpText(1), "cancel help");

    const auto& stages = panel.StageEntries();
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[0].thumbnail, -1);
    EXPECT_EQ(stages[1].stageId, 5);
    EXPECT_EQ(stages[2].stageId, 3);
    EXPECT_EQ(stages[3].stageId, 7);
    EXPECT_EQ(stages[3].thumbnail, 14);
    // A cancellable panel has no time limit, marked by -1. The other kind starts with 1200 frames,
    // 20 seconds at 60 frames a second.
    EXPECT_EQ(panel.timeLeft, -1);
    panel.Open(0, 0);
    EXPECT_EQ(panel.timeLeft, 1200);

    // Without the file only the fixed entries remain and the random choice gives track 1.
    std::filesystem::remove(folder.path() / "grpdat/CSel/bgmselect.txt");
    ASSERT_TRUE(CBgSelect::LoadBgmList());
    panel.Open(1, 0);
    EXPECT_EQ(panel.BgmEntries().size(), 3u);
    EXPECT_EQ(panel.PickRandomBgm(10), 1);
}

TEST_F(BgSelectTest, CursorsWrapAndDecisionsCloseThePanel)
{
    OpenActive(1);
    Step(4);
    EXPECT_EQ(panel.stageCursor, 3) << "left from entry 0 wraps to the last";
    EXPECT_EQ(panel.previousStageCursor, 0);
    EXPECT_EQ(panel.stageScroll, -1.0f);
    panel.bgmCursor = 0;
    Step(8);
    EXPECT_EQ(panel.bgmCursor, 6) << "up from entry 0 wraps to the last";
    Step(2);
    EXPECT_EQ(panel.bgmCursor, 0);
    EXPECT_EQ(panel.nameScrollFrames, 0);

    Step(0, 1);
    EXPECT_EQ(panel.state, 5);
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(panel.result, 1);
    EXPECT_EQ(panel.decidedStageId, 7);
    // BGM entry 0 is the automatic choice: the track comes from the links by character and is also
    // written to the current selection.
    EXPECT_EQ(panel.chosenBgm, 40 + panel.automaticChara);
    EXPECT_EQ(panel.automaticChosen, 1);
    EXPECT_EQ(CurrentBgmSelection(), panel.chosenBgm);

    // Cancel counts only on a cancellable panel.
    OpenActive(0);
    Step(0, 0, 1);
    EXPECT_EQ(panel.state, 3);
    OpenActive(1);
    Step(0, 0, 1);
    EXPECT_EQ(panel.state, 6);
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(panel.result, 2);

    // In BGM-only mode left and right move the BGM cursor.
    OpenActive(1, 1);
    panel.bgmCursor = 3;
    Step(6);
    EXPECT_EQ(panel.bgmCursor, 4);
    EXPECT_EQ(panel.stageCursor, 0);
}

TEST_F(BgSelectTest, TimeOutDecidesEvenUnderAnInputLock)
{
    OpenActive(0);
    EXPECT_EQ(TimeLeftSeconds(panel.timeLeft + 8), 21);
    PushInputLockLevel(1);
    // Each step presses right and confirm, yet the state must stay 3 until the timer alone ends
    // it.
    while (panel.timeLeft > 0) {
        ASSERT_EQ(panel.state, 3);
        Step(6, 1);
    }
    EXPECT_EQ(panel.inputReady, 0);
    EXPECT_EQ(panel.state, 5);
    EXPECT_EQ(panel.stageCursor, 0) << "no input was taken under the lock";
    PopInputLockLevel(1);
    // The shown seconds are frames / 60 + 1, so 59 frames still read 1, but 0 frames read 0.
    for (const auto& [frames, seconds] : std::map<int, int>{{1200, 21}, {60, 2}, {59, 1}, {1, 1}, {0, 0}}) {
        EXPECT_EQ(TimeLeftSeconds(frames), seconds) << frames;
    }
}

TEST_F(BgSelectTest, RandomTrackHonoursMarksAndRoomFlags)
{
    panel.Open(1, 0);
    // Track 500 has no mark: it stays a candidate and is never excluded.
    TrackMark(4) = 1;
    TrackMark(9) = 1;
    TrackMark(1) = 1;
    EXPECT_FALSE(panel.IsTrackExcluded(panel.BgmEntries()[5]));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panel.PickRandomBgm(10), 500);
    panel.bgmCursor = 5;
    // Every track 1-127 counted: nothing more may be excluded when only one is left.
    TrackMark(4) = 0;
    EXPECT_TRUE(panel.IsTrackExcluded(panel.BgmEntries()[6]));
    EXPECT_EQ(TrackMark(500 & 127), 0);

    // Room flags in a room match: 62 stands for track 90 and ends the scan.
    links.online = true;
    links.matchKind = 2;
    panel.useRoomFlags = 1;
    panel.roomTrackFlags.fill(0);
    panel.roomTrackFlags[62] = 1;
    panel.roomTrackFlags[63] = 1;
    EXPECT_EQ(panel.PickRandomBgm(8), 90);
    // Tracks 4 and 500 are still unmarked here, so getting 1 shows that the marks play no part
    // once the room flags apply.
    panel.roomTrackFlags.fill(0);
    EXPECT_EQ(panel.PickRandomBgm(8), 1) << "no candidate gives track 1";

    // The deferral flag keeps 0 but still draws from generator 8.
    links.deferred = true;
    panel.roomTrackFlags[5] = 1;
    panel.bgmCursor = 1;
    const int32_t draws = GetPurposeRandom(8).DrawCount();
    panel.ApplyBgmChoice();
    EXPECT_EQ(GetPurposeRandom(8).DrawCount(), draws + 1);
    EXPECT_EQ(panel.chosenBgm, 0);
    EXPECT_EQ(panel.randomChosen, 1);
}

TEST_F(BgSelectTest, MarksToggleWithTheKeyboardAndKeepTheLastEntry)
{
    // Slots 6 and 7 of the key table are the two mark keys: 6 toggles the stage under the cursor,
    // 7 the track. The presses use what GetKeyboardBindings returns, not the letters themselves.
    GetSystemSettingData().KeyTable2(0)[6] = 'Q';
    GetSystemSettingData().KeyTable2(0)[7] = 'W';
    uint8_t keys[16] = {};
    GetKeyboardBindings(keys, 0);
    ASSERT_NE(keys[6], 0);
    ASSERT_NE(keys[7], 0);
    // Releases the key and runs a second step, so the next press of the same key counts as new.
    // The confirm is given only in the step where the key is down.
    auto press = [&](uint8_t key, int32_t decide) {
        Key(key, true);
        Step(0, decide);
        Key(key, false);
        Step();
    };
    OpenActive(1);
    // The snapshot is taken before any mark changes, so the check at the end has something to
    // compare with.
    panel.TakeFlagsSnapshot();
    press(keys[6], 1);
    EXPECT_EQ(StageMark(0), 0) << "the random stage never toggles";
    EXPECT_EQ(panel.state, 3);
    panel.stageCursor = 1;
    press(keys[6], 1);
    EXPECT_EQ(StageMark(5), 1);
    EXPECT_EQ(panel.state, 3) << "a toggle with confirm only toggles";
    panel.stageCursor = 2;
    press(keys[6], 0);
    EXPECT_EQ(StageMark(3), 1);
    // Stages 5 and 3 are already marked, so 7 is the last one left and its toggle is refused.
    // Taking the mark off 5 again is still allowed.
    panel.stageCursor = 3;
    press(keys[6], 0);
    EXPECT_EQ(StageMark(7), 0) << "the last stage in the random pool stays";
    panel.stageCursor = 1;
    press(keys[6], 0);
    EXPECT_EQ(StageMark(5), 0);

    panel.bgmCursor = 2;
    press(keys[7], 0);
    EXPECT_EQ(TrackMark(0), 0);
    panel.bgmCursor = 3;
    press(keys[7], 0);
    EXPECT_EQ(TrackMark(4), 1);
    panel.bgmCursor = 4;
    press(keys[7], 0);
    EXPECT_EQ(TrackMark(1), 1);
    panel.bgmCursor = 5;
    press(keys[7], 0);
    // 500 & 127 is 116: the number must not be wrapped onto another track's slot.
    EXPECT_EQ(TrackMark(500 & 127), 0) << "track 500 has no mark";
    TrackMark(50) = 1;  // every mark of 1-127 counts, listed or not
    panel.bgmCursor = 6;
    // Tracks 4, 1 and 50 make three marks. Three of the seven entries are fixed, which leaves four
    // tracks, and one of those must stay: 4 - 1 = 3 is the limit.
    press(keys[7], 0);
    EXPECT_EQ(TrackMark(9), 0) << "7 entries - 4: a fourth mark is refused";
    EXPECT_TRUE(panel.IsStageExcluded(3));

    EXPECT_EQ(GetSystemDataChanged(), 0);
    CheckStageBgmFlagsChanged();
    EXPECT_EQ(GetSystemDataChanged(), 1);
}

TEST_F(BgSelectTest, OnlineChoiceMessageAndFollower)
{
    // Only the low byte of each number is sent, so 0x105 becomes 5 and 0x203 becomes 3. The last
    // byte is 1 for a decision.
    EXPECT_EQ(MakeBgSelectMessage(0x105, 0x203, true), (std::array<uint8_t, 6>{0, 9, 1, 5, 3, 1}));

    links.online = true;
    OpenActive(1);
    links.sent.clear();
    links.fill = 26;
    Step(6);
    EXPECT_TRUE(links.sent.empty()) << "a congested channel gets no update";
    // A fill of 25 still lets an update out. The move made at 26 is not lost: this step has no
    // input and sends stage 5 and BGM cursor 3.
    links.fill = 25;
    Step();
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0], (std::vector<uint8_t>{0, 9, 1, 5, 3, 0}));
    links.fill = 90;
    Step(0, 1);
    ASSERT_EQ(links.sent.size(), 2u);
    EXPECT_EQ(links.sent[1][5], 1) << "the decision is always sent";

    // The follower: stage 3 lies one step ahead, stage 7 two of four (slides back).
    links.localSide = 1;
    links.fill = 0;
    OpenActive(1);
    links.sent.clear();
    // The peer gives a stage id and a list cursor. Stage 7 is looked up in the local list and
    // gives entry 3, while BGM cursor 4 is taken as it is.
    links.peer = {7, 4, false};
    Step(4, 1);
    EXPECT_EQ(panel.stageCursor, 3);
    EXPECT_EQ(panel.stageScroll, -1.0f);
    EXPECT_EQ(panel.bgmCursor, 4);
    EXPECT_EQ(panel.state, 3) << "local input is not taken";
    EXPECT_TRUE(links.sent.empty());
    links.peer = {5, 99, true};
    Step();
    EXPECT_EQ(panel.stageCursor, 1) << "always steps forward";
    EXPECT_EQ(panel.stageScroll, 1.0f);
    EXPECT_EQ(panel.bgmCursor, 4) << "a cursor outside the list is ignored";
    EXPECT_EQ(panel.state, 5);
}

TEST_F(BgSelectTest, CarouselShowsTheOuterSlotsOnlyWhileScrolling)
{
    if (GetDefaultDrawList()->layerCount == 0) InitDefaultDrawList();
    OpenActive(1);
    ASSERT_EQ(panel.LoadResources(), 1);
    auto queued = [&](float scroll) {
        ResetDrawList(GetDefaultDrawList());
        panel.stageScroll = scroll;
        panel.Draw();
        return CollectDrawPrims(GetDefaultDrawList()).size();
    };
    const size_t still = queued(0.0f);
    EXPECT_EQ(queued(0.5f), still + 2);
    EXPECT_EQ(queued(-0.25f), still + 2);
    panel.alpha = 0;
    EXPECT_EQ(queued(0.0f), 0u) << "nothing while the panel is transparent";
    ResetDrawList(GetDefaultDrawList());
    panel.ReleaseResources();
    EXPECT_EQ(panel.resourcesLoaded, 0);
}

TEST(BgSelectDrawing, MarqueeAndCarouselPositions)
{
    EXPECT_EQ(BgmNameScrollOffset(400, 500), 0);
    // Width 700: period 440; hold 120, scroll to -200 at t = 320, hold to 440.
    for (const auto& [frames, offset] : std::map<int, int>{{0, 0}, {119, 0}, {120, 0}, {121, -1}, {319, -199},
                                                            {320, -200}, {439, -200}, {440, 0}, {561, -1}}) {
        // The overhang is 700 - 500 = 200, so the period is 120 + 200 + 120 = 440. Frame 440
        // starts again at 0, and 561 is 121 into the second round, which gives -1.
        EXPECT_EQ(BgmNameScrollOffset(700, frames), offset) << frames;
    }
    EXPECT_EQ(StageSlotX(4, 0.0f), 274.0f);
    // Half a step left of slot 4 is 55 pixels, half a step right is 60: the spacing differs on the
    // two sides.
    EXPECT_EQ(StageSlotX(4, -0.5f), 219.0f);
    EXPECT_EQ(StageSlotX(4, 0.5f), 334.0f);
    EXPECT_EQ(StageSlotX(0, -1.0f), -166.0f) << "the first slot has no previous one";
    EXPECT_EQ(StageSlotX(8, 1.0f), 738.0f);
}

}  // namespace

namespace {

// The sample data's panel and colour-edit files, read the way the game reads them.
TEST(SampleBgSelectData, BgmListHelpTextsAndColourEditInformation)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddCharacterSampleData(data);
    AddBattleDataSampleData(data);
    AddBgSelectSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    FreeBgSelectHelpText();
    ASSERT_TRUE(CBgSelect::LoadBgmList());
    CBgSelect& panel = GetBgSelect();
    panel.Open(1, 0);
    const auto& bgm = panel.BgmEntries();
    ASSERT_EQ(bgm.size(), 8u);
    EXPECT_EQ(bgm[5].number, 1) << "the section without a number";
    EXPECT_GT(bgm[6].name.size(), 60u);
    EXPECT_STREQ(panel.HelpText(4), "%DPAD_ON%Select %OK%Decide");

    // The animation file gives the seven panel animations on their layers.
    panel.layerBase = 200;
    ASSERT_EQ(panel.LoadResources(), 1);
    for (const char* name : {"stsel_bg00", "stsel_bg01", "stsel_bg02", "cursor_mvL", "cursor_mvR", "bgm_cursor_mvU",
                             "bgm_cursor_mvD"}) {
        EXPECT_NE(panel.GetAnime(name), nullptr) << name;
    }
    EXPECT_EQ(panel.GetAnime("stsel_bg00")->priority, 200);
    EXPECT_EQ(panel.GetAnime("bgm_cursor_mvD")->priority, 203);
    EXPECT_EQ(panel.GetAnime("cursor_mvR")->GetView(), 0);
    panel.PlayCursorAnime(false, 1);
    EXPECT_EQ(panel.GetAnime("cursor_mvR")->GetView(), 1);
    panel.ReleaseResources();
    EXPECT_EQ(panel.GetAnime("cursor_mvR"), nullptr);
    // The panel is global, so its base goes back to 100; reopening fills the lists that
    // ReleaseResources cleared.
    panel.layerBase = 100;
    panel.Open(1, 0);

    ASSERT_TRUE(LoadColorEditInfoFile());
    LoadColorEditInfo();
    // The values are read after the file has been freed, so the parsed information must not depend
    // on it.
    FreeColorEditInfoFile();
    EXPECT_EQ(GetColorEditInfo().GetDefaults(0)[4], (ColorRecord{4, 5, 6, 7, 0, 0, 0, 0}));
    EXPECT_EQ(GetColorEditInfo().GetRecord(0, 2).listLength[1], 2);
    EXPECT_EQ(GetColorEditInfo().GetRecord(0, 3).positionCount, 2);

    // The preview loads the sample character through the character table.
    ASSERT_TRUE(LoadBtlCharaTable());
    CColorEditPreview preview;
    preview.LoadNow(0);
    EXPECT_EQ(preview.character, 0);
    EXPECT_NE(preview.GetHolder(0).set.data, nullptr);
    EXPECT_TRUE(preview.SetPattern(0, 0));

    FreeBgSelectHelpText();
    LoadBgmSelectFile(true);
    panel.FreeStageList();
    panel.Open(0, 0);
    GetColorEditInfo() = CColorEditInfo{};
}

}  // namespace
