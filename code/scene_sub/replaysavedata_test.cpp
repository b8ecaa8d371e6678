#include "code/savedata/replaysavedata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "code/replay/replaycontrol.h"
#include "code/scene_sub/savemessagedlg.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/cloud/saveio.h"

namespace {

// ---- the slot choice on collections built by hand ---------------------------------------------

void PutU16(std::vector<uint8_t>& image, size_t at, uint16_t v)
{
    image[at] = uint8_t(v);
    image[at + 1] = uint8_t(v >> 8);
}

// A used slot saved on the given day and second (the marker byte tells slots apart after a move).
void FillSlot(std::vector<uint8_t>& image, size_t slot, uint16_t day, uint16_t second, uint8_t marker)
{
    const size_t base = slot * kReplaySlotSize;
    PutU16(image, base + kReplayInfoYearOffset, 2026);
    const uint16_t date[8] = {2026, 3, uint16_t(slot % 7), day, 10, 20, second, 0};
    for (size_t i = 0; i < 8; ++i) PutU16(image, base + kReplaySlotDateOffset + 2 * i, date[i]);
    image[base + kReplaySlotReplayOffset] = marker;
}

uint8_t Marker(const std::vector<uint8_t>& image, size_t slot)
{
    return image[slot * kReplaySlotSize + kReplaySlotReplayOffset];
}

std::vector<uint8_t> FullCollection()
{
    std::vector<uint8_t> image(kReplayCollectionSize, 0);
    for (size_t s = 0; s < kReplaySlotCount; ++s) FillSlot(image, s, 1 + uint16_t(s / 50), uint16_t(s % 50), uint8_t(s + 1));
    return image;
}

TEST(ReplaySlotChoice, CollectionsBuiltByHand)
{
    // Slot 5 empty, all others used: slot 5, nothing moves.
    std::vector<uint8_t> image = FullCollection();
    std::memset(image.data() + 5 * kReplaySlotSize, 0, kReplaySlotSize);
    EXPECT_EQ(FindReplaySlot(image), 5);
    EXPECT_EQ(Marker(image, 6), 7);

    // 100 used, filled in order: the oldest (slot 0) goes, the rest move down, 99 is cleared.
    image = FullCollection();
    EXPECT_EQ(FindReplaySlot(image), 99);
    EXPECT_EQ(Marker(image, 0), 2);
    EXPECT_EQ(Marker(image, 98), 100);
    EXPECT_EQ(Marker(image, 99), 0);
    EXPECT_EQ(image[99 * kReplaySlotSize + kReplayInfoYearOffset], 0);

    // The oldest slot protected: the next oldest goes; the protected one moves down whole only
    // when it lies after the removed slot.
    image = FullCollection();
    image[0 * kReplaySlotSize + kReplayInfoProtectedOffset] = 1;
    EXPECT_EQ(FindReplaySlot(image), 99);
    EXPECT_EQ(Marker(image, 0), 1) << "the protected replay stays";
    EXPECT_EQ(Marker(image, 1), 3);

    // Equal dates: the earlier slot stays the oldest; the day of week does not count.
    image = FullCollection();
    FillSlot(image, 40, 1, 0, 0xAA);
    FillSlot(image, 20, 1, 0, 0xBB);
    image[20 * kReplaySlotSize + kReplaySlotDateOffset + 4] = 6;  // another day of week
    FillSlot(image, 0, 1, 1, 1);                                 // slot 0 now a second later
    EXPECT_EQ(FindReplaySlot(image), 99);
    EXPECT_EQ(Marker(image, 20), 22) << "slot 20 (oldest, earlier than 40) was removed";
    EXPECT_EQ(Marker(image, 39), 0xAA);

    // Every slot protected: no target, nothing changes.
    image = FullCollection();
    for (size_t s = 0; s < kReplaySlotCount; ++s) image[s * kReplaySlotSize + kReplayInfoProtectedOffset] = 1;
    const std::vector<uint8_t> before = image;
    EXPECT_EQ(FindReplaySlot(image), -1);
    EXPECT_EQ(image, before);
}

// ---- the flows, with scripted answers -----------------------------------------------------------

struct ReplayFlowPress {
    int32_t direction, confirm, cancel;
};
std::deque<ReplayFlowPress> g_replayFlowAnswers;
void ReplayFlowScriptedPads(CSceneDlgInput& input)
{
    if (input.playerMask == 0 || g_replayFlowAnswers.empty()) return;
    const ReplayFlowPress press = g_replayFlowAnswers.front();
    g_replayFlowAnswers.pop_front();
    input.direction = press.direction;
    input.confirm = press.confirm;
    input.cancel = press.cancel;
}

class ReplaySaveFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string texts;
        for (int row = 0; row < 22; ++row) texts += "Message " + std::to_string(row) + "\r\n";
        folder_.Write("System/str_jp/SaveLoadReplayText.csv", texts);
        ASSERT_TRUE(LoadReplaySaveTexts());
        InstallSaveMessageDialogs();
        SetSceneDlgInputReader(ReplayFlowScriptedPads);
        g_replayFlowAnswers.clear();
        GetReplayControl().recordingSwitch = 1;
    }
    void TearDown() override
    {
        SetSceneDlgInputReader(nullptr);
        g_replayFlowAnswers.clear();
    }
    static void Answer(std::initializer_list<bool> answers)
    {
        for (bool yes : answers) {
            if (yes) {
                g_replayFlowAnswers.push_back({8, 0, 0});
                g_replayFlowAnswers.push_back({0, 1, 0});
            } else {
                g_replayFlowAnswers.push_back({0, 0, 1});
            }
        }
    }
    static void Confirm() { g_replayFlowAnswers.push_back({0, 1, 0}); }
    // Runs the flow to its end; returns the message kinds in the order shown.
    static std::vector<int> Run(int frames = 3000)
    {
        CSaveDataReplay& flow = GetSaveDataReplay();
        std::vector<int> kinds{flow.CurrentKind()};
        for (int frame = 0; frame < frames && flow.State() == 1; ++frame) {
            UpdateReplaySaveDialog();
            if (flow.CurrentKind() != kinds.back()) kinds.push_back(flow.CurrentKind());
        }
        EXPECT_NE(flow.State(), 1) << "the flow did not end";
        return kinds;
    }
    int Save(uint8_t marker, int32_t autoMode = 0, size_t length = 3000)
    {
        std::vector<uint8_t> info(kReplayPlayerInfoSize, 0);
        info[0] = 5;
        PutU16Info(info, kReplayInfoYearOffset, 2026);
        std::vector<uint8_t> replay(length, marker);
        const ReplaySaveDate date{2026, 12, 1, 14, 5, 0, saves_, 0};
        ++saves_;
        return BeginReplaySave(0, 1, autoMode, date, info, replay);
    }
    static void PutU16Info(std::vector<uint8_t>& info, size_t at, uint16_t v)
    {
        info[at] = uint8_t(v);
        info[at + 1] = uint8_t(v >> 8);
    }
    std::vector<uint8_t> Collection() const
    {
        const std::string bytes = folder_.Read("Save/REP-DATA");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    TempDataFolder folder_;
    uint16_t saves_ = 0;
};

TEST_F(ReplaySaveFlow, TheFirstSaveAsksThenEverySaveFillsTheNextSlot)
{
    Answer({true});  // create the collection; the "saved" notice closes itself
    ASSERT_EQ(Save(0x11), 1);
    EXPECT_EQ(Run(), (std::vector<int>{0, 2, 4, 5, kReplaySaveKindNone}));
    EXPECT_EQ(GetSaveDataReplay().State(), 0);
    std::vector<uint8_t> image = Collection();
    ASSERT_EQ(image.size(), kReplayCollectionSize);
    EXPECT_EQ(Marker(image, 0), 0x11);
    EXPECT_EQ(image[kReplaySlotReplayOffset + 2999], 0x11);
    EXPECT_EQ(image[kReplaySlotReplayOffset + 3000], 0) << "the replay is followed by zeros";

    // No question once the file is there.
    ASSERT_EQ(Save(0x22), 1);
    EXPECT_EQ(Run(), (std::vector<int>{0, 1, 4, 5, kReplaySaveKindNone}));
    image = Collection();
    EXPECT_EQ(Marker(image, 0), 0x11);
    EXPECT_EQ(Marker(image, 1), 0x22);
}

TEST_F(ReplaySaveFlow, TheHundredAndFirstSaveDropsTheOldestUnprotected)
{
    std::vector<uint8_t> image = FullCollection();
    image[0 * kReplaySlotSize + kReplayInfoProtectedOffset] = 1;
    folder_.WriteBytes("Save/REP-DATA", image);
    ASSERT_EQ(Save(0xEE), 1);
    Run();
    EXPECT_EQ(GetSaveDataReplay().TargetSlot(), 99);
    image = Collection();
    EXPECT_EQ(Marker(image, 0), 1) << "protected";
    EXPECT_EQ(Marker(image, 1), 3) << "slot 1 (the oldest unprotected) was dropped";
    EXPECT_EQ(Marker(image, 99), 0xEE);
}

TEST_F(ReplaySaveFlow, RefusedSavesWriteNothing)
{
    // Every slot protected: the save is refused with message 11 and the file is unchanged.
    std::vector<uint8_t> image = FullCollection();
    for (size_t s = 0; s < kReplaySlotCount; ++s) image[s * kReplaySlotSize + kReplayInfoProtectedOffset] = 1;
    folder_.WriteBytes("Save/REP-DATA", image);
    Confirm();
    ASSERT_EQ(Save(0x33), 1);
    EXPECT_EQ(Run(), (std::vector<int>{0, 1, 11, kReplaySaveKindNone}));
    EXPECT_EQ(GetSaveDataReplay().State(), -1);
    EXPECT_EQ(Collection(), image);

    // Too long, or recording stopped at the frame limit: refused before anything is read.
    Confirm();
    EXPECT_EQ(Save(0x44, 0, kReplaySlotReplaySize + 1), 0);
    EXPECT_EQ(Run(), (std::vector<int>{11, kReplaySaveKindNone}));
    EXPECT_EQ(GetSaveDataReplay().State(), -1);
    GetReplayControl().recordingSwitch = 0;
    Confirm();
    EXPECT_EQ(Save(0x44), 0);
    Run();
    EXPECT_EQ(GetSaveDataReplay().State(), -1);
    EXPECT_EQ(Collection(), image);
}

TEST_F(ReplaySaveFlow, ADamagedCollectionIsKeptBesideBeforeANewOneIsWritten)
{
    folder_.Write("Save/REP-DATA", std::string(1000, 'x'));
    // The read fails: "write a new collection?" yes; then the saved notice.
    Answer({true});
    ASSERT_EQ(Save(0x55), 1);
    EXPECT_EQ(Run(), (std::vector<int>{0, 1, 9, 4, 5, kReplaySaveKindNone}));
    EXPECT_EQ(folder_.Read("Save/REP-DATA.damaged").size(), 1000u) << "the old file is kept";
    const std::vector<uint8_t> image = Collection();
    ASSERT_EQ(image.size(), kReplayCollectionSize);
    EXPECT_EQ(Marker(image, 0), 0x55);

    // Answering no leaves a damaged file where it is.
    folder_.Write("Save/REP-DATA", std::string(10, 'y'));
    Answer({false, true});  // no to the rewrite, yes to "give up"
    ASSERT_EQ(Save(0x66), 1);
    EXPECT_EQ(Run(), (std::vector<int>{0, 1, 9, 3, kReplaySaveKindNone}));
    EXPECT_EQ(folder_.Read("Save/REP-DATA").size(), 10u);
}

TEST_F(ReplaySaveFlow, AutoModeQuestionsCloseThemselvesAfterSixtyFrames)
{
    // The creation question still waits for an answer; "give up?" closes itself and ends.
    Answer({false});
    ASSERT_EQ(Save(0x77, 1), 1);
    CSaveDataReplay& flow = GetSaveDataReplay();
    int framesInThree = 0;
    std::vector<int> kinds{flow.CurrentKind()};
    for (int frame = 0; frame < 3000 && flow.State() == 1; ++frame) {
        UpdateReplaySaveDialog();
        if (flow.CurrentKind() == 3) ++framesInThree;
        if (flow.CurrentKind() != kinds.back()) kinds.push_back(flow.CurrentKind());
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 2, 3, kReplaySaveKindNone}));
    EXPECT_GE(framesInThree, 60);
    EXPECT_LT(framesInThree, 80);
    EXPECT_FALSE(folder_.Exists("Save/REP-DATA"));
}

TEST_F(ReplaySaveFlow, LoadsAndTheDataCheck)
{
    CSaveDataReplay& flow = GetSaveDataReplay();
    std::vector<uint8_t> buffer{1, 2, 3};
    // Missing: "not found", OK.
    Confirm();
    flow.BeginReplayImageLoad(1, &buffer);
    EXPECT_EQ(Run(), (std::vector<int>{12, 16, kReplaySaveKindNone}));
    EXPECT_FALSE(flow.ImageLoaded());

    // Damaged: "read again?" no: the caller's buffer is untouched.
    folder_.Write("Save/REP-DATA", std::string(kReplayCollectionSize - 1, 'z'));
    Answer({false});
    flow.BeginReplayImageLoad(1, &buffer);
    EXPECT_EQ(Run(), (std::vector<int>{12, 13, 17, kReplaySaveKindNone}));
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3}));

    // The data check of a missing collection offers an empty one; yes writes it.
    std::filesystem::remove(folder_.path() / "Save/REP-DATA");
    Answer({true});
    flow.BeginReplayDataCheck(1);
    const std::vector<int> kinds = Run();
    EXPECT_EQ(kinds, (std::vector<int>{20, 21, 23, 5, kReplaySaveKindNone}));
    EXPECT_EQ(flow.DataPresent(), 1);
    EXPECT_EQ(Collection(), std::vector<uint8_t>(kReplayCollectionSize, 0));

    // With the collection in place the check asks nothing: its notice closes itself after the
    // countdown and the flow ends.
    flow.BeginReplayDataCheck(1);
    EXPECT_EQ(Run(400), (std::vector<int>{20, 24, kReplaySaveKindNone}));
    EXPECT_EQ(flow.DataPresent(), 1);

    // Missing, "create?" no, "go on without?" yes: nothing is written and the data is absent.
    std::filesystem::remove(folder_.path() / "Save/REP-DATA");
    Answer({false, true});
    flow.BeginReplayDataCheck(1);
    EXPECT_EQ(Run(), (std::vector<int>{20, 21, 22, 24, kReplaySaveKindNone}));
    EXPECT_EQ(flow.DataPresent(), 0);
    EXPECT_FALSE(folder_.Exists("Save/REP-DATA"));
    EXPECT_TRUE(g_replayFlowAnswers.empty());

    // Created again for the load below.
    Answer({true});
    flow.BeginReplayDataCheck(1);
    Run();

    // A whole collection loads into the caller's buffer.
    flow.BeginReplayImageLoad(1, &buffer);
    EXPECT_EQ(Run(), (std::vector<int>{12, 13, 14, kReplaySaveKindNone}));
    EXPECT_TRUE(flow.ImageLoaded());
    EXPECT_EQ(buffer.size(), kReplayCollectionSize);
}

TEST_F(ReplaySaveFlow, TheNoticesAfterTheWorkOfferNoChoiceAndCloseThemselves)
{
    // Saving, loading and creating: the notice shown once the work is done closes by itself,
    // with no answer from the player.
    Answer({true});  // create the collection
    ASSERT_EQ(Save(0x12), 1);
    CSaveDataReplay& flow = GetSaveDataReplay();
    std::vector<uint8_t> buffer;
    const auto framesIn = [&flow](int32_t kind) {
        int frames = 0;
        for (int frame = 0; frame < 3000 && flow.State() == 1; ++frame) {
            UpdateReplaySaveDialog();
            if (flow.CurrentKind() == kind) ++frames;
        }
        return frames;
    };
    const int saved = framesIn(5);
    EXPECT_GE(saved, 60);
    EXPECT_LT(saved, 120);
    EXPECT_EQ(flow.State(), 0);
    flow.BeginReplayImageLoad(1, &buffer);
    const int loaded = framesIn(14);
    EXPECT_GE(loaded, 60);
    EXPECT_LT(loaded, 120);
    EXPECT_TRUE(flow.ImageLoaded());
    EXPECT_TRUE(g_replayFlowAnswers.empty());
}

}  // namespace
