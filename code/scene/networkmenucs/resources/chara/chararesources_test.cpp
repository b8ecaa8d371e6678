// The online menus' character resources: dot-face pictures read from their indexed BMP files,
// the avatar draw-priority offsets and the battle-activity texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "code/scene/networkmenucs/resources/chara/dotface.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Writes the low byte first; the unsigned cast makes the shifts give the two's complement bytes of
// a negative value, so -20 becomes EC FF FF FF.
void PutDotFaceLe32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// An indexed BMP as the layout table gives it: headers, palette entry 1 (blue 0x10, green 0x20,
// red 0x30), then `stride x height` pixel bytes, bottom row first; pixel (x, y) of the picture is
// y * 16 + x (mod 256).
std::vector<uint8_t> DotFaceBmp(int32_t width, int32_t height)
{
    // BMP rows are padded to a multiple of four bytes: a width of 30 gives 32.
    const int32_t stride = (width + 3) & ~3;
    // A negative height would turn into a huge size_t, so it counts as no pixel rows.
    std::vector<uint8_t> bytes(kDotFacePixelOffset + size_t(stride) * size_t(height > 0 ? height : 0), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutDotFaceLe32(bytes, 14, 40);
    PutDotFaceLe32(bytes, 18, width);
    PutDotFaceLe32(bytes, 22, height);
    bytes[28] = 8;
    bytes[54 + 4] = 0x10;
    bytes[54 + 5] = 0x20;
    bytes[54 + 6] = 0x30;
    // In a picture 20 high with a stride of 32, row 0 lands 19 * 32 = 608 bytes into the pixel
    // data.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bytes[kDotFacePixelOffset + size_t(height - 1 - y) * size_t(stride) + size_t(x)] = uint8_t(y * 16 + x);
    return bytes;
}

// Every pixel value depends on its position, so a flipped or shifted row shows up in the samples,
// which take the top, a middle and the bottom row at both edges. The 640 bytes are 20 rows of 32,
// padding included.
TEST(DotFacePicture, RowsComeUprightFromTheFileEndAndThePaletteIsReordered)
{
    CDotFacePicture picture;
    const std::vector<uint8_t> bmp = DotFaceBmp(30, 20);
    ASSERT_TRUE(picture.Parse(bmp));
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(picture.Stride(), 32);
    ASSERT_EQ(picture.Pixels().size(), 640u);
    for (int32_t y : {0, 7, 19})
        for (int32_t x : {0, 29}) EXPECT_EQ(picture.Pixels()[size_t(y * 32 + x)], uint8_t(y * 16 + x)) << x << "," << y;
    // A width of 30 uses columns 0 to 29, so column 30 is the first padding byte.
    EXPECT_EQ(picture.Pixels()[30], 0) << "the padding stays zero";
    // Entry 1 starts at byte 4. The file stores blue, green, red and the picture holds red, green,
    // blue.
    EXPECT_EQ(picture.Palette()[4], 0x30);
    EXPECT_EQ(picture.Palette()[5], 0x20);
    EXPECT_EQ(picture.Palette()[6], 0x10);
    EXPECT_EQ(picture.Palette()[7], 0x00);

    // The same object is parsed again, so the new size must replace the old one. The file is 1078
    // bytes of headers and palette plus 32 * 32 pixels, and the last pixel is 527 mod 256 = 15.
    ASSERT_TRUE(picture.Parse(DotFaceBmp(32, 32)));
    EXPECT_EQ(picture.Pixels().size(), 1024u) << "a 2,102-byte file gives every row";
    EXPECT_EQ(picture.Pixels()[1023], uint8_t(31 * 16 + 31));
}

// A refusal must also leave the picture empty, with no size or pixels from the rejected file.
TEST(DotFacePicture, FilesTooSmallForTheirSizesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortPixels = DotFaceBmp(30, 20);
    shortPixels.pop_back();
    std::vector<uint8_t> huge = DotFaceBmp(4, 1);
    // The product of the two sizes is 2 to the power of 60, whose low 32 bits are 0; a size check
    // done in 32 bits would let this small file pass.
    PutDotFaceLe32(huge, 18, 0x40000000);
    PutDotFaceLe32(huge, 22, 0x40000000);
    const std::vector<Case> cases = {
        {"1,077 bytes", std::vector<uint8_t>(1077, 0)},
        {"width 0", DotFaceBmp(0, 4)},
        {"height -20", [] {
             // Built as a full 4 x 4 file and patched afterwards, so the height is the only thing
             // wrong with it.
             std::vector<uint8_t> b = DotFaceBmp(4, 4);
             PutDotFaceLe32(b, 22, -20);
             return b;
         }()},
        {"one pixel byte short", shortPixels},
        {"sizes that overflow", huge},
    };
    for (const Case& c : cases) {
        CDotFacePicture picture;
        EXPECT_FALSE(picture.Parse(c.bytes)) << c.what;
        EXPECT_EQ(picture.Width(), 0) << c.what;
        EXPECT_TRUE(picture.Pixels().empty()) << c.what;
    }
}

// The second side's file exists but holds 100 bytes, too few for the headers and palette. Only
// that picture stays empty; the first side, the palettes and the loaded flag are unaffected.
TEST(NetworkDotFace, AMissingPictureStillLeavesTheRecordLoaded)
{
    TempDataFolder folder;
    const std::vector<uint8_t> bmp = DotFaceBmp(8, 8);
    folder.WriteBytes("grpdat/Network/dot_face/face_chr031_1p.bmp", bmp);
    folder.WriteBytes("grpdat/Network/dot_face/face_chr031_2p.bmp", std::vector<uint8_t>(100, 0));
    CNetworkDotFace face;
    face.Load(31);
    EXPECT_EQ(face.loaded, 1);
    EXPECT_EQ(face.created, 1);
    EXPECT_EQ(face.face1P.Width(), 8);
    EXPECT_EQ(face.face2P.Width(), 0) << "a short file is refused";
    ASSERT_NE(face.palettes, nullptr);
    EXPECT_EQ(face.palettes->charaNo, 31);
    face.Free();
    EXPECT_EQ(face.loaded, 0);
    EXPECT_EQ(face.charaNo, -1);
}

// Row r holds r + 1, so character 99 reads 100 and the rows from 100 on are ignored.
TEST(AvatarDrawPriorityOffsets, RowsUpToABlankLineOrTheHundredth)
{
    TempDataFolder folder;
    EXPECT_EQ(GetAvatarDrawPriorityOffset(0), 0);
    std::string rows;
    for (int r = 0; r < 120; ++r) rows += std::to_string(r + 1) + ",x\r\n";
    folder.Write("grpdat/Network/new/avater/AvaterDrawPriorityOffset.csv", rows);
    LoadAvatarDrawPriorityOffsets();
    EXPECT_EQ(GetAvatarDrawPriorityOffset(0), 1);
    EXPECT_EQ(GetAvatarDrawPriorityOffset(99), 100);
    EXPECT_EQ(GetAvatarDrawPriorityOffset(100), 0);
    EXPECT_EQ(GetAvatarDrawPriorityOffset(-1), 0);
    // Row 10 is blank, so row 9 still gives 10. Row 11 holds 12 in this file and held 12 in the
    // first one, so reading 0 shows both that loading stopped and that the old table was dropped.
    rows = "";
    for (int r = 0; r < 20; ++r) rows += r == 10 ? "\r\n" : std::to_string(r + 1) + "\r\n";
    folder.Write("grpdat/Network/new/avater/AvaterDrawPriorityOffset.csv", rows);
    LoadAvatarDrawPriorityOffsets();
    EXPECT_EQ(GetAvatarDrawPriorityOffset(9), 10);
    EXPECT_EQ(GetAvatarDrawPriorityOffset(11), 0) << "a blank row ends the table";
    // The table is shared by the whole process, so it is freed before other tests run.
    FreeAvatarDrawPriorityOffsets();
    EXPECT_EQ(GetAvatarDrawPriorityOffset(0), 0);
}

// Of the 40 rows, records 0 to 29 are taken and record 30 stays unused.
TEST(BattleActivityTable, ThirtyRecordsAtMostAndLongTextsCut)
{
    TempDataFolder folder;
    std::string rows;
    for (int r = 0; r < 40; ++r) rows += "Activity " + std::to_string(r) + ",two,three\r\n";
    folder.Write("grpdat/Network/csv/battle_activity.csv", rows);
    BattleActivityTable table;
    LoadBattleActivityTable(table);
    EXPECT_EQ(table[29].used, 1);
    EXPECT_STREQ(table[29].text1, "Activity 29");
    EXPECT_STREQ(table[29].text3, "three");
    EXPECT_EQ(table[30].used, 0);

    // Record 1 has a single cell and so an empty second text. Record 2 starts with an empty cell
    // and ends the load. Record 3 was used after the first load, so finding it unused shows that
    // the table is cleared on each load.
    rows = "a\r\nb\r\n,x\r\nd\r\n" + std::string(62, 'y') + "\x82\xA0" + "\r\n";
    folder.Write("grpdat/Network/csv/battle_activity.csv", rows);
    LoadBattleActivityTable(table);
    EXPECT_EQ(table[1].used, 1);
    EXPECT_STREQ(table[1].text2, "");
    EXPECT_EQ(table[2].used, 0) << "an empty first cell ends the table";
    EXPECT_EQ(table[3].used, 0);
    // Set directly, because the load above stopped before reaching the long row. The 62 letters
    // plus two bytes make 64, one more than the 63 that fit before the terminator.
    SetBattleActivityEntry(table, 4, (std::string(62, 'y') + "\x82\xA0").c_str(), nullptr, nullptr);
    EXPECT_EQ(std::strlen(table[4].text1), 62u) << "a two-byte character that does not fit is left out";
}

}  // namespace
