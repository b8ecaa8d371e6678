// Message boxes: always one line on stderr, and an SDL message box when a display is there.
#pragma once

#include <cstdint>

#include "host/window.h"

namespace host {

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr int32_t IDOK = 1;

// Shows the text (with the caption before it on stderr when there is one) and waits for OK.
// Returns IDOK.
int32_t MessageBox(Window* owner, const char* text, const char* caption, uint32_t type);

}  // namespace host
