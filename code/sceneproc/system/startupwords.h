// The start-up menu the player asked to start in (0 none, 1 main menu, 2 training entry, 3 online
// menu): the single byte of the system save data, so a choice made on the System option page is
// read again at the next start. Setting a new value marks the system save data changed.
#pragma once

#include <cstdint>

[[nodiscard]] int32_t GetStartupMenuRequest();
void SetStartupMenuRequest(int32_t request);

// The folder name of the current navigator character ("chr100" when none can be named), used
// for the title call and the main menu's navigator pictures and voices. With the random navigator
// option a navigator is picked first.
const char* PickNavigatorFolder();
// The same folder without a new pick: the navigator the last pick chose under the random option.
const char* CurrentNavigatorFolder();
