// What both player-match setting menus do with the online text entry around it: the shown text
// with its blinking caret, and closing an entry that still runs.
#pragma once

#include <cstdint>
#include <string>

class CNetworkMenuImeDialog;

// The typed text followed by the caret mark, which changes between "_" and " " every 30 frames.
[[nodiscard]] std::string TextWithCaret(const char* typed, int32_t& counter, bool& shown);
// Asks a running entry to close; it finishes once the text input has ended.
void CloseTextEntry(CNetworkMenuImeDialog& entry);
[[nodiscard]] bool IsTextEntryRunning(const CNetworkMenuImeDialog& entry);
