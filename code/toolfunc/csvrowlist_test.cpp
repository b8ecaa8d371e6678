/*
 * Checks the in-place CSV reader at two levels: texts parsed straight from memory, and files
 * opened through a table with a row cursor. The memory tests mostly go through Parsed, which owns
 * the buffer that the parser cuts up, so a cell pointer is good only while that object lives. The
 * file tests first write into a temporary folder and then open by relative name. The language test
 * is one sequence: a search starts where the last one left the cursor.
 */
#include "code/toolfunc/csvrowlist.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A parsed copy of a text, with the two NUL bytes a whole-file read puts after it.
struct Parsed {
    explicit Parsed(const std::string& text) : buffer(text.begin(), text.end())
    {
        // These bytes are not counted in the size given to Parse, so text[size] is the NUL it
        // requires.
        buffer.push_back('\0');
        buffer.push_back('\0');
        rows.Parse(buffer.data(), text.size());
    }
    std::optional<std::string> Cell(std::size_t column, std::size_t row) const
    {
        const char* cell = rows.GetCell(column, row);
        // Null becomes nullopt, so a missing or empty cell can be told from a text, and texts
        // compare by content.
        return cell ? std::optional<std::string>(cell) : std::nullopt;
    }
    // Declared before rows, so it is destroyed after the row list whose pointers lead into it.
    std::vector<char> buffer;
    CCsvRowList rows;
};

TEST(CsvRowList, CellsFollowTheFileSyntax)
{
    struct Case {
        const char* text;
        std::size_t column, row;
        std::optional<std::string> expected;
    };
    // The text "",b expects one quote mark as its first cell, not an empty cell: a pair stands for
    // a quote even where a cell begins.
    const Case cases[] = {
        {"a,b\r\nc", 1, 0, "b"},
        {"a,b\r\nc", 2, 0, std::nullopt},
        {"a,b\r\nc", 1, 1, std::nullopt},
        {"a,b\r\nc", 0, 1, "c"},
        {"a,b\r\nc", 0, 2, std::nullopt},
        {"\"x,\r\ny\",z\r\nw", 0, 0, "x,\r\ny"},
        {"\"x,\r\ny\",z\r\nw", 1, 0, "z"},
        {"\"x,\r\ny\",z\r\nw", 0, 1, "w"},
        {"\"one\"\"two\"", 0, 0, "one\"two"},
        {"\"\",b", 0, 0, "\""},
        {"a\nb,c\nd", 0, 0, "a\nb"},
        {"a\nb,c\nd", 1, 0, "c\nd"},
        {"a\rb,c", 1, 0, "b"},
        {"a,,c", 1, 0, std::nullopt},
        {"a,,c", 2, 0, "c"},
        {"\r\nb", 0, 0, std::nullopt},
        {"\r\nb", 1, 0, std::nullopt},
        {"\r\nb", 0, 1, "b"},
        {"\"open,no close\r\nx", 0, 0, "open,no close\r\nx"},
        {"", 0, 0, std::nullopt},
        {"", 3, 0, std::nullopt},
        {"a\r\n", 1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const Parsed parsed(c.text);
        EXPECT_EQ(parsed.Cell(c.column, c.row), c.expected) << "text " << c.text << " cell " << c.column << "," << c.row;
    }
}

TEST(CsvRowList, RowsEndOnlyAtCrLf)
{
    EXPECT_EQ(Parsed("a\r\nb\r\nc").rows.GetRowCount(), 3u);
    EXPECT_EQ(Parsed("a\r\nb\r\n").rows.GetRowCount(), 3u) << "a final CR LF records an empty last row";
    EXPECT_EQ(Parsed("a\nb\nc").rows.GetRowCount(), 1u);
    // The first CR LF lies inside quotes, so only the second one ends a row.
    EXPECT_EQ(Parsed("\"a\r\nb\"\r\nc").rows.GetRowCount(), 2u);
}

TEST(CsvRowList, SkipCellsStaysInItsRow)
{
    const Parsed parsed("a,b,c\r\nd,e");
    const char* first = parsed.rows.GetCell(0, 0);
    EXPECT_STREQ(CsvSkipCells(2, first), "c");
    EXPECT_EQ(CsvSkipCells(3, first), nullptr);
    EXPECT_STREQ(CsvSkipCells(1, parsed.rows.GetCell(0, 1)), "e");
    EXPECT_EQ(CsvSkipCells(4, parsed.rows.GetCell(0, 1)), nullptr) << "the end of the text stops the walk";
}

TEST(CsvReplaceText, ReplacesInPlaceAndClearsTheTail)
{
    char text[] = "a--b--c";
    EXPECT_EQ(CsvReplaceText(text, "--", "+"), 2);
    EXPECT_STREQ(text, "a+b+c");
    // The text shrinks from 7 to 5 characters; index 6 held the old c.
    EXPECT_EQ(text[6], '\0');
    EXPECT_EQ(CsvReplaceText(text, "", "x"), 0);
    EXPECT_EQ(CsvReplaceText(text, "+", "longer"), 0) << "a longer replacement would not fit";
}

TEST(CsvTable, LanguageSectionsAreFoundFromTheCursor)
{
    TempDataFolder folder;
    folder.Write("lang.csv", "jp,1\r\nx,2\r\nkr,3\r\n-1\r\nfr,4\r\n");
    CCsvTable table;
    ASSERT_TRUE(table.Open("lang.csv"));
    EXPECT_EQ(table.SeekLanguage(6), 1);
    EXPECT_EQ(table.rowCursor, 2);
    EXPECT_EQ(table.SeekLanguage(6), 1) << "the search starts at the cursor itself";
    EXPECT_STREQ(table.GetCell(1, std::size_t(table.rowCursor)), "3");
    // This search begins at row 2 and stops at row 3, so the fr row behind it is not reached.
    EXPECT_EQ(table.SeekLanguage(7), 0) << "the row -1 ends the search";
    EXPECT_EQ(table.rowCursor, 3);
    // A search never goes back to the top by itself; from row 3 it would meet the -1 again.
    table.rowCursor = 0;
    EXPECT_EQ(table.SeekLanguage(11), 1) << "an unknown number looks for jp";
    EXPECT_EQ(table.rowCursor, 0);
    EXPECT_EQ(GetCsvLanguageCode(6), std::string("kr"));
    EXPECT_EQ(CsvLanguageFromConfigured(4), 6);
    EXPECT_EQ(CsvLanguageFromConfigured(42), 1);
}

TEST(CsvTable, EmptyAndMissingFiles)
{
    TempDataFolder folder;
    folder.Write("empty.csv", "");
    CCsvTable table;
    EXPECT_TRUE(table.Open("empty.csv"));
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
    EXPECT_EQ(table.SeekLanguage(1), 0);
    EXPECT_FALSE(table.Open("missing.csv"));
    EXPECT_EQ(table.GetRowCount(), 0u);
}

}  // namespace
