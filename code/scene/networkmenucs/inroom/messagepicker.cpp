/*
 * Steps and draws a window for picking one message out of a table of categories, and keeps a
 * bounded log of message lines. The window goes through opening, input and closing, moved on by
 * Update; a confirm stores the choice and starts the closing, and TakeResult hands that choice out
 * once. While a network dialog is up, Update steps only that dialog and the window stands still.
 * The log shares no state with the window.
 */
#include "code/scene/networkmenucs/inroom/messagepicker.h"

#include <algorithm>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"
#include "code/scene_sub/syswindow.h"
#include "network/room/networkroom.h"

namespace {

constexpr int32_t kPickerOpenHeight = 572;
constexpr int32_t kPickerMoveFrames = 7;
constexpr int32_t kPickerHelpMessage = 23;
constexpr int kPickerPageRightButton = 4, kPickerPageLeftButton = 5, kPickerCloseButton = 0;
// A held page button steps again on held frames 24, 28, 32 and so on.
constexpr int32_t kPickerRepeatStart = 24, kPickerRepeatEvery = 4;
constexpr int32_t kPickerRowGap = 36, kPickerFirstRowY = 192, kPickerTitleY = 131;
// The cursor over a row, the widest of the dialog cursors but one.
constexpr int32_t kPickerCursorStyle = 2, kPickerCursorY = 204;
// One dot per category: 16 x 16 from the second system sheet, 28 pixels apart, the current one lit.
constexpr int32_t kPickerDotSize = 16, kPickerDotPitch = 28, kPickerDotY = 162;
constexpr int32_t kPickerDotSourceY = 496, kPickerDotSourceX = 480, kPickerDotCurrentSourceX = 496;
// A message with a sound carries the speaker mark of the online icon sheet before its text.
constexpr int32_t kPickerSoundIconRight = 603, kPickerSoundIconDrop = 187 - 192;
// The scroll bar beside more than 12 rows.
constexpr int32_t kPickerBarX = 1230, kPickerBarY = 188, kPickerBarHeight = 432;

bool PickerHeld(const CPadState& pad, int button) { return pad.Button(button) != 0; }
bool PickerPressed(const CPadState& pad, int button) { return (pad.Button(button) & kPadButtonPressed) != 0; }

int32_t RowsOf(const NetworkMessageTable& table, int32_t page)
{
    // A page outside the table counts as empty, so no category is read past the end.
    if (page < 0 || page >= table.categoryCount) return 0;
    return table.categories[size_t(page)].messageCount;
}

// Another member is away on a screen of its own: the room cannot take a message now.
bool OtherMemberBusy(const CNetworkRoom& room)
{
    for (int32_t r = 0; r < kRoomRows; ++r) {
        if (r == room.LocalIndex()) continue;
        const CRoomMemberConnection& row = room.Row(r);
        if (row.InUse() && row.activityA) return true;
    }
    return false;
}

}

void CRoomMessageSelectWindow::Reset()
{
    resultReady = 0;
    state = kClosed;
    open = 0;
    layer = kLayer;
    page = pageRepeat = chosenPage = chosenRow = 0;
    cursor.InitWithMode(1);
    helpBar.Clear();
    height.Clear();
    ReleaseNetworkDialogCursor(cursorAnime);
    scrollPulse = 0;
}

void CRoomMessageSelectWindow::Open()
{
    // A call while the window is open is ignored. page is left alone here, so the window comes
    // back on the category last shown, with the cursor on its first row.
    if (open) return;
    height.Clear();
    resultReady = 0;
    pageRepeat = 0;
    cursor.InitWithMode(1);
    cursor.SetCursor(0);
    ReleaseNetworkDialogCursor(cursorAnime);
    cursorAnime.SetStyle(kPickerCursorStyle);
    cursorAnime.visible = 1;
    helpBar.Open(kPickerHelpMessage, layer + 1, true, HelpBarAlign::kRight);
    height.Start(0, kPickerOpenHeight, kPickerMoveFrames);
    open = 1;
    state = kOpening;
}

void CRoomMessageSelectWindow::StepMovers()
{
    cursorAnime.Update();
    helpBar.Update();
    height.Update();
}

void CRoomMessageSelectWindow::StartClosing()
{
    // The height runs back the way it came; Update waits in kClosing until it is back at the start
    // and the help bar has closed.
    height.StartReturn();
    helpBar.Close();
    state = kClosing;
}

bool CRoomMessageSelectWindow::Update(const CNetworkRoom& room, const NetworkMessageTable& table)
{
    // This also handles the busy notice from StepInput. Returning before the switch keeps the
    // press that answers the dialog from reaching the window as well.
    if (IsNetworkDialogActive()) {
        if (StepInRoomDialog() >= 0) CloseNetworkDialog();
        return open != 0;
    }
    switch (state) {
    case kOpening:
        StepMovers();
        // Input starts only when both the window and the help bar have arrived, whichever takes
        // longer.
        if (height.state == CDestinationMover::State::kAtEnd && helpBar.state == NetworkPanelPhase::kShown) state = kOpen;
        break;
    case kOpen: StepInput(room, table); break;
    case kClosing:
        StepMovers();
        if (height.state == CDestinationMover::State::kBackAtStart && helpBar.state == NetworkPanelPhase::kClosed) {
            open = 0;
            state = kDone;
        }
        break;
    default: break;
    }
    return open != 0;
}

// pageRepeat counts the held frames and its sign gives the direction, so going straight from one
// button to the other starts again at 1 or -1 and counts as a fresh press. With both held, right
// wins.
void CRoomMessageSelectWindow::StepPageButtons(bool right, bool left, int32_t pageCount)
{
    if (right) {
        pageRepeat = pageRepeat > 0 ? pageRepeat + 1 : 1;
    } else if (left) {
        pageRepeat = pageRepeat < 0 ? pageRepeat - 1 : -1;
    } else {
        pageRepeat = 0;
        return;
    }
    // Without categories a press to the left would wrap to page -1.
    if (pageCount <= 0) return;
    const int32_t held = pageRepeat > 0 ? pageRepeat : -pageRepeat;
    const bool first = held == 1;
    if (!first && (held < kPickerRepeatStart || held % kPickerRepeatEvery != 0)) return;
    const int32_t before = page;
    int32_t next = page + (right ? 1 : -1);
    // A fresh press wraps round; a held button stops at the ends.
    if (next >= pageCount) next = first ? 0 : pageCount - 1;
    // With 5 pages, a fresh press to the left on page 0 gives -1 and lands on page 4; a button
    // held to frame 24 there is put back to 0.
    if (next < 0) next = first ? pageCount - 1 : 0;
    page = next;
    // The cursor goes to the top even when the page stays the same, as at an end or with a single
    // page; the sound needs a real change.
    cursor.SetCursor(0);
    if (page != before) PlayCursorSe();
}

void CRoomMessageSelectWindow::StepInput(const CNetworkRoom& room, const NetworkMessageTable& table)
{
    cursorAnime.Update();
    helpBar.Update();
    CPadState pad;
    ReadMenuPad(pad);
    const int32_t rows = RowsOf(table, page);
    if (rows > 0) cursor.Update(std::min(rows, kVisibleRows), rows);
    StepPageButtons(PickerHeld(pad, kPickerPageRightButton), PickerHeld(pad, kPickerPageLeftButton), table.categoryCount);
    if (pad.IsConfirm(1)) {
        PlayDecideSe();
        // A refusal stores no result and leaves the window open, so the member can confirm again
        // once the notice is gone.
        if (OtherMemberBusy(room)) {
            ShowNetworkDialog(kBusyDialog, 0, layer + 1);
            return;
        }
        resultReady = 1;
        chosenPage = page;
        chosenRow = rows > 0 ? cursor.Selected() : 0;
        StartClosing();
        return;
    }
    // Closing this way leaves resultReady at 0, so TakeResult goes on returning -1.
    if (pad.IsCancelPressed() || PickerPressed(pad, kPickerCloseButton)) {
        PlayCancelSe();
        StartClosing();
    }
}

int32_t CRoomMessageSelectWindow::TakeResult(int32_t* pageOut, int32_t* rowOut)
{
    // The outputs are not written on -1; callers must look at the return value before using them.
    if (resultReady != 1) return -1;
    resultReady = 0;
    *pageOut = chosenPage;
    *rowOut = chosenRow;
    return 0;
}

void CRoomMessageSelectWindow::Draw(const NetworkMessageTable& table)
{
    if (state != kOpening && state != kOpen && state != kClosing) return;
    DrawNetworkWideWindow(height.position, height.alpha, layer);
    // Only the window's frame is drawn while it opens or closes; the texts, the cursor and the
    // help bar wait for kOpen.
    if (state != kOpen) return;
    const bool hasPage = page >= 0 && page < table.categoryCount;
    // The category title in the title yellow with the window's alpha.
    CNetworkTextStyle title;
    title.SetYellowAlpha(uint32_t(std::clamp(height.alpha, 0, 255)));
    title.Apply();
    DrawNetworkMenuTextCentered(640, kPickerTitleY, hasPage ? table.categories[size_t(page)].name : "", layer + 2);
    // Released right after the title, so the button labels and rows do not take on its yellow.
    title.Release();
    // The left label ends at x 525 and the right one starts at 755, each 115 pixels from the
    // centre at 640.
    DrawNetworkMenuText(525 - GetNetworkMenuTextWidth("%L1%"), kPickerTitleY + 1, "%L1%", layer + 2);
    DrawNetworkMenuText(755, kPickerTitleY + 1, "%R1%", layer + 2);
    // The clamp keeps the alpha within the top byte: 128 gives 0x80FFFFFF, and 300 is taken as
    // 255.
    const uint32_t alphaWhite = uint32_t(std::clamp(height.alpha, 0, 255)) << 24 | 0xFFFFFFu;
    DrawPageDots(table.categoryCount, alphaWhite);
    const int32_t rows = hasPage ? RowsOf(table, page) : 0;
    for (int32_t i = 0; i < kVisibleRows && cursor.scroll + i < rows; ++i) {
        const NetworkMessageRecord& record = table.categories[size_t(page)].messages[size_t(cursor.scroll + i)];
        const int32_t rowY = kPickerFirstRowY + i * kPickerRowGap;
        DrawNetworkSeparatorLine(640, rowY - 10, layer + 2);
        DrawNetworkMenuTextCentered(640, rowY, record.text, layer + 3);
        if (record.sound != -1) {
            // The text is centred on 640, so the mark's position moves with half its width: a text
            // 200 wide starts at 540 and its mark is placed at 503, 37 pixels before it.
            const int32_t x = kPickerSoundIconRight - GetNetworkMenuTextWidth(record.text) / 2;
            DrawChatSoundMarker(x, rowY + kPickerSoundIconDrop, layer + 3, alphaWhite);
        }
    }
    cursorAnime.x = 640;
    // cursorRow is the row within the window, not within the category, so scrolling does not move
    // the cursor: row 2 is at 204 + 72 = 276.
    cursorAnime.y = kPickerCursorY + cursor.cursorRow * kPickerRowGap;
    cursorAnime.layer = layer + 2;
    cursorAnime.Render();
    if (rows > kVisibleRows)
        DrawScrollBar(kPickerBarX, kPickerBarY, cursor.scroll, kVisibleRows, rows, kPickerBarHeight,
                      uint32_t(std::clamp(height.alpha, 0, 255)), scrollPulse++, layer + 2);
    helpBar.Draw();
}

void CRoomMessageSelectWindow::DrawPageDots(int32_t pageCount, uint32_t colour) const
{
    D3DTEX_ST* sheet = GetSystemSheet(kSheetWindowB);
    if (pageCount <= 0) return;
    const int32_t groupWidth = kPickerDotPitch * (pageCount - 1) + kPickerDotSize;
    for (int32_t i = 0; i < pageCount; ++i) {
        // The group is centred on 640. Five pages are 28 * 4 + 16 = 128 wide, which puts the dots'
        // centres at 584, 612, 640, 668 and 696.
        const int32_t centreX = 640 - groupWidth / 2 + kPickerDotSize / 2 + kPickerDotPitch * i;
        const int32_t sourceX = i == page ? kPickerDotCurrentSourceX : kPickerDotSourceX;
        QueueSheetRect(GetWindowSink(), sheet, centreX - kPickerDotSize / 2, kPickerDotY - kPickerDotSize / 2,
                       kPickerDotSize, kPickerDotSize, sourceX, kPickerDotSourceY, kPickerDotSize, kPickerDotSize, colour,
                       layer + 2);
    }
}

void CRoomMessageLog::Add(const char* sender, const char* text, int32_t hour, int32_t minute)
{
    if (next_ >= kRoomMessageLogEntries) {
        // The rotation carries the oldest line into the last slot, where the new one overwrites
        // it; the others keep their order and next_ ends at 13 again.
        std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());
        next_ = kRoomMessageLogEntries - 1;
    }
    RoomMessageLogEntry& entry = entries_[size_t(next_++)];
    entry.marker = 0;
    // A null sender or text is stored as an empty string, and longer ones are cut to 255 chars.
    entry.sender = std::string(sender != nullptr ? sender : "").substr(0, 255);
    entry.text = std::string(text != nullptr ? text : "").substr(0, 255);
    entry.hour = hour;
    entry.minute = minute;
}

void CRoomMessageLog::Clear()
{
    entries_.fill(RoomMessageLogEntry{});
    next_ = 0;
}
