// An off-screen page of the online menus: a texture that is also a render target, with its own
// draw list, into which a list screen or panel draws once, and a view rectangle through which a
// part of it is shown on the screen (scrolling lists and panels).
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

struct D3DTEX_ST;

class CNetworkRenderTarget {
public:
    struct View {
        int32_t destX = 0, destY = 0, destWidth = 0, destHeight = 0;
        int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
        int32_t layer = 0;
    };

    CNetworkRenderTarget() = default;
    ~CNetworkRenderTarget();
    CNetworkRenderTarget(const CNetworkRenderTarget&) = delete;
    CNetworkRenderTarget& operator=(const CNetworkRenderTarget&) = delete;

    // Frees any previous texture, then a render-target texture of that size; the size is kept
    // even when the texture cannot be made.
    void Create(int32_t width, int32_t height);
    // The texture freed and the fields cleared.
    void Release();
    // The fields cleared, the draw list emptied, the view zeroed (the texture is kept).
    void Clear();

    // Binds the texture (saving the device's targets), clears it to transparent black and opens
    // the target's own draw list for the owner's commands. Twice in a row binds once.
    void BeginRender();
    // Renders the list into the texture and restores the device's targets; nothing unless bound.
    void EndRender();
    [[nodiscard]] bool IsRendering() const { return rendering_; }
    [[nodiscard]] CDrawList* List() { return listMade_ ? &list_ : nullptr; }

    // A vertically scrolled strip 740 pixels wide.
    void SetView(int32_t destX, int32_t destY, int32_t destHeight, int32_t srcY, int32_t srcHeight, int32_t layer);
    void DrawView() const;
    void DrawPart(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight, int32_t srcX, int32_t srcY,
                  int32_t srcWidth, int32_t srcHeight, int32_t alpha, int32_t layer) const;
    [[nodiscard]] int32_t ToLocalX(int32_t screenX) const { return screenX - view_.destX; }

    [[nodiscard]] D3DTEX_ST* Texture() const { return texture_; }
    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    [[nodiscard]] const View& GetView() const { return view_; }

private:
    void FreeList();

    D3DTEX_ST* texture_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool rendering_ = false;
    bool bound_ = false;
    CDrawList list_;
    bool listMade_ = false;
    CDxTargetArray saved_;
    View view_;
};
