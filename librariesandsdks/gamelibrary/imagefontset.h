// Image glyph sets: square cells cut from page textures, one set of pages per cell size, for
// inline images in texts (button pictures, symbols). Filled from "grpdat/FontEx/FontExList.csv".
#pragma once

#include <cstdint>
#include <vector>

struct D3DTEX_ST;

struct IMAGE_FONT_ROW {
    int cellSize = 0;
    char baseName[260] = {};
    int pageCount = 0;
};

struct IMAGE_FONT_PAGES {
    std::vector<D3DTEX_ST*> pages;
    int pageCount = 0;
    int cellSize = 0;
    int columns = 0;
    int rows = 0;

    // Loads the pages "<base>_000", "<base>_001", ...; false (and released) when one is missing
    // or the first page holds no whole cell.
    bool Load(const IMAGE_FONT_ROW& row);
    void Release();
    D3DTEX_ST* FindCell(int n, int& cellX, int& cellY, int& cellWidth, int& cellHeight) const;
};

class CImageFontSet {
public:
    ~CImageFontSet() { Release(); }
    bool Load(const IMAGE_FONT_ROW* rows, int count);
    void Release();
    // The page texture of glyph n at the size nearest to `size`, and its cell; null for none.
    D3DTEX_ST* FindGlyph(int n, int size, int& cellX, int& cellY, int& cellWidth, int& cellHeight) const;
    int FindNearestSize(int size) const;
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }

private:
    uint8_t exactSize_ = 0;
    std::vector<IMAGE_FONT_PAGES> entries_;
};

// Reads the table into `rows` (at most `capacity`); the number of rows read, 0 without the file.
int LoadFontExList(IMAGE_FONT_ROW* rows, int capacity);
bool LoadImageFontSets();
CImageFontSet& GetImageFontSet();
// The set the font managers draw inline images from (null: none).
void UseImageFontSet(CImageFontSet* set);
CImageFontSet* GetUsedImageFontSet();
