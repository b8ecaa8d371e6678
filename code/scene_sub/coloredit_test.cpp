/*
 * Checks the colour-edit information and the custom colour tables against small inputs with known
 * results. The fixture writes a script file, loads it into its own CColorEditInfo and lets the
 * tests compare records, defaults and lists with the text. Functions that read the shared
 * information need that object copied into GetColorEditInfo() first. Tests that change shared
 * objects set them back at the end, so the next test starts from empty tables.
 */
#include "code/scene_sub/coloredit.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/colourcompose.h"
#include "code/loadcharaset/tablesource.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// One character's information as the file writes it, read through the real script VM.
constexpr const char* kInfoFile = R"(
coloreditinfo <- {
    chara00_default = {
        color00 = [1, 2, 3, 4, 5, 6, 7, 8, 9],
        color01 = [22, -1, 21, 0],
    },
    chara00 = [
        { ViewNo = 7, List = [10, 11, 12], List_p1 = [13] },
        { ViewNo = [1, 2, 3, 4, 5, 6], Position1 = [5, 6, 7, 8], List_p0 = [20, 21], List = [99] },
        { Position0 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], Position1 = [3], Position2 = [] },
    ],
    chara63_default = { color00 = [9, 9, 9, 9, 9, 9, 9, 9], color07 = [4] },
}
)";

// Gives each test a fresh object filled from kInfoFile. The shared information stays untouched
// unless the test copies info_ into it.
class ColorEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("grpdat/coloredit/coloreditinfo.txt", kInfoFile);
        // A fatal check, because without the file Load would do nothing and the tests would fail
        // on empty records instead.
        ASSERT_TRUE(info_.LoadFile());
        info_.Load();
    }

    TempDataFolder folder_;
    CColorEditInfo info_;
};

TEST_F(ColorEditTest, DefaultColoursKeepEightPartsInRange)
{
    const CharaColorSlots& defaults = info_.GetDefaults(0);
    // The file lists nine values; the ninth has no part to go to and is dropped.
    EXPECT_EQ(defaults[0], (ColorRecord{1, 2, 3, 4, 5, 6, 7, 8}));
    // 22 lies just above the highest default and -1 just below the lowest, so both read as 0,
    // while 21 is still accepted. The four parts the array does not reach are 0 as well.
    EXPECT_EQ(defaults[1], (ColorRecord{0, 0, 21, 0, 0, 0, 0, 0}));
    // The file has no color02, so the slot keeps the zeros written before reading.
    EXPECT_EQ(defaults[2], ColorRecord{});
    // Characters past 63 read the records of character 63.
    EXPECT_EQ(info_.GetDefaults(70)[7], (ColorRecord{4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ColorEditTest, PartRecordsFollowTheFile)
{
    const ColorEditPartRecord& base = info_.GetRecord(0, 0);
    EXPECT_EQ(base.viewCount, 1);
    EXPECT_EQ(base.views[0], 7);
    // "List" stands in for a missing list 0; the pool keeps reading order.
    EXPECT_EQ(base.listLength[0], 3);
    // The pool begins 10, 11, 12, 13: list 0 starts at 0 with length 3, and list 1 starts at 3
    // with length 1.
    EXPECT_EQ(info_.GetListItem(0, 0, 2, 0), 12);
    EXPECT_EQ(info_.GetListItem(0, 0, 0, 1), 13);
    // Item 3 of list 0 would be pool entry 3, the 13 of list 1, if the length were not checked.
    EXPECT_EQ(info_.GetListItem(0, 0, 3, 0), 0);

    const ColorEditPartRecord& first = info_.GetRecord(0, 1);
    // Six views are given and the sixth is cut off.
    EXPECT_EQ(first.viewCount, 5);
    EXPECT_EQ(first.listLength[0], 2) << "List_p0 wins over List";
    // This part's list 0 starts at pool entry 4, after the four indices of part 0, so item 1 is
    // entry 5.
    EXPECT_EQ(info_.GetListItem(0, 1, 1, 0), 21);
    // Position0 missing, Position1 present: one set, left empty; the pairs of array 1 are lost.
    EXPECT_EQ(first.positionCount, 1);
    EXPECT_EQ(first.pointCount[0], 0);

    const ColorEditPartRecord& second = info_.GetRecord(0, 2);
    // Position0 and Position1 hold values and count; the empty Position2 does not.
    EXPECT_EQ(second.positionCount, 2);
    EXPECT_EQ(second.pointCount[0], 4) << "at most four pairs per set";
    // Pair 3 is made of values 6 and 7 of the array, counted from 0.
    EXPECT_EQ(second.points[0][3], (std::array<int32_t, 2>{7, 8}));
    EXPECT_EQ(second.pointCount[1], 0) << "one value is no pair";
    // A part without ViewNo still gets one view, with the value 0.
    EXPECT_EQ(second.viewCount, 1);
    EXPECT_EQ(second.views[0], 0);
}

TEST_F(ColorEditTest, ResetCustomColoursCopiesDefaultsAndClearsTheLastBase)
{
    // The colour editor's records are the one working table: the reset fills them and their
    // defaults, and a slot's reset takes its default again.
    GetColorEditInfo() = info_;
    CustomColorRecords& records = GetCustomColorRecords();
    ResetCustomColors();
    EXPECT_EQ(records.At(0, 0), (ColorRecord{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(records.DefaultAt(0, 0), (ColorRecord{1, 2, 3, 4, 5, 6, 7, 8}));
    // Only the first part differs from the file's nines, because the full reset clears it after
    // copying the defaults.
    EXPECT_EQ(records.At(63, 0), (ColorRecord{0, 9, 9, 9, 9, 9, 9, 9}));
    ResetCustomColorSlot(63, 0);
    // The single-slot reset copies the default alone, without that clearing, so the 9 returns.
    EXPECT_EQ(records.At(63, 0)[0], 9);
    records.At(0, 3).fill(17);
    ResetCustomColorsOfChara(0);
    // Slot 3 has no array in the file, so the 17s give way to zeros.
    EXPECT_EQ(records.At(0, 3), info_.GetDefaults(0)[3]);
    ResetCustomColorSlot(64, 0);  // outside the table: nothing
    ResetCustomColorSlot(0, -1);
    // Both objects live as long as the program, so what this test left in them would reach later
    // tests.
    GetColorEditInfo() = CColorEditInfo{};
    records = CustomColorRecords{};
}

// Goes through one object in three stages: no file, a valid file, then a file that does not
// compile. The last two share the object, so the 3 from the valid file can be seen to stay.
TEST(ColorEditFile, MissingOrBrokenFileKeepsWhatWasRead)
{
    TempDataFolder folder;
    CColorEditInfo info;
    EXPECT_FALSE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0], ColorRecord{});

    folder.Write("grpdat/coloredit/coloreditinfo.txt", "coloreditinfo <- { chara00_default = { color00 = [3] } }");
    ASSERT_TRUE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0][0], 3);

    folder.Write("grpdat/coloredit/coloreditinfo.txt", "coloreditinfo <- { this does not compile");
    // Loading succeeds even for broken text because LoadFile does not look at the contents; the
    // script fails only when Load runs it.
    ASSERT_TRUE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0][0], 3);
    info.FreeFile();
    EXPECT_FALSE(info.HasFile());
}

}  // namespace

namespace {

TEST_F(ColorEditTest, SwatchesAndPointAccessors)
{
    std::array<uint8_t, 1024> palette{};
    // Part 0 of character 0 has the single view 7, so its colour is read from entry 7, at bytes 28
    // to 31.
    palette[7 * 4 + 0] = 0x11;  // red
    palette[7 * 4 + 1] = 0x22;
    palette[7 * 4 + 2] = 0x33;
    palette[7 * 4 + 3] = 0x44;  // alpha
    // The global information is what the swatch reads.
    GetColorEditInfo() = info_;
    EXPECT_EQ(GetColorEditSwatch(0, palette.data(), 0, 0), 0x44112233u);
    EXPECT_EQ(GetColorEditSwatch(0, palette.data(), 0, 1), 0xFFFFFFFFu) << "outside the views";
    EXPECT_EQ(GetColorEditSwatch(-1, palette.data(), 0, 0), 0xFFFFFFFFu);
    // The index is within the one view here; it is the view's value 0 that gives the empty colour.
    EXPECT_EQ(GetColorEditSwatch(0, palette.data(), 2, 0), 0xFFFFFFFFu) << "view 0";

    const ColorEditPartRecord& third = info_.GetRecord(0, 2);
    EXPECT_EQ(GetColorEditPoint(third, 0, 3), (std::array<int32_t, 2>{7, 8}));
    // The file has a fifth pair, 9 and 10, but only four are kept, so index 4 is already outside
    // the set.
    EXPECT_EQ(GetColorEditPoint(third, 0, 4), (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(GetColorEditPoint(third, 0, -1), (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(GetColorEditView(info_.GetRecord(0, 1), 4), 5);
    EXPECT_EQ(GetColorEditView(info_.GetRecord(0, 1), 5), 0);
    GetColorEditInfo() = CColorEditInfo{};
}

TEST(CustomColorPacking, PackUnpackAndSlotBounds)
{
    CustomColorRecords& table = GetCustomColorRecords();
    // 300 does not fit in a byte: packing keeps 300 - 256 = 44, and unpacking cannot bring back
    // the rest.
    table.At(3, 2) = {1, 2, 300, 4, 5, 6, 7, 49};
    PackCustomColors();
    const PackedColorTable packed = RecordPackedColors(GetLocalPlayerResult());
    EXPECT_EQ(packed[(3 * 8 + 2) * 8 + 2], 300 & 0xFF) << "the low byte is kept";
    // Zeroed first, so the values compared below can only come from the player record.
    table.At(3, 2).fill(0);
    UnpackCustomColors();
    EXPECT_EQ(table.At(3, 2), (ColorRecord{1, 2, 44, 4, 5, 6, 7, 49}));

    ColorRecord out{};
    EXPECT_EQ(GetColorSlotData(packed, 3, 2, out), 1);
    EXPECT_EQ(out[7], 49);
    // Out of range on either side: the zero record, never a read outside the table.
    for (auto [chara, slot] : {std::pair{64, 0}, {3, 8}, {-1, 0}, {3, -1}}) {
        // Filled with a value other than 0, so the check shows that the function writes the zeros
        // itself.
        out.fill(9);
        EXPECT_EQ(GetColorSlotData(packed, chara, slot, out), 0) << chara << "," << slot;
        EXPECT_EQ(out, ColorRecord{});
    }
    table = CustomColorRecords{};
    SetRecordPackedColors(GetLocalPlayerResult(), PackedColorTable{});
}

TEST(CustomColorPacking, OtherPlayersSlotsAndStandardRecords)
{
    PackedColorTable owner;
    // A non-zero fill makes it visible whether the table was replaced or left alone.
    owner.fill(5);
    const ColorRecord values{10, 11, 12, 13, 14, 15, 16, 17};
    StoreColorSlotData(2, 41, values, &owner);
    // 41 is the last standard colour, one below the first custom number.
    EXPECT_EQ(owner[0], 5) << "a standard colour stores nothing";
    StoreColorSlotData(2, 45, values, &owner);
    ColorRecord out{};
    EXPECT_EQ(LoadColorSlotData(2, 45, out, &owner), 1);
    EXPECT_EQ(out, values);
    // Every other slot of the owner's table becomes 0.
    EXPECT_EQ(owner[0], 0);
    // Colour 44 is slot 2, next to the stored slot 3. It reads as zeros but returns 1, since an
    // empty slot is still a valid one.
    EXPECT_EQ(LoadColorSlotData(2, 44, out, &owner), 1);
    EXPECT_EQ(out, ColorRecord{});
    out.fill(3);
    EXPECT_EQ(LoadColorSlotData(2, 45, out, nullptr), 0);
    EXPECT_EQ(out[0], 3) << "left alone without a table";

    EXPECT_EQ(FillColorSlotRecord(5, 41, out), 1);
    EXPECT_EQ(out, (ColorRecord{41, 41, 41, 41, 41, 41, 41, 41}));
    EXPECT_EQ(FillColorSlotRecord(64, 3, out), 0);
    EXPECT_EQ(out, ColorRecord{});
    // 42 is the first custom number, so it has no standard record.
    EXPECT_EQ(FillColorSlotRecord(5, 42, out), 0);
}

TEST_F(ColorEditTest, LoadedInformationFeedsTheComposerLists)
{
    // The part lists of part 1 (element 1): list 0 = [20, 21] ("List_p0" wins over "List").
    GetColorEditInfo() = info_;
    // Removes any loader set before, so the lists below depend on the one LoadColorEditInfo sets.
    SetColourPartListLoader(nullptr);
    LoadColorEditInfo();  // no file held in the global: the table stays, the lists are hooked up
    ColorEditPaletteBuilder builder;
    builder.FillLists(0, 0);
    EXPECT_EQ(builder.lists[0][1], (std::vector<int32_t>{20, 21}));
    // Part 2 has neither List nor List_p0 in the file.
    EXPECT_TRUE(builder.lists[0][2].empty());
    SetColourPartListLoader(nullptr);
    GetColorEditInfo() = CColorEditInfo{};
}

}  // namespace
