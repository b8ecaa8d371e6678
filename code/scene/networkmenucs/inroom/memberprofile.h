// A room member's profile over the room's screens: the information panel on the member's profile,
// downloaded when it opens, whose profile button opens the member's storefront page. The member
// window of the room screen opens it on the member under its cursor (for the local member itself
// message 75 says that its own profile is not looked up), the member list of the extra menu on the
// member of a seat.
#pragma once

#include <cstdint>
#include <memory>

#include "code/scene/networkmenucs/ranking/profiledownload.h"
#include "platform/storefront/npaccount.h"

class CNetworkRoom;
class CNetworkPlayerInfoPanel;

class CRoomMemberProfileDialog {
public:
    // 0 closed, 1 message 75 on the local member, 2 the panel on another member.
    enum : int32_t { kIdle = 0, kOwnNotice = 1, kPanel = 2 };
    static constexpr int32_t kLayer = 1126;
    static constexpr int32_t kOwnMemberDialog = 75;

    CRoomMemberProfileDialog();
    ~CRoomMemberProfileDialog();
    CRoomMemberProfileDialog(const CRoomMemberProfileDialog&) = delete;
    CRoomMemberProfileDialog& operator=(const CRoomMemberProfileDialog&) = delete;

    // Closes whatever is open and forgets the member.
    void Reset();
    // The profile dialog of a member: message 75 on the local member, else the panel. False when
    // nothing opened (no member, or one not yet admitted).
    bool Open(const CNetworkRoom& room, uint16_t member, int32_t dialogLayer);
    // The panel on a member admitted to the room whose storefront account is known, the local
    // member included: false when it did not open.
    bool OpenPanel(const CNetworkRoom& room, uint16_t member);
    // One frame; true while the dialog runs. While the storefront page is up it waits for it.
    bool Update();
    void Draw() const;
    [[nodiscard]] bool IsRunning() const { return state != kIdle; }
    [[nodiscard]] bool PanelOpen() const { return state == kPanel; }

    int32_t state = kIdle;
    int32_t layer = kLayer;
    // The storefront page of the member is up.
    uint8_t overlayOpen = 0;
    // The member shown and its storefront account.
    uint16_t member = 0xFFFF;
    CNpAccountId account;
    std::unique_ptr<CNetworkPlayerInfoPanel> panel;
    CNetworkProfileDownload download;
};

// Opens the storefront overlay on a member's user page.
void OpenMemberProfileOverlay(uint64_t accountId);
