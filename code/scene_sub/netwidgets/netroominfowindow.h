// The room's chat log and its window: one line per message (time, name, colon, phrase), the
// newest line tinted cyan fading to white, a scroll bar, and a view that follows the newest line
// while it sits at the bottom. The window only draws and scrolls: its owner hands it the log's
// lines as views each frame, with each line's phrase looked up.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/posmover.h"

// When a line arrived, in the calendar fields of the server time.
struct ChatLogStamp {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One line of the room's chat log: a notice of the room itself (its name text) or a member's chat
// line (the member's account id, with the name it had when the line arrived, since a member who
// has left can no longer be looked up), and the phrase it shows (-1: the room's fixed text).
struct ChatLogLine {
    bool valid = false;
    bool stampValid = false;
    ChatLogStamp stamp;
    bool memberValid = false;
    uint64_t memberId = 0;
    char text[65] = {};
    int32_t phraseList = -1;
    int32_t phraseNumber = -1;
};

// The room's chat log: the last 64 lines, the oldest dropped first. It is emptied when the online
// menu is entered and whenever a room opens.
class CNetworkChatLog {
public:
    static constexpr int32_t kMaxLines = 64;
    // The phrase lists and numbers a line can name; a peer's number outside them names no phrase.
    static constexpr int32_t kPhraseLimit = 64;

    void Clear();
    // Lines 1-63 move down one place.
    void DropOldest();
    void AddNotice(const ChatLogStamp& stamp, const char* name, int32_t list, int32_t number);
    void AddChat(const ChatLogStamp& stamp, uint64_t memberId, const char* name, int32_t list, int32_t number);
    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] const ChatLogLine& Line(int32_t i) const { return lines_[size_t(i)]; }

private:
    ChatLogLine& Append(const ChatLogStamp& stamp, const char* name, int32_t list, int32_t number);

    std::array<ChatLogLine, kMaxLines> lines_{};
    int32_t count_ = 0;
};
CNetworkChatLog& GetChatLog();

// One line of the log as the window draws it.
struct ChatLogLineView {
    int32_t hour = 0;
    int32_t minute = 0;
    const char* name = "";
    const char* phrase = "";
};

// Lines shown for an extension of s pixels: one more line for every 20 pixels.
[[nodiscard]] int32_t GetChatLogRowCount(int32_t extension);

class CNetworkRoomInfoWindow {
public:
    static constexpr int32_t kLayer = 201;
    static constexpr int32_t kHighlightFrames = 34;
    static constexpr int32_t kMaxLines = CNetworkChatLog::kMaxLines;

    CNetworkRoomInfoWindow() { Reset(); }
    ~CNetworkRoomInfoWindow() { ReleaseFrame(); }
    CNetworkRoomInfoWindow(const CNetworkRoomInfoWindow&) = delete;
    CNetworkRoomInfoWindow& operator=(const CNetworkRoomInfoWindow&) = delete;
    // Clears the movers and the view; the frame is released.
    void Reset();
    // The window's frame "Info", built from the online menu's animation data (none without it).
    void LoadFrame(CPaniData* data);
    void ReleaseFrame();
    void Update();
    // The newest line starts its cyan highlight again.
    void RestartHighlight();
    // After a line was added (the log now holds `count`): a view one line short of the bottom
    // moves down with it; a view scrolled further up stays.
    void FollowNewest(int32_t count);
    // Direction 2 scrolls down, 8 up; true when the first visible line changed.
    bool UpdateScroll(int32_t direction, int32_t count);
    void Draw(const ChatLogLineView* lines, int32_t count);

    [[nodiscard]] int32_t Extension() const { return int32_t(extendMover.position); }
    [[nodiscard]] int32_t VisibleRows() const { return GetChatLogRowCount(Extension()); }

    int32_t state = 0;
    int32_t top = 0;
    int32_t drawCounter = 0;
    CPosMover highlightMover;
    CPosMover extendMover;
    CPaniData_AnimeManager frame;
    bool frameLoaded = false;

private:
    void DrawLine(const ChatLogLineView& line, int32_t row, bool newest) const;
};
