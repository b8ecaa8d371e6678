// The text tables and fonts of the sample data folder load through the game's own readers.
#include "code/sysgrpfont/languagetables.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/toolfunc/wordfilter.h"

#include "host/font_raster.h"
#include "host/text_codepage.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_text.h"
#include "tools/sampledata.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleText, TablesAndFontsLoad)
{
    // A machine without a Japanese system font skips the test, so a skip says nothing about the
    // readers.
    if (host::FindSystemJapaneseFont().empty()) GTEST_SKIP() << "no Japanese system font";
    TempDataFolder folder;
    RecordingGraphics graphics;
    CSampleDataBuilder data(folder.path().string());
    AddTextSampleData(data);
    std::string problem;
    // Stops the test on failure, since the loads below read what this builder writes into the
    // folder.
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    int next = 0;
    EXPECT_TRUE(SetupLanguageSearchRoots(next));
    EXPECT_TRUE(SetupRegionSearchRoot(next));
    EXPECT_TRUE(LoadLanguageFontSizes());
    EXPECT_TRUE(SetupBitmapFontsForLanguage(0));
    CBMFont* japanese = GetBMFont(0);
    ASSERT_NE(japanese, nullptr);
    ASSERT_TRUE(japanese->loaded());
    EXPECT_NE(japanese->pages[0], nullptr);
    // The literal is converted to code page 932 (Shift-JIS), where each of its Japanese characters
    // takes two bytes.
    const std::string line = host::Utf8ToCodePage("文字表示テスト ABC", 932);
    EXPECT_GT(japanese->GetTextWidth(line.c_str()), 100u);
    EXPECT_TRUE(SetupBitmapFontsForLanguage(1));
    // Slot 0 is fetched again because the second setup may have replaced the font behind the
    // earlier pointer.
    ASSERT_NE(GetBMFont(0), nullptr);
    EXPECT_TRUE(GetBMFont(0)->loaded());

    EXPECT_TRUE(LoadSystemMessages());
    EXPECT_NE(GetSystemMessage(4), nullptr);
    EXPECT_TRUE(LoadReplaceWordLists());
    int length = 0;
    EXPECT_NE(GetReplaceWordList()->ReplaceAt("<DECIDE>", length), nullptr);

    CSysGrpFont grid;
    ASSERT_TRUE(grid.Load());
    EXPECT_TRUE(grid.GetEntry(1)->valid);
    EXPECT_TRUE(LoadDebugLineFontTexture());
    ReleaseDebugLineFontTexture();

    CWordFilter filter;
    filter.SetCodePageType(0);
    EXPECT_TRUE(filter.LoadBannedWords());
    EXPECT_TRUE(filter.LoadInputConvertTable());
    EXPECT_TRUE(filter.LoadBannedPhoneNumbers());
    // Called after the banned words and the convert table are loaded and before the first text
    // check.
    filter.NormalizeBannedWords();
    EXPECT_FALSE(filter.IsTextClean("A BadWord here"));
    EXPECT_FALSE(filter.IsTextFreeOfPhoneNumbers("call 09012345678"));
    // The same eleven digits as in the line above, but full-width and so two bytes each, must
    // still count as a phone number.
    EXPECT_FALSE(filter.IsTextFreeOfPhoneNumbers(host::Utf8ToCodePage("０９０１２３４５６７８", 932)));
    EXPECT_TRUE(filter.IsTextFreeOfPhoneNumbers("room 42"));

    // Word lists, messages and font slots are held outside this test's objects, so they are
    // released by hand, while the graphics object still exists.
    grid.Release();
    ClearReplaceWordLists();
    CReplaceWordListBase::Register(nullptr);
    ReleaseSystemMessageTable();
    ReleaseAllFontSlots();
    for (int i = 0; i < 4; ++i) SetSearchRoot(i, "");
}

}  // namespace
