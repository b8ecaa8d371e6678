/*
 * Checks the colour-edit store, the avatar palette composer and the palette binding against data
 * built in memory. The store tests read hand-made tables through a fake source and look at the
 * flattened entries. The palette tests share a fixture whose colours encode their own palette,
 * sub-palette and index, so a wrong copy shows where it came from.
 */
#include "code/scene/networkmenucs/resources/tables/netcoloreditinfo.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/tablesource.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"

namespace {

// Takes the view as a table value rather than a number, so that a test can pass a ViewNo of
// another type.
CTableValue Element(CTableValue view, std::vector<int32_t> list)
{
    std::vector<CTableValue> items;
    for (int32_t v : list) items.push_back(CTableValue::Int(v));
    return CTableValue::Table({{"ViewNo", std::move(view)}, {"List", CTableValue::Array(std::move(items))}});
}

// Reads one info table through a source held in memory.
CNetworkColorEditInfo ReadInfo(std::vector<std::pair<std::string, CTableValue>> charas)
{
    CFakeTableSource source;
    source.AddFile("info", {{"coloreditinfo", CTableValue::Table(std::move(charas))}});
    source.LoadFile("info", "CColorEdit_LoadInfo");
    CNetworkColorEditInfo info;
    EXPECT_EQ(info.Read(source), 1);
    return info;
}

// Palette n, sub-palette r, index i carries (n, r, i).
uint32_t Colour(int n, int r, int i) { return uint32_t(n << 16 | r << 8 | i); }

}  // namespace

TEST(NetworkColorEditInfoTest, ElementsStoreViewNoThenTheirList)
{
    const CNetworkColorEditInfo info =
        ReadInfo({{"chara03", CTableValue::Array({Element(CTableValue::Int(5), {}), Element(CTableValue::Int(1), {10, 11, 12})})}});
    // The List is empty, so ViewNo is the only value counted.
    EXPECT_EQ(info.GetEntry(3, 0).count, 1);
    EXPECT_EQ(info.Values()[size_t(info.GetEntry(3, 0).start)], 5);
    // ViewNo and three List values make 4, and part 0 below counts 3 of them because it leaves
    // ViewNo out.
    EXPECT_EQ(info.GetEntry(3, 1).count, 4);
    EXPECT_EQ(info.GetPartValueCount(3, 0), 3);
    EXPECT_EQ(info.GetPartValue(3, 0, 2), 12);
    EXPECT_EQ(info.GetPartValue(3, 0, 3), 0) << "past the list";
    EXPECT_EQ(info.GetPartValueCount(-1, 0), 0);
    // Parts end at 6, since part 7 would need element 8 and the store ends at element 7.
    EXPECT_EQ(info.GetPartValueCount(3, 7), 0);
}

TEST(NetworkColorEditInfoTest, TenElementsReadEightAndOddValuesAreHarmless)
{
    std::vector<CTableValue> ten;
    for (int e = 0; e < 10; ++e) ten.push_back(Element(CTableValue::Int(e), {e}));
    const CNetworkColorEditInfo info = ReadInfo({
        {"chara01", CTableValue::Array(std::move(ten))},
        {"chara02", CTableValue::Array({Element(CTableValue::Int(0), {}), Element(CTableValue::Float(2.5f), {4})})},
        {"chara70", CTableValue::Array({Element(CTableValue::Int(9), {1, 2})})},
        {"chara04", CTableValue::Int(3)},
    });
    EXPECT_EQ(info.GetEntry(1, 7).count, 2);
    // Character 1 keeps 8 elements of 2 values, and character 2 adds 1 and 2, which makes 19.
    EXPECT_EQ(info.Values().size(), 8u * 2u + 1u + 2u) << "elements 8 and 9 and character 70 are not kept";
    EXPECT_EQ(info.Values()[size_t(info.GetEntry(2, 1).start)], 0) << "a ViewNo that is not an integer reads 0";
    EXPECT_EQ(info.GetEntry(4, 0).count, 0) << "a slot that is not an array gives nothing";
}

// Holds three palettes with both banks filled and an avatar composer already attached to them. The
// palettes are declared first, so they outlive the composer that uses them.
class NetworkAvatarPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint8_t> file;
        auto le32 = [&](uint32_t v) {
            for (int b = 0; b < 4; ++b) file.push_back(uint8_t(v >> (8 * b)));
        };
        // The image is the count 3 followed by 768 zero words, all little-endian. It only sets up
        // the palettes, whose rows are overwritten below.
        le32(3);
        for (int k = 0; k < 3 * 256; ++k) le32(0);
        ASSERT_TRUE(palettes.ReadPalettes(file, 0));
        for (int n = 0; n < 3; ++n)
            for (int r = 0; r < 8; ++r) {
                CCharaPalette::Row main{}, alt{};
                for (int i = 0; i < 256; ++i) {
                    main[size_t(i)] = Colour(n, r, i);
                    // Bank B rows are marked r + 8, so the banks can be told apart: index 5 of
                    // palette 2 is 0x020005 in bank A and 0x020805 in bank B.
                    alt[size_t(i)] = Colour(n, r + 8, i);
                }
                SetPaletteRow(palettes, n, r, main.data());
                SetPaletteAltRow(palettes, n, r, alt.data());
            }
        avatar.Reset();
        ASSERT_TRUE(avatar.SetSource(&palettes));
    }
    CCharaPalette palettes;
    CNetworkAvatarPalette avatar;
};

TEST_F(NetworkAvatarPaletteTest, PartColoursGoIntoSubPaletteZeroOfBothBanksOnly)
{
    // The first value is the base colour and part p uses value p + 1. So the base is 1, part 0
    // takes colour 2, part 1 equals the base and part 2 asks for colour 0.
    avatar.colors.values = {1, 2, 1, 0, 1, 1, 1, 1};
    // Only 5 lies within a row of 256 colours; 256 and -1 test the two sides of the range.
    avatar.SetPartList(0, {256, -1, 5});
    avatar.SetPartList(1, {7});  // part 1 keeps the base colour: not applied
    avatar.SetPartList(2, {});   // an empty list: not applied
    ASSERT_TRUE(avatar.Compose(true));
    EXPECT_EQ(avatar.GetPalette(0)[5], Colour(2, 0, 5));
    EXPECT_EQ(avatar.GetPalette(8)[5], Colour(2, 8, 5));
    // Index 7 belongs to part 1, which has the base colour, so the stock colour of palette 1
    // stays.
    EXPECT_EQ(avatar.GetPalette(0)[7], Colour(1, 0, 7));
    EXPECT_EQ(avatar.GetPalette(0)[255], Colour(1, 0, 255)) << "indexes outside 0-255 are skipped";
    EXPECT_EQ(avatar.GetPalette(1)[5], Colour(1, 1, 5)) << "sub-palettes 1-7 keep the base colour";
    EXPECT_EQ(avatar.GetPalette(9)[5], Colour(1, 9, 5));
}

TEST_F(NetworkAvatarPaletteTest, WithoutSourceOrPalettesNothingComposes)
{
    CNetworkAvatarPalette empty;
    EXPECT_FALSE(empty.Compose(true));
    CCharaPalette none;
    // An empty palette set is accepted as a source, and it is Compose that refuses it for its
    // count of 0.
    ASSERT_TRUE(empty.SetSource(&none));
    EXPECT_FALSE(empty.Compose(true));
    EXPECT_FALSE(empty.SetSource(nullptr));
}

TEST_F(NetworkAvatarPaletteTest, PartListsComeFromTheStoreWithoutViewNo)
{
    const CNetworkColorEditInfo info =
        ReadInfo({{"chara03", CTableValue::Array({Element(CTableValue::Int(5), {}), Element(CTableValue::Int(1), {10, 11, 12}),
                                                  Element(CTableValue::Int(4), {})})}});
    // Part 0 comes from the second element and part 1 from the third, which holds ViewNo 4 alone.
    avatar.FillPartLists(info, 3);
    EXPECT_EQ(avatar.GetPartListOf(0), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_TRUE(avatar.GetPartListOf(1).empty()) << "an entry of ViewNo alone gives an empty list";
}

TEST_F(NetworkAvatarPaletteTest, BindingFollowsTheChosenColourOrKeepsTheCurrentOne)
{
    // This local hides the fixture's composer of the same name; its own palettes are still empty.
    CNetworkAvatarData avatar;
    CCharaPaletteBinding binding;
    EXPECT_FALSE(binding.Select(0)) << "no source";
    binding.Attach(&avatar);
    EXPECT_TRUE(binding.Select(1));
    EXPECT_EQ(binding.palettes[0], nullptr) << "palettes of count 0 give null pointers";
    EXPECT_EQ(binding.palettes[15], nullptr);

    // The source is replaced directly, without Attach, so the filled fixture palettes are used
    // while the holder stays the same.
    binding.source = &palettes;
    ASSERT_TRUE(binding.Select(2));
    EXPECT_EQ((*binding.palettes[3])[9], Colour(2, 3, 9));
    EXPECT_EQ((*binding.palettes[11])[9], Colour(2, 11, 9));
    // The count is 3 and the valid colours are 0 to 2, so the request is refused and palette 2
    // stays current.
    ASSERT_TRUE(binding.Select(palettes.GetCount())) << "a colour past the count keeps the current one";
    EXPECT_EQ((*binding.palettes[0])[1], Colour(2, 0, 1));
}
