/*
 * Draws and measures byte strings with fixed-grid textures. A load fills the entries from the ini;
 * drawing then turns each visible byte into a source cell and passes the quad to a glyph sink,
 * while measuring adds up the same advances without the draw scale. The free functions share one
 * font object, whose language type also tells the debug line which bytes to skip. Loading has to
 * come first, as an entry that is not valid draws nothing and measures 0.
 */
#include "code/sysgrpfont/sysgrpfont.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <cstdio>
#include <cstring>

namespace {

// Takes the pointer by reference and clears it, so releasing the same entry twice does nothing the
// second time.
void ReleaseEntryTexture(D3DTEX_ST*& texture)
{
    if (texture) ReleaseTexture(texture);
    texture = nullptr;
}

// Finishes a text: the filter and blend modes go back to 1.
void RestoreModes()
{
    SetDrawFilterMode(1);
    SetDrawBlendMode(1);
}

// cell x size + origin in texels. Sizes and origins come from the ini: the sum wraps in 32 bits.
int CellOrigin(int cell, int size, int origin)
{
    return AddWrap32(MulWrap32(cell, size), origin);
}

}  // namespace

// Gives null outside 0 to 4; drawing and measuring use this as their range check.
const SYS_FONT_ENTRY* CSysGrpFont::GetEntry(int entry) const
{
    return entry >= 0 && entry < kEntryCount ? &entries_[entry] : nullptr;
}

// Returns true even when the ini cannot be read. All entries are then reset to invalid, so a
// caller has to look at `valid` to learn whether a font is usable.
bool CSysGrpFont::Load(const char* iniPath)
{
    if (loaded_) Release();
    loaded_ = true;
    CIniFile ini;
    const bool haveIni = ini.Load(iniPath);
    for (int i = 0; i < kEntryCount; ++i) {
        SYS_FONT_ENTRY& e = entries_[i];
        // The reset below overwrites the pointer, so a texture still held has to go first.
        ReleaseEntryTexture(e.texture);
        e = SYS_FONT_ENTRY();
        char section[16];
        // Sections run from DATA00 to DATA04. A missing one leaves its entry at the defaults:
        // advances of 16 and `valid` 0.
        std::snprintf(section, sizeof(section), "DATA%02d", i);
        if (!haveIni || !ini.HasSection(section)) continue;
        e.cellWidth = ini.GetInt(section, "FontWidth", 0);
        e.cellHeight = ini.GetInt(section, "FontHeight", 0);
        e.cellsPerRow = ini.GetInt(section, "FontWidthNum", 1);
        // Slot 0 can hold the default because byte 0 ends a text and never needs an advance. It
        // serves both bytes without a key and lead bytes.
        e.advance[0] = ini.GetInt(section, "Default", 16);
        for (int c = 1; c < 256; ++c) {
            // The key is the raw byte between angle brackets, such as <A> for 65.
            const char key[4] = {'<', static_cast<char>(c), '>', '\0'};
            e.advance[c] = ini.GetInt(section, key, e.advance[0]);
        }
        e.firstU = ini.GetInt(section, "FontStartU", 0);
        e.firstV = ini.GetInt(section, "FontStartV", 0);
        e.texWidth = ini.GetInt(section, "TexWidth", 0);
        e.texHeight = ini.GetInt(section, "TexHeight", 0);
        char value[256] = {};
        if (ini.GetString(section, "FileName", value, sizeof(value)) > 0) {
            // The first token of the value, at most 63 bytes.
            char name[64];
            lib::ReadTokenStopAtBlank(-1, value, 0, static_cast<std::uint32_t>(std::strlen(value)), name);
            if (name[0]) e.texture = LoadTextureFile(name);
        }
        // Non-zero is enough here and the cell size is not looked at, so DrawText tests for itself
        // that cell size and cells per row are positive.
        e.valid = e.texture && e.texWidth && e.texHeight && e.cellsPerRow;
    }
    return true;
}

// Clears only the textures and `valid`. Sizes and advances stay until the next load, but no text
// is drawn or measured with them.
void CSysGrpFont::Release()
{
    for (SYS_FONT_ENTRY& e : entries_) {
        ReleaseEntryTexture(e.texture);
        e.valid = 0;
    }
    loaded_ = false;
}

void CSysGrpFont::DrawText(int entry, IBMGlyphSink& target, int x, int y, const char* text, int w,
                           int h, std::uint32_t color, int layer)
{
    const SYS_FONT_ENTRY* e = GetEntry(entry);
    // The positive checks protect the division by the cell width and the modulo by the cells per
    // row below.
    if (!text || !e || !e->valid || e->cellWidth <= 0 || e->cellHeight <= 0 || e->cellsPerRow <= 0 ||
        !e->texture)
        return;
    NoteDrawnText(text);
    CDrawnTextPlaceSink sink(target, text);
    // Settled before the scale is computed, so a negative width means scale 1. The height never
    // affects the advances.
    if (w < 0) w = e->cellWidth;
    const int drawHeight = h < 0 ? e->cellHeight : h;
    const double scale = static_cast<double>(w) / e->cellWidth;
    // A double keeps the fractions of scaled advances: an advance of 5 in an 8-wide cell drawn 12
    // wide moves 7.5, so the third glyph starts at 15 from the first.
    double pen = x;
    for (const char* p = text; *p; ++p) {
        const auto b = static_cast<std::uint8_t>(*p);
        if (IsLeadByte(b, languageType)) {
            // The lead byte is not drawn; the trail byte is taken as a byte of its own.
            pen += e->advance[0] * scale;
            continue;
        }
        // Blanks and control bytes give no quad but still move the pen by their own advance.
        if (b != ' ' && b >= 32) {  // control bytes have no cell
            BMGlyphQuad quad;
            quad.texture = e->texture;
            quad.x = SaturateToInt32(pen);
            quad.y = y;
            quad.width = w;
            quad.height = drawHeight;
            // Cells count from byte 32. With 16 cells per row 'A' (65) is cell 33, column 1 and
            // row 2, so 8 x 8 cells put it at (8, 16) plus the origin.
            quad.srcX = CellOrigin((b - 32) % e->cellsPerRow, e->cellWidth, e->firstU);
            quad.srcY = CellOrigin((b - 32) / e->cellsPerRow, e->cellHeight, e->firstV);
            quad.srcWidth = e->cellWidth;
            quad.srcHeight = e->cellHeight;
            quad.color = color;
            quad.layer = layer + 256;
            quad.filterMode = 2;
            sink.DrawGlyphQuad(quad);
        }
        pen += e->advance[b] * scale;
    }
}

void CSysGrpFont::DrawText(int entry, CDrawList* list, int x, int y, const char* text, int width,
                           int height, std::uint32_t color, int layer)
{
    CDrawListGlyphSink sink(list);
    DrawText(entry, sink, x, y, text, width, height, color, layer);
    // Only this overload resets the modes; with a sink of their own, callers look after the draw
    // state themselves.
    RestoreModes();
}

// Follows the pen steps of DrawText at scale 1: a lead byte adds the default advance and its trail
// byte adds its own.
int CSysGrpFont::GetTextWidth(int entry, const char* text) const
{
    const SYS_FONT_ENTRY* e = GetEntry(entry);
    if (!text || !e || !e->valid) return 0;
    // Advances come from the ini: the sum wraps in 32 bits.
    std::uint32_t width = 0;
    for (const char* p = text; *p; ++p) {
        const auto b = static_cast<std::uint8_t>(*p);
        const int advance = IsLeadByte(b, languageType) ? e->advance[0] : e->advance[b];
        // Added as unsigned because overflow of a signed int is undefined.
        width += static_cast<std::uint32_t>(advance);
    }
    return static_cast<int>(width);
}

// Built on the first call; its destructor releases any textures still held at program exit.
CSysGrpFont& GetSysGrpFont()
{
    static CSysGrpFont font;
    return font;
}

D3DTEX_ST* GetSysFontEntryTexture(int entry)
{
    const SYS_FONT_ENTRY* e = GetSysGrpFont().GetEntry(entry);
    return e ? e->texture : nullptr;
}

void DrawSysFontEntryText(int entry, int x, int y, const char* text, int width, int height,
                          std::uint32_t color, int layer)
{
    GetSysGrpFont().DrawText(entry, nullptr, x, y, text, width, height, color, layer);
}

void DrawSysFontTextToList(CDrawList* list, int x, int y, const char* text, int layer)
{
    // Entry 1 exists even before a load, so the pointer needs no check. The cell size is then 0
    // and DrawText returns early.
    const SYS_FONT_ENTRY* e = GetSysGrpFont().GetEntry(1);
    GetSysGrpFont().DrawText(1, list, x, y, text, e->cellWidth, e->cellHeight, 0xFFFFFFFF, layer);
}

void DrawSysFontText(int x, int y, const char* text, int layer)
{
    DrawSysFontTextToList(nullptr, x, y, text, layer);
}

int GetSysFontTextWidth(const char* text) { return GetSysGrpFont().GetTextWidth(1, text); }
bool LoadSysGrpFont() { return GetSysGrpFont().Load(); }
void ReleaseSysGrpFont() { GetSysGrpFont().Release(); }

// ---- debug line font ----

namespace {
D3DTEX_ST* g_debugLineFont = nullptr;
}

bool LoadDebugLineFontTexture()
{
    // Frees the earlier texture before its pointer is overwritten. If the load fails, the pointer
    // is null and DrawDebugText draws nothing.
    ReleaseDebugLineFontTexture();
    g_debugLineFont = LoadTextureFile("./grpdat/System/sys_font00");
    return g_debugLineFont != nullptr;
}

void ReleaseDebugLineFontTexture() { ReleaseEntryTexture(g_debugLineFont); }

void DrawDebugText(IBMGlyphSink& sink, int x, const char* text)
{
    if (!g_debugLineFont || !text) return;
    const int language = GetSysGrpFont().languageType;
    // The step sits in the loop header so that skipped bytes also take 14 pixels: in "A B" the B
    // lands at x + 28.
    for (const char* p = text; *p; ++p, x += 14) {
        const auto b = static_cast<std::uint8_t>(*p);
        if (IsLeadByte(b, language) || b == ' ' || b < 32) continue;
        BMGlyphQuad quad;
        quad.texture = g_debugLineFont;
        quad.x = x;
        quad.y = 696;
        quad.width = quad.height = quad.srcWidth = quad.srcHeight = 16;
        // 'A' is cell 33, so its source is at (16, 32).
        quad.srcX = ((b - 32) % 16) * 16;
        quad.srcY = ((b - 32) / 16) * 16;
        quad.color = 0xFFFFFFFF;
        quad.layer = 1372;
        quad.filterMode = 2;
        sink.DrawGlyphQuad(quad);
    }
}

void DrawDebugText(int x, const char* text)
{
    CDrawListGlyphSink sink(nullptr);
    DrawDebugText(sink, x, text);
    RestoreModes();
}
