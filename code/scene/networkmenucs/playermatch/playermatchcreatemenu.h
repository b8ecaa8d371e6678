// The room creation menu: fourteen rows (start, the room name, a comment and eleven room rules)
// remembered in the network save block; the room name and the comment are typed in the online
// text entry, the room name checked against the banned words. The owner reads the rows once the
// menu confirmed and builds the room from them.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene/networkmenucs/playermatch/playermatchsettingmenuprocess.h"

class CPlayerMatchRootCreateMenuProcess final : public CPlayerMatchSettingMenuProcess<CPlayerMatchCreateMenuPanel> {
public:
    enum : int32_t { kNameEntry = kFirstOwnState, kCommentEntry, kErrorDialog, kConfirmed };
    enum : int32_t { kRowName = 1, kRowComment = 2, kRowRoomSize = 3, kRowLimited = 9, kRows = 14 };
    static constexpr size_t kNameBytes = 256;

    // The default room name made of a storefront display name (UTF-8): at most 16 characters,
    // every character from code 128 up shown as "*"; a name with a banned word or a phone number
    // becomes a single blank.
    [[nodiscard]] static std::string MakeDefaultRoomName(const std::string& displayName);

    // Opens the menu, or finishes at once with the remembered rows (result 1).
    void Open(PlayerMatchMenuOpen how, bool skipFade, const std::string& displayName);
    void Reset() override;

    // The owner switched away: everything closes at once and the menu finishes as backed out of.
    void AbortNow() { FinishNow(2); }
    // Once a frame while the owner shows the menu: the list with the typed texts, the help panel
    // while the list has the input, the error dialog of a refused name.
    void DrawMenu();

    // The rows' options, the room name and the comment as they are now.
    [[nodiscard]] PlayerMatchCreateRows Rows() const;
    [[nodiscard]] const char* RoomName() const { return roomName_; }
    [[nodiscard]] const char* Comment() const { return comment_; }
    // The text of the room-name or comment row as shown (with the caret while typing).
    [[nodiscard]] const std::string& ShownText(int32_t which) const { return which == 0 ? nameShown_ : commentShown_; }

    uint8_t confirmedByStart = 0;

private:
    // The start row stays on top while the rules scroll.
    [[nodiscard]] int32_t PinnedRows() const override { return 1; }
    void OpenPanel() override;
    void OnEnter() override { confirmedByStart = 0; }
    void BeforeFrame() override;
    bool CloseOnRequest() override { return LeaveOnRequest(true); }
    // An abort closes (at once when `abortClosesNow`), a request to leave backs out; false when
    // neither is pending.
    bool LeaveOnRequest(bool abortClosesNow);
    void Confirm() override;
    bool DecideRow(int32_t row) override;
    void StepOwnState() override;
    void StoreRows() override;

    void BuildRows();
    void RestoreSettings();
    void LimitRows();
    void OpenEntry(int32_t which);
    void PollTextEntry();

    int32_t lastDialog_ = 0;
    int32_t entryWhich_ = 0;  // 0 the room name, 1 the comment
    char roomName_[kNameBytes] = {};
    char comment_[kNameBytes] = {};
    std::string nameShown_, commentShown_;
};
