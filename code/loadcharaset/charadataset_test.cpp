/*
 * Exercises the character data set together with the shared cache, on a sample character written
 * to a temporary folder, and also checks the icon list reader. The fixture builds the sample
 * before each of its tests and empties the cache afterwards, so entry counts and indexes start
 * from zero. The tests follow a set's life through loading, sharing, release, palette reading and
 * colour composing, and end with several threads loading one name.
 */
#include "code/loadcharaset/charadataset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "code/loadcharaset/charadatacache.h"
#include "code/loadcharaset/selecticonlist.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/charapalettewriter.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

constexpr const char* kSample = "data/sample/sample.txt";

class CharaDataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleDataBuilder data(folder.path().string());
        AddCharacterSampleData(data);
        std::string problem;
        // A fatal failure here keeps the test body from running on incomplete data.
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    // The cache outlives each test, so an entry left behind would upset the next one's index 0 and
    // count checks. Sets local to a test body are already destroyed by now.
    void TearDown() override { ClearCharaDataCache(); }

    // Palette p of the file: colour k is (seed, p, k), opaque.
    void WritePalette(const char* path, uint32_t count, uint32_t seed)
    {
        std::vector<CharaPaletteColours> palettes(count);
        for (uint32_t p = 0; p < count; ++p) {
            // Red tells which file a colour came from and green which palette: seed 1, palette 1,
            // colour 5 gives 0xFF010105. Seed and palette must stay below 256 or they would spill
            // into the next channel.
            for (uint32_t k = 0; k < 256; ++k) palettes[p][k] = 0xFF000000u | (seed << 16) | (p << 8) | k;
        }
        folder.WriteBytes(path, WriteCharaPaletteFile(palettes));
    }

    TempDataFolder folder;
};

TEST_F(CharaDataSetTest, TwoLoadsShareTheEntryUntilBothRelease)
{
    CCharaDataSet first, second;
    ASSERT_TRUE(first.LoadData(kSample, false));
    ASSERT_NE(first.data, nullptr);
    ASSERT_NE(first.spriteSet, nullptr);
    ASSERT_TRUE(second.LoadData(kSample, false));
    // Equal pointers prove that the second load shared the data instead of reading it again, while
    // the user ids must still differ.
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(second.spriteSet, first.spriteSet);
    EXPECT_NE(second.userId, first.userId);
    EXPECT_EQ(GetCacheEntryCount(), 1);
    EXPECT_EQ(CountCacheUsers(kSample), 2);

    first.Release();
    EXPECT_EQ(first.userId, -1);
    EXPECT_EQ(first.data, nullptr);
    ASSERT_EQ(FindCacheEntry(kSample), 0);
    EXPECT_EQ(GetCacheEntryData(0).data, second.data);  // the data lives on
    EXPECT_EQ(CountCacheUsers(kSample), 1);

    second.Release();
    EXPECT_EQ(FindCacheEntry(kSample), -1);
    EXPECT_EQ(GetCacheEntryCount(), 0);
    // userId is already -1, so the cache is not touched.
    second.Release();  // a second release does nothing
}

TEST_F(CharaDataSetTest, HitboxOnlyLoadOfACachedNameKeepsItsDataAlive)
{
    CCharaDataSet full, hitbox;
    ASSERT_TRUE(full.LoadData(kSample, false));
    ASSERT_TRUE(hitbox.LoadData(kSample, true));
    EXPECT_EQ(hitbox.data, full.data);
    // The hit-box-only set is registered too, so releasing the other set cannot free its data.
    EXPECT_NE(hitbox.userId, -1);
    // The full set goes first on purpose: only the hit-box set's registration can now keep the
    // entry alive.
    full.Release();
    EXPECT_EQ(GetCacheEntryData(FindCacheEntry(kSample)).data, hitbox.data);
    hitbox.Release();
    EXPECT_EQ(GetCacheEntryCount(), 0);
}

// The entry of a failed load holds a name and a user but no data. A second load finds it and
// reports true, so callers that need the data must check the pointer as well.
TEST_F(CharaDataSetTest, AFailedLoadStillMakesAnEntry)
{
    CCharaDataSet missing;
    EXPECT_FALSE(missing.LoadData("data/none/none.txt", false));
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(FindCacheEntry("data/none/none.txt"), 0);
    CCharaDataSet again;
    EXPECT_TRUE(again.LoadData("data/none/none.txt", false));  // the entry is found
    missing.Release();
    again.Release();
    EXPECT_EQ(GetCacheEntryCount(), 0);
}

TEST_F(CharaDataSetTest, UserIdsWrapAndDropHitboxData)
{
    const int32_t a = AddCacheEntry("a", nullptr, nullptr, nullptr);
    const int32_t b = AddCacheUser(FindCacheEntry("a"));
    // Compared with a, not with a fixed number, because the id counter runs on from test to test.
    EXPECT_EQ(b, a + 1);
    // Only entry 0 exists here, so index 5 registers nobody.
    EXPECT_EQ(AddCacheUser(5), -1);
    CCharaDataSet set;
    ASSERT_TRUE(set.LoadData(kSample, true));
    ASSERT_NE(GetCacheEntryData(FindCacheEntry(kSample)).data, nullptr);
    // Only the hit boxes go; the entry and the set's registration remain until the set is
    // destroyed.
    DropHitboxDataOfUser(set.userId);
    EXPECT_EQ(GetCacheEntryData(FindCacheEntry(kSample)).data, nullptr);
    set.data = nullptr;  // the data the set pointed at is gone
    // Takes a off the entry but leaves b, so one user remains and the entry stays until b is
    // released.
    ReleaseCacheEntryData(FindCacheEntry("a"), a);
    EXPECT_EQ(CountCacheUsers("a"), 1);
    ReleaseCacheUser(b);
    EXPECT_EQ(FindCacheEntry("a"), -1);
}

TEST_F(CharaDataSetTest, PaletteFilesAndVariants)
{
    CCharaDataSet set;
    // N.pal present: N_p0.pal is not read.
    WritePalette("data/sample/sample.pal", 2, 1);
    // Seed 9 would show up as red 9 in variant 0 if this file were read by mistake.
    WritePalette("data/sample/sample_p0.pal", 2, 9);
    WritePalette("data/sample/sample_p3.pal", 2, 3);
    ASSERT_TRUE(set.LoadPalettes("data/sample/sample"));
    EXPECT_EQ((set.palette.GetRow(0, 0)[5] >> 16) & 0xFF, 1u);
    EXPECT_EQ((set.palette.GetRow(0, 3)[5] >> 16) & 0xFF, 3u);
    // A variant without a file reads as a grey ramp, where colour 5 is (5, 5, 5).
    EXPECT_EQ(set.palette.GetRow(0, 1)[5], 0xFF050505u);  // no _p1: grey

    // Without N.pal, N_p0.pal fills variant 0.
    CCharaDataSet other;
    WritePalette("data/alt/alt_p0.pal", 2, 9);
    ASSERT_TRUE(other.LoadPalettes("data/alt/alt"));
    EXPECT_EQ((other.palette.GetRow(0, 0)[5] >> 16) & 0xFF, 9u);
    CCharaDataSet none;
    EXPECT_FALSE(none.LoadPalettes("data/none/none"));
}

TEST_F(CharaDataSetTest, PaletteTexturesFromTheComposedColours)
{
    CCharaDataSet set;
    ASSERT_TRUE(set.LoadData(kSample, false));
    WritePalette("data/sample/sample.pal", 2, 1);
    ASSERT_TRUE(set.LoadPalettes("data/sample/sample"));
    // Passing true makes ApplyPaletteImage set the sprite palettes from rows 0 and 8, which the
    // checks below read.
    set.CreatePaletteTextures(true);
    ASSERT_NE(set.drawPalette.Image(), nullptr);
    EXPECT_EQ(set.drawPalette.Image()->width, 256);
    EXPECT_EQ(set.drawPalette.Image()->height, 64);
    // Image row 0 is variant 0's main colours: the file's first palette.
    EXPECT_EQ(set.palette.ColourTable()[5], set.palette.GetRow(0, 0)[5]);
    EXPECT_EQ(set.spriteSet->palettes[0][5].r, 1);
    EXPECT_EQ(set.spriteSet->palettes[1][5].g, 1);  // row 8: the alternate colours (palette 1)

    CJudraDrawRequest draw;
    // Row 3 is chosen first so that the reset to row 0 by FillDrawPalette can be seen.
    set.palette.SetPalette(0, 3);
    set.FillDrawPalette(draw);
    ASSERT_NE(draw.paniPalette, nullptr);
    EXPECT_EQ(draw.paniPalette[5].r, 1);
    EXPECT_EQ(set.palette.GetCurrentRow(), 0);
}

// No character data is loaded, so there is no sprite set and only the choice and composing of
// colours are tested.
TEST_F(CharaDataSetTest, EditedSlotWithoutEditDataDrawsRandomParts)
{
    CCharaDataSet set;
    WritePalette("data/sample/sample.pal", 100, 1);  // count 100 lets number 42 be chosen
    ASSERT_TRUE(set.LoadPalettes("data/sample/sample"));
    set.palette.SetPalette(42, 0);
    set.charaNo = 3;
    SeedMasterRandom(77);
    const int32_t before = GetMasterRandom().DrawCount();
    set.CreatePaletteTextures(false);
    // The first pass draws one number for each of eight parts. Later passes read the palette's
    // number again and draw nothing once it is below 42, hence a lower bound.
    EXPECT_GE(GetMasterRandom().DrawCount() - before, 8);
    EXPECT_LT(set.palette.GetNumber(), 10);  // composed from a random palette 0-9

    // With edit data, the slot's numbers are used and nothing is drawn.
    auto edit = std::make_unique<CHARA_COLOR_EDIT_DATA>();
    // Character 3, slot 0: number 42 less the first edited slot, 42.
    for (int i = 0; i < 8; ++i) edit->slots[3][0][i] = 20;
    // Needed again, because the composing above moved the palette off number 42.
    set.palette.SetPalette(42, 0);
    set.colourEdit = edit.get();
    const int32_t drawn = GetMasterRandom().DrawCount();
    set.CreatePaletteTextures(false);
    EXPECT_EQ(GetMasterRandom().DrawCount(), drawn);
    EXPECT_EQ(set.palette.GetNumber(), 20);
}

// Expects the unbroken run of sections from 000 plus the last section of the file: a.ini yields
// 000, 001 and 099 without 005, and b.ini yields 000 and 003 despite the gap.
TEST(SelectIconList, SectionsGapsAndTheClosingSection)
{
    TempDataFolder folder;
    folder.Write("a.ini",
                 "[000]\r\nicon = face_a // the first\r\nposition_x = 12\r\n"
                 "[001]\r\nposition_y = 7\r\nicon_animation_allpattern = 2\r\n"
                 "[005]\r\nicon = never\r\n"
                 "[099]\r\nicon = a_name_that_runs_longer_than_thirty_one_bytes\r\n");
    folder.Write("b.ini", "[000]\r\nicon = x\r\n[003]\r\nicon = y\r\n");
    SELECT_ICON_LIST a;
    ASSERT_TRUE(a.Load("a.ini"));
    ASSERT_EQ(a.Entries().size(), 3u);
    EXPECT_STREQ(a.Entries()[0].icon, "face_a");
    EXPECT_EQ(a.Entries()[0].position_x, 12);
    // Missing numbers take fixed values, not those of the section before: 5 here, and position_x
    // is 0 in the next entry although this one has 12.
    EXPECT_EQ(a.Entries()[0].icon_animation_allpattern, 5);
    EXPECT_STREQ(a.Entries()[1].icon, "face_a");  // a missing text keeps the one before
    EXPECT_EQ(a.Entries()[1].position_x, 0);
    EXPECT_EQ(a.Entries()[1].icon_animation_allpattern, 2);
    // The longer name is cut to 31 characters.
    EXPECT_EQ(std::string(a.Entries()[2].icon).size(), 31u);

    SELECT_ICON_LIST b;
    ASSERT_TRUE(b.Load("b.ini"));
    ASSERT_EQ(b.Entries().size(), 2u);
    EXPECT_STREQ(b.Entries()[1].icon, "y");
    SELECT_ICON_LIST missing;
    EXPECT_FALSE(missing.Load("none.ini"));
}

}  // namespace

namespace {

// Four threads load and release the same name 20 times each. The entry can vanish and return
// between rounds, so both the shared and the fresh path of LoadData may run.
TEST_F(CharaDataSetTest, LoaderThreadsShareAndReleaseOneEntry)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                CCharaDataSet set;
                // The pointer is checked too, since LoadData also returns true for a cached entry
                // without data.
                if (!set.LoadData(kSample, false) || !set.data) ++failures;
                set.Release();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Zero entries shows that every one of the 80 registrations was given back.
    EXPECT_EQ(GetCacheEntryCount(), 0);
}

}  // namespace
