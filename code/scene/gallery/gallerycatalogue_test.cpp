// The extras catalogue from hand-written lists: the name map's flag numbers and first-wins rule,
// the gallery items with their refusals, and the unlock rules with their counters.
#include <gtest/gtest.h>

#include "code/savedata/systemsavedata.h"
#include "code/scene/gallery/gallerycatalogue.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// The fake total of clears, which a test raises to move the rule that needs three.
uint32_t g_total = 0;
uint32_t Total() { return g_total; }
// Only character 3 has a clear, so a rule for another character must stay locked.
uint32_t CharaClears(int32_t chara) { return chara == 3 ? 1 : 0; }
uint32_t PlayRecord(int32_t index) { return index == 7 ? 2 : 0; }

// Each test starts with empty flags, fake counters and three small lists written to a temporary
// folder.
class GalleryCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flags live in global save data, so a flag left by an earlier test would make an item
        // look open.
        ResetSystemSaveData();
        g_total = 0;
        SetGalleryCounterSources({&CharaClears, &Total, &PlayRecord});
        // category,number,cell,title,pages,hidden,-,kind,parameter,flag,key,-,registered,check
        folder_.Write("System/str_jp/GalleryList.csv",
                      "header\r\n"
                      "main,1,0,Opening,2,0,0,0,0,10,pic_a,,1\r\n"           // 1: kind 0
                      "main,2,1,Clear art,1,1,0,2,3,11,,,0\r\n"              // 2: three clears
                      "movie,0,0,Movie,1,0,0,3,7,12,,,0\r\n"                 // 3: play record 7
                      "csel,3,2,Char three,1,0,0,4,3,13\r\n"                 // 4: character 3 cleared
                      "csel,28,3,Nobody,1,0,0,4,28,14\r\n"                   // 5: character 28: never
                      "dot,5,0,Follower,1,0,0,9,0,15,snd_key,,0\r\n"         // 6: follows snd_key
                      "nosuch,1,0,Bad key,1,0,0,0,0,16\r\n"                  // 7: unknown category
                      "main,x,0,Bad number,1,0,0,0,0,17\r\n"                 // 8: no number
                      "voice,4,1,Voice,1,0,0,9,0,18,,,0\r\n"                 // 9: marked seen
                      "sd,6,0,Guarded,1,0,0,0,0,19,,,0,1\r\n"                // 10: character check
                      "main,7,0,Dup,1,0,0,9,0,20,pic_a,,1\r\n"               // 11: second pic_a
                      "main,8,0,Zero one,1,0,0,9,0,21,zo,,01\r\n");          // 12: "01" is not "1"
        // -,present,number,key,name,...,registered (column 10)
        folder_.Write("System/str_jp/SoundList.csv",
                      "h1\r\nh2\r\n"
                      ",x,1023,snd_key,Song A,,,,,,1\r\n"
                      ",x,1024,snd_b,Song B,,,,,,1\r\n"
                      ",x,5,pic_a,Other,,,,,,1\r\n");
        // -,present,-,number,key,name,...,registered (column 9)
        folder_.Write("System/str_jp/WinnerDemoList.csv", "h1\r\nh2\r\n,x,,7,demo_a,Demo,,,,1\r\n");
        // The name map is filled only after the lists are written; the items are loaded by the
        // tests that need them.
        LoadGalleryLists();
    }
    // Null sources put the default counters back, because the counters are global and the fakes
    // would otherwise reach later tests.
    void TearDown() override { SetGalleryCounterSources({}); }
    TempDataFolder folder_;
};

TEST_F(GalleryCatalogue, NameMapFlagsAndTheFirstRegistrationWins)
{
    const GalleryNameMap& names = GetGalleryNameMap();
    ASSERT_EQ(names.count("snd_key"), 1u);
    // The last sound number of the lower range: 1023 + 1024 = 2047. The next number takes the
    // other offset, 1024 + 2048 = 3072.
    EXPECT_EQ(names.at("snd_key").flagIndex, 2047) << "sound number 1,023";
    EXPECT_EQ(names.at("snd_b").flagIndex, 3072) << "sound number 1,024";
    // Winner demos have one offset: 7 + 2048 = 2055.
    EXPECT_EQ(names.at("demo_a").flagIndex, 2055);
    // The sound list registers pic_a too, with number 5, which would have given flag 1029.
    EXPECT_EQ(names.at("pic_a").flagIndex, 10) << "the gallery row came first";
    EXPECT_EQ(names.at("pic_a").name, "Opening");
    EXPECT_EQ(names.count("zo"), 0u) << "\"01\" does not register";
    EXPECT_FALSE(IsUnlockedByName("nosuch"));
    EXPECT_FALSE(IsUnlockedByName(""));
}

TEST_F(GalleryCatalogue, ItemsRefuseUnknownKeysMissingNumbersAndAbsentCharacters)
{
    std::vector<GALLERY_ITEM> items;
    const int32_t made = LoadGalleryItems(items);
    ASSERT_EQ(items.size(), size_t(kGalleryItemCount));
    EXPECT_EQ(items[0].index, -1) << "the header";
    EXPECT_EQ(items[1].index, 1);
    EXPECT_EQ(items[1].title, "Opening");
    EXPECT_EQ(items[1].pages, 2);
    EXPECT_EQ(items[1].pathPrefix, "./grpdat/Gallery/main/001_");
    EXPECT_EQ(items[2].hiddenTitle, 1);
    // Row 4 ends after its flag column, so it also shows that the key, registered and check
    // columns may be absent.
    EXPECT_EQ(items[4].registered, 0) << "a missing registered column reads 0";
    EXPECT_EQ(items[7].index, -1) << "unknown category key";
    EXPECT_EQ(items[8].index, -1) << "a number column that is not a number";
    // The row asks for the character check, and its number 6 is taken as the character id.
    EXPECT_EQ(items[10].index, -1) << "its character is not selectable";
    EXPECT_EQ(items[13].index, -1) << "past the last row";
    // Twelve rows are written, and rows 7, 8 and 10 are refused.
    EXPECT_EQ(made, 9);
}

TEST_F(GalleryCatalogue, UnlockRulesCountersAndTheNameRule)
{
    std::vector<GALLERY_ITEM> items;
    LoadGalleryItems(items);
    ApplyGalleryUnlockRules(items);
    EXPECT_TRUE(IsGalleryUnlocked(10)) << "kind 0";
    EXPECT_FALSE(IsGalleryUnlocked(11)) << "three clears wanted, none made";
    EXPECT_TRUE(IsGalleryUnlocked(12)) << "play record 7 counted";
    EXPECT_TRUE(IsGalleryUnlocked(13)) << "character 3 cleared";
    EXPECT_FALSE(IsGalleryUnlocked(14)) << "character 28 never";
    // Row 6 has a kind without a rule, so only its key can open it, through flag 2047.
    EXPECT_FALSE(IsGalleryUnlocked(15)) << "its key's sound is still locked";
    EXPECT_TRUE(IsGallerySeen(18)) << "voice items are marked seen at once";
    EXPECT_FALSE(IsGallerySeen(10));
    // Its key pic_a belongs to flag 10, which this same pass opens, yet a registered row does not
    // look its key up.
    EXPECT_FALSE(IsGalleryUnlocked(20)) << "a registered row is exempt from the name rule";

    // The sound of snd_key is unlocked (by the sound test): the follower opens on the next pass.
    SetGalleryUnlocked(2047);
    // Three clears meet the parameter of row 2 exactly, which checks that the comparison includes
    // the limit.
    g_total = 3;
    // The same items are used again: the rules read flags and counters afresh, so no reload is
    // needed.
    ApplyGalleryUnlockRules(items);
    EXPECT_TRUE(IsGalleryUnlocked(15));
    EXPECT_TRUE(IsGalleryUnlocked(11));
}

TEST_F(GalleryCatalogue, FlagSpaceEdges)
{
    // The mark is cleared first, so that the check below can only see the three calls that follow.
    SetSystemDataChanged(0);
    SetGalleryUnlocked(1023);
    SetGalleryUnlocked(1024);
    SetGallerySeen(3072);
    EXPECT_EQ(GetSystemDataChanged(), 1) << "a flag that was clear marks the data changed";
    EXPECT_TRUE(IsGalleryUnlocked(1023));
    EXPECT_TRUE(IsGalleryUnlocked(1024));
    // The neighbour of a set flag stays clear, so each index has a bit of its own.
    EXPECT_FALSE(IsGalleryUnlocked(1025));
    EXPECT_TRUE(IsGallerySeen(3072));
    // Cleared again, to prove that the refused indexes leave the mark alone.
    SetSystemDataChanged(0);
    // 5120 is the first index past the end, and -1 would become huge if it were cast before the
    // range test.
    for (int32_t index : {5120, 9999, -1}) {
        SetGalleryUnlocked(index);
        EXPECT_FALSE(IsGalleryUnlocked(index)) << index;
    }
    EXPECT_EQ(GetSystemDataChanged(), 0) << "an index outside the space stores nothing";
}

}  // namespace
