// Rows and cells of a CSV text split in place: commas and row ends become zero bytes and quotes
// are removed, so every cell is a NUL-terminated text inside the caller's buffer.
#pragma once

#include <cstddef>
#include <vector>

class CCsvRowList {
public:
    CCsvRowList() = default;
    // Parses the buffer at once (as Parse).
    CCsvRowList(char* text, std::size_t size) { Parse(text, size); }
    ~CCsvRowList() { Clear(); }
    CCsvRowList(const CCsvRowList&) = delete;
    CCsvRowList& operator=(const CCsvRowList&) = delete;

    // Splits `size` bytes of the buffer in place (a NUL byte also ends the text). The buffer must
    // hold a NUL byte at text[size], as every whole-file read of the file layer does. Rows end at CR,
    // LF or CR LF; a quoted cell keeps commas and line breaks, two quotes inside stand for one.
    void Parse(char* text, std::size_t size);
    // The text of a cell; null when the row is missing or empty, or the cell is empty or beyond
    // the row's end.
    const char* GetCell(std::size_t column, std::size_t row) const;
    // The start of a row (its first cell), or null beyond the last row.
    const char* GetRow(std::size_t row) const;
    std::size_t GetRowCount() const { return rows_.size(); }
    void Clear();

private:
    struct Row {
        char* begin;
        char* end;  // one past the last cell's terminating zero
    };
    std::vector<Row> rows_;
};
