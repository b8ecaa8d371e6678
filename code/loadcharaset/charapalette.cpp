/*
 * Turns palette file images into pages of 256-colour rows and answers row lookups on them.
 * LoadFile reads a file and passes its bytes to ReadPalettes, which checks header and length
 * before touching any page, then fills one variant's main and alternate rows. The plain form ends
 * in ApplyAlphaRow, which rewrites the top byte of those rows from page 64; the extended form
 * stops before that. Pages belong to pages_ and come into being through MakePage, while GetRow
 * falls back to one shared grey page.
 */
#include "code/loadcharaset/charapalette.h"

#include <algorithm>
#include <cstring>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// One palette is 256 colours of 4 bytes each.
constexpr size_t kPaletteBytes = 1024;

void FillGreyRamp(CCharaPalette::Page& page)
{
    for (CCharaPalette::Row& row : page) {
        // Entry 7 becomes 0xFF070707: opaque, with equal red, green and blue.
        for (uint32_t i = 0; i < 256; ++i) row[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    }
}

// The caller checked that palette `index` lies inside the list.
void ReadPaletteInto(CCharaPalette::Row& row, std::span<const uint8_t> palettes, uint32_t index)
{
    // Palette 2 covers bytes 2048 to 3071 of the list; index is widened before the multiplication.
    bytes::ByteReader reader(palettes.subspan(static_cast<size_t>(index) * kPaletteBytes, kPaletteBytes));
    for (uint32_t& colour : row) colour = reader.u32le();
}

bool ValidRow(int row) { return row >= 0 && row < CCharaPalette::kVariants; }

}  // namespace

const CCharaPalette::Page& CCharaPalette::DefaultPage()
{
    // Built once, on the first call, and kept until the program ends, so references to its rows
    // outlive any palette object.
    static const Page page = [] {
        Page p;
        FillGreyRamp(p);
        return p;
    }();
    return page;
}

CCharaPalette::Page* CCharaPalette::MakePage(int number)
{
    if (number < 0 || number >= kPageCount) return nullptr;
    std::unique_ptr<Page>& page = pages_[static_cast<size_t>(number)];
    // An existing page is returned untouched, so loading one variant keeps the rows other variants
    // put there.
    if (!page) {
        page = std::make_unique<Page>();
        FillGreyRamp(*page);
    }
    return page.get();
}

bool CCharaPalette::HasPage(int number) const
{
    return number >= 0 && number < kPageCount && pages_[static_cast<size_t>(number)];
}

const CCharaPalette::Row& CCharaPalette::GetRow(int number, int r) const
{
    // Out-of-range rows are clamped, not refused: -1 reads row 0 and 20 reads row 15.
    const size_t rr = static_cast<size_t>(std::clamp(r, 0, kRows - 1));
    return HasPage(number) ? (*pages_[static_cast<size_t>(number)])[rr] : DefaultPage()[rr];
}

void CCharaPalette::Release()
{
    // Destroys the pages, so row references from GetRow and pointers from MakePage into them must
    // not be used afterwards.
    for (auto& page : pages_) page.reset();
    number_ = 0;
    row_ = 0;
    count_ = 0;
    colours_.fill(0);
}

void CCharaPalette::SetPalette(int number, int row)
{
    // Number and row are judged separately: a refused number still lets the row change. While
    // count_ is 0 no number is accepted.
    if (number >= 0 && number < count_) number_ = number;
    if (ValidRow(row)) row_ = row;
}

bool CCharaPalette::LoadFile(const char* path, int row)
{
    if (!path || !FileExists(path)) return false;
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return false;
    if (!ReadPalettes(file->bytes(), row)) {
        LogDataError(__func__, __LINE__, "palette file refused: %s", path);
        return false;
    }
    return true;
}

bool CCharaPalette::ReadPalettes(std::span<const uint8_t> data, int row)
{
    if (!ValidRow(row)) return false;
    bytes::ByteReader header(data);
    const uint32_t first = header.u32le();
    // In the plain form this first word is already the palette count; the marker value announces
    // three more words instead.
    const bool extended = first == kExtendedHeader;
    uint32_t count = first;
    bool split = true;
    if (extended) {
        split = header.u32le() != 0;
        header.skip(4);
        count = header.u32le();
    }
    if (!header.ok()) {
        LogDataError(__func__, __LINE__, "palette file shorter than its header (%zu bytes)", data.size());
        return false;
    }
    // The palette list must lie inside the image: a count the file cannot hold is corrupt.
    if (static_cast<uint64_t>(count) * kPaletteBytes > header.remaining()) {
        LogDataError(__func__, __LINE__, "palette file names %u palettes but holds %zu bytes", count, data.size());
        return false;
    }
    const std::span<const uint8_t> palettes = data.subspan(header.position());

    // The count is at least 65, so after a file of 8 palettes numbers up to 64 can still be
    // selected; those without a page read as grey.
    count_ = static_cast<int32_t>(std::max<uint32_t>(count, kPageCount));
    const uint32_t half = count / 2;
    // A split list holds all main palettes, then all alternates. With 66 palettes half is 33: page
    // 0 takes palettes 0 and 33, page 32 takes 32 and 65.
    const uint32_t pages = std::min<uint32_t>(split ? half : count, kPageCount);
    for (uint32_t i = 0; i < pages; ++i) {
        Page& page = *MakePage(static_cast<int>(i));
        ReadPaletteInto(page[static_cast<size_t>(row)], palettes, i);
        // Unsplit files have no alternates, so the same palette fills both rows.
        ReadPaletteInto(page[static_cast<size_t>(row) + 8], palettes, split ? half + i : i);
    }
    if (extended) return true;

    // Plain form: page 64 is the alpha source, taken from the file's palette 64 when it has one.
    Page& alpha = *MakePage(kAlphaPage);
    // Zeroed rows make ApplyAlphaRow fall back to opaque when the file has no palette 64. This
    // also replaces whatever the loop above stored in page 64.
    for (Row& r : alpha) r.fill(0);
    if (count > 64) {
        ReadPaletteInto(alpha[static_cast<size_t>(row)], palettes, 64);
        ReadPaletteInto(alpha[static_cast<size_t>(row) + 8], palettes, 64);
    }
    // Must follow the page loop, which stores colours with the file's own top byte.
    ApplyAlphaRow(row);
    return true;
}

void CCharaPalette::ApplyAlphaRow(int row)
{
    if (!ValidRow(row) || !HasPage(kAlphaPage)) return;
    const Row& source = (*pages_[kAlphaPage])[static_cast<size_t>(row)];
    std::array<uint32_t, 256> alpha{};
    bool any = false;
    for (size_t k = 1; k < 256; ++k) {
        alpha[k] = source[k] & 0xFF;  // the first byte of the colour as stored
        any = any || alpha[k] != 0;
    }
    // An all-zero source means no alpha was supplied, so colours 1-255 become opaque. Entry 0
    // stays 0 either way, which keeps colour 0 transparent.
    if (!any) std::fill(alpha.begin() + 1, alpha.end(), 0xFFu);
    // Stops before page 64, so the source stays intact and can be applied again.
    for (int p = 0; p < kAlphaPage; ++p) {
        if (!pages_[static_cast<size_t>(p)]) continue;
        Page& page = *pages_[static_cast<size_t>(p)];
        for (const size_t r : {static_cast<size_t>(row), static_cast<size_t>(row) + 8}) {
            for (size_t k = 0; k < 256; ++k) page[r][k] = (page[r][k] & 0x00FFFFFFu) | (alpha[k] << 24);
        }
    }
}

void SetPaletteRow(CCharaPalette& palette, int page, int row, const uint32_t* colours)
{
    CCharaPalette::Page* p = palette.MakePage(page);
    if (!p || !colours || row < 0 || row >= CCharaPalette::kVariants) return;
    // The caller must supply 256 readable values that do not overlap the target row.
    std::memcpy((*p)[static_cast<size_t>(row)].data(), colours, 256 * sizeof(uint32_t));
}

void SetPaletteAltRow(CCharaPalette& palette, int page, int row, const uint32_t* colours)
{
    CCharaPalette::Page* p = palette.MakePage(page);
    if (!p || !colours || row < 0 || row >= CCharaPalette::kVariants) return;
    std::memcpy((*p)[static_cast<size_t>(row) + 8].data(), colours, 256 * sizeof(uint32_t));
}
