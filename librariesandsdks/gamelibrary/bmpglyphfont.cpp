/*
 * Load empties the object, parses the whole file with ParseData, then loads the page textures,
 * whose file names are built from the font name just parsed. ParseData fills the glyph records and
 * a 65536-entry table from character code to record index. The codes are converted through
 * codePageType during the parse, so that field has to be set before loading.
 */
#include "librariesandsdks/gamelibrary/bmpglyphfont.h"

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include <cstdio>
#include <cstring>

CBMGlyphFont_base::CBMGlyphFont_base() : table_(65536, 0xFFFF) {}

void CBMGlyphFont_base::Unload()
{
    for (D3DTEX_ST*& page : pages) {
        if (page) ReleaseTexture(page);
        page = nullptr;
    }
    glyphs_.clear();
    std::fill(table_.begin(), table_.end(), std::uint16_t(0xFFFF));
    name.clear();
    pageCount = 0;
    loaded = false;
}

bool CBMGlyphFont_base::ParseData(std::span<const std::uint8_t> data)
{
    parseError_.clear();
    glyphs_.clear();
    std::fill(table_.begin(), table_.end(), std::uint16_t(0xFFFF));
    bytes::ByteReader r(data);
    const std::string version = r.fixed_string(32);
    if (!r.ok() || version.rfind("1.2.2", 0) != 0) {
        parseError_ = "not a 1.2.2 glyph font";
        return false;
    }
    name = r.fixed_string(16);
    header1 = r.u16le();
    header2 = r.u16le();
    const std::uint32_t count = r.u32le();
    pageCount = r.u16le();
    header3 = r.u16le();
    r.skip(2);
    // Dividing the bytes left avoids the overflow that multiplying count by 22 could cause. With
    // 50 bytes left there is room for 2 records, so a count of 3 is refused before anything is
    // allocated.
    if (!r.ok() || r.remaining() / kRecordSize < count) {
        parseError_ = "glyph records run past the end of the file";
        return false;
    }
    glyphs_.resize(count);
    for (BMGlyphFontRecord& g : glyphs_) {
        g.code = r.u32le();
        for (std::uint16_t& v : g.values) v = r.u16le();
    }
    // 0xFFFF marks a code without a glyph, so records from that index on stay out of the table. If
    // two records map to the same code, the later one wins.
    for (std::size_t i = 0; i < glyphs_.size() && i < 0xFFFF; ++i) {
        const std::uint32_t code = BMFontCharCodeFromUnicode(codePageType, glyphs_[i].code);
        if (code <= 0xFFFF) table_[code] = static_cast<std::uint16_t>(i);
    }
    return true;
}

bool CBMGlyphFont_base::Load(const char* path)
{
    Unload();
    const auto file = ReadWholeFile(path);
    if (!file || !ParseData(file->bytes())) {
        // Unload leaves parseError_ alone, so the reason for a failed parse can still be read
        // afterwards.
        Unload();
        return false;
    }
    std::string folder;
    GetDriveAndDir(folder, path);
    for (int p = 0; p < pageCount && p < kMaxPages; ++p) {
        char page[300];
        std::snprintf(page, sizeof(page), "%s%s_%04u", folder.c_str(), name.c_str(), static_cast<unsigned>(p));
        pages[p] = LoadTextureFile(page);
    }
    loaded = true;
    return true;
}

int BMFontCharLengthSJIS(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1; }
