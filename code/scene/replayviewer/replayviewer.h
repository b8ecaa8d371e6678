// The replay viewer (scene 46): the list of saved replays with filters (all, protected, by
// character), protection, deletion after a question, the replay's information and its playback
// through the versus screen. `CReplayViewerList` is the list object; the scene's frame function
// creates it on entry and drives it, and an online menu can host the same object embedded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "code/scene/networkmenucs/replayinfodialog.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netslidecursors.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/loading/sceneloader.h"

constexpr int32_t kSceneReplayViewerId = 46;
constexpr int32_t kReplayViewerTextCount = 31;
// The rows drawn at most (the cursor stays within the first eight).
constexpr int32_t kReplayViewerRowsDrawn = 10;

class CReplayViewerList {
public:
    // 0 running, -1 leave, -2 play the selection.
    static constexpr int32_t kRunning = 0, kLeave = -1, kPlay = -2;

    explicit CReplayViewerList(bool embedded = false);
    virtual ~CReplayViewerList();
    CReplayViewerList(const CReplayViewerList&) = delete;
    CReplayViewerList& operator=(const CReplayViewerList&) = delete;

    void StartLoadThread();
    int32_t Update();
    int32_t Draw();
    void Release();

    // The text of line n of the viewer's text file; null when the line's first cell is empty or the
    // file was not read.
    [[nodiscard]] const char* Text(int32_t n) const;
    // The name shown in side s's block of a row (null: none), by kind and the kind-caption toggle.
    // A rank caption lives in one buffer until the next call.
    [[nodiscard]] const char* PlayerNameText(const uint8_t* record, int side) const;

    int32_t state = 0;
    int32_t count = 0;
    int32_t result = kRunning;
    uint8_t playChosen = 0;
    uint8_t modified = 0;
    // The collection has been read into the buffer (the list is drawn from then on).
    uint8_t recordsRead = 0;
    uint8_t listShown = 0;
    uint8_t showWinner = 0;
    uint8_t kindCaption = 0;
    uint8_t stopRequest = 0;
    uint8_t helpBarOpen = 0;
    bool embedded = false;
    int32_t stateFrames = 0;
    int32_t frameCounter = 0;
    uint8_t* recordToDelete = nullptr;
    CSceneMessageDlg dialog;
    // The selected replay described before it is played and the record it reads; it shows the
    // selected row's two avatars.
    CReplayInfoDialog infoDialog;
    CReplayMatchInfo infoRecord;
    // Each shown row's avatars, one per side, set up from the row's record as the row is drawn
    // (drawing plays their motions, hence mutable).
    mutable std::array<std::array<CNetworkAvatar, 2>, kReplayViewerRowsDrawn> rowAvatars;
    // The cursor over the selected row (it fades in over 7 frames and slides to a row in 5) with
    // the marks of the rows shown, and the key guide at the bottom of the screen.
    mutable CNetworkReplayCursor cursor;
    mutable CNetworkMenuHelpBar helpBar;

    // The loader's outputs, read by the game thread once it has ended.
    std::string textBuffer;
    std::array<std::string, kReplayViewerTextCount> texts;
    std::array<bool, kReplayViewerTextCount> textPresent{};

private:
    void SetState(int32_t next);
    void OpenDialog(int32_t kind, int32_t text, int32_t next);
    void OpenInfoDialog();
    void MoveCursor();
    void Browse();
    bool DialogClosed(CSceneMessageDlg& d) const;
    void Leave();
    // The disconnect watch runs for an online replay (the player agreed to connect).
    [[nodiscard]] bool OnlineReplay() const;
    // Leaves; while the watch runs, through its disconnect notice first (state 13).
    void LeaveOrOnlineLeave();
    void DrawBody(int32_t layer) const;
    void DrawRow(const uint8_t* record, int32_t shownRow, int32_t y, uint32_t colour, int32_t layer,
                 int32_t number) const;
    void DrawPlayer(const uint8_t* record, CNetworkAvatar& avatar, int side, int32_t y, uint32_t colour,
                    int32_t layer) const;
    // Side s's online name in the name column: the storefront's name of the side's account,
    // squeezed to the column's width.
    void DrawOnlineName(const uint8_t* record, int side, int32_t x, int32_t y, int32_t layer) const;
    // The shown row's avatars set up from its record's players (character and look).
    void SetUpRowAvatars(int32_t shownRow, const CReplayMatchInfo& players) const;

    CSceneJobThread loader_;
};

// The frame function of scene 46. Returns 1.
int32_t ReplayViewerProc();
// The embedded form an online menu drives.
void OpenReplayViewerEmbedded();
int32_t UpdateReplayViewerEmbedded();
void DrawReplayViewer();
void ReleaseReplayViewer();
void RequestReplayViewerStop();
// At exit: the list object and the viewer's record buffer are freed.
void ReleaseReplayViewerList();

// The date text of a record ("%04d/%02d/%02d %02d:%02d"); drawn at (x, y) unless the layer is
// negative; returns its width.
int32_t DrawReplayDate(const uint8_t* record, int32_t x, int32_t y, uint32_t colour, int32_t layer);
[[nodiscard]] std::string ReplayDateText(const uint8_t* record);
// The x of the date column and of its heading.
constexpr int32_t GetReplayDateColumnX() { return 829; }
// Alpha and red kept, green scaled by 232/255 and blue by 96/255.
[[nodiscard]] uint32_t ReplayGoldTint(uint32_t colour);
