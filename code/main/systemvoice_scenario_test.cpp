// A menu voice set switched on after start-up: the character select's and the online menu's
// loader threads apply it while the frames run, so the system sound list speaks with it once the
// screen has loaded. Both sets' system voice 251 exist only in their own folders here: the line
// loads only when the list was built with the set's folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "code/btlfunc/info/btlrules.h"
#include "code/main/charaselect_scenario_fixture.h"
#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "tools/sample_customize.h"

namespace {

// The sample menu characters: row 0 "sample" (slot 50, voice 3) is on in fresh save data; row 1
// "chr100" (slot 51, voice 4) is the set switched on at the main menu.
constexpr uint32_t kFirstSetSlot = 50;
constexpr uint32_t kSecondSetSlot = 51;

void RemoveDefaultSystemVoice(const std::filesystem::path& folder)
{
    std::filesystem::remove(folder / "se/normal_se/voice/sys_251.wav");
    std::filesystem::remove(folder / "se/normal_se/voice/sample/sys_251.wav");
}

bool SystemVoiceLoaded()
{
    const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, 251);
    return e != nullptr && e->IsLoaded();
}

void ResetSystemVoiceWords()
{
    GetBtlRules().systemVoiceId = -1;
    SetSeStrParam("");
}

// At the main menu the start-up's set is the one loaded; the player then switches it off and the
// other set on (as the menu character page does), which no screen has applied yet.
void SwitchToTheSecondSet()
{
    ASSERT_EQ(GetBtlRules().systemVoiceId, 3) << "the start-up's set";
    ASSERT_FALSE(SystemVoiceLoaded());
    CSystemSaveData& data = GetSystemSaveData();
    data.SetFlag(CSystemSaveData::FlagTable::CharaFlags, kFirstSetSlot, 1);
    data.SetFlag(CSystemSaveData::FlagTable::CharaFlags, kSecondSetSlot, 0);
}

void ExpectTheSecondSet()
{
    EXPECT_EQ(GetBtlRules().systemVoiceId, 4);
    EXPECT_STREQ(GetSeStrParam(), "chr100");
    EXPECT_TRUE(SystemVoiceLoaded()) << "the second set's voice";
    EXPECT_FALSE(SystemVoiceNeedsReload());
}

// A screen's scenario with the menu characters' data, their random pick's rows installed and no
// system voice recorded.
template <class Scenario>
class WithMenuCharacters : public Scenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        Scenario::AddScenarioSampleData(data);
        AddCustomizeSampleData(data);
    }
    void SetUp() override
    {
        Scenario::SetUp();
        InstallPlayerRecordSources();
        ResetSystemVoiceWords();
        RemoveDefaultSystemVoice(this->folder_.path());
    }
    void TearDown() override
    {
        Scenario::TearDown();
        ResetSystemVoiceWords();
    }
};

using SystemVoiceCharaSelectScenario = WithMenuCharacters<CharaSelectScenario>;

TEST_F(SystemVoiceCharaSelectScenario, ASetSwitchedOnAtTheMainMenuSpeaksAtTheCharacterSelect)
{
    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    ASSERT_NO_FATAL_FAILURE(SwitchToTheSecondSet());
    ASSERT_NO_FATAL_FAILURE(EnterVersusSelectFromMainMenu());
    ExpectTheSecondSet();
}

using SystemVoiceOnlineMenuScenario = WithMenuCharacters<OnlineMenuScenarioFixture>;

TEST_F(SystemVoiceOnlineMenuScenario, ASetSwitchedOnAtTheMainMenuSpeaksAtTheOnlineMenu)
{
    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    ASSERT_NO_FATAL_FAILURE(SwitchToTheSecondSet());
    ASSERT_NO_FATAL_FAILURE(EnterOnlineFromMainMenu());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ExpectTheSecondSet();
}

}  // namespace
