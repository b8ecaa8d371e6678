// Writer of lesson recording files: format number 1, the recording count, then per recording its
// entry count and 16-bit input words (direction code in the high byte, buttons in the low bits),
// all little-endian.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> WriteTutorialRecordingFile(const std::vector<std::vector<uint16_t>>& recordings);
// One input word: a numpad direction and button bits.
inline uint16_t RecordingWord(int direction, int buttons) { return uint16_t((direction << 8) | (buttons & 0x3F)); }
