// The controller behind the online profile screen and the replays of the online lists. Opened on
// the local player it shows the player's own profile (the top menu's button 0); opened on an entry
// of the rankings or of the replay lists it opens the storefront overlay's page of that player, or,
// for an entry that carries a registered replay, asks at once whether to download it. A replay is
// downloaded (the player's cloud data slot 2, or the large data attached to a leaderboard entry),
// decoded within the bytes received, described by the replay information dialog, then saved
// locally or handed to its owner for playback.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/scene/networkmenucs/ranking/playerinfopanel.h"
#include "code/scene/networkmenucs/ranking/replaysearchconditions.h"
#include "code/scene/networkmenucs/replayinfodialog.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "code/scene/networkmenucs/resources/cards/profileboardrecord.h"
#include "network/profile/networkmatchlog.h"

class CNetworkLeaderboardQuery;
class CNpCppWebApiLeaderboardsGetLargeDataByObjectId;

// Where a replay of another player comes from.
enum : int32_t { kReplayFromCloud = 0, kReplayFromLargeData = 1 };

class CReplayBoard {
public:
    // Board states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kList = 3;  // the profile shown
    static constexpr int32_t kQuestion = 7;
    static constexpr int32_t kCloudDownload = 8;
    static constexpr int32_t kLargeDownload = 9;
    static constexpr int32_t kFailure = 10;
    static constexpr int32_t kOtherVersion = 11;
    static constexpr int32_t kInfoDialog = 12;
    static constexpr int32_t kSaving = 13;
    static constexpr int32_t kAfterSave = 14;
    static constexpr int32_t kHandedOver = 16;
    static constexpr int32_t kOverlay = 21;
    static constexpr int32_t kFilter = 22;
    static constexpr int32_t kClosed = 23;

    // The play buffer: the record's image at 0, the input data at 632 (at most 30,720 bytes), the
    // local time of the hand-over at 31,352.
    static constexpr size_t kPlayBufferBytes = 31368;
    static constexpr size_t kPlayInputAt = 632;
    static constexpr size_t kPlayTimeAt = 31352;
    // The most a cloud slot download may bring.
    static constexpr size_t kCloudDownloadLimit = 31744;
    // The leaderboard table slot of the large-data request.
    static constexpr int32_t kLargeDataSlot = 5;

    CReplayBoard();
    ~CReplayBoard();
    CReplayBoard(const CReplayBoard&) = delete;
    CReplayBoard& operator=(const CReplayBoard&) = delete;

    int32_t state = kIdle;
    uint8_t active = 0;
    // Set when a replay was handed over for playback.
    uint8_t watchRequested = 0;
    // Open at the jump state (jumpByte), or closed (inactiveByte), instead of the list.
    uint8_t jumpByte = 0;
    uint8_t inactiveByte = 0;
    int32_t jumpState = kList;
    uint8_t pageByte = 0;
    uint8_t infoPanelClosed = 0;

    // The player shown.
    uint64_t targetAccount = 0;
    char targetText[64] = {};
    // 0-4 from the caller (4 the local player), -1 none.
    int32_t profileKind = -1;
    int32_t source = kReplayFromCloud;
    CNetworkLeaderboardQuery* destination = nullptr;
    bool replayAvailable = false;
    bool replayDisabled = false;
    bool saveAllowed = false;
    bool ownProfile = false;
    bool closeRequested = false;
    bool closeAfterAction = false;
    bool reopenAfterPlayback = false;
    bool recordKept = false;

    std::vector<uint8_t> downloadBuffer;
    CReplayMatchInfo record;
    // Where the decoded input data lies in the download buffer.
    size_t inputAt = 0;
    size_t inputLength = 0;
    CReplayInfoDialog infoDialog;
    // The shown profile: the local player's while the board shows the own profile.
    CNetworkPlayerInfoPanel panel;
    std::vector<uint8_t> playBuffer;
    // The profile's match statistics narrowed by the filter the player chose.
    ReplaySearchConditions filter;
    bool filterApplied = false;
    CNetworkMatchLog statistics;
    CReplaySearchConditionWindow filterWindow;
    // Rebuilt every frame while the profile is shown.
    CNetworkProfileBoardRecord displayRecord;

    void Reset();
    // The local player's own profile (state 3). True when the player has a registered replay.
    bool Open();
    // Opens in the given state (the list, the closed state or the jump state).
    void OpenAt(int32_t boardState);
    // Another player's entry: with `openOverlay` the storefront page of the player (state 21);
    // with `askAtOnce` and a replay to offer, the download question (state 7); otherwise the board
    // stays idle. With source 1 and `prepareBuffer` the destination gets a 31,368-byte buffer.
    void OpenForUser(uint64_t account, int32_t kind, int32_t replaySource, CNetworkLeaderboardQuery* record,
                     bool prepareBuffer, bool openOverlay, bool askAtOnce);
    void Update();
    // The board on `layer` (its dialogs 30 above); with `skip` only the replay save dialog, when it
    // is up.
    void Draw(int32_t layer, bool skip = false);
    void ResetPlayerInfo() { infoPanelClosed = 0; }
    void ClosePlayerInfo() { infoPanelClosed = 1; }
    void Close();
    // Ends the board once what runs has stopped: no failure notice is shown from now on.
    void RequestClose();
    // Playback of the handed-over replay has ended: the dialog again, the profile or closed.
    void ReturnFromPlayback();
    // The play buffer's record, as the replay playback reads it.
    [[nodiscard]] const uint8_t* PlayRecord() const { return playBuffer.data(); }

private:
    void OpenUserProfile();
    void AskForReplay();
    void UpdateQuestion();
    void UpdateCloudDownload();
    void UpdateLargeDownload();
    void UpdateNotice();
    void UpdateInfoDialog();
    void UpdateSaving();
    void UpdateFilter();
    void UpdateProfile();
    bool RequestReplayData();
    // Decodes the download buffer into the record and opens the information dialog; with the
    // version check another version asks first (state 11). A refused blob shows the failure.
    void ParseReplayData(bool reopen, bool checkVersion);
    void SetUpDialog();
    void Fail();
    void BackToProfile();
    void HandOverForPlayback(bool reopen);
    void ReleaseLargeData();

    // The large-data request of the leaderboard table's slot while this board's runs; null when
    // the slot holds none (anymore).
    [[nodiscard]] CNpCppWebApiLeaderboardsGetLargeDataByObjectId* LargeDataRequest() const;

    bool largeDataRunning_ = false;
    bool cloudRunning_ = false;
    bool overlaySeen_ = false;
    // The dialog of state 10 or 11 was answered with its confirming choice.
    bool noticeConfirmed_ = false;
};
