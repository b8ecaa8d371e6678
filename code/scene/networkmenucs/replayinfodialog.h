// The centred window that describes one replay before it is watched or saved: the match date, the
// uploader or the viewer's own text line, the two players (as player cards, or as avatars with
// their character names) and up to three choices (save, watch, back). It shows a replay match
// record in place, without copying it; its owner reads the two taken choices once the window has
// finished closing. The avatars are the dialog's own, set up from the record's players in their
// looks, unless the owner lends its own (the replay viewer lends its list rows' avatars).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/scenedlgbase.h"

// What the dialog reads of the pads in one frame.
struct ReplayInfoDialogInput {
    bool confirm = false;
    bool cancel = false;
    bool button0 = false;  // pressed this frame: toggles the marker on the highlighted side
    int32_t direction = 0;  // 8 up, 2 down, else none
};

class CPadState;

// The two players' avatars an owner lends the dialog, set up in their looks (null: that side has
// none). The owner keeps them alive while the dialog is set up with them.
using ReplayInfoAvatars = std::array<CNetworkAvatar*, 2>;
// The dialog's input out of a pad snapshot the owner has read.
[[nodiscard]] ReplayInfoDialogInput ReplayInfoDialogInputOf(const CPadState& pad);

class CReplayInfoDialog {
public:
    enum State : int32_t { kClosed, kOpening, kShown, kClosing, kFinished };
    // The choice rows.
    enum Row : int32_t { kRowFirst, kRowSecond, kRowBack };

    virtual ~CReplayInfoDialog() = default;

    // Modes: 0 the profile board with saving, 1 and 2 without, 3 the replay viewer with its own
    // text line, 4 the replay viewer without.
    void Setup(const CReplayMatchInfo* source, int32_t mode, bool saveAllowed, const char* extraText,
               const ReplayInfoAvatars& avatars = {});
    // Takes the record and sets each side's own avatar up from its player (character and look).
    void SetReplay(const CReplayMatchInfo* source);
    void Open();
    // Opens again on the kept record with the choices cleared (after a save or a playback).
    void Reopen();
    // Close and Reset also let the own avatars go (they borrow the online menu's avatar
    // graphics, which their owner releases after the dialog).
    void Close();
    void Reset();
    // One frame; true while busy (opening, shown, closing and the frame that finishes).
    bool Update(const ReplayInfoDialogInput& input);
    void Draw(int32_t layer);

    [[nodiscard]] bool DrawsAvatars() const;
    // The avatar the players' part draws for a side: only one the owner lends (the replay viewer's
    // row); null when none is lent, so the profile board's dialog draws no avatars.
    [[nodiscard]] const CNetworkAvatar* ShownAvatar(int32_t side) const;
    // Each side's avatar the dialog loads itself for its record, in the player's look.
    [[nodiscard]] const CNetworkAvatar& OwnAvatar(int32_t side) const;
    [[nodiscard]] bool HasHighlightSide() const;
    // 0 for the first help line (a highlighted side), 1 for the second.
    [[nodiscard]] int32_t HelpTextIndex() const { return HasHighlightSide() ? 0 : 1; }
    [[nodiscard]] bool RowPresent(int32_t row) const;
    // The top of the players' part, under the date and the uploader or extra line.
    [[nodiscard]] int32_t PlayersTop() const;
    // The y of each row's text, or -1 for a hidden row.
    [[nodiscard]] std::array<int32_t, 3> RowYs() const;
    [[nodiscard]] int32_t WindowHeight() const;

    int32_t state = kClosed;
    float fade = 0.0f;
    bool firstChoice = false, pendingFirst = false;
    bool secondChoice = false, pendingSecond = false;
    int32_t row = 0;
    bool highlightShown = false;
    bool openFlag = false;
    bool saveAllowed = false;
    int32_t mode = 0;
    const CReplayMatchInfo* source = nullptr;
    std::string extraText;
    ReplayInfoAvatars extraAvatars{};
    // The key guide at the bottom of the screen (the help text for the record) and the cursor
    // animation over the chosen row.
    CNetworkMenuHelpBar helpBar;
    CSceneDlgCursor rowCursor;

private:
    void StartClosing();
    void RefreshAvatars();
    void MoveRow(int32_t step);
    void DrawContent(int32_t layer);
    // The cursor stands on the chosen row's text.
    void PlaceRowCursor();
    // The lent avatars with their character names and the versus picture, below the players' top.
    void DrawAvatars(int32_t top, int32_t layer) const;

    // The card key each side's card slot was last built for (drawing builds the cards).
    mutable std::array<std::array<uint32_t, 4>, 2> cardKeys_{};
    // Each side's own avatar, loaded for the record and released on close.
    std::array<CNetworkAvatar, 2> avatars_;
};
