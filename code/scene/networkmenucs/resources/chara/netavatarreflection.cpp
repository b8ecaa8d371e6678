/*
 * Collects draw commands in a list of its own, renders them off screen and queues the result,
 * flipped, into the default list. Create must run before the list can be had; each frame the
 * avatars are queued and the baseline is set, then Render fills the texture and Draw places it by
 * that baseline.
 */
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kReflectionLayers = 1600;
constexpr int32_t kReflectionCommands = 750;
constexpr int32_t kReflectionDrawLayer = 39;
// White at alpha 120.
constexpr uint32_t kReflectionColour = 0x78FFFFFFu;

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the whole CDrawList type,
// which the header only declares.
CNetworkAvatarReflectionLayer::CNetworkAvatarReflectionLayer() = default;

CNetworkAvatarReflectionLayer::~CNetworkAvatarReflectionLayer()
{
    Release();
}

void CNetworkAvatarReflectionLayer::Create()
{
    if (created) return;
    texture = CreateRenderTargetTexture(kWidth, kHeight, D3DFMT_A8R8G8B8);
    list = std::make_unique<CDrawList>();
    InitDrawList(list.get(), kReflectionLayers, kReflectionCommands);
    created = true;
}

void CNetworkAvatarReflectionLayer::Release()
{
    if (!created) return;
    ReleaseTexture(texture);
    texture = nullptr;
    ResetDrawList(list.get());
    FreeDrawListPool(list.get());
    list.reset();
    created = false;
}

void CNetworkAvatarReflectionLayer::Render()
{
    if (!created) return;
    if (texture != nullptr) {
        CDxTargetArray saved;
        saved.SaveTargets(3, true);
        SetRenderTargetTexture(texture);
        SetDeviceDepthStencil(nullptr);
        ClearTarget(D3DCLEAR_TARGET, 0x00000000u);
        FlushDrawList(list.get());
        saved.RestoreTargets(true);
        saved.ReleaseAll();
    }
    // Emptied even without a texture, since GetList still hands the list out and its commands
    // would pile up.
    ResetDrawList(list.get());
}

void CNetworkAvatarReflectionLayer::Draw() const
{
    if (!created || texture == nullptr) return;
    // A negative height flips the layer: its top row lands at DrawY and its bottom row 360 pixels
    // higher, so a point at height h of the layer lands at DrawY - h / 2, mirrored about the feet.
    DrawTextureRect(GetDefaultDrawList(), texture, 0, DrawY(), kWidth, -kHeight / 2, 0, 0, kWidth, kHeight,
                    kReflectionColour, 0, kReflectionDrawLayer, true);
}

CNetworkAvatarReflectionLayer& GetNetworkAvatarReflectionLayer()
{
    // Built on the first call; its destructor at program exit releases whatever an earlier Release
    // has not.
    static CNetworkAvatarReflectionLayer layer;
    return layer;
}
