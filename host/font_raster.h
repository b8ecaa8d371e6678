// Glyph rendering of the system's own fonts through FreeType: coverage bitmaps of single
// characters at a pixel size, for building bitmap-font pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;     // pen to the bitmap's left edge
    int top = 0;      // baseline to the bitmap's top edge (up is positive)
    int advance = 0;  // pixels
    std::vector<uint8_t> coverage;  // width x height, 0-255
};

class FontRasterizer {
public:
    FontRasterizer();
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // Opens a font file (host path) at a pixel height; false when it cannot be used.
    bool Open(const std::string& path, int pixelHeight);
    bool HasGlyph(uint32_t codepoint) const;
    bool Render(uint32_t codepoint, GlyphBitmap& out);
    int ascender() const { return ascender_; }
    int lineHeight() const { return lineHeight_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int ascender_ = 0;
    int lineHeight_ = 0;
};

// The Japanese system font of this machine (VL Gothic), or "" when it is not installed.
std::string FindSystemJapaneseFont();

}  // namespace host
