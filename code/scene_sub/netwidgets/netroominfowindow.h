// The room's chat log window: one line per message (time, name, colon, phrase), the newest line
// tinted cyan fading to white, a scroll bar, and a view that follows the newest line while it sits
// at the bottom. The window only draws and scrolls: the lines belong to the room's log, which hands
// them over as views each frame.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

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
    static constexpr int32_t kMaxLines = 64;

    CNetworkRoomInfoWindow() { Reset(); }
    void Reset();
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

private:
    void DrawLine(const ChatLogLineView& line, int32_t row, bool newest) const;
};
