/*
 * Builds a one-frame animation in the picture's own manager and draws it with a given alpha. Both
 * loads share one path that releases the old picture first, so a failed reload leaves nothing to
 * draw.
 */
#include "code/scene/networkmenucs/ranking/playerinfopictures.h"

#include <algorithm>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

// The animation set of "grpdat/Network/new/network00.pat".
constexpr int32_t kPlayerInfoAnimationSlot = 1;

}  // namespace

bool CNetworkPlayerInfoPicture::LoadParts() { return Load("Parts", 100); }

bool CNetworkPlayerInfoPicture::LoadWindow() { return Load("Window", 0); }

bool CNetworkPlayerInfoPicture::Load(const char* name, int32_t frame)
{
    Release();
    auto& set = GetNetworkMenuResourceData().animations[kPlayerInfoAnimationSlot];
    if (set.loaded == 0) return false;
    CPaniData_Anime* anime = AddNamedAnime(manager_, &set.data, name, 1);
    if (anime == nullptr) return false;
    AddNumberedFrames("network_playerinfo%03d", *anime, frame, 1, 1);
    // Only the pointer is kept for later lookups, so the name must outlive the picture; both
    // callers pass literals.
    name_ = name;
    loaded_ = true;
    return true;
}

void CNetworkPlayerInfoPicture::Release()
{
    if (loaded_) manager_.Finalize();
    loaded_ = false;
}

void CNetworkPlayerInfoPicture::Draw(int32_t x, int32_t y, int32_t layer, int32_t alpha)
{
    CPaniData_Anime* anime = Anime();
    if (anime == nullptr) return;
    anime->SetView(1);
    anime->SetPosition(x, y);
    anime->SetPrio(layer);
    // Clamping keeps the alpha within its byte: 128 gives 0x80FFFFFF, and 300 counts as 255.
    anime->colour = (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
    manager_.Render();
}
