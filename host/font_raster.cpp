/*
 * Turns single characters of a font file into 8-bit coverage bitmaps through FreeType. Open loads
 * the face and sets the pixel size, and has to succeed before Render. Render lets FreeType draw
 * into the face's glyph slot, then copies the pixels and metrics out, since the next load
 * overwrites that slot.
 */
#include "host/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

namespace host {

struct FontRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first because it belongs to the library. Either may be null when Open stopped
    // partway.
    ~Impl()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontRasterizer::FontRasterizer() : impl_(std::make_unique<Impl>()) {}
FontRasterizer::~FontRasterizer() = default;

bool FontRasterizer::Open(const std::string& path, int pixelHeight)
{
    impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl_->library) != 0) return false;
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) return false;
    if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return false;
    // FreeType gives these metrics in 1/64 pixel; the shift rounds down to whole pixels, so 1000
    // becomes 15.
    ascender_ = static_cast<int>(impl_->face->size->metrics.ascender >> 6);
    lineHeight_ = static_cast<int>(impl_->face->size->metrics.height >> 6);
    return true;
}

bool FontRasterizer::HasGlyph(uint32_t codepoint) const
{
    // Index 0 is FreeType's answer for a character the font lacks.
    return impl_->face && FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

bool FontRasterizer::Render(uint32_t codepoint, GlyphBitmap& out)
{
    if (!HasGlyph(codepoint)) return false;
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int>(slot->advance.x >> 6);
    out.coverage.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        // Rows are pitch bytes apart, which can be more than the width, so each is copied
        // separately into the tightly packed output.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) out.coverage[static_cast<std::size_t>(y * out.width + x)] = row[x];
    }
    return true;
}

std::string FindSystemJapaneseFont()
{
    for (const char* path : {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
                             "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf"}) {
        if (std::filesystem::exists(path)) return path;
    }
    return {};
}

}  // namespace host
