#include "code/sceneproc/sound/systemvoice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/btlfunc/info/btlrules.h"
#include "code/playerresult/announcechara.h"
#include "code/savedata/systemsavedata.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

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
    void TearDown() override
    {
        ResetSystemSaveData();
        SetSystemDataChanged(0);
        GetAnnounceCharaTable() = AnnounceCharaTable{};
        SetSystemVoiceOwnerQuery(nullptr);
        GetBtlRules().systemVoiceId = -1;
        SetSeStrParam("");
    }
    static void Row(int32_t n, const char* folder, int32_t slot, int32_t voice)
    {
        AnnounceCharaRow& row = GetAnnounceCharaTable().rows[size_t(n)];
        std::strncpy(row.folder, folder, sizeof row.folder - 1);
        row.slot = slot;
        row.voice = voice;
    }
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

}  // namespace
