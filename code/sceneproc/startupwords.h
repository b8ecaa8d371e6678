// The start-up words the save data keeps for the boot and title screens: whether the boot has been
// completed once in this installation (2 = completed; logos may then be cut short at once) and the
// menu the player asked to start in (0 none, 1 main menu, 2 training entry, 3 online menu). They
// live here until the system save image carries them.
#pragma once

#include <cstdint>

int32_t& BootCompletedWord();
constexpr int32_t kBootCompleted = 2;
int32_t& StartupMenuRequestByte();

// The folder name of the current navigator character ("chr100" when none can be named), used
// for the title call and the main menu's navigator pictures and voices. With the random navigator
// option a navigator is picked first.
const char* PickNavigatorFolder();
// The same folder without a new pick: the navigator the last pick chose under the random option.
const char* CurrentNavigatorFolder();
