/*
 * Loads glyph images stored as grids of square cells on numbered texture pages, and finds the cell
 * for a glyph number. LoadImageFontSets reads the CSV table into rows and hands them to the shared
 * set, which builds one group of pages per row. A lookup first picks the group whose cell size is
 * nearest to the wanted one, then works out page and cell. Loading does not select a set for use;
 * that is a separate pointer set through UseImageFontSet.
 */
#include "librariesandsdks/gamelibrary/imagefontset.h"

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
CImageFontSet* g_usedSet = nullptr;
}

// All or nothing: earlier pages are dropped first, and one page that fails to load empties the
// group again.
bool IMAGE_FONT_PAGES::Load(const IMAGE_FONT_ROW& row)
{
    Release();
    if (row.pageCount <= 0 || row.cellSize <= 0) return false;
    cellSize = row.cellSize;
    pageCount = row.pageCount;
    pages.assign(static_cast<std::size_t>(row.pageCount), nullptr);
    for (int p = 0; p < row.pageCount; ++p) {
        char name[280];
        // Pages are numbered from 0 with at least three digits, so the third page's name ends in
        // "_002".
        std::snprintf(name, sizeof(name), "%s_%03d", row.baseName, p);
        pages[p] = LoadTextureFile(name);
        if (!pages[p]) {
            Release();
            return false;
        }
    }
    // The grid is measured on the first page only, so the other pages must have the same size.
    // Pixels beyond the last whole cell are ignored.
    columns = GetTextureUsedWidth(pages[0]) / cellSize;
    rows = GetTextureUsedHeight(pages[0]) / cellSize;
    if (columns <= 0 || rows <= 0) {
        Release();
        return false;
    }
    return true;
}

void IMAGE_FONT_PAGES::Release()
{
    for (D3DTEX_ST* page : pages) {
        if (page) ReleaseTexture(page);
    }
    pages.clear();
    pageCount = cellSize = columns = rows = 0;
}

// Cells count left to right, then down, then on to the next page. With 16 x 16 cells of 32 pixels,
// glyph 300 is cell 44 of page 1, at x 384, y 64. On failure the outputs are left untouched.
D3DTEX_ST* IMAGE_FONT_PAGES::FindCell(int n, int& cellX, int& cellY, int& cellWidth, int& cellHeight) const
{
    const int perPage = columns * rows;
    if (n < 0 || perPage <= 0) return nullptr;
    const int page = n / perPage;
    if (page >= pageCount || !pages[page]) return nullptr;
    const int cell = n % perPage;
    cellX = (cell % columns) * cellSize;
    cellY = (cell / columns) * cellSize;
    cellWidth = cellHeight = cellSize;
    return pages[page];
}

bool CImageFontSet::Load(const IMAGE_FONT_ROW* rows, int count)
{
    Release();
    exactSize_ = 0;
    // An empty table counts as success; FindGlyph then returns null.
    if (count <= 0) return true;
    entries_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!entries_[i].Load(rows[i])) {
            Release();
            return false;
        }
    }
    return true;
}

void CImageFontSet::Release()
{
    for (IMAGE_FONT_PAGES& entry : entries_) entry.Release();
    entries_.clear();
    exactSize_ = 0;
}

// An exact size wins at once. With sizes 24 and 32, a request for 28 is a tie and gives 32 if that
// entry comes later. An empty set also gives 0, so callers must check for that first.
int CImageFontSet::FindNearestSize(int size) const
{
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (entries_[i].cellSize == size) return i;
        const int distance = std::abs(entries_[i].cellSize - size);
        // The later entry wins a tie.
        if (bestDistance < 0 || distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

D3DTEX_ST* CImageFontSet::FindGlyph(int n, int size, int& cellX, int& cellY, int& cellWidth,
                                    int& cellHeight) const
{
    // FindCell writes nothing when it fails, so the outputs are zeroed here.
    cellX = cellY = cellWidth = cellHeight = 0;
    if (entries_.empty()) return nullptr;
    return entries_[FindNearestSize(size)].FindCell(n, cellX, cellY, cellWidth, cellHeight);
}

int LoadFontExList(IMAGE_FONT_ROW* rows, int capacity)
{
    const auto file = ReadWholeFile("grpdat/FontEx/FontExList.csv");
    if (!file || !rows) return 0;
    const char* data = file->text();
    const uint32_t end = file->size;
    uint32_t position = 0;
    int count = 0;
    while (count < capacity && position < end) {
        char cells[3][260] = {};
        int result = lib::kCsvField;
        int column = 0;
        // The column is counted before the result is tested, so a third cell that ends the line or
        // the file still completes the row.
        for (; column < 3 && result == lib::kCsvField; ++column)
            result = lib::ReadCsvField(0, data, position, end, cells[column]);
        if (result != lib::kCsvDataEnd) lib::SkipCsvLine(0, data, position, end);
        // A row stops the table when its size, name or page count is missing.
        if (column < 3 || !cells[0][0] || !cells[1][0] || !cells[2][0]) break;
        IMAGE_FONT_ROW& row = rows[count++];
        // Text that is not a number becomes 0, which later makes the whole set fail to load.
        row.cellSize = std::atoi(cells[0]);
        std::snprintf(row.baseName, sizeof(row.baseName), "%s", cells[1]);
        row.pageCount = std::atoi(cells[2]);
        // The row is already counted here, so a last line without a line break is kept.
        if (result == lib::kCsvDataEnd) break;
    }
    return count;
}

bool LoadImageFontSets()
{
    IMAGE_FONT_ROW rows[8];
    const int count = LoadFontExList(rows, 8);
    return GetImageFontSet().Load(rows, count);
}

CImageFontSet& GetImageFontSet()
{
    static CImageFontSet set;
    return set;
}

// Only the pointer is kept, so the caller's set must outlive its use.
void UseImageFontSet(CImageFontSet* set) { g_usedSet = set; }
CImageFontSet* GetUsedImageFontSet() { return g_usedSet; }
