// The room creation menu: fourteen rows (start, the room name, a comment and eleven room rules)
// remembered in the network save block; the room name and the comment are typed in the online
// text entry, the room name checked against the banned words. The owner reads the rows once the
// menu confirmed and builds the room from them.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchmenulook.h"
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"

class CPlayerMatchRootCreateMenuProcess final : public CPlayerMatchRootConfigMenuProcessBase {
public:
    enum : int32_t { kIdle = 0, kOpening = 1, kWaitingShow = 2, kWindowOpening = 3, kInput = 4, kNameEntry = 5,
                     kCommentEntry = 6, kErrorDialog = 7, kClosing = 8, kClosingNow = 9, kConfirmed = 10,
                     kFinished = 11 };
    enum : int32_t { kRowStart = 0, kRowName = 1, kRowComment = 2, kRowRoomSize = 3, kRowLimited = 9, kRows = 14 };
    static constexpr size_t kNameBytes = 256;

    // The default room name made of a storefront display name (UTF-8): at most 16 characters,
    // every character from code 128 up shown as "*"; a name with a banned word or a phone number
    // becomes a single blank.
    [[nodiscard]] static std::string MakeDefaultRoomName(const std::string& displayName);

    // Mode 0 opens the menu; mode 1 finishes at once with the remembered rows (result 1).
    void Open(int32_t mode, int32_t callerValue, bool skipFade, const std::string& displayName);
    void Reset();

    void Enter(bool resume) override;
    void RequestExit() override { exitRequest_ = 1; }
    bool Update() override;
    void Show() override;
    [[nodiscard]] bool IsIdle() const override { return state_ == kIdle || state_ == kFinished; }
    [[nodiscard]] int32_t GetResult() const override { return result_; }
    [[nodiscard]] bool IsFinished() const override { return state_ == kFinished; }
    // Not in a transition: neither opening, opening its window nor closing.
    [[nodiscard]] bool IsSettled() const
    {
        return state_ != kOpening && state_ != kWindowOpening && state_ != kClosing && state_ != kClosingNow;
    }
    // The owner switched away: everything closes at once and the menu finishes as backed out of.
    void AbortNow();
    // Once a frame while the owner shows the menu: the list with the typed texts, the help panel
    // while the list has the input, the error dialog of a refused name.
    void DrawMenu();

    // The rows' options, the room name and the comment as they are now.
    [[nodiscard]] PlayerMatchCreateRows Rows() const;
    [[nodiscard]] const char* RoomName() const { return roomName_; }
    [[nodiscard]] const char* Comment() const { return comment_; }
    [[nodiscard]] int32_t State() const { return state_; }
    CNetworkConfigItemList& List() { return menu_.list; }
    // The text of the room-name or comment row as shown (with the caret while typing).
    [[nodiscard]] const std::string& ShownText(int32_t which) const { return which == 0 ? nameShown_ : commentShown_; }
    // The text entry, for the owner's frame and for tests.
    CNetworkMenuImeDialog& TextEntry() { return menu_.entry; }
    CPlayerMatchMenuLook<CPlayerMatchCreateMenuPanel>& Look() { return menu_.look; }

    uint8_t confirmedByStart = 0;

private:
    void BuildRows();
    void RestoreSettings();
    void StoreSettings();
    void LimitRows();
    void StepInput();
    void Confirm();
    void OpenEntry(int32_t which);
    void PollTextEntry();
    void BeginClose(bool immediate);
    void StepClosing();

    int32_t state_ = kIdle;
    int32_t mode_ = 0;
    int32_t lastDialog_ = 0;
    uint8_t exitRequest_ = 0;
    int32_t callerValue_ = 0;
    int32_t result_ = 0;
    int32_t pendingResult_ = 0;
    int32_t entryWhich_ = 0;  // 0 the room name, 1 the comment
    int32_t caretCounter_ = 0;
    bool caretShown_ = true;
    CPlayerMatchSettingMenu<CPlayerMatchCreateMenuPanel> menu_;
    char roomName_[kNameBytes] = {};
    char comment_[kNameBytes] = {};
    std::string nameShown_, commentShown_;
};
