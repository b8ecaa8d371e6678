#include "code/toolfunc/csvrowlist.h"

#include <cstring>

void CCsvRowList::Clear()
{
    rows_.clear();
    rows_.shrink_to_fit();
}

void CCsvRowList::Parse(char* text, std::size_t size)
{
    rows_.clear();
    if (!text) return;
    if (const void* nul = std::memchr(text, 0, size)) size = static_cast<const char*>(nul) - text;
    char* const end = text + size;
    char* p = text;
    while (p < end) {
        Row row{p, p};
        bool rowEnded = false;
        // The row's cells are compacted in place, one after another, each ended by a zero byte,
        // so a caller can step from a cell to the next by skipping its text and its zero.
        char* out = p;
        while (!rowEnded) {
            if (p < end && *p == '"') {
                ++p;
                while (p < end) {
                    if (*p == '"') {
                        if (p + 1 < end && p[1] == '"') {
                            *out++ = '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    *out++ = *p++;
                }
                // Whatever follows the closing quote up to the separator is dropped.
                while (p < end && *p != ',' && *p != '\r' && *p != '\n') ++p;
            } else {
                while (p < end && *p != ',' && *p != '\r' && *p != '\n') *out++ = *p++;
            }
            if (p >= end) {
                rowEnded = true;
            } else if (*p == ',') {
                ++p;
            } else {
                const bool cr = *p == '\r';
                *p++ = '\0';
                if (cr && p < end && *p == '\n') *p++ = '\0';
                rowEnded = true;
            }
            // `out` never passes the separator it replaces; at the very end of the text it lands
            // on the terminating NUL that the buffer holds after the text.
            *out++ = '\0';
            row.end = out;
        }
        rows_.push_back(row);
    }
}

const char* CCsvRowList::GetRow(std::size_t row) const
{
    return row < rows_.size() ? rows_[row].begin : nullptr;
}

const char* CCsvRowList::GetCell(std::size_t column, std::size_t row) const
{
    if (row >= rows_.size()) return nullptr;
    const char* cell = rows_[row].begin;
    const char* const rowEnd = rows_[row].end;
    for (std::size_t c = 0; c < column; ++c) {
        if (cell >= rowEnd) return nullptr;
        cell += std::strlen(cell) + 1;
    }
    if (cell >= rowEnd || *cell == '\0') return nullptr;
    return cell;
}
