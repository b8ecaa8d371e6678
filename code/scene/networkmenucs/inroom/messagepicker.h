// The room's fixed chat messages: the window in which a member picks one (one category per page,
// pages switched with the page buttons, a cursor over the page's rows) and the log of the messages
// received.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"
#include "code/scene_sub/netwidgets/posmover.h"
#include "code/scene_sub/scenedlgbase.h"

class CNetworkRoom;
struct NetworkMessageTable;

class CRoomMessageSelectWindow {
public:
    enum : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3, kDone = 4 };
    static constexpr int32_t kLayer = 1106;
    static constexpr int32_t kVisibleRows = 12;
    static constexpr int32_t kBusyDialog = 79;

    CRoomMessageSelectWindow() { Reset(); }
    void Reset();
    void Open();
    // One step over the room's members and the message table; true while the window is in use.
    bool Update(const CNetworkRoom& room, const NetworkMessageTable& table);
    void Draw(const NetworkMessageTable& table);
    // The chosen category and row once, then -1 until the next choice.
    int32_t TakeResult(int32_t* pageOut, int32_t* rowOut);

    // One frame of the page buttons: `right` and `left` held this frame.
    void StepPageButtons(bool right, bool left, int32_t pageCount);

    int32_t resultReady = 0;
    int32_t state = kClosed;
    uint8_t open = 0;
    int32_t layer = kLayer;
    int32_t page = 0;
    // Positive while page-right is held, negative while page-left is held.
    int32_t pageRepeat = 0;
    int32_t chosenPage = 0;
    int32_t chosenRow = 0;
    CNetworkListCursor cursor;
    CNetworkMenuHelpBar helpBar;
    CDestinationMover height;
    // The dialog cursor over the chosen row, shown from the open.
    CSceneDlgCursor cursorAnime;
    // Frames the scroll bar has been drawn, for its pulse.
    int32_t scrollPulse = 0;

private:
    void DrawPageDots(int32_t pageCount, uint32_t colour) const;
    void StepInput(const CNetworkRoom& room, const NetworkMessageTable& table);
    void StartClosing();
    void StepMovers();
};

// The room's message log: at most 13 lines of a sender, a text and the hour and minute the line
// arrived.
struct RoomMessageLogEntry {
    int32_t marker = -1;
    std::string sender;
    std::string text;
    int32_t hour = 0;
    int32_t minute = 0;
};
constexpr int32_t kRoomMessageLogEntries = 13;

class CRoomMessageLog {
public:
    // A new line at the end; the oldest goes when the log is full.
    void Add(const char* sender, const char* text, int32_t hour = 0, int32_t minute = 0);
    void Clear();
    // Lines in use (they are the first ones).
    [[nodiscard]] int32_t Count() const { return next_; }
    [[nodiscard]] const std::array<RoomMessageLogEntry, kRoomMessageLogEntries>& Entries() const { return entries_; }

private:
    std::array<RoomMessageLogEntry, kRoomMessageLogEntries> entries_{};
    int32_t next_ = 0;
};
