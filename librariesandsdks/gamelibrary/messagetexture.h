// Message textures: text lines rendered once into the slots of a render-target texture and drawn
// back every frame, whole or revealed character cell by cell (the typewriter effect); in
// double-buffer mode composed into a second texture that scrolls out. Beside them the full-screen
// colour fade.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/system/fadetimer.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"

#include <cstdint>
#include <vector>

struct D3DTEX_ST;
class CD3DXFontManageEx;

// Clears a texture (the back buffer when null) to transparent black.
void ClearRenderTexture(D3DTEX_ST* texture);

class CMessageTexture {
public:
    CMessageTexture() = default;
    virtual ~CMessageTexture() { Release(); }
    CMessageTexture(const CMessageTexture&) = delete;
    CMessageTexture& operator=(const CMessageTexture&) = delete;

    virtual void Reset();
    virtual void Release();
    virtual bool RecreateTexture();

    // 1 when the texture (and in mode 1 the second texture) was created; 0, with nothing held,
    // when it could not be.
    int Create(int doubleBufferMode, int width, int height);
    bool GrowLineTable(int* oldCount);

    void SetPosition(int x, int y) { screenX_ = x; screenY_ = y; }
    void SetLineArea(int areaX, int areaY, int lineHeight);
    void SetLayer(int layer) { layer_ = layer; }
    void SetColors(uint32_t drawColor, uint32_t textColor)
    {
        drawColor_ = drawColor;
        textColor_ = textColor;
    }
    void SetCellWidth(int width) { cellWidth_ = width; }
    int GetCellWidth() const { return cellWidth_; }
    void SetNextLineId(int id) { nextLineId_ = id; }
    void FreezeWidths(bool frozen) { widthsFrozen_ = frozen; }

    // Where the next line is rendered; takes a slot for it when one can be had.
    void AllocLineSlot(int& x, int& y);
    void AddLineWidth(int width, bool replaceLast);
    void ClearLines(const int* lineIds, int count);
    void ClearAllLines();
    // The slot index of the line, or -1.
    int SetLineAlpha(int lineId, int alpha);
    void ResetLineAlphas();
    int GetCharCellCount() const;
    int GetLineCount() const { return static_cast<int>(lineWidths_.size()); }
    const std::vector<int>& GetLineWidths() const { return lineWidths_; }
    void ClearLineWidths() { lineWidths_.clear(); }
    void ReserveLineWidths(int n) { lineWidths_.reserve(static_cast<std::size_t>(n > 0 ? n : 0)); }
    // A line drawn shorter than the texture's line height (its rows keep their place in the
    // texture); the lines after it move up by the difference on screen. 0 gives the line height.
    void SetRowHeight(int lineId, int height);
    int GetRowHeight(int lineId) const;
    // Where line n starts below the texture's position on screen: the rows of the lines before it.
    int GetRowTop(int lineId) const;
    void GetLineScreenPos(int n, int& x, int& y) const;
    void GetLineTexturePos(int n, int& x, int& y) const;
    void CopyLinesTo(CMessageTexture& other) const;

    // Draws up to `cells` character cells (all when negative); the number of lines drawn.
    int Draw(int cells);
    bool StepReveal();
    void ResetReveal()
    {
        reveal_ = 0;
        revealStep_ = 2;
    }

    D3DTEX_ST* mainTexture() const { return main_; }
    D3DTEX_ST* secondTexture() const { return second_; }
    uint32_t textColor() const { return textColor_; }
    int revealPercentage() const { return reveal_; }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    int slotAlpha(int slot) const { return slotAlphas_[static_cast<std::size_t>(slot)]; }

private:
    int SlotOf(int lineId) const;
    void DrawLineCells(CDrawList* list, int x, int y, int slot, int height, int cells, uint32_t color, int layer);

    D3DTEX_ST* main_ = nullptr;
    D3DTEX_ST* second_ = nullptr;
    int screenX_ = 0, screenY_ = 0;
    int lineHeight_ = 0;
    int areaX_ = 0, areaY_ = 0;
    uint32_t drawColor_ = 0xFFFFFFFF;
    uint32_t textColor_ = 0xFF000000;
    int layer_ = 0;
    int cellWidth_ = 24;
    std::vector<int> lineWidths_;
    // Screen row height by line id; empty (or 0) where a line takes the whole line height.
    std::vector<int> rowHeights_;
    bool widthsFrozen_ = false;
    std::vector<int> slots_;
    std::vector<int> slotAlphas_;
    int nextLineId_ = 0;
    CDrawList ownList_;
    bool ownListSetUp_ = false;
    D3DSURFACE_DESC surfaceDesc_{};
    uint8_t doubleBuffer_ = 0;
    int reveal_ = 0;
    int revealStep_ = 2;
    int textureWidth_ = 0, textureHeight_ = 0;
};

struct MESSAGE_TEXT_DESC {
    FONT_CREATE_DESC mainFont;
    FONT_CREATE_DESC rubyFont;
    FONT_CREATE_DESC emphasisFont;
    int emphasisFontSlot = 0;
    int mainFontSlot = 0;
    int rubyFontSlot = 0;
    int emphasisPosition = 0;

    void SetMainFont(const char* face, int slot, int height, bool bold);
    void SetRubyFont(const char* face, int height);
    void SetEmphasisFont(const char* face, int slot, int height);
};

// A message texture with its text rendering; subclasses render their lines.
class CSimpleMessageTexture {
public:
    CSimpleMessageTexture() { texture_.Reset(); }
    virtual ~CSimpleMessageTexture() { texture_.Release(); }
    virtual void Release() { texture_.Release(); }
    virtual bool IsReady() const { return true; }
    virtual int Draw(int cells) { return texture_.Draw(cells); }
    virtual void RenderLines(CD3DXFontManageEx& renderer, int userValue) = 0;

    void RenderText(const MESSAGE_TEXT_DESC& desc, int userValue);
    void RenderLine(CD3DXFontManageEx& renderer, int lineId, const char* text);
    void SetLayout(int screenX, int screenY, int areaX, int areaY, int lineHeight, uint32_t drawColor,
                   uint32_t textColor);
    int CreateDefault() { return texture_.Create(0, 1280, 512); }
    void SetLayer100() { texture_.SetLayer(100); }
    CMessageTexture& texture() { return texture_; }

private:
    CMessageTexture texture_;
};

class CDrawScreenFade {
public:
    CDrawScreenFade() { fade.Reset(); }
    virtual ~CDrawScreenFade() = default;
    // -1 keeps the layer.
    void Reset(int layer);
    void Clear() { fade.Reset(); }
    bool Step();
    void Draw();
    // Starts a fade of the alpha from `from` to `to` over `frames`, in the colour (r, g, b).
    void Start(int from, int to, int frames, int red, int green, int blue);

    int layer = 0;
    int autoReset = 0;
    FADE_TIMER fade;
};
