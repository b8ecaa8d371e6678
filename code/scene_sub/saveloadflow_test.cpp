#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "code/savedata/savedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/cloud/saveio.h"

namespace fs = std::filesystem;

namespace {

// Scripted pads: each question dialog takes the next answer when it reads its pads. Dialogs that
// answer to no pad (the messages without choice) take none.
struct SaveLoadPress {
    int32_t direction, confirm, cancel;
};
std::deque<SaveLoadPress> g_saveLoadAnswers;
void SaveLoadScriptedPads(CSceneDlgInput& input)
{
    if (input.playerMask == 0 || g_saveLoadAnswers.empty()) return;
    const SaveLoadPress press = g_saveLoadAnswers.front();
    g_saveLoadAnswers.pop_front();
    input.direction = press.direction;
    input.confirm = press.confirm;
    input.cancel = press.cancel;
}
constexpr SaveLoadPress kYes{8, 0, 0};  // the cursor starts on "no"; up to "yes" ...
constexpr SaveLoadPress kConfirm{0, 1, 0};
constexpr SaveLoadPress kNo{0, 0, 1};

class SaveLoadFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/str_jp/SaveLoadText.csv",
                      "Checking data\r\nNo save data. Create it?\r\nSaving\r\n3\r\n4\r\n5\r\nNot saved. Retry?\r\n"
                      "Turn automatic saving off?\r\nLoading\r\n9\r\nData damaged. Read again?\r\n");
        ASSERT_TRUE(LoadSaveLoadTexts());
        InstallSaveMessageDialogs();
        SetSceneDlgInputReader(SaveLoadScriptedPads);
        g_saveLoadAnswers.clear();
        ResetSystemSaveData();
        GetSaveDataSet().AttachAll();
    }
    void TearDown() override
    {
        SetSceneDlgInputReader(nullptr);
        GetSaveDataSet().ReleaseAll();
        ReleaseSaveLoadTexts();
    }

    // Answers: yes is "move to yes, confirm"; no is "cancel".
    static void Answer(std::initializer_list<bool> answers)
    {
        for (bool yes : answers) {
            if (yes) {
                g_saveLoadAnswers.push_back(kYes);
                g_saveLoadAnswers.push_back(kConfirm);
            } else {
                g_saveLoadAnswers.push_back(kNo);
            }
        }
    }
    // Runs the flow to its end (at most a few hundred frames); returns the kinds it showed.
    std::vector<int> Run()
    {
        std::vector<int> kinds{GetSaveLoadKind()};
        for (int frame = 0; frame < 2000 && IsSaveLoadBusy(); ++frame) {
            UpdateSaveLoadDialog();
            if (GetSaveLoadKind() != kinds.back()) kinds.push_back(GetSaveLoadKind());
            if (GetSaveLoadKind() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(IsSaveLoadBusy()) << "the flow did not end";
        return kinds;
    }
    bool ImageExists() const { return folder_.Exists("Save/SYS-DATA"); }

    TempDataFolder folder_;
};

}  // namespace

TEST_F(SaveLoadFlow, FirstStartAsksAndYesWritesAFreshImage)
{
    BeginSystemLoad();
    Answer({true});
    EXPECT_EQ(Run(), (std::vector<int>{9, 10, 2, 3, 18}));
    ASSERT_TRUE(ImageExists());
    EXPECT_EQ(fs::file_size(folder_.path() / "Save/SYS-DATA"), 514053u);
    EXPECT_GT(GetLastSystemSaveMilliseconds(), 0.0);

    // The next start loads it without a question.
    GetSystemSaveData().CountG1(2);
    BeginSystemLoad();
    EXPECT_EQ(Run(), (std::vector<int>{9, 11, 12, 18}));
    EXPECT_EQ(GetSystemSaveData().GetG1(2), 0u);
}

TEST_F(SaveLoadFlow, DecliningTheFirstSaveAndThenAutomaticSavingTurnsItOff)
{
    BeginSystemLoad();
    Answer({false, true});
    EXPECT_EQ(Run(), (std::vector<int>{9, 10, 14, 18}));
    EXPECT_FALSE(ImageExists());
    EXPECT_FALSE(GetSystemSettingData().IsAutoSaveOn());

    BeginSystemSave();
    Answer({false, false, true});  // no to create, no to "turn off" (back to 0), yes to create
    EXPECT_EQ(Run(), (std::vector<int>{0, 1, 8, 0, 1, 2, 3, 18}));
    EXPECT_TRUE(ImageExists());
}

TEST_F(SaveLoadFlow, AutoSaveIsDueOnlyWithChangedDataAndTheSwitchOn)
{
    SetSystemDataChanged(0);
    EXPECT_EQ(IsAutoSaveDue(), 0);
    GetSystemSaveData().SetSettingByte(0, 4);
    EXPECT_EQ(IsAutoSaveDue(), 1);
    GetSystemSettingData().SetAutoSave(0);
    EXPECT_EQ(IsAutoSaveDue(), 0);
    GetSystemSettingData().SetAutoSave(1);
    BeginSystemSave();
    EXPECT_EQ(GetSystemDataChanged(), 0);
    Answer({true});
    Run();
}

TEST_F(SaveLoadFlow, AFailedWriteRestoresTheSnapshotAndKeepsTheOldFile)
{
    BeginSystemLoad();
    Answer({true});
    Run();
    const std::string before = folder_.Read("Save/SYS-DATA");
    GetSystemSaveData().CountG1(4);
    const auto snapshotData = GetSystemSaveData().bytes;
    fs::create_directory(folder_.path() / "Save/SYS-DATA.tmp");  // the write fails before its rename
    BeginSystemSave();
    GetSystemSaveData().CountG1(4);  // a change after the save started
    Answer({false});
    EXPECT_EQ(Run(), (std::vector<int>{0, 2, 7, 18}));
    EXPECT_EQ(folder_.Read("Save/SYS-DATA"), before);
    EXPECT_EQ(GetSystemSaveData().GetG1(4), 1u);  // as it was when the save started
    EXPECT_EQ(SaveIoStatusWord().load(), kSaveIoFailed);

    // Retrying once the disk is writable again writes the image.
    fs::remove(folder_.path() / "Save/SYS-DATA.tmp");
    BeginSystemSave();
    Run();
    EXPECT_NE(folder_.Read("Save/SYS-DATA"), before);
}

TEST_F(SaveLoadFlow, ABadSaveBufferIsImportedAndAnUnreadableImageKeptBeside)
{
    BeginSystemLoad();
    Answer({true});
    Run();
    GetSystemSaveData().CountG1(4);
    BeginSystemSave();
    Run();
    // A byte of the save buffer: the image is read, its pieces taken, and a copy of the file as it
    // was kept beside; the file stays in place.
    std::string image = folder_.Read("Save/SYS-DATA");
    image[351969 + 20000] = char(image[351969 + 20000] ^ 0x40);
    folder_.Write("Save/SYS-DATA", image);
    ResetSystemSaveData();
    BeginSystemLoad();
    EXPECT_EQ(Run(), (std::vector<int>{9, 11, 12, 18}));
    EXPECT_EQ(GetSystemSaveData().GetG1(4), 1u);
    EXPECT_EQ(folder_.Read("Save/SYS-DATA.damaged"), image);
    EXPECT_EQ(folder_.Read("Save/SYS-DATA"), image);

    // A tag that is no save data tag: the file is moved beside and nothing is imported.
    image[2] = 'X';
    folder_.Write("Save/SYS-DATA", image);
    const std::string blockFile = folder_.Read("winsave/_save_gamesetting.dat");
    BeginSystemLoad();
    Answer({false, false});  // do not read again; do not turn automatic saving off (back to 9)
    Answer({false, true});   // 9 finds no file now: do not create it; turn automatic saving off
    const std::vector<int> kinds = Run();
    EXPECT_EQ(kinds, (std::vector<int>{9, 11, 16, 14, 9, 10, 14, 18}));
    EXPECT_EQ(folder_.Read("Save/SYS-DATA.damaged.1"), image);
    EXPECT_FALSE(ImageExists());
    EXPECT_EQ(GetSystemSaveData().GetG1(4), 0u);
    EXPECT_EQ(folder_.Read("winsave/_save_gamesetting.dat"), blockFile);
}

TEST_F(SaveLoadFlow, WithoutTextRowsTheFlowStillEnds)
{
    ReleaseSaveLoadTexts();
    BeginSystemLoad();
    Answer({true});
    EXPECT_EQ(Run(), (std::vector<int>{9, 10, 2, 3, 18}));
    EXPECT_TRUE(ImageExists());
}

TEST_F(SaveLoadFlow, AnOlderImageLoadsAndIsWrittenBackAsVersion21)
{
    BeginSystemLoad();
    Answer({true});
    Run();
    std::string image = folder_.Read("Save/SYS-DATA");
    image[16] = 19;
    folder_.Write("Save/SYS-DATA", image);
    BeginSystemLoad();
    EXPECT_EQ(Run(), (std::vector<int>{9, 11, 12, 18}));
    EXPECT_EQ(GetSystemSaveData().Word(16), 21u);
    BeginSystemSave();
    Run();
    EXPECT_EQ(folder_.Read("Save/SYS-DATA")[16], 21);
}

TEST_F(SaveLoadFlow, NoFrameOfASaveWaitsForTheDisk)
{
    BeginSystemLoad();
    Answer({true});
    Run();
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    const auto timed = [&longest](auto step) {
        const auto start = Clock::now();
        step();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    GetSystemSaveData().CountG1(1);
    timed([] { BeginSystemSave(); });
    while (IsSaveLoadBusy()) {
        timed([] { UpdateSaveLoadDialog(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("system save: longest frame %.2f ms, image write %.2f ms on its worker\n", longest,
                GetLastSystemSaveMilliseconds());
    EXPECT_LT(longest, 16.7);
}
