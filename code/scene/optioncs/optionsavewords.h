// Save words the option pages edit that live outside the settings record: the settings-changed
// flag (the system save data's changed flag: set by every value change, cleared when the options
// scene leaves for the language reload), the flag byte of the network settings block (game page) and the two talk message
// option words (message page). The save layer writes them with the system save image.
#pragma once

#include <cstdint>

int32_t& OptionSettingsChangedFlag();
uint8_t& NetworkSettingsFlagByte();
// Word 0 (default 1) or 1 (default 0); any other index gives a scratch word.
int32_t& TalkMessageOptionWord(int32_t index);
