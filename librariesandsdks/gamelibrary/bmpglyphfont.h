// The second bitmap font format ("1.2.2" glyph files): a header, glyph records of 22 bytes and
// page textures named "<folder><name>_<page>". Its glyphs are read and indexed; nothing draws
// with them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct D3DTEX_ST;

struct BMGlyphFontRecord {
    std::uint32_t code = 0;  // Unicode value
    std::array<std::uint16_t, 9> values{};
};

class CBMGlyphFont_base {
public:
    static constexpr int kMaxPages = 32;
    static constexpr std::size_t kHeaderSize = 62;
    static constexpr std::size_t kRecordSize = 22;

    CBMGlyphFont_base();
    virtual ~CBMGlyphFont_base() { Unload(); }
    CBMGlyphFont_base(const CBMGlyphFont_base&) = delete;
    CBMGlyphFont_base& operator=(const CBMGlyphFont_base&) = delete;

    virtual void Unload();
    // Reads the file and loads up to the page count (at most 32) page textures.
    virtual bool Load(const char* path);
    // False (with a reason) for a wrong version or records that run past the data.
    bool ParseData(std::span<const std::uint8_t> data);
    const std::string& GetParseError() const { return parseError_; }
    int GetGlyphIndex(std::uint32_t code) const { return code < table_.size() ? table_[code] : 0xFFFF; }
    const std::vector<BMGlyphFontRecord>& glyphs() const { return glyphs_; }

    int codePageType = -1;
    std::string name;
    std::uint16_t header1 = 0, header2 = 0, header3 = 0;
    int pageCount = 0;
    std::array<D3DTEX_ST*, kMaxPages> pages{};
    bool loaded = false;

private:
    std::vector<BMGlyphFontRecord> glyphs_;
    std::vector<std::uint16_t> table_;
    std::string parseError_;
};

// Character-length callbacks of the glyph fonts: bytes per character at a lead byte.
int BMFontCharLengthSJIS(std::uint8_t byte);
