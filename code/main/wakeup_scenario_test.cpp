// The wake-up from the program's first frame, through the real scene switch with scripted pads:
// the chosen system voice set replaces the default voices before the boot screens, and the replay
// collection made on the first start lets the next start pass its check without a question.
#include <gtest/gtest.h>

#include <filesystem>

#include "code/btlfunc/info/btlrules.h"
#include "code/main/bootscenario_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "tools/sample_customize.h"

namespace {

class WakeUpScenario : public BootScenarioTest {
protected:
    // The menu characters: fresh save data switches on the first row ("sample", voice 3).
    void AddScenarioSampleData(CSampleDataBuilder& data) override { AddCustomizeSampleData(data); }
    void SetUp() override
    {
        BootScenarioTest::SetUp();
        InstallPlayerRecordSources();  // what the start-up installs: the random voice's rows
        GetBtlRules().systemVoiceId = -1;
        SetSeStrParam("");
    }
    void TearDown() override
    {
        BootScenarioTest::TearDown();
        GetBtlRules().systemVoiceId = -1;
        SetSeStrParam("");
    }
    static bool SystemVoiceLoaded(int32_t number)
    {
        const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, number);
        return e != nullptr && e->IsLoaded();
    }
};

TEST_F(WakeUpScenario, TheChosenVoiceSetIsLoadedAndTheNextStartPassesTheReplayCheckByItself)
{
    // Without the default voice the system voice can only come from the chosen set's folder.
    std::filesystem::remove(folder_.path() / "se/normal_se/voice/sys_251.wav");
    ASSERT_EQ(GetSystemSettingData().GetSystemVoiceChoice(), 1) << "the random voice option";
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_EQ(GetBtlRules().systemVoiceId, 3);
    EXPECT_STREQ(GetSeStrParam(), "sample");
    EXPECT_TRUE(SystemVoiceLoaded(251)) << "the set's voice in place of the default";
    EXPECT_FALSE(SystemVoiceNeedsReload());
    // The first start made the replay collection (its question answered yes).
    EXPECT_EQ(GetSaveDataReplay().DataPresent(), 1);
    std::string collection = GetSaveDataReplay().FilePath();
    for (char& c : collection) c = c == '\\' ? '/' : c;
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / collection));

    // The next start in the same folder: no pad is touched, the check's notice shows and closes
    // by itself, and the boot screens follow. The voice set is already the chosen one.
    ChangeScene(2);
    bool noticeShown = false;
    ASSERT_TRUE(RunUntilLoaded([&] {
        noticeShown = noticeShown || GetSaveDataReplay().CurrentKind() == 24;
        return GetSceneState().sceneId != 2;
    }));
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId);
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(GetSaveDataReplay().DataPresent(), 1);
    EXPECT_EQ(GetBtlRules().systemVoiceId, 3);
    EXPECT_TRUE(SystemVoiceLoaded(251));
}

}  // namespace
