// The text layout engine: lays out a text character by character and draws every glyph, with one
// of the bitmap fonts of the font table scaled to a pixel size, into a target texture. The layout
// calls overridable per-character operations at fixed points so that subclasses add markup.
//
// The caller's text is never written: the layout works on its own copy.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

#include <cstdint>
#include <string>
#include <vector>

struct D3DTEX_ST;
class CDrawList;

// The font part of a font creation record; only Height is used for drawing.
struct D3DXFONT_DESC {
    int32_t Height = 0;
    uint32_t Width = 0;
    uint32_t Weight = 400;
    uint32_t MipLevels = 1;
    int32_t Italic = 0;
    uint8_t CharSet = 0;
    uint8_t OutputPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    char FaceName[32] = {};
};

struct FONT_CREATE_DESC {
    IDirect3DDevice9* device = nullptr;
    int width = 0;   // width of a target texture the manager creates itself; 0 = none
    int height = 0;
    int format = 21;  // A8R8G8B8
    D3DXFONT_DESC font;
};

// Fills a creation record: the Direct3D device, no own target, Shift-JIS, antialiased quality.
void InitFontCreateDesc(FONT_CREATE_DESC& desc, const char* faceName, int height, bool bold);

struct FONT_STYLE {
    int fontSlot = 0;  // -1: the current font slot
    int extraSingle = 0;
    int extraDouble = 0;
    int size = 0;
    int xScale = 100;
    int yScale = 100;
    uint32_t color = 0xFFFFFFFF;

    void Init() { *this = FONT_STYLE(); }
    void SetColor(uint32_t argb) { color = argb; }
    void SetSize(const int* pixels) { if (pixels) size = *pixels; }
    void SetFromFontDesc(const D3DXFONT_DESC* desc) { if (desc) size = desc->Height; }
    void SetFromCreateDesc(const FONT_CREATE_DESC* desc) { if (desc) size = desc->font.Height; }
};

// The state of one text being laid out.
struct FONT_LAYOUT_CURSOR {
    char* text = nullptr;
    int offset = 0;
    int length = 0;
    int lineStartX = 0, lineStartY = 0;
    int penX = 0, penY = 0;
    int code = 0;
    int advance = 0;
    int consumed = 0;
    bool draw = false;
    int copyCount = 0;
};

class CD3DXFontManage {
public:
    CD3DXFontManage();
    explicit CD3DXFontManage(const FONT_CREATE_DESC& desc);
    virtual ~CD3DXFontManage();
    CD3DXFontManage(const CD3DXFontManage&) = delete;
    CD3DXFontManage& operator=(const CD3DXFontManage&) = delete;

    // Per-character operations, in the order the layout calls them.
    virtual void OnControlChar(FONT_LAYOUT_CURSOR& cursor);
    virtual const char* NewLine(int& penX, int& penY, int lineStartX, int lineStartY, const char* text);
    virtual const char* RunColorTag(int& penX, int& penY, int lineStartX, int lineStartY,
                                    const char* text);
    virtual const char* RunCommandTag(int& penX, int& penY, int lineStartX, int lineStartY,
                                      const char* text, FONT_LAYOUT_CURSOR& cursor);
    virtual const char* RunEscape(int& penX, int& penY, int lineStartX, int lineStartY,
                                  const char* text, FONT_LAYOUT_CURSOR& cursor);
    // Lays out and draws a whole text; bit 0 of the flags centres it in a field of width x.
    virtual int DrawText(int x, int y, const char* text, uint32_t color, uint32_t flags);
    virtual void BeginText(FONT_LAYOUT_CURSOR& cursor) {}
    virtual void BeforeGlyph() {}
    virtual void BeforeDrawGlyph(FONT_LAYOUT_CURSOR& cursor) {}
    virtual void AfterGlyph() {}
    virtual int CollectGlyph() { return 0; }
    // Non-zero: the character was handled and that many bytes are consumed.
    virtual int RunSpecialChar(int& penX, int& penY, int lineStartX, int lineStartY,
                               const char* text, int code, FONT_LAYOUT_CURSOR& cursor)
    {
        return 0;
    }

    void Setup(const FONT_CREATE_DESC& desc);
    void SetRenderTexture(D3DTEX_ST* texture);
    void BeginRender();
    int EndRender();
    void ClearTarget();
    void ReleaseTargets();
    void Release() { ReleaseTargets(); }

    int GetLaidOutTextLength() const { return static_cast<int>(laidOut_.size()); }
    void ClearLaidOutText() { laidOut_.clear(); }
    // Copies at most size - 1 bytes; the last byte of the buffer is left untouched.
    void CopyLaidOutText(char* buffer, int size) const;

    int DrawStyleGlyph(const FONT_STYLE& style, int code, int x, int y);
    int MeasureStyleGlyph(const FONT_STYLE& style, int code);
    int MeasureStyleText(const FONT_STYLE& style, const char* text);
    int RunBackslash(int& penX, int& penY, int lineStartX, int lineStartY, char* text,
                     FONT_LAYOUT_CURSOR& cursor);

    FONT_STYLE& mainStyle() { return mainStyle_; }
    bool rendering() const { return rendering_; }
    // Test seam: glyphs go to this sink instead of the glyph draw list and the render target.
    void SetGlyphSink(IBMGlyphSink* sink) { glyphSink_ = sink; }
    // Lets layout run without a target (with a glyph sink); normally BeginRender sets it.
    void SetRenderingForSink(bool on) { rendering_ = on; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }

protected:
    // The code-page type of a style's font (-1 when the slot is empty).
    int StyleCodePageType(const FONT_STYLE& style) const;
    bool IsStyleLeadByte(const FONT_STYLE& style, uint8_t b) const;
    void StepCharacter(FONT_LAYOUT_CURSOR& cursor);
    // Lays out the text held in the work buffer from the cursor on.
    void RunLayout(FONT_LAYOUT_CURSOR& cursor);
    void SetTargetSize(int width, int height)
    {
        targetWidth_ = width;
        targetHeight_ = height;
    }

    std::string laidOut_;
    IDirect3DDevice9* device_ = nullptr;
    D3DTEX_ST* target_ = nullptr;
    bool rendering_ = false;
    bool borrowed_ = false;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool collecting_ = false;
    D3DTEX_ST* intermediate_ = nullptr;
    IDirect3DSurface9* savedTargets_[3] = {};
    IDirect3DSurface9* savedDepth_ = nullptr;
    FONT_STYLE mainStyle_;
    std::vector<char> work_;  // the copy of the text being laid out
    IBMGlyphSink* glyphSink_ = nullptr;

private:
    void ReleaseSavedSurfaces();
    int StyleGlyph(const FONT_STYLE& style, int code, int x, int y, bool draw);
};

// The one glyph draw list every manager draws through.
void InitGlyphDrawList();
void ReleaseGlyphDrawList();
CDrawList* GetGlyphDrawList();
