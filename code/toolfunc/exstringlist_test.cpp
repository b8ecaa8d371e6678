/*
 * Tests the text containers on literal strings, on ini texts held in memory and on real files. The
 * string table and the in-place splitter are checked separately because they answer differently:
 * for an empty or missing cell the table gives "" and the splitter gives null. Tests that need
 * files use the fixture, which points the host layer at a fresh folder before the test and back to
 * "." afterwards, so all file names in them are relative to that folder.
 */
#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/exstringlist.h"

#include "host/file.h"
#include "librariesandsdks/dxtools/files/inifile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Rebuilds the table through its public accessors, so one comparison covers the row count, the
// column counts and the texts.
Rows TableRows(const CCsvStringTable& table)
{
    Rows rows;
    for (std::size_t r = 0; r < table.GetRowCount(); ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < table.GetColumnCount(r); ++c) row.push_back(table.GetCell(r, c));
        rows.push_back(row);
    }
    return rows;
}

TEST(CsvStringTable, ParseCases)
{
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"quoted comma, doubled quote, dropped line break", "\"a,b\"\"c\r\nd\",e",
         {{"a,b\"cd", "e"}}},
        {"trailing line end gives a row of one empty cell", "x,y\r\n", {{"x", "y"}, {""}}},
        {"blank lines give no rows", "a\r\n\r\n\r\nb", {{"a"}, {"b"}}},
        {"empty quoted cell", "x,\"\",z", {{"x", "", "z"}}},
        {"text after a closing quote is ignored", "\"ab\"cd,e", {{"ab", "e"}}},
        {"lone line feed is part of a cell", "a\nb,c", {{"a\nb", "c"}}},
        {"unclosed quote runs to the end", "\"ab,c", {{"ab,c"}}},
    };
    for (const Case& c : cases) {
        CCsvStringTable table;
        table.Parse(c.text);
        EXPECT_EQ(TableRows(table), c.rows) << c.name;
    }
    CCsvStringTable table;
    table.Parse("a,b");
    // A column past the row's end and a row past the last one both give "", so the result can be
    // used as text without a null test.
    EXPECT_STREQ(table.GetCell(0, 5), "");
    EXPECT_STREQ(table.GetCell(3, 0), "");
}

TEST(CsvRowList, SplitsInPlaceAndKeepsDoubleByteCells)
{
    // A Shift-JIS cell whose trail byte is 0x5C, a quoted cell with a comma, an empty cell.
    std::string text = "\x95\x5C,\"q,\"\"r\",,z\r\nsecond\r\n\r\nafter";
    // The splitter writes into its text, so it needs a writable copy; the NUL added next stands at
    // buffer[text.size()], as Parse demands.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CCsvRowList rows(buffer.data(), text.size());
    ASSERT_EQ(rows.GetRowCount(), 4u);
    // 0x5C is also the ASCII backslash; it must pass as an ordinary byte, not as an escape.
    EXPECT_STREQ(rows.GetCell(0, 0), "\x95\x5C");
    EXPECT_STREQ(rows.GetCell(1, 0), "q,\"r");
    EXPECT_EQ(rows.GetCell(2, 0), nullptr);
    EXPECT_STREQ(rows.GetCell(3, 0), "z");
    EXPECT_EQ(rows.GetCell(4, 0), nullptr);
    EXPECT_STREQ(rows.GetCell(0, 1), "second");
    // The row has a single cell, and the lookup must not run on into the next row.
    EXPECT_EQ(rows.GetCell(1, 1), nullptr);
    EXPECT_EQ(rows.GetCell(0, 2), nullptr);  // the blank line is an empty row
    EXPECT_STREQ(rows.GetCell(0, 3), "after");
    EXPECT_EQ(rows.GetCell(0, 4), nullptr);
}

TEST(ExStringKeyList, SetAndLoadSections)
{
    CExStringKeyList list;
    EXPECT_EQ(list.Set("", "x"), 0);
    EXPECT_EQ(list.Set("k", "one"), 1);
    EXPECT_EQ(list.Set("k", "two"), 2);
    EXPECT_STREQ(list.GetValue("k"), "two");
    EXPECT_STREQ(list.GetValue("missing"), "");

    const char* ini =
        "[a]\r\n"
        "name,  value\r\n"
        "// comment\r\n"
        "\r\n"
        "nosep\r\n"
        "eq = v2   // note\r\n"
        "[b]\r\n"
        "other=x\r\n";
    const char* sections[] = {"a", "missing"};
    CIniFile file;
    ASSERT_TRUE(file.LoadFromMemory(ini));
    // The section that does not exist is skipped and does not make the load fail.
    ASSERT_TRUE(list.Load(&file, sections, 2, false));
    EXPECT_STREQ(list.GetValue("name"), "value");
    EXPECT_STREQ(list.GetValue("eq"), "v2");
    EXPECT_STREQ(list.GetValue("nosep"), "");
    EXPECT_STREQ(list.GetValue("other"), "");  // section b was not named
    EXPECT_STREQ(list.GetValue("k"), "");      // cleared without keepExisting
    EXPECT_FALSE(list.Load(nullptr, sections, 2, true));
    // The hash starts from the key length, here 0, and there are no bytes to mix in.
    EXPECT_EQ(CExStringKeyList::HashKey(""), 0u);
}

TEST(ExStringList, NumberedEntries)
{
    CExStringList list;
    CIniFile ini;
    // Entry 006 belongs to another section, so it must not lengthen the list.
    ASSERT_TRUE(ini.LoadFromMemory("[data]\r\n000=zero\r\n002=abc  // note\r\n005=five\r\n[x]\r\n006=no\r\n"));
    ASSERT_TRUE(list.LoadFromIni(ini));
    // The count is the highest index found plus one, gaps included, not the three entries present.
    EXPECT_EQ(list.GetCount(), 6u);
    EXPECT_STREQ(list.GetAt(0), "zero");
    EXPECT_STREQ(list.GetAt(2), "abc");
    EXPECT_STREQ(list.GetAt(5), "five");
    EXPECT_FALSE(list.Has(1));
    EXPECT_FALSE(list.Has(3));
    // Index 4 is a gap inside the list, while -1 and 99 lie outside it; all three read as "".
    EXPECT_STREQ(list.GetAt(4), "");
    EXPECT_STREQ(list.GetAt(-1), "");
    EXPECT_STREQ(list.GetAt(99), "");

    CIniFile other;
    ASSERT_TRUE(other.LoadFromMemory("[other]\r\n000=x\r\n"));
    // Loading replaces the content: without a "data" section it still succeeds, but the six
    // earlier slots are gone.
    EXPECT_TRUE(list.LoadFromIni(other));
    EXPECT_EQ(list.GetCount(), 0u);
    list.SetAt(3, "s");
    // Setting index 3 in the empty list also makes slots 0 to 2, which stay missing.
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_STREQ(list.GetAt(3), "s");
}

// Gives each test its own folder, named from the random seed and the test's name so that tests of
// one run do not share files.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("zv_toolfunc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "System" / "str_jp");
        host::SetDataFolder(dir_.string());
    }
    void TearDown() override
    {
        // Reset before the removal, so the host layer is not left pointing at a deleted folder.
        host::SetDataFolder(".");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& path, const std::string& text)
    {
        // Binary mode writes the CR LF pairs unchanged; text mode on Windows would add another CR.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(dir_ / path, std::ios::binary) << text;
    }
    std::filesystem::path dir_;
};

TEST_F(DataFolder, FilesLoadAndMissingFilesFail)
{
    Write("System/str_jp/Utf8.csv", "first,x\r\nsecond\r\n\r\nignored\r\n");
    CCsvTextData text;
    ASSERT_TRUE(text.Load());
    // The blank third line ends the list, so the row behind it is not counted.
    ASSERT_EQ(text.GetLineCount(), 2u);
    // The comma was replaced by a NUL, so the line reads as its first cell only.
    EXPECT_STREQ(text.GetLine(0), "first");
    EXPECT_STREQ(text.GetLine(1), "second");

    Write("t.csv", "a,b\r\nc");
    CCsvStringTable table;
    ASSERT_TRUE(table.Load("t.csv"));
    EXPECT_EQ(table.GetRowCount(), 2u);
    EXPECT_STREQ(table.GetCell(1, 0), "c");
    EXPECT_FALSE(table.Load("missing.csv"));
    // The failed load has already cleared the two rows of t.csv.
    EXPECT_EQ(table.GetRowCount(), 0u);

    Write("list.ini", "[data]\r\n001=one\r\n");
    CExStringList list;
    ASSERT_TRUE(list.Load("list.ini"));
    EXPECT_STREQ(list.GetAt(1), "one");
    EXPECT_FALSE(list.Load("missing.ini"));
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace
