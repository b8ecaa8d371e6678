// The life of a small panel of the online menus that opens, stays and closes by itself: the help
// bar and its icon, the page dots, the fade panels and the side message window all run it.
#pragma once

#include <cstdint>
#include <iosfwd>

// Inactive: never opened, or reset. Closed: closed after being shown; some panels open again
// from there.
enum class NetworkPanelPhase : int32_t { kInactive = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };

// Writes the phase's number (test and log messages).
std::ostream& operator<<(std::ostream& out, NetworkPanelPhase phase);

// Opening, shown or closing: the panel is on the screen.
[[nodiscard]] constexpr bool IsNetworkPanelOnScreen(NetworkPanelPhase phase)
{
    return phase == NetworkPanelPhase::kOpening || phase == NetworkPanelPhase::kShown || phase == NetworkPanelPhase::kClosing;
}
