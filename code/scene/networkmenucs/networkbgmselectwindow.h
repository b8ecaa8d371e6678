// The window in which the player chooses the music of the online lobby and rooms from the online
// BGM list. Confirming an entry previews it: its stream opens on the BGM preview loader and plays
// when the load has finished. The choice lives in the online menu's music words while the window
// is open; when it closes it is written into the stored menu music.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netfadewindow.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CPadState;

class CNetworkBgmSelectWindow {
public:
    enum State : int32_t { kIdle = 0, kOpening = 1, kChoosing = 2, kPreviewing = 3, kClosing = 4, kDone = 5 };

    CNetworkBgmSelectWindow();
    void Reset();
    // Opens on the list entry of the current music request (entry 0 when it is not listed). The
    // mode chooses the guide text. Nothing happens while the window is still on screen.
    void Open(int32_t mode);
    // One frame; false when idle or done.
    bool Update();
    void Draw();
    // Asks a busy window to close at its next chance.
    void RequestClose();
    // Writes the choice into the stored menu music; the window is done.
    void Finish();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] bool IsBusy() const { return state_ != kIdle && state_ != kDone; }
    // The list index whose music the row stands for.
    [[nodiscard]] int32_t RowValue() const { return rowValue_; }
    // The list index under the cursor.
    [[nodiscard]] int32_t CursorEntry() const { return entryCursor_.Selected(); }
    // White for the entry the row stands for, else the colour of an entry not chosen yet.
    [[nodiscard]] uint32_t EntryColour(int32_t entry) const;

private:
    void UpdateChoosing();
    void MoveEntryCursor(const CPadState& pad);
    void UpdatePreview();
    void Preview(int32_t row, int32_t entry, bool decided);
    void Cancel();
    void StartClosing();
    void StopPreview();
    void ReleaseCursor();
    [[nodiscard]] bool EntryExists(int32_t entry) const;

    CNetworkFadeWindow window_;
    int32_t state_ = kIdle;
    int32_t mode_ = 0;
    int32_t rowValue_ = 0;
    // The entry whose preview is loading, taken as the row value once it plays.
    int32_t previewEntry_ = 0;
    // The row of the last preview (0), or -1 after a stop.
    int32_t previewSide_ = -1;
    uint8_t changed_ = 0;
    uint8_t closeRequest_ = 0;
    uint8_t decided_ = 0;
    // Over the BGM list, one entry shown: scroll + row is the entry on the window's row.
    CNetworkListCursor entryCursor_;
    // The highlight of the window's one row.
    CSceneDlgCursor cursor_;
    uint8_t cursorLoaded_ = 0;
};
