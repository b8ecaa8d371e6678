/*
 * Stores a room's chat lines in a fixed array and draws the stretch of them that a scrolling
 * window shows. Notices and chat lines both enter through Append, which makes room, cuts the name
 * and checks the phrase numbers. The window keeps no lines: Draw is handed views and a count, and
 * starts at top, which FollowNewest and UpdateScroll move. Rows, line positions and scroll bar all
 * depend on the current extension in pixels.
 */
#include "code/scene_sub/netwidgets/netroominfowindow.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kChatRowPitch = 20, kChatFirstRowY = 109;
constexpr int32_t kChatStampX = 62, kChatColumnGap = 10;
constexpr int32_t kChatBarX = 40, kChatBarY = 119, kChatBarHeight = 140;
// The name column is as wide as sixteen of the widest letter, so the colons line up.
constexpr const char* kChatNameColumn = "WWWWWWWWWWWWWWWW";
constexpr int32_t kChatDirectionDown = 2, kChatDirectionUp = 8;
// The window's frame stands at the screen centre, under its lines.
constexpr int32_t kFrameX = 640, kFrameY = 360, kFrameLayer = 200;

}

int32_t GetChatLogRowCount(int32_t extension) { return extension / kChatRowPitch + 8; }

CNetworkChatLog& GetChatLog()
{
    static CNetworkChatLog log;
    return log;
}

void CNetworkChatLog::Clear()
{
    lines_.fill(ChatLogLine{});
    count_ = 0;
}

void CNetworkChatLog::DropOldest()
{
    if (count_ == 0) return;
    std::move(lines_.begin() + 1, lines_.end(), lines_.begin());
    // Moving these plain records only copies them, so without this the last place would keep a
    // duplicate of the newest line.
    lines_.back() = ChatLogLine{};
    --count_;
}

ChatLogLine& CNetworkChatLog::Append(const ChatLogStamp& stamp, const char* name, int32_t list, int32_t number)
{
    if (count_ >= kMaxLines) DropOldest();
    ChatLogLine& line = lines_[size_t(count_++)];
    // The zeroed text also supplies the terminator: the copy below writes at most 64 of the 65
    // bytes and adds none.
    line = ChatLogLine{};
    line.valid = true;
    line.stampValid = true;
    line.stamp = stamp;
    // Names come from peers: cut to the line's 64 bytes, never inside a character.
    const std::string_view text = name != nullptr ? name : "";
    size_t length = std::min(text.size(), sizeof line.text - 1);
    // text[length] is the first byte left out; while it is a UTF-8 continuation byte the cut moves
    // back. With 63 letters and then a two-byte letter, length 64 points at that letter's second
    // byte, so the cut falls to 63.
    if (length < text.size())
        while (length > 0 && (uint8_t(text[length]) & 0xC0u) == 0x80u) --length;
    text.copy(line.text, length);
    // A phrase a peer numbered outside the tables names none: the line shows the fixed text.
    const bool known = list >= 0 && list <= kPhraseLimit && number >= 0 && number <= kPhraseLimit;
    line.phraseList = known ? list : -1;
    line.phraseNumber = known ? number : -1;
    return line;
}

void CNetworkChatLog::AddNotice(const ChatLogStamp& stamp, const char* name, int32_t list, int32_t number)
{
    Append(stamp, name, list, number);
}

void CNetworkChatLog::AddChat(const ChatLogStamp& stamp, uint64_t memberId, const char* name, int32_t list,
                              int32_t number)
{
    ChatLogLine& line = Append(stamp, name, list, number);
    line.memberValid = true;
    line.memberId = memberId;
}

void CNetworkRoomInfoWindow::Reset()
{
    ReleaseFrame();
    state = 0;
    top = 0;
    highlightMover.Clear();
    extendMover.Clear();
}

void CNetworkRoomInfoWindow::LoadFrame(CPaniData* data)
{
    ReleaseFrame();
    if (CPaniData_Anime* info = AddNamedAnime(frame, data, "Info", 1)) {
        AddNumberedFrames("room_info%02d", *info, 0, 1, 1);
        frameLoaded = true;
    }
}

void CNetworkRoomInfoWindow::ReleaseFrame()
{
    // The constructor gets here through Reset, so the flag keeps Finalize from running on a frame
    // that was never loaded.
    if (frameLoaded) frame.Finalize();
    frameLoaded = false;
}

void CNetworkRoomInfoWindow::Update()
{
    highlightMover.Update();
    extendMover.Update();
    if (frameLoaded) frame.Update();
}

void CNetworkRoomInfoWindow::RestartHighlight() { highlightMover.Start(255.0f, 0.0f, kHighlightFrames, 0.0f); }

void CNetworkRoomInfoWindow::FollowNewest(int32_t count)
{
    const int32_t v = count - Extension() / kChatRowPitch;
    // v - 8 is the count less the visible rows, the top that shows the last line. Nine lines
    // without extension give v = 9 = 0 + 9, so top becomes 1. In a full log the count stays at 64,
    // and a top of 56 already shows the newest line.
    if (v == top + 9) top = std::max(0, v - 8);
}

bool CNetworkRoomInfoWindow::UpdateScroll(int32_t direction, int32_t count)
{
    const int32_t before = top;
    if (direction == kChatDirectionDown) ++top;
    if (direction == kChatDirectionUp) --top;
    // The outer max has to come last: 5 lines in 8 rows give a limit of -3, which it lifts to 0.
    top = std::max(0, std::min(top, count - VisibleRows()));
    return top != before;
}

void CNetworkRoomInfoWindow::Draw(const ChatLogLineView* lines, int32_t count)
{
    if (frameLoaded) {
        if (CPaniData_Anime* info = frame.GetCAnime("Info")) {
            info->SetPosition(kFrameX, kFrameY);
            info->SetPrio(kFrameLayer);
            info->SetView(1);
        }
        frame.Render();
    }
    count = std::clamp(count, 0, kMaxLines);
    const int32_t rows = VisibleRows();
    for (int32_t i = top; i < top + rows && i < count; ++i) DrawLine(lines[i], i - top, i == count - 1);
    const int32_t s = Extension();
    DrawScrollBar(kChatBarX, kChatBarY - s, top, rows, count, s + kChatBarHeight, 255, drawCounter++, kLayer);
}

void CNetworkRoomInfoWindow::DrawLine(const ChatLogLineView& line, int32_t row, bool newest) const
{
    NetworkMenuTextState& text = GetNetworkMenuTextState();
    // The text state is shared, so it is saved here and put back at the end; otherwise the scale
    // and colour would carry over to later text.
    const NetworkMenuTextState saved = text;
    text.textScaleX = text.textScaleY = 80;
    if (newest) {
        // Cyan fading to white: red climbs back to 255 as the highlight runs out.
        const uint32_t red = uint32_t(std::clamp(255 - int32_t(highlightMover.position), 0, 255));
        // At position 255 red is 0, at 55 it is 200, and at 0 it is 255.
        text.textColour = 0xFF00FFFFu | (red << 16);
    }
    // The list grows upwards: an extension of 40 puts row 0 at 69 and row 9 at 249, where row 7
    // stands without extension.
    const int32_t y = (row - Extension() / kChatRowPitch) * kChatRowPitch + kChatFirstRowY;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02u:%02u]", unsigned(line.hour) % 100u, unsigned(line.minute) % 100u);
    const int32_t tw = DrawNetworkMenuText(kChatStampX, y, stamp, kLayer);
    const int32_t nameX = kChatStampX + kChatColumnGap + tw;
    // Names come from other players: drawn raw, so no tag, replace word or button tag in one acts.
    SetNetworkMenuRawText(true);
    DrawNetworkMenuText(nameX, y, line.name != nullptr ? line.name : "", kLayer);
    SetNetworkMenuRawText(false);
    const int32_t nw = GetNetworkMenuTextWidth(kChatNameColumn);
    const int32_t cw = DrawNetworkMenuText(nameX + kChatColumnGap + nw, y, ":", kLayer);
    DrawNetworkMenuText(nameX + 2 * kChatColumnGap + nw + cw, y, line.phrase != nullptr ? line.phrase : "", kLayer);
    text = saved;
}
