// The rank icon and name of one of a room's two fighters, drawn once into a 512 x 512 page and
// shown beside the fighter's seat. When the fighter in the seat changes, the panel fades out, takes
// the new name and fades in again; an emptied seat fades out and stays invisible.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netrendertarget.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMemberPanel {
public:
    enum : int32_t { kNotSetUp = 0, kWaiting = 1, kFadingIn = 2, kShown = 3, kFadingOut = 4 };
    static constexpr int32_t kPageSize = 512;
    static constexpr float kFullFade = 512.0f;
    static constexpr int32_t kFadeFrames = 7;
    static constexpr int32_t kY = 407, kLayer = 90;

    CNetworkMemberPanel() = default;
    CNetworkMemberPanel(const CNetworkMemberPanel&) = delete;
    CNetworkMemberPanel& operator=(const CNetworkMemberPanel&) = delete;

    // Side 0 shows its name right-aligned, side 1 left-aligned; makes the page; waiting.
    void Reset(int32_t forSide);
    // The page freed and the names and fade cleared; state and side stay.
    void Release();
    // Once a frame with the fighter now in the seat (not valid while the seat is empty).
    void Update(const CNetworkPlayerNameInfo& current);
    // 0-255, 0 while the shown name is empty; the seat's other drawings take it as their alpha.
    [[nodiscard]] int32_t GetFadeAlpha() const;
    // Redraws the page with the rank and shows it at the seat's anchor x.
    void Render(int32_t anchorX, int32_t rankGrade, int32_t rankStep);

    int32_t state = kNotSetUp;
    int32_t side = -1;
    CNetworkRenderTarget target;
    CNetworkPlayerNameInfo shown;
    CNetworkPlayerNameInfo pending;
    // 0 invisible to 512 fully shown.
    CNetworkMenuCommonMover fade;

private:
    void StartFadeIn();
    [[nodiscard]] bool FadeMoving() const;
    void ClearNames();
};
