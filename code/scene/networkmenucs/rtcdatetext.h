// A stored time value as the online menus show it: the local date and time.
#pragma once

#include <cstdint>
#include <string>

// "YYYY/MM/DD hh:mm:ss" in local time; the empty text for 0 (no time stored).
std::string FormatRtcDateText(int64_t seconds);
