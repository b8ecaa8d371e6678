/*
 * Runs the fade of a seat's name panel and draws rank and name into a page that is then blended
 * over the screen. Update compares the name on show with the seat's fighter: a difference is
 * stored in pending, the fade runs out, and the waiting state moves pending into shown before the
 * next fade in. Reset has to come first, since Update and Render do nothing in kNotSetUp.
 */
#include "code/scene_sub/netwidgets/netmemberpanel.h"

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// A name reference taken over: the user and its colour flags, drawn in the plain style.
CNetworkPlayerNameInfo TakeName(const CNetworkPlayerNameInfo& from)
{
    CNetworkPlayerNameInfo name;
    name.valid = from.valid;
    name.userId = from.userId;
    name.warning = from.warning;
    name.highlight = from.highlight;
    name.dim = from.dim;
    return name;
}

// Where the name sits on the page: ending near the right edge for side 0, from the left for side 1.
constexpr int32_t kPageRight = 502, kPageLeft = 10, kPageTop = 10;

}  // namespace

void CNetworkMemberPanel::ClearNames()
{
    shown = CNetworkPlayerNameInfo();
    pending = CNetworkPlayerNameInfo();
}

void CNetworkMemberPanel::Reset(int32_t forSide)
{
    target.Release();
    ClearNames();
    fade.Clear();
    side = forSide;
    target.Create(kPageSize, kPageSize);
    state = kWaiting;
}

void CNetworkMemberPanel::Release()
{
    target.Release();
    ClearNames();
    fade.Clear();
}

void CNetworkMemberPanel::StartFadeIn()
{
    fade.Start(0.0f, kFullFade, kFadeFrames, 1.0f);
    state = kFadingIn;
}

bool CNetworkMemberPanel::FadeMoving() const
{
    return fade.IsMoving();
}

void CNetworkMemberPanel::Update(const CNetworkPlayerNameInfo& current)
{
    switch (state) {
    case kWaiting:
        // After Reset pending is not valid, so the first fighter starts a fade with the empty
        // name; kShown then notices the difference and queues the real one.
        if (pending.valid) {
            shown = TakeName(pending);
            pending = CNetworkPlayerNameInfo();
        } else if (!current.valid) {
            return;
        }
        StartFadeIn();
        return;
    case kFadingIn:
        fade.Update();
        if (!FadeMoving()) state = kShown;
        return;
    case kShown:
        // Only the user ids tell a change of fighter; the colour flags do not.
        if (shown.userId == current.userId) return;
        // The next name is fixed here. If the seat goes from 5 to 6 and then to 7 during the fade,
        // 6 is shown first and 7 follows in another round.
        pending = TakeName(current);
        // Set even for an empty seat, otherwise kWaiting would skip the swap and keep the old name
        // in shown.
        pending.valid = true;
        fade.StartReturn();
        state = kFadingOut;
        return;
    case kFadingOut:
        fade.Update();
        if (!FadeMoving()) state = kWaiting;
        return;
    default: return;
    }
}

int32_t CNetworkMemberPanel::GetFadeAlpha() const
{
    if (shown.userId == 0) return 0;
    // Half way, 256 * 255 / 512 gives 127; at 512 it is 255.
    return int32_t(fade.position) * 255 / kPageSize;
}

void CNetworkMemberPanel::Render(int32_t anchorX, int32_t rankGrade, int32_t rankStep)
{
    if (state != kFadingIn && state != kShown && state != kFadingOut) return;
    if (side != 0 && side != 1) return;
    CNetworkRankRowInfo player;
    player.present = true;
    player.grade = rankGrade;
    player.step = rankStep;
    player.name = TakeName(shown);
    player.name.valid = true;

    target.BeginRender();
    SetNetworkMenuDrawLists(target.List());
    if (player.name.userId != 0) {
        if (side == 0) DrawRankIconAndNameRight(kPageRight, kPageTop, player, 0);
        else DrawRankIconAndName(kPageLeft, kPageTop, player, 255, 0);
    }
    // Unset before the page is closed, so later menu text does not land in it.
    SetNetworkMenuDrawLists(nullptr);
    target.EndRender();

    if (target.Texture() == nullptr) return;
    // Puts the page's own name edge on the anchor: for side 0 an anchor of 900 gives 900 - 502 =
    // 398.
    const int32_t x = side == 0 ? anchorX - kPageRight : anchorX - kPageLeft;
    const uint32_t colour = (uint32_t(GetFadeAlpha()) << 24) | 0xFFFFFFu;
    DrawTextureRect(nullptr, target.Texture(), x, kY, kPageSize, kPageSize, 0, 0, kPageSize, kPageSize, colour, 0,
                    kLayer, true);
}
