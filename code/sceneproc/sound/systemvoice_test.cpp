#include "code/sceneproc/sound/systemvoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "code/btlfunc/info/btlrules.h"
#include "code/playerresult/announcechara.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/sound/menusample.h"
#include "code/sceneproc/sound/volumes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// Row n of the menu-character list.
void Row(int32_t n, const char* folder, int32_t slot, int32_t voice)
{
    AnnounceCharaRow& row = GetAnnounceCharaTable().rows[size_t(n)];
    std::strncpy(row.folder, folder, sizeof row.folder - 1);
    row.slot = slot;
    row.voice = voice;
}

// What a test leaves behind in the save data, the menu-character list and the voice words.
void ForgetVoiceWords()
{
    ResetSystemSaveData();
    SetSystemDataChanged(0);
    GetAnnounceCharaTable() = AnnounceCharaTable{};
    SetSystemVoiceOwnerQuery(nullptr);
    GetBtlRules().systemVoiceId = -1;
    SetSeStrParam("");
}

class SystemVoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnnounceCharaTable& table = GetAnnounceCharaTable();
        table = AnnounceCharaTable{};
        Row(0, "sample", 50, 3);
        Row(1, "chr100", 51, 4);
        Row(2, "nav02", 52, -1);
        table.count = 3;
        GetBtlRules().systemVoiceId = -1;
    }
    void TearDown() override { ForgetVoiceWords(); }
};

TEST_F(SystemVoice, TheOptionChoosesTheRowWhoseIdTheRulesRecord)
{
    struct Case {
        uint8_t option;
        int32_t id;
    };
    // Row 0 and row 2 by number (row 2 has no voice), a number past the list, and option 1, the
    // random pick (none of the rows is an owner here, so the pick is row 27, which does not exist).
    for (const Case c : {Case{0, 3}, Case{2, -1}, Case{9, -1}, Case{1, -1}}) {
        GetSystemSettingData().SetSystemVoiceChoice(c.option);
        PickRandomSystemVoice();
        EXPECT_EQ(SelectedSystemVoiceId(), c.id) << int(c.option);
        GetBtlRules().systemVoiceId = -1;
        EXPECT_EQ(SystemVoiceNeedsReload(), c.id != -1) << int(c.option);
        SelectSystemVoiceEntry();
        EXPECT_EQ(GetBtlRules().systemVoiceId, c.id);
        EXPECT_FALSE(SystemVoiceNeedsReload()) << "the loaded set is the chosen one";
    }
}

TEST_F(SystemVoice, ApplyingNamesTheSetsFolderToTheSoundListAndLeavesTheRecordedIdAlone)
{
    // The random option with the rows 0 and 1 switched on: the pick is one of them.
    SetSystemVoiceOwnerQuery([](int entry) { return entry < 2 ? 50 + entry : -1; });
    GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 50, 0);
    GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 51, 0);
    GetSystemSettingData().SetSystemVoiceChoice(1);
    ApplySystemVoiceSetting(0);
    const int32_t picked = GetPickedSystemVoice();
    ASSERT_TRUE(picked == 0 || picked == 1) << picked;
    EXPECT_STREQ(GetSeStrParam(), picked == 0 ? "sample" : "chr100");
    EXPECT_EQ(GetBtlRules().systemVoiceId, -1) << "the callers record the id";

    // Kept pick: the same set again. A row without a voice empties the folder.
    ApplySystemVoiceSetting(1);
    EXPECT_EQ(GetPickedSystemVoice(), picked);
    GetSystemSettingData().SetSystemVoiceChoice(2);
    ApplySystemVoiceSetting(1);
    EXPECT_STREQ(GetSeStrParam(), "");
}

// Two voice sets on files: "sample" (row 0) and "chr100" (row 3), each with its system voice 251
// and its menu sample line, picked at random among the rows switched on. The sets' sounds differ
// in length, so a buffer tells which set it came from.
class SystemVoiceReload : public SoundManagerTest {
protected:
    static constexpr uint32_t kSampleFrames = 441;
    static constexpr uint32_t kChr100Frames = 882;

    void SetUp() override
    {
        SoundManagerTest::SetUp();
        folder_.Write("se/normal_se_list.txt",
                      "SeList_Table <- { Path = [\"se/voice/\"], Status = {} };\n"
                      "SeList_Table.Status[251] <- { file = str_param + \"/call\", category = 1, prio = 0 };\n");
        for (const auto& [set, frames] : {std::pair{"sample", kSampleFrames}, std::pair{"chr100", kChr100Frames}}) {
            folder_.WriteBytes(std::string("se/voice/") + set + "/call.wav", LevelWav(0.25f, frames));
            folder_.WriteBytes(std::string("se/mainmenu_se/") + set + "/sys_010_s_0600.wav", LevelWav(0.25f, frames));
        }
        AnnounceCharaTable& table = GetAnnounceCharaTable();
        table = AnnounceCharaTable{};
        Row(0, "sample", 50, 3);
        Row(1, "nav01", 51, -1);
        Row(2, "nav02", 52, -1);
        Row(3, "chr100", 53, 4);
        table.count = 4;
        GetBtlRules().systemVoiceId = -1;
        SetSystemVoiceOwnerQuery([](int entry) { return entry == 0 ? 50 : entry == 3 ? 53 : -1; });
        // The start-up's state: the first set applied and recorded, its sample line in the slot.
        GetSystemSettingData().SetSystemVoiceChoice(1);
        SwitchOn(0);
        PickRandomSystemVoice();
        LoadMenuVoiceSample();
        ApplySystemVoiceSetting(1);
        SelectSystemVoiceEntry();
    }
    void TearDown() override
    {
        ReleaseMenuSampleAndFlag();
        ForgetVoiceWords();
        SoundManagerTest::TearDown();
    }
    // The only menu character switched on: row 0 (slot 50) or row 3 (slot 53).
    static void SwitchOn(int32_t row)
    {
        GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 50, row == 0 ? 0 : 1);
        GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 53, row == 3 ? 0 : 1);
    }
    static uint32_t Frames(const CSoundEffect_Element* element)
    {
        return element != nullptr ? element->GetBufferSize() / 2 : 0;  // mono 16-bit
    }
    static CSoundEffect_Element* SystemVoice()
    {
        return CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, 251);
    }

    TempDataFolder folder_;
};

TEST_F(SystemVoiceReload, ASetChangedByALoaderReachesTheListAndTheSampleWhileTheOldLinesPlayOut)
{
    ASSERT_EQ(GetBtlRules().systemVoiceId, 3);
    ASSERT_EQ(Frames(SystemVoice()), kSampleFrames);
    ASSERT_EQ(Frames(GetMenuSampleElement()), kSampleFrames);
    // The frame plays both lines of the first set and holds their elements.
    CSoundEffect_Manager::PlaySystemSe(251);
    PlayMenuSample();
    CSoundEffect_Element* oldVoice = SystemVoice();
    CSoundEffect_Element* oldSample = GetMenuSampleElement();
    ASSERT_TRUE(oldVoice->IsPlaying());
    ASSERT_TRUE(oldSample->IsPlaying());

    // The player switches the other set on; a screen's loader applies it.
    SwitchOn(3);
    std::thread([] { ApplySystemVoiceSetting(0); }).join();
    EXPECT_STREQ(GetSeStrParam(), "chr100");
    EXPECT_EQ(Frames(SystemVoice()), kChr100Frames) << "the list holds the new set";
    EXPECT_EQ(Frames(GetMenuSampleElement()), kChr100Frames) << "and so does the sample slot";
    EXPECT_TRUE(oldVoice->IsPlaying()) << "the old line is not cut, nor freed under the frame";
    EXPECT_TRUE(oldSample->IsPlaying());
    SelectSystemVoiceEntry();
    EXPECT_EQ(GetBtlRules().systemVoiceId, 4);
    EXPECT_FALSE(SystemVoiceNeedsReload());

    // Once they have ended, the frame's sound step lets the old elements go.
    RenderLeft(kSampleFrames);
    EXPECT_FALSE(oldVoice->IsPlaying());
    StepSoundFrame();
    EXPECT_TRUE(GetSoundEffectManagerState().retired.empty());
    // The same set again changes nothing.
    CSoundEffect_Element* current = SystemVoice();
    std::thread([] { ApplySystemVoiceSetting(0); }).join();
    EXPECT_EQ(SystemVoice(), current);
}

TEST_F(SystemVoiceReload, ALoaderReloadingTheSetsWhileTheFramePlaysThemStaysClean)
{
    // The loader switches between the two sets; the frame keeps playing, stopping and asking
    // after the lines meanwhile. (Run under the ThreadSanitizer build to see the races it would
    // have.)
    constexpr int kReloads = 40;
    std::atomic<int> reloads{0};
    GetBtlRules().systemVoiceId = -1;  // no set recorded: every apply loads its set
    std::thread loader([&] {
        for (int i = 0; i < kReloads; ++i) {
            SwitchOn(i % 2 == 0 ? 3 : 0);
            ApplySystemVoiceSetting(0);
            reloads.store(i + 1);
        }
    });
    int frames = 0;
    while (reloads.load() < kReloads || frames < 10) {
        CSoundEffect_Manager::PlaySystemSe(251);
        if (frames % 3 == 0) PlayMenuSample();
        if (frames % 5 == 0) StopSoundPageSamples();
        (void)IsMenuSamplePlaying();
        RenderLeft(64);
        StepSoundFrame();
        ++frames;
    }
    loader.join();
    SelectSystemVoiceEntry();
    EXPECT_EQ(GetBtlRules().systemVoiceId, 3) << "the last set applied is the first one";
    EXPECT_EQ(Frames(SystemVoice()), kSampleFrames);
    EXPECT_EQ(Frames(GetMenuSampleElement()), kSampleFrames);
    RenderLeft(kChr100Frames);
    StepSoundFrame();
    EXPECT_TRUE(GetSoundEffectManagerState().retired.empty());
}

}  // namespace
