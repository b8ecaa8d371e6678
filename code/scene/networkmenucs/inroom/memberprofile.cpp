/*
 * Shows either a notice, when the member is the local one, or an information panel with a profile
 * download running beside it. Open picks between the two, and once it has returned true, Update
 * has to run each frame until it returns false, since it steps the download, the panel and the
 * wait for the storefront overlay. The account stored at opening serves both the download and the
 * storefront page.
 */
#include "code/scene/networkmenucs/inroom/memberprofile.h"

#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "network/room/networkroom.h"
#include "platform/storefront/steam.h"

namespace {

// Opened by a list entry: confirm as well as cancel closes the panel's error view.
constexpr int32_t kProfilePanelOpenedFromList = 1;
// The panel draws above the room's windows.
constexpr int32_t kProfilePanelLayerOffset = 20;

}

void OpenMemberProfileOverlay(uint64_t accountId)
{
    plx::Steam::GetInstance().OpenUserOverlay(accountId);
}

CRoomMemberProfileDialog::CRoomMemberProfileDialog() : panel(std::make_unique<CNetworkPlayerInfoPanel>()) {}

CRoomMemberProfileDialog::~CRoomMemberProfileDialog() = default;

void CRoomMemberProfileDialog::Reset()
{
    // The network dialog is shared, so it is closed here only when this object's own notice is the
    // one showing.
    if (state == kOwnNotice) CloseNetworkDialog();
    download.Abort();
    panel->ResetState();
    state = kIdle;
    layer = kLayer;
    overlayOpen = 0;
    member = kNoRoomMember;
    account = CNpAccountId{};
}

bool CRoomMemberProfileDialog::Open(const CNetworkRoom& room, uint16_t shownMember, int32_t dialogLayer)
{
    Reset();
    layer = dialogLayer;
    if (shownMember != kNoRoomMember && shownMember == room.LocalIndex()) {
        ShowNetworkDialog(kOwnMemberDialog, layer, 0);
        member = shownMember;
        state = kOwnNotice;
        return true;
    }
    return OpenPanel(room, shownMember);
}

bool CRoomMemberProfileDialog::OpenPanel(const CNetworkRoom& room, uint16_t shownMember)
{
    // The range check comes first, so Profile is not asked for a row beyond kRoomRows. A refusal
    // changes nothing, and layer stays as the last Reset or Open left it.
    if (shownMember >= kRoomRows || room.Profile(shownMember).infoState != CRoomMemberProfile::kInfoKnown) return false;
    const CNpAccountId shownAccount = room.GetRoomMemberAccountId(shownMember);
    if (shownAccount.id == 0) return false;
    member = shownMember;
    account = shownAccount;
    overlayOpen = 0;
    panel->Open(kProfilePanelOpenedFromList, nullptr);
    download.Start(account);
    state = kPanel;
    return true;
}

bool CRoomMemberProfileDialog::Update()
{
    switch (state) {
    case kOwnNotice:
        if (StepInRoomDialog() < 0) return true;
        CloseNetworkDialog();
        state = kIdle;
        return false;
    case kPanel:
        // While the overlay is up neither the download nor the panel is stepped, and Draw shows
        // nothing.
        if (overlayOpen) {
            if (plx::Steam::IsOverlayActive()) return true;
            overlayOpen = 0;
        }
        download.Update();
        panel->Update();
        if (panel->profileRequest) {
            // Cleared at once, so one press opens the page once.
            panel->profileRequest = false;
            PlayDecideSe();
            overlayOpen = 1;
            OpenMemberProfileOverlay(account.id);
            return true;
        }
        if (panel->state != PlayerInfoPanelState::kFinished) return true;
        // The panel can be closed before the download is through, so the download is stopped with
        // it.
        download.Abort();
        panel->ResetState();
        state = kIdle;
        return false;
    default: return false;
    }
}

void CRoomMemberProfileDialog::Draw() const
{
    if (state != kPanel || overlayOpen) return;
    CNetworkPlayerInfoPanel::SetPanelLayer(layer + kProfilePanelLayerOffset);
    panel->Draw(true);
}
