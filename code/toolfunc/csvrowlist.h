// The one reader of the comma-separated screen data. CCsvRowList splits a text that is already in
// memory into rows and cells in place: rows end with CR LF, cells with a comma or a lone CR, quotes
// are removed and two quotes stand for one, so every cell is a NUL-terminated text inside the
// caller's buffer. CCsvTable adds the file, read whole through the file layer, and a row cursor
// that finds the section of one language ("kr", "jp", ...) in a file that holds several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"

class CCsvRowList {
public:
    CCsvRowList() = default;
    // Parses the buffer at once (as Parse).
    CCsvRowList(char* text, std::size_t size) { Parse(text, size); }
    ~CCsvRowList() { Clear(); }
    CCsvRowList(const CCsvRowList&) = delete;
    CCsvRowList& operator=(const CCsvRowList&) = delete;

    // Splits `size` bytes of the buffer in place (an earlier NUL byte ends the text). The buffer
    // must hold a NUL byte at text[size], as every whole-file read of the file layer does. A lone
    // LF stays part of its cell; a quoted cell keeps its commas and CR LF pairs; a final CR LF
    // records an empty last row.
    void Parse(char* text, std::size_t size);
    // The text of a cell; null when the row is missing or an empty line, or the cell is empty or
    // beyond the row's end.
    const char* GetCell(std::size_t column, std::size_t row) const;
    // The start of a row (its first cell), or null beyond the last row.
    const char* GetRow(std::size_t row) const;
    // True when the row exists and is an empty CR LF line.
    bool IsEmptyRow(std::size_t row) const;
    std::size_t GetRowCount() const { return rows_.size(); }
    void Clear();

    int32_t cursor = 0;

private:
    // The cell `count` cells to the right of `cell` in its row, or null.
    const char* Skip(const char* cell, std::size_t count) const;

    std::vector<char*> rows_;
    const char* end_ = nullptr;  // one past the parsed bytes
};

// Replaces every occurrence of `pattern` in the NUL-terminated text by `replacement`, which must
// not be longer than the pattern; the freed tail is filled with NUL bytes. Returns the count.
int CsvReplaceText(char* text, const char* pattern, const char* replacement);
// The cell `count` cells to the right of `cell` within its row, or null when the row ends first.
// The walk stops at the LF that ends the row, and at an empty cell before the last step (which it
// cannot tell from the end of the text).
const char* CsvSkipCells(int count, const char* cell);

// The language code of a section tag for a language number ("ac", "jp", "us", ... "sp"; "jp" for
// any other number).
const char* GetCsvLanguageCode(int language);
// The section number of the configured language (0 Japanese ... 8 Spanish): 1, 2, 4, 5, 6, 7, 8,
// 9, 10; any other value 1.
int CsvLanguageFromConfigured(int configuredLanguage);

class CCsvTable {
public:
    CCsvTable() = default;
    ~CCsvTable() { Close(); }
    CCsvTable(const CCsvTable&) = delete;
    CCsvTable& operator=(const CCsvTable&) = delete;

    // Reads the whole file through the file layer and parses it; false (and an empty table) when
    // the file is missing or does not read completely. An empty file opens with no cells.
    bool Open(const char* path);
    // From the row cursor on: 1 with the cursor on the row whose first cell is the language's
    // code; 0 at a row "-1" (cursor left on it) or at the end.
    int SeekLanguage(int language);
    void Reset();
    void Close();

    const char* GetCell(std::size_t column, std::size_t row) const { return rows.GetCell(column, row); }
    std::size_t GetRowCount() const { return rows.GetRowCount(); }

    CCsvRowList rows;
    int32_t rowCursor = 0;

private:
    FileBytes text_;
};
