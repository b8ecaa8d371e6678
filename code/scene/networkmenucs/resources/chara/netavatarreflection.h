// The avatars' reflection on the room floor: every avatar the online menus draw is also queued into
// this layer's own draw list, which is rendered into a screen-sized texture once a frame and drawn
// back mirrored, at half height and faint, below the avatars' feet.
#pragma once

#include <cstdint>
#include <memory>

class CDrawList;
struct D3DTEX_ST;

class CNetworkAvatarReflectionLayer {
public:
    static constexpr int32_t kWidth = 1280;
    static constexpr int32_t kHeight = 720;

    bool created = false;
    D3DTEX_ST* texture = nullptr;
    std::unique_ptr<CDrawList> list;
    // Written by the avatar drawer: the y the avatars stand on.
    int32_t baseline = 0;

    CNetworkAvatarReflectionLayer();
    ~CNetworkAvatarReflectionLayer();
    CNetworkAvatarReflectionLayer(const CNetworkAvatarReflectionLayer&) = delete;
    CNetworkAvatarReflectionLayer& operator=(const CNetworkAvatarReflectionLayer&) = delete;

    void Create();
    void Release();
    // The layer's list while it exists, else null (avatars are then drawn once only).
    [[nodiscard]] CDrawList* GetList() const { return created ? list.get() : nullptr; }
    // Flushes the layer's list into its texture (cleared to transparent first) and empties it.
    void Render();
    // The texture, mirrored about the baseline at half height, into the default list (layer 39).
    void Draw() const;
    // Where Draw puts the texture's top row: 1.5 x the baseline.
    [[nodiscard]] int32_t DrawY() const { return baseline + baseline / 2; }
};

CNetworkAvatarReflectionLayer& GetNetworkAvatarReflectionLayer();
