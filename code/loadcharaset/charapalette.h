// A character's palettes: 65 pages of 16 rows of 256 colours (A8R8G8B8 values). Rows 0-7 hold the
// main colours of palette file variants 0-7, rows 8-15 the alternate colours of the same variants;
// page 64 is the alpha source of the plain file form. Pages are made on first use as grey ramps;
// a palette number without a page reads the shared default grey page.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CCharaPalette {
public:
    static constexpr int kPageCount = 65;
    static constexpr int kAlphaPage = 64;
    static constexpr int kRows = 16;
    static constexpr int kVariants = 8;
    static constexpr uint32_t kExtendedHeader = 0xFFFF;
    using Row = std::array<uint32_t, 256>;
    using Page = std::array<Row, kRows>;

    CCharaPalette() = default;
    virtual ~CCharaPalette() = default;

    // True when the file exists and was read into variant `row` (0-7).
    bool LoadFile(const char* path, int row);
    // Parses a palette file image into variant `row`. A header or palette list that does not fit
    // the image, or a row outside 0-7, is refused with a log line and changes nothing.
    bool ReadPalettes(std::span<const uint8_t> data, int row);
    void Release();
    // The current number changes only to 0 <= number < count; the row always (0-7).
    void SetPalette(int number, int row);
    // Reapplies the alpha of page 64's variant `row` to pages 0-63 (rows row and row + 8).
    void ApplyAlphaRow(int row);

    // Row r (0-15) of palette `number`: the page's when it exists, else the default grey page's.
    [[nodiscard]] const Row& GetRow(int number, int r) const;
    [[nodiscard]] bool HasPage(int number) const;
    // Makes the page when needed; null outside 0-64.
    Page* MakePage(int number);

    [[nodiscard]] int32_t GetNumber() const { return number_; }
    [[nodiscard]] int32_t GetCurrentRow() const { return row_; }
    [[nodiscard]] int32_t GetCount() const { return count_; }
    Row& ColourTable() { return colours_; }
    [[nodiscard]] const Row& ColourTable() const { return colours_; }

    static const Page& DefaultPage();

private:
    int32_t number_ = 0;
    int32_t row_ = 0;
    int32_t count_ = 0;
    std::array<std::unique_ptr<Page>, kPageCount> pages_;
    Row colours_{};
};

// Copy 256 colours into a page's main row or alternate row (page 0-64, row 0-7).
void SetPaletteRow(CCharaPalette& palette, int page, int row, const uint32_t* colours);
void SetPaletteAltRow(CCharaPalette& palette, int page, int row, const uint32_t* colours);
