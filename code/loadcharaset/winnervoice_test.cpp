/*
 * Checks the voice path from character index to finished text: a fake table source supplies two
 * entries, the loader makes them the global table, and each case formats a path from it. The table
 * must be loaded before the first path is formatted.
 */
#include "code/loadcharaset/winnervoice.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

TEST(WinnerVoicePath, FromTheShortName)
{
    TempDataFolder folder;
    using V = CTableValue;
    const auto chara = [](const char* name) {
        return V::Table({{"name_short", V::Str(name)}, {"name_long", V::Str(name)}, {"name_str", V::Str(name)}});
    };
    CFakeTableSource source;
    // Entry 1 has a short name of ten bytes: more than the eight-byte buffer the path once used.
    source.AddFile("./System/BtlCharaTbl.txt",
                   {{"Chara_Table", V::Table({{"Status", V::Array({chara("abc"), chara("longname12")})}})}});
    ASSERT_TRUE(LoadBtlCharaTable(source));
    struct Case {
        int32_t chara, voice;
        const char* expected;
    };
    const Case cases[] = {
        {0, 3, "se/winner_message/abc/abc_00_03"},
        {0, 12, "se/winner_message/abc/abc_00_12"},
        {1, 1, "se/winner_message/longname12/longname12_00_01"},
        {-1, 3, "se/winner_message//_00_03"},  // invalid index: empty folder and file parts
        {99, 3, "se/winner_message//_00_03"},
    };
    for (const Case& c : cases) {
        char path[128];
        EXPECT_STREQ(FormatWinnerVoicePath(c.chara, c.voice, path, sizeof path), c.expected) << c.chara;
    }
    // Twelve bytes hold eleven characters and the ending NUL, so the path is cut after
    // "se/winner_m".
    char small[12];
    EXPECT_STREQ(FormatWinnerVoicePath(0, 3, small, sizeof small), "se/winner_m");
    // The table is global and would otherwise stay loaded for later tests in the same process.
    GetBtlCharaTable().Release();
}
