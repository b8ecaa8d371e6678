/*
 * Collects draw commands in a private list, flushes them into an off-screen texture and later
 * queues parts of that texture for the window. A page is made with Create, filled through List
 * between BeginRender and EndRender, and shown with SetView and DrawView or with DrawPart. Three
 * flags record how far a pass has come: whether it is open, whether the device's targets were
 * switched, and whether the list was initialised.
 */
#include "code/scene_sub/netwidgets/netrendertarget.h"

#include "code/scene_sub/keyguidetext.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kTargetListLayers = 2;
constexpr int32_t kTargetListRecords = 8192;
constexpr int32_t kViewWidth = 740;

}  // namespace

CNetworkRenderTarget::~CNetworkRenderTarget()
{
    // An open pass must end first: it still draws into the texture and has the device's targets to
    // restore.
    EndRender();
    Release();
    FreeList();
}

void CNetworkRenderTarget::FreeList()
{
    if (listMade_) ReleaseDrawList(&list_);
    listMade_ = false;
}

void CNetworkRenderTarget::Create(int32_t width, int32_t height)
{
    Release();
    Clear();
    width_ = width;
    height_ = height;
    texture_ = CreateRenderTargetTexture(width, height, D3DFMT_A8R8G8B8);
}

void CNetworkRenderTarget::Release()
{
    if (texture_ != nullptr) ReleaseTexture(texture_);
    texture_ = nullptr;
    width_ = height_ = 0;
    view_ = View{};
}

void CNetworkRenderTarget::Clear()
{
    if (listMade_) ResetDrawList(&list_);
    view_ = View{};
}

void CNetworkRenderTarget::BeginRender()
{
    if (rendering_) return;
    rendering_ = true;
    // Without a texture there is nothing to draw into: the commands are queued and dropped
    // rather than painted over the screen.
    IDirect3DDevice9* device = GetD3DDevice();
    bound_ = texture_ != nullptr && device != nullptr;
    if (bound_) {
        // Saved before the switch below, or the page itself would be restored as the screen's
        // target.
        saved_.SaveTargets(3, true);
        SetDeviceRenderTarget(0, GetTextureSurface(texture_));
        // With no depth surface bound, the Clear below may name the colour target only.
        SetDeviceDepthStencil(nullptr);
        device->Clear(D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    }
    if (!listMade_) {
        InitDrawList(&list_, kTargetListLayers, kTargetListRecords);
        listMade_ = true;
    }
    ResetDrawList(&list_);
}

void CNetworkRenderTarget::EndRender()
{
    if (!rendering_) return;
    if (bound_) {
        // Must run while the texture is still the target; after the restore the commands would
        // land on the screen.
        FlushDrawList(&list_);
        saved_.RestoreTargets(true);
        saved_.ReleaseAll();
    }
    // Unchain the commands (dropping what they hold when they were not drawn) before their records
    // are freed: the next reset of the list must not walk freed records.
    ResetDrawList(&list_);
    // The list itself stays initialised, so List still returns it between passes.
    FreeDrawListPool(&list_);
    bound_ = false;
    rendering_ = false;
}

void CNetworkRenderTarget::SetView(int32_t destX, int32_t destY, int32_t destHeight, int32_t srcY, int32_t srcHeight,
                                   int32_t layer)
{
    view_ = View{destX, destY, kViewWidth, destHeight, 0, srcY, kViewWidth, srcHeight, layer};
}

void CNetworkRenderTarget::DrawView() const
{
    QueueSheetRect(GetWindowSink(), texture_, view_.destX, view_.destY, view_.destWidth, view_.destHeight, view_.srcX,
                   view_.srcY, view_.srcWidth, view_.srcHeight, 0xFFFFFFFFu, view_.layer);
}

void CNetworkRenderTarget::DrawPart(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight, int32_t srcX,
                                    int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t alpha,
                                    int32_t layer) const
{
    // Only the low eight bits count: 128 gives 0x80FFFFFF, while 256 gives alpha 0.
    const uint32_t colour = uint32_t(alpha & 0xFF) << 24 | 0xFFFFFFu;
    QueueSheetRect(GetWindowSink(), texture_, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight,
                   colour, layer);
}
