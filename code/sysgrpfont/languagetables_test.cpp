/*
 * Writes small lists and font files into a temporary data folder, runs the language loaders on
 * them and checks the search roots, texts, font slots and scales that result. The fixture
 * LanguageData sets up that folder and resets the state the loaders share, because roots, slots
 * and word lists are global and would carry over into the next test. Font files come from the .fnt
 * writer, so line heights are known and scales can be worked out by hand. The clock is tested
 * apart, without the fixture.
 */
#include "code/sysgrpfont/languagetables.h"

#include <unistd.h>

#include "host/file.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "tools/fntwriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

class LanguageData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("zv_lang_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_ / "System" / "str_jp");
        host::SetDataFolder(dir_.string());
        // Search roots are global. The tests here set roots 0 to 2 at most, so clearing four
        // covers them.
        for (int i = 0; i < 4; ++i) SetSearchRoot(i, "");
    }
    void TearDown() override
    {
        ReleaseAllFontSlots();
        ClearReplaceWordLists();
        // The word list is unregistered as well as emptied, so a later test does not find it
        // through GetReplaceWordList.
        CReplaceWordListBase::Register(nullptr);
        for (int i = 0; i < 4; ++i) SetSearchRoot(i, "");
        // The data folder is pointed away before the directory is deleted.
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories((dir_ / path).parent_path());
        // Binary mode keeps the CR LF line ends exactly as the tests write them.
        std::ofstream(dir_ / path, std::ios::binary) << text;
    }
    std::filesystem::path dir_;
};

TEST_F(LanguageData, SearchRootsFollowTheListsAndNeverLoseTheBaseRoot)
{
    // Without a language list the base root stays and the region takes the next root.
    Write("System/RegionPathList.csv", "0,REG/\r\n");
    int next = 0;
    EXPECT_FALSE(SetupLanguageSearchRoots(next));
    EXPECT_TRUE(SetupRegionSearchRoot(next));
    EXPECT_EQ(GetSearchRoot(0), "___St/");
    EXPECT_EQ(GetSearchRoot(1), "REG/");
    EXPECT_EQ(next, 2);

    // With it, the storefront's language (English without a storefront) picks the folder.
    for (int i = 0; i < 4; ++i) SetSearchRoot(i, "");
    // Row i belongs to language i. Without a storefront query the language is 1, so EN/ is chosen,
    // and the languages past the third row get empty names.
    Write("System/LanguageFirstPathList.csv", "jp,\r\nen,EN/\r\ntc,TC/\r\n");
    next = 0;
    EXPECT_TRUE(SetupLanguageSearchRoots(next));
    EXPECT_TRUE(SetupRegionSearchRoot(next));
    EXPECT_EQ(GetSearchRoot(0), "___St/");
    EXPECT_EQ(GetSearchRoot(1), "EN/");
    EXPECT_EQ(GetSearchRoot(2), "REG/");
    EXPECT_STREQ(GetLanguageFolderName(2), "TC/");
    // Only root 1, reserved for the language, is rewritten by a later switch.
    SetLanguageSearchRoot(2);
    EXPECT_EQ(GetSearchRoot(1), "TC/");
    SetLanguageSearchRoot(9);  // no font set: nothing changes
    EXPECT_EQ(GetSearchRoot(1), "TC/");
}

TEST_F(LanguageData, ReplaceWordsAndSystemMessages)
{
    Write("System/str_jp/key_guide_replace_word.csv", "A,Button A\r\nB,\r\nC,never\r\n");
    Write("System/str_jp/global_replace_word.csv", "x,y\r\n");
    EXPECT_TRUE(LoadReplaceWordLists());
    EXPECT_EQ(GetKeyGuideReplaceWords().GetCount(), 1u);  // the empty replacement ends the list
    int length = 0;
    EXPECT_STREQ(GetReplaceWordList()->ReplaceAt("<A> rest", length), "Button A");
    // The length covers the brackets too: "<A>" is the 3 bytes the replacement stands for.
    EXPECT_EQ(length, 3);
    // An unknown word, an empty one and one without a closing bracket all give null.
    EXPECT_EQ(GetReplaceWordList()->ReplaceAt("<Z>", length), nullptr);
    EXPECT_EQ(GetReplaceWordList()->ReplaceAt("<>", length), nullptr);
    EXPECT_EQ(GetReplaceWordList()->ReplaceAt("<A", length), nullptr);
    // A word longer than 1,023 bytes stays text.
    EXPECT_EQ(GetReplaceWordList()->ReplaceAt(("<" + std::string(1100, 'A') + ">").c_str(), length), nullptr);
    SetReplaceWordSwitch(1);
    EXPECT_EQ(GetReplaceWordList()->ReplaceAt("<A>", length), nullptr);
    // The switch is global and TearDown does not reset it, so it has to be put back here.
    SetReplaceWordSwitch(0);

    // Unlike in the word lists, an empty cell does not end this one: text 1 is null and text 2 is
    // still read. Text 4 is null because the file has no such row.
    Write("System/str_jp/SystemMessage.csv", "0,first\r\n1,\r\n2,third\r\n");
    EXPECT_TRUE(LoadSystemMessages());
    EXPECT_STREQ(GetSystemMessage(0), "first");
    EXPECT_EQ(GetSystemMessage(1), nullptr);
    EXPECT_STREQ(GetSystemMessage(2), "third");
    EXPECT_EQ(GetSystemMessage(4), nullptr);
    ReleaseSystemMessageTable();
    EXPECT_EQ(GetSystemMessage(0), nullptr);
}

TEST_F(LanguageData, LanguageFontsKeepTheJapaneseSlots)
{
    // Missing .fnt files leave unloaded fonts in their slots, enough to follow the slot plan.
    EXPECT_TRUE(SetupBitmapFontsForLanguage(0));
    // Pointers are compared from here on, because the same address proves that a font was shared
    // and not loaded a second time.
    CBMFont* japanese = GetBMFont(4);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(GetBMFont(0), japanese);
    // Slot 0 has type 0, so the player name uses slot 2. With type 5 below it moves to slot 6,
    // which still holds a Japanese font.
    EXPECT_EQ(GetPlayerNameFontSlot(), 2);

    EXPECT_TRUE(SetupBitmapFontsForLanguage(5));
    EXPECT_EQ(GetBMFont(4), japanese);
    ASSERT_NE(GetBMFont(0), nullptr);
    EXPECT_NE(GetBMFont(0), japanese);
    // Language 5 starts at row 20, whose type is 5.
    EXPECT_EQ(GetBMFont(0)->codePageType, 5);
    EXPECT_EQ(GetPlayerNameFontSlot(), 6);

    EXPECT_TRUE(SetupBitmapFontsForLanguage(0));
    EXPECT_EQ(GetBMFont(0), japanese);  // shared again, not loaded again
    EXPECT_EQ(GetBMFont(4), japanese);
}

TEST_F(LanguageData, FontSizesFitAndOverride)
{
    // A French font file (type 5) whose line height is 40; its row has the size 14.
    FntDesc desc = MakeGridFntDesc(40, {}, "p.png");
    const auto bytes = WriteFnt(desc);
    Write("grpdat/Font/TT_RodinCattleya-B_14.fnt", std::string(bytes.begin(), bytes.end()));
    desc.lineHeight = 120;  // 101 or more: never fitted
    const auto tall = WriteFnt(desc);
    Write("grpdat/Font/TT_RodinCattleya-B_18.fnt", std::string(tall.begin(), tall.end()));
    // Size rows: French row 20 gets 28 x 21 pixels, row 21 a vertical size of 0 (no override).
    std::string sizes = "No,Name,W,H\r\n";
    for (int k = 0; k < 36; ++k)
        sizes += std::to_string(k) + ",f," + (k == 20 ? "28,21" : k == 21 ? "28,0" : "0,0") + "\r\n";
    Write("System/str_jp/LanguageFontSize.csv", sizes);
    // The sizes have to be in place before the fonts load, since the override is applied during
    // loading.
    ASSERT_TRUE(LoadLanguageFontSizes());
    EXPECT_TRUE(SetupBitmapFontsForLanguage(5));
    CBMFont* fitted = GetBMFont(0);
    ASSERT_NE(fitted, nullptr);
    ASSERT_TRUE(fitted->loaded());
    EXPECT_EQ(fitted->lineHeight, 14);
    EXPECT_EQ(fitted->GetVerticalOffset(), 0);  // European fonts keep no offset
    // The divisor is the fitted line height 14, not the 40 in the file, so the scales are 200 and
    // 150. This would fail if the override ran before the fit.
    EXPECT_EQ(fitted->scaleA, 28 * 100 / 14);
    EXPECT_EQ(fitted->scaleC, 21 * 100 / 14);
    EXPECT_TRUE(fitted->alternativeRounding);
    CBMFont* unfitted = GetBMFont(1);
    ASSERT_NE(unfitted, nullptr);
    EXPECT_EQ(unfitted->lineHeight, 120);
    // Row 21 has a width of 28 but a height of 0. One missing size drops the whole override, so
    // both scales stay at 100.
    EXPECT_EQ(unfitted->scaleA, 100);
    EXPECT_EQ(unfitted->scaleC, 100);
    // Row 22 has no font file here, yet its slot still holds a font, and the ruby offset of the
    // row is set on it.
    EXPECT_EQ(GetBMFont(2)->rubyOffset, 5);
}

TEST_F(LanguageData, HugeFontSizesSaturateTheScale)
{
    // A size row of two billion pixels on a 14-pixel line: the scale stops at the int range, and
    // text with it still measures and draws.
    FntDesc desc = MakeGridFntDesc(14, {}, "p.png");
    const auto bytes = WriteFnt(desc);
    Write("grpdat/Font/TT_RodinCattleya-B_14.fnt", std::string(bytes.begin(), bytes.end()));
    std::string sizes = "No,Name,W,H\r\n";
    // 2,000,000,000 * 100 / 14 is about 14.3 billion, far above the int limit of 2,147,483,647.
    for (int k = 0; k < 36; ++k)
        sizes += std::to_string(k) + ",f," + (k == 20 ? "2000000000,2000000000" : "0,0") + "\r\n";
    Write("System/str_jp/LanguageFontSize.csv", sizes);
    ASSERT_TRUE(LoadLanguageFontSizes());
    // Loads row 20 straight into slot 0, without the setup for a whole language.
    LoadLanguageFont(20, 0);
    CBMFont* font = GetBMFont(0);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->loaded());
    EXPECT_EQ(font->scaleA, INT_MAX);
    EXPECT_EQ(font->scaleC, INT_MAX);
    // Counts the quads and draws nothing, so no graphics device is needed.
    struct Count : IBMGlyphSink {
        int quads = 0;
        void DrawGlyphQuad(const BMGlyphQuad&) override { ++quads; }
    } sink;
    EXPECT_GT(font->GetTextWidth("AB"), 0u);
    font->DrawText(sink, 0, 0, "AB", 0xFFFFFFFF, 0);
    // One quad for each of the two letters: no glyph is dropped at the largest scale.
    EXPECT_EQ(sink.quads, 2);
}

}  // namespace

namespace {

TEST(SysTimeAccess, ReadsAPlausibleLocalTime)
{
    CSysTimeAccess clock;
    // The fields stay 0 until the first read; constructing the clock does not read it.
    EXPECT_EQ(clock.year, 0);
    EXPECT_EQ(clock.ReadLocalTime(), 1);
    EXPECT_GE(clock.year, 2020);
    EXPECT_GE(clock.month, 1);
    EXPECT_LE(clock.month, 12);
    // A leap second can make the value 60.
    EXPECT_LE(clock.second, 60);
}

}  // namespace
