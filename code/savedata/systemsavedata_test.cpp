/*
 * Tests the system save data against literal byte offsets as well as through its accessors, so a
 * field that moves in the saved image fails here even if its getter and setter still agree. The
 * tests work on the one global save object, which the fixture resets before each of them. Many
 * also watch the data-changed flag, clearing it between steps to see which setters mark a change.
 * The later tests add two outside inputs, a fake character table and a voice-owner function, and
 * take them out again at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"

namespace {

class SystemSaveData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSystemSaveData();
        ResetAchievementTable();
        // The reset above leaves the flag at 1, so it has to be cleared last; otherwise the checks
        // that expect 0 would fail.
        SetSystemDataChanged(0);
    }
    CSystemSaveData& Data() { return GetSystemSaveData(); }
};

}  // namespace

TEST_F(SystemSaveData, ResetWritesTheHeaderSettingsAndProgressDefaults)
{
    // Repeated although SetUp has already reset the data, because SetUp then cleared the changed
    // flag, which is expected to be 1 below.
    ResetSystemSaveData();
    const auto& bytes = Data().bytes;
    EXPECT_EQ(std::memcmp(bytes.data(), "ZVHOR-SaveData \0", 16), 0);
    EXPECT_EQ(Data().Word(16), 21u);
    EXPECT_EQ(Data().Word(24), 0x1234u);
    EXPECT_EQ(Data().Word(28), 514053u);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    // Setting record at 61: switch 0, auto-save, ..., volumes 25, voice choice 1.
    EXPECT_EQ(bytes[61 + 0], 1);
    EXPECT_EQ(bytes[61 + 1], 1);
    EXPECT_EQ(bytes[61 + 4], 1);  // no storefront language: English
    EXPECT_EQ(bytes[61 + 6], 3);
    EXPECT_EQ(bytes[61 + 14], 25);
    EXPECT_EQ(bytes[61 + 17], 1);
    // Each entry equals its index except 4 and 6, which are swapped, and 8, which is 0xFF.
    const uint8_t pad[12] = {0, 1, 2, 3, 6, 5, 4, 7, 0xFF, 9, 10, 11};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(std::memcmp(bytes.data() + 61 + 19 + 12 * p, pad, 12), 0) << p;
    // Eight codes are given and the language zero-fills the other six, so comparing 14 bytes also
    // checks the zero tail of the row.
    const uint8_t keys1[14] = {'W', 'D', 'S', 'A', 'U', 'I', 'K', 'J'};
    EXPECT_EQ(std::memcmp(bytes.data() + 61 + 67, keys1, 14), 0);
    EXPECT_EQ(bytes[247], 1);
    EXPECT_EQ(bytes[759], 1);
    EXPECT_EQ(bytes[9207], 1);
    EXPECT_EQ(Data().Word(17373), 1u);  // each list holds one entry 0
    EXPECT_EQ(bytes[13559 + 9], 1);
    EXPECT_EQ(bytes[13559 + 10], 0);
    // Row 27 is the last of the 28 rows, so this shows that the defaults reach the end of the
    // table.
    EXPECT_EQ(bytes[13559 + 27 * 128 + 9], 1);
    EXPECT_EQ(bytes[17143 + 50], 1);
    EXPECT_EQ(bytes[17207 + 50], 1);
    EXPECT_EQ(bytes[17370], 1);
    EXPECT_EQ(bytes[17371], 10);
    EXPECT_EQ(bytes[17372], 6);
    EXPECT_EQ(bytes[79590 + 49], 1);
    EXPECT_EQ(bytes[79590 + 50], 0);
    EXPECT_EQ(bytes[79654 + 90], 1);
    EXPECT_EQ(bytes[79654 + 89], 0);
}

TEST_F(SystemSaveData, KeyboardBindingsOfTheSecondPlayerNeedItsSwitch)
{
    CSystemSettingData& settings = GetSystemSettingData();
    uint8_t row[16];
    GetKeyboardBindings(row, 0);
    const uint8_t first[16] = {'W', 'D', 'S', 'A', 'K', 'J', 'U', 'I', 'L', 'O', 0x0D, 0x08, 0xBB, 'P', 0, 0};
    EXPECT_EQ(std::memcmp(row, first, 16), 0);
    GetKeyboardBindings(row, 1);
    const uint8_t none[16] = {};
    EXPECT_EQ(std::memcmp(row, none, 16), 0);
    settings.SetSecondKeyboardPlayer(1);
    GetKeyboardBindings(row, 1);
    const uint8_t second[16] = {0x26, 0x27, 0x28, 0x25, 0x66, 0x61, 0x64, 0x65, 0x62, 0x63, 0x67, 0x69, 0x60, 0x6E, 0, 0};
    EXPECT_EQ(std::memcmp(row, second, 16), 0);
    EXPECT_EQ(GetKeyboardBindingByte(1, 4), 0x66);
    // Index 16 is one past the 16-byte row and reads as 0.
    EXPECT_EQ(GetKeyboardBindingByte(1, 16), 0);
    EXPECT_EQ(Data().Word(61 + 135), 1u);  // the switch is the word at 135 of the record
}

TEST_F(SystemSaveData, LanguageSetterStoresZeroFromNine)
{
    CSystemSettingData& settings = GetSystemSettingData();
    for (const auto& [given, stored] : {std::pair{8u, 8}, std::pair{9u, 0}, std::pair{11u, 0}, std::pair{2u, 2}}) {
        settings.SetLanguage(given);
        EXPECT_EQ(settings.GetLanguage(), stored) << given;
    }
}

TEST_F(SystemSaveData, StatisticsSaturate)
{
    Data().AddStatisticsCount(25);
    EXPECT_EQ(Data().GetStatisticsCount(), 25u);
    // 25 + 20000 is 20025, which is held at the cap of 9999.
    Data().AddStatisticsCount(20000);
    EXPECT_EQ(Data().GetStatisticsCount(), 9999u);
    // In 32 bits 9999 + 0xFFFFFFFF wraps to 9998, which is below the cap, so adding first and
    // limiting afterwards would lose a count.
    Data().AddStatisticsCount(0xFFFFFFFFu);
    EXPECT_EQ(Data().GetStatisticsCount(), 9999u) << "no wrap past the cap";

    Data().AddPointsTotal(5);
    EXPECT_EQ(Data().GetPointsTotal(), 5u);
    Data().AddPointsTotal(1999999999u);
    EXPECT_EQ(Data().GetPointsTotal(), 2000000000u);
    Data().AddPointsTotal(0xFFFFFFFFu);
    EXPECT_EQ(Data().GetPointsTotal(), 2000000000u);

    // The two byte counters differ past 255: byte 208 wraps, so 300 counts leave 44, while byte
    // 209 stays at 255.
    for (int i = 0; i < 300; ++i) {
        Data().CountStatisticsByte208();
        Data().CountStatisticsByte209();
    }
    EXPECT_EQ(Data().GetStatisticsByte(208), 300 % 256);
    EXPECT_EQ(Data().GetStatisticsByte(209), 255);
    Data().AddStatisticsWord239(99999998u);
    Data().AddStatisticsWord239(5);
    EXPECT_EQ(Data().GetStatisticsWord239(), 99999999u);
    // None of the statistics calls above marks the data changed, so they do not by themselves
    // cause a save.
    EXPECT_EQ(GetSystemDataChanged(), 0);
}

TEST_F(SystemSaveData, GalleryCountersStopAndFlagsMarkOnce)
{
    // Puts the counter at its cap directly, so that one more count shows it stops there.
    Data().SetWord(17389 + 3 * 4, 99999999u);
    Data().CountG1(3);
    EXPECT_EQ(Data().GetG1(3), 99999999u);
    Data().CountG2(0);
    EXPECT_EQ(Data().GetG1(28), 1u);  // G2(0) is G1 word 28
    EXPECT_EQ(Data().GetG2(28), 0u);
    EXPECT_EQ(Data().GetG2Total(), 1u);

    // Each family is split in two: positions below 3072 lie in the low table and the rest in the
    // high one. Position 4000 is therefore byte 4000 - 3072 = 928 of the high table.
    Data().SetGalleryFlag(1, 4000);
    EXPECT_EQ(Data().bytes[81958 + 928], 1);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    SetSystemDataChanged(0);
    Data().SetGalleryFlag(1, 4000);
    EXPECT_EQ(GetSystemDataChanged(), 0);
    Data().SetGalleryFlag(0, 10);
    EXPECT_EQ(Data().bytes[17613 + 10], 1);
    EXPECT_EQ(Data().GetGalleryFlag(0, 5120), 0);
    SetSystemDataChanged(0);
    const auto before = Data().bytes;
    Data().SetGalleryFlag(0, 6000);  // past the table: only marks
    EXPECT_EQ(GetSystemDataChanged(), 1);
    EXPECT_EQ(Data().bytes, before);
}

TEST_F(SystemSaveData, CustomisationSettersMarkOnlyOnChange)
{
    // Flag 50 is 1 after a reset, so storing 1 again is no change and must not mark the data.
    Data().SetC64b(50, 1);
    EXPECT_EQ(GetSystemDataChanged(), 0);
    Data().SetC64b(50, 0);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    SetSystemDataChanged(0);
    Data().SetC64a(50);
    EXPECT_EQ(GetSystemDataChanged(), 0);
    Data().SetC64a(3);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    SetSystemDataChanged(0);
    // 8191 is the last index of this table. Unlike SetC64a and SetC64b, SetFlag writes without
    // marking the data changed.
    Data().SetFlag(CSystemSaveData::FlagTable::T8192, 8191);
    EXPECT_EQ(Data().GetFlag(CSystemSaveData::FlagTable::T8192, 8191), 1);
    EXPECT_EQ(GetSystemDataChanged(), 0);
    // Flag 15 belongs to the colour range that starts at 10, so it must also set bit 15 - 10 = 5
    // of the mask.
    Data().SetRowFlag(2, 15);
    EXPECT_EQ(GetCharaColorMask(2) & (1u << 5), 1u << 5);
    // A text slot has 33 bytes, and a longer text is cut to 32.
    Data().SetSelectionText(1, "a title that is much longer than thirty-two bytes");
    EXPECT_EQ(Data().GetSelectionText(1).size(), 32u);
    EXPECT_EQ(GetSystemDataChanged(), 1);
}

TEST_F(SystemSaveData, OutOfRangeIndexesReadZeroAndWriteNothing)
{
    // Comparing the whole image also catches a write that lands in a neighbouring field or row.
    // For example, column 256 of row 0 in the 16-bit table would be column 0 of row 1.
    const auto before = Data().bytes;
    Data().SetFlag(CSystemSaveData::FlagTable::T512, 512);
    Data().SetFlag(CSystemSaveData::FlagTable::C64b, 64);
    Data().SetRowFlag(28, 0);
    Data().SetRowFlag(0, 128);
    Data().SetVersusFlag(28, 0);
    Data().SetVersusFlag(0, -1);
    Data().SetTable16(100, 0, 7);
    Data().SetTable16(0, 256, 7);
    Data().CountUnlockCondition(28);
    Data().CountUnlockCondition(-1);
    Data().RaiseLevel(28, 9);
    Data().SetHiddenUnlocked(4);
    EXPECT_EQ(Data().bytes, before);
    EXPECT_EQ(Data().GetFlag(CSystemSaveData::FlagTable::T256a, 256), 0);
    EXPECT_EQ(Data().GetVersusFlag(0, 28), 0);
    EXPECT_EQ(Data().GetTable16(-1, 0), 0);
    EXPECT_TRUE(Data().GetTable16Row(100).empty());
    EXPECT_FALSE(Data().IsUnlockConditionMet(-1));
    EXPECT_EQ(Data().GetListEntry(0, 256), 0u);
}

TEST_F(SystemSaveData, ListsStopAtTheirCapacity)
{
    // The reset leaves one entry in the list, so 255 appends fill it to 256. Each value equals its
    // index, which is why entry 255 reads back as 255.
    for (uint32_t i = 1; i < 256; ++i) ASSERT_TRUE(Data().AppendListEntry(2, i));
    EXPECT_EQ(Data().GetListCount(2), 256u);
    EXPECT_EQ(Data().GetListEntry(2, 255), 255u);
    const auto before = Data().bytes;
    EXPECT_FALSE(Data().AppendListEntry(2, 7));
    EXPECT_EQ(Data().bytes, before);
    // A stored count beyond the list (a damaged image) appends nothing either.
    Data().SetWord(17373 + 4 * 3, 5000);
    EXPECT_FALSE(Data().AppendListEntry(3, 7));
    EXPECT_FALSE(Data().AppendListEntry(4, 7));
}

TEST_F(SystemSaveData, HiddenCharactersUnlockWhenTheirConditionsAreMet)
{
    using V = CTableValue;
    // The hide argument is the character's slot in the hidden flags, or -1 for one that is not
    // hidden; a release of -1 sets no condition.
    const auto chara = [](const char* name, int hide, int r1, int r2, int r3) {
        return V::Table({{"name_short", V::Str(name)}, {"name_long", V::Str(name)}, {"name_str", V::Str(name)},
                         {"hide", V::Int(hide)}, {"release", V::Int(r1)},
                         {"release2", V::Int(r2)}, {"release3", V::Int(r3)}});
    };
    TempDataFolder folder;
    CFakeTableSource source;
    // Entry 1 needs conditions 3 and 5 (its second is -1); entry 2 needs 4; entry 0 is always there.
    source.AddFile("./System/BtlCharaTbl.txt",
                   {{"Chara_Table", V::Table({{"Status", V::Array({chara("a", -1, -1, -1, -1), chara("b", 1, 3, -1, 5),
                                                                   chara("c", 2, 4, -1, -1)})}})}});
    ASSERT_TRUE(LoadBtlCharaTable(source));

    Data().CountUnlockCondition(3);
    // The result 3 counts the table entries walked, not the unlocks: entry 1 still lacks condition
    // 5.
    EXPECT_EQ(Data().UpdateHiddenCharaUnlocks(), 3);
    EXPECT_FALSE(Data().IsHiddenUnlocked(1));
    Data().SetWord(27341 + 8 * 5 + 4, 1);  // the second word of pair 5 counts too
    Data().UpdateHiddenCharaUnlocks();
    EXPECT_TRUE(Data().IsHiddenUnlocked(1));
    EXPECT_TRUE(Data().IsHiddenNew(1));
    EXPECT_FALSE(Data().IsHiddenUnlocked(2));
    EXPECT_EQ(Data().FirstHiddenNew(), 1);

    // Once unlocked, an announced character is not announced again.
    Data().SetHiddenNew(1, 0);
    Data().UpdateHiddenCharaUnlocks();
    EXPECT_FALSE(Data().AnyHiddenNew());
    // The counter is a 32-bit word but stops at 255, so 300 counts leave 255.
    for (int i = 0; i < 300; ++i) Data().CountUnlockCondition(4);
    EXPECT_EQ(Data().Word(27341 + 8 * 4), 255u);
    // The character table outlives the test, so the three fake entries are dropped here.
    GetBtlCharaTable().Release();
}

TEST_F(SystemSaveData, RandomSystemVoiceSkipsFlaggedOwners)
{
    CSystemSettingData& settings = GetSystemSettingData();
    // Voice sets 0 to 3 belong to characters 0 to 3, and the other sets have no owner.
    SetSystemVoiceOwnerQuery([](int entry) { return entry < 4 ? entry : -1; });
    PickRandomSystemVoice();
    EXPECT_EQ(GetPickedSystemVoice(), 27);  // owners 0..3 all have their flag set
    // Character 2 is now the only owner without a flag, so each random pick has a single candidate
    // and the loop can expect an exact value.
    Data().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 2, 0);
    for (int i = 0; i < 5; ++i) {
        PickRandomSystemVoice();
        EXPECT_EQ(GetPickedSystemVoice(), 2);
    }
    settings.SetSystemVoiceChoice(0);
    // With choice 1 this would leave no candidate and give 27, so a result still at 2 proves that
    // the pick was skipped.
    Data().SetFlag(CSystemSaveData::FlagTable::CharaFlags, 2, 1);
    PickRandomSystemVoice();
    EXPECT_EQ(GetPickedSystemVoice(), 2);  // choice 0 changes nothing
    // The query stays installed between tests, so the test's own function is removed.
    SetSystemVoiceOwnerQuery(nullptr);
}
