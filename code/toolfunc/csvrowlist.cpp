/*
 * Splits CSV text in place: separators become NUL bytes, and a row is just a pointer into the
 * caller's buffer, so no cell is copied. Separators inside quotes are hidden behind marker bytes
 * until the split is done. The line feed left after a row's last NUL marks the row's end, and the
 * cell walkers rely on it. CCsvTable owns the file's bytes, so its cell pointers last until the
 * next Open, Reset or Close.
 */
#include "code/toolfunc/csvrowlist.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Bytes that stand in for separators while the quoted parts are protected.
constexpr char kQuotedComma = 0x01;
constexpr char kQuotedLineEnd = 0x02;
constexpr char kQuotePair = static_cast<char>(0xFF);

}  // namespace

// Matches are taken from left to right without overlap: "aaa" with "aa" replaced by "b" gives "ba"
// and a count of 1.
int CsvReplaceText(char* text, const char* pattern, const char* replacement)
{
    if (!text || !pattern || !replacement) return 0;
    const std::size_t patternLength = std::strlen(pattern);
    const std::size_t replacementLength = std::strlen(replacement);
    // A replacement longer than the pattern would need room the text does not have.
    if (patternLength == 0 || replacementLength > patternLength) return 0;
    const std::size_t length = std::strlen(text);
    // Zero-filled, so that copying the full old length back also clears the bytes after a
    // shortened text.
    std::vector<char> scratch(length + 1, '\0');
    int count = 0;
    std::size_t out = 0;
    const char* p = text;
    while (const char* hit = std::strstr(p, pattern)) {
        std::memcpy(scratch.data() + out, p, std::size_t(hit - p));
        out += std::size_t(hit - p);
        std::memcpy(scratch.data() + out, replacement, replacementLength);
        out += replacementLength;
        p = hit + patternLength;
        ++count;
    }
    std::memcpy(scratch.data() + out, p, std::strlen(p));
    std::memcpy(text, scratch.data(), length + 1);
    return count;
}

// Also gives back the row list's memory, which Parse keeps. The text is not owned here and stays
// as it is.
void CCsvRowList::Clear()
{
    rows_.clear();
    rows_.shrink_to_fit();
    end_ = nullptr;
    cursor = 0;
}

// The text must be writable and end in a NUL, since the replacements measure it with strlen. The
// order of the passes matters: `"a,b",c` becomes the cells `a,b` and `c` because the quoted comma
// is hidden before the split.
void CCsvRowList::Parse(char* text, std::size_t size)
{
    rows_.clear();
    cursor = 0;
    end_ = nullptr;
    if (!text) return;
    if (const void* nul = std::memchr(text, 0, size)) size = std::size_t(static_cast<const char*>(nul) - text);
    char* const end = text + size;
    end_ = end;

    // Doubled quotes first, so that an empty quoted cell keeps one quote character.
    CsvReplaceText(text, "\"\"", "\xFF");
    bool inside = false;
    for (char* p = text; p < end; ++p) {
        if (*p == '"') inside = !inside;
        else if (*p == ',' && inside) *p = kQuotedComma;
    }
    inside = false;
    for (char* p = text; p < end; ++p) {
        if (*p == '"') inside = !inside;
        else if (inside && *p == '\r' && p + 1 < end && p[1] == '\n') {
            // Two markers for two bytes keep the length, so the line end can be put back in place
            // later.
            p[0] = kQuotedLineEnd;
            p[1] = kQuotedLineEnd;
            ++p;
        }
    }
    CsvReplaceText(text, "\"", "");
    for (char* p = text; p < end && *p; ++p)
        if (*p == kQuotePair) *p = '"';

    // Even an empty text gets one row. Row starts are collected now because the next pass
    // overwrites the CRs they are found by.
    rows_.push_back(text);
    const char* const textEnd = text + std::strlen(text);
    for (char* p = text; p + 1 < textEnd; ++p) {
        if (p[0] == '\r' && p[1] == '\n') rows_.push_back(p + 2);
    }
    // A text that ends with CR LF gives one more, empty row at its end.
    for (char* p = text; p < end; ++p)
        if (*p == '\r' || *p == ',') *p = '\0';
    // Only after the split, or the restored commas and line ends would cut their cells.
    for (char* p = text; p < end; ++p) {
        if (*p == kQuotedComma) *p = ',';
        else if (*p == kQuotedLineEnd && p + 1 < end && p[1] == kQuotedLineEnd) {
            p[0] = '\r';
            p[1] = '\n';
            ++p;
        }
    }
}

bool CCsvRowList::IsEmptyRow(std::size_t row) const
{
    if (row >= rows_.size() || !rows_[row]) return false;
    const char* p = rows_[row];
    if (p >= end_) return true;
    // A blank line is a NUL followed directly by the line feed; a row that merely starts with an
    // empty cell has another byte there.
    return p[0] == '\0' && p + 1 < end_ && p[1] == '\n';
}

const char* CCsvRowList::GetRow(std::size_t row) const
{
    return row < rows_.size() ? rows_[row] : nullptr;
}

const char* CCsvRowList::Skip(const char* cell, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i) {
        const void* nul = std::memchr(cell, 0, std::size_t(end_ - cell));
        if (!nul) return nullptr;
        cell = static_cast<const char*>(nul) + 1;
        if (cell >= end_ || *cell == '\n') return nullptr;
    }
    return cell;
}

const char* CCsvRowList::GetCell(std::size_t column, std::size_t row) const
{
    if (row >= rows_.size() || !rows_[row] || IsEmptyRow(row)) return nullptr;
    const char* cell = rows_[row];
    if (cell >= end_) return nullptr;
    cell = Skip(cell, column);
    // An empty cell gives null, just like a missing one.
    if (!cell || *cell == '\0') return nullptr;
    return cell;
}

// Unlike GetCell, this returns an empty cell when it is the last one reached: from "a" in `a,,c`,
// count 1 gives the empty cell and count 2 gives null.
const char* CsvSkipCells(int count, const char* cell)
{
    if (!cell) return nullptr;
    for (int i = 0; i < count; ++i) {
        cell += std::strlen(cell) + 1;
        if (*cell == '\n') return nullptr;
        // Without the text's length, an empty cell cannot be told from the NUL bytes after the
        // text's end: the walk stops there instead of stepping on past the buffer.
        if (*cell == '\0' && i + 1 < count) return nullptr;
    }
    return cell;
}

const char* GetCsvLanguageCode(int language)
{
    static const char* const kCodes[] = {"ac", "jp", "us", "eu", "t_cn", "s_cn", "kr", "fr", "it", "ge", "sp"};
    if (language < 0 || language >= int(std::size(kCodes))) return "jp";
    return kCodes[language];
}

int CsvLanguageFromConfigured(int configuredLanguage)
{
    // Indexes into the code list above: 0 gives 1 ("jp"), 2 gives 4 ("t_cn"). Values outside the
    // table also give 1.
    static const int kNumbers[] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
    if (configuredLanguage < 0 || configuredLanguage >= int(std::size(kNumbers))) return 1;
    return kNumbers[configuredLanguage];
}

bool CCsvTable::Open(const char* path)
{
    // Resetting first leaves an empty table when the read fails.
    Reset();
    auto file = path ? ReadWholeFile(path) : std::nullopt;
    if (!file) return false;
    text_ = std::move(file->data);
    rows.Parse(reinterpret_cast<char*>(text_.get()), file->size);
    rowCursor = 0;
    return true;
}

// Searches from the current cursor and leaves it on the row found, so a repeated call finds the
// same row until the caller moves on. A first cell of "-1" ends the search.
int CCsvTable::SeekLanguage(int language)
{
    const char* const code = GetCsvLanguageCode(language);
    if (rowCursor < 0) rowCursor = 0;
    for (; std::size_t(rowCursor) < rows.GetRowCount(); ++rowCursor) {
        const char* first = rows.GetCell(0, std::size_t(rowCursor));
        if (!first) continue;
        if (std::strcmp(first, "-1") == 0) return 0;
        if (std::strcmp(first, code) == 0) return 1;
    }
    return 0;
}

void CCsvTable::Reset()
{
    // The row pointers go before the text they point into is freed.
    rows.Parse(nullptr, 0);
    text_.reset();
    rowCursor = 0;
}

void CCsvTable::Close()
{
    Reset();
    rows.Clear();
}
