// The list of the room's seats, opened from the in-room extra menu: to look at who is in the room
// (mode 1), to look at a member's profile (mode 5: the information panel over the member's
// downloaded profile, whose profile button opens the member's storefront page) or to remove a
// member from the room (mode 2, with a confirmation that names the member).
#pragma once

#include <cstdint>
#include <memory>

#include "code/scene/networkmenucs/inroom/memberprofile.h"
#include "code/scene_sub/netwidgets/netfadewindow.h"
#include "code/scene_sub/scenedlgbase.h"

struct CSceneMessageDlg;
class CNetworkRoom;

// The kick confirmation: dialog 75 on one's own seat, else a yes/no question naming the member.
// The kick goes out only while the member's session record is still the one the question named.
class CPlayerMatchKickDialog {
public:
    enum : int32_t { kIdle = 0, kRefusal = 1, kConfirming = 2, kFinished = 3 };
    static constexpr int32_t kOwnSeatDialog = 75;

    CPlayerMatchKickDialog();
    ~CPlayerMatchKickDialog();
    CPlayerMatchKickDialog(const CPlayerMatchKickDialog&) = delete;
    CPlayerMatchKickDialog& operator=(const CPlayerMatchKickDialog&) = delete;

    void Open(CNetworkRoom& room, int32_t seat, int32_t dialogLayer);
    // True while the dialog runs.
    bool Update(CNetworkRoom& room);
    void Close();
    void Clear();

    int32_t state = kIdle;
    int32_t layer = 0;
    uint8_t active = 0;
    uint8_t answeredYes = 0;
    std::unique_ptr<CSceneMessageDlg> dialog;
    // The member the question names, as its session record was then.
    uint16_t checkSerial = 0;
    uint64_t checkAccount = 0;
    int32_t checkWord = 0;
    uint16_t member = 0xFFFF;

private:
    [[nodiscard]] bool MemberUnchanged(const CNetworkRoom& room) const;
    void SendKick(const CNetworkRoom& room) const;
};

// Draws whichever of an in-room dialog's two forms is up: the shared network dialog in state 1,
// the dialog's own message window in state 2.
void DrawNetworkDialogLayer(const CPlayerMatchKickDialog& dialog);

class CPlayerMatchMemberList {
public:
    enum : int32_t { kModeView = 1, kModeKick = 2, kModeProfile = 5 };
    enum : int32_t { kCloseNone = 0, kCloseKicked = 1, kCloseCancel = 2 };
    static constexpr int32_t kSeats = 9;

    CPlayerMatchMemberList();
    ~CPlayerMatchMemberList();
    CPlayerMatchMemberList(const CPlayerMatchMemberList&) = delete;
    CPlayerMatchMemberList& operator=(const CPlayerMatchMemberList&) = delete;

    void Reset();
    void Open(int32_t openMode);
    void Update(CNetworkRoom& room);
    void Draw(const CNetworkRoom& room) const;
    void Close();
    // Marks the list closed at once (no fade), with its profile panel and kick dialog: the room is
    // being left under it.
    void CloseNow();
    // Opens the information panel on the member under the cursor and starts the download of the
    // member's profile: true when it did.
    bool SelectMember(CNetworkRoom& room);
    // True while the information panel is up.
    [[nodiscard]] bool ProfilePanelOpen() const { return profile.IsRunning(); }
    // One move by (page, row) over `seatCount` seats: seats beyond the count are skipped, the row
    // wraps at 0 and 8. True when the position changed. With no seat in use nothing moves.
    bool MoveCursor(int32_t pageStep, int32_t rowStep, int32_t seatCount);
    [[nodiscard]] bool IsOpen() const { return window.state != 0; }
    [[nodiscard]] bool KickDialogActive() const { return kick.active != 0; }

    CNetworkFadeWindow window;
    int32_t mode = 0;
    uint8_t selectable = 0;
    int32_t page = 0;
    int32_t row = 0;
    int32_t closeResult = kCloseNone;
    CPlayerMatchKickDialog kick;
    // The information panel on the chosen member; its profile button opens the member's storefront
    // page, and once it has closed the list takes its keys back.
    CRoomMemberProfileDialog profile;
    // The cursor animation on the selected row; drawing only shows its tracks.
    mutable CSceneDlgCursor cursor;

private:
    // Brings the row back below the seat count.
    void ClampRow(int32_t seatCount);
    void StartClosing();
};
