// The online menu's states and the kinds it is entered with. The state values are the numbers the
// pad script's "online" word shows and the entry values those of the scene's entry table, so both
// stay as they are.
#pragma once

#include <cstdint>
#include <iosfwd>

enum class OnlineMenuState : int32_t {
    kFailed = -1,
    kIdle = 0,
    kLoading = 1,
    kOpeningFade = 2,
    // Waits behind the room connection notice until the room a resumed match needs is back.
    kRoomNotice = 3,
    kInvitationNotice = 4,
    kSignIn = 5,
    // Entered for a kind that runs no screen: the menu rests until it is reset.
    kResting = 6,
    kProfileUpload = 10,
    kTopMenu = 12,
    kDisconnectNotice = 13,
    kClosingFade = 15,
    kMatching = 16,
    kPlayerMatch = 17,
    // The top menu opens again on the next frame unless a problem leaves first.
    kReopeningTopMenu = 18,
    kRankingList = 19,
    kReplayViewer = 20,
    kReplayList = 21,
    // The leave sequence: running work ends, the leave dialog shows, the session closes.
    kLeaveFinishingWork = 23,
    kLeaveDialog = 24,
    kLeaveClosingSession = 25,
    kUploadFailedNotice = 27,
};

// Written as its number, the number the pad script shows.
std::ostream& operator<<(std::ostream& out, OnlineMenuState state);

// Where the menu is entered or resumed (see ChooseNetworkMenuEntryKind).
enum class NetworkMenuEntry : int32_t {
    // No entry applies: the menu does not start.
    kNone = -1,
    kFresh = 0,
    kResting = 1,
    kAfterMatch = 2,
    kAfterRoomMatch = 3,
    kRoomResumed = 4,
    kRoomRestarted = 5,
    kTopMenuAfterReplay = 6,
    kRankingAfterReplay = 7,
    kReplayViewerAfterReplay = 8,
    kRoomAfterBattle = 9,
    kRoomAfterWatching = 10,
    kRoomAfterWatchReturn = 11,
    kAfterTraining = 12,
};

// The layer of the menu's dialogs; the loading animation of a leave shows on it as well.
constexpr int32_t kNetworkMenuDialogLayer = 200;

// What a frame of the menu's state machine returns: kStay while the menu runs, else how the scene
// leaves (the values are those of the scene's exit kinds).
enum class NetworkMenuResult : int32_t {
    kFailed = -1,
    kStay = 0,
    kToBattle = 1,
    kToReplay = 2,
    kToRoomResumed = 3,
    kToRoomRestarted = 4,
    kToTraining = 5,
    kToCharacterSelectFromRoom = 6,
    kToCharacterSelect = 7,
    kToTitle = 8,
};
