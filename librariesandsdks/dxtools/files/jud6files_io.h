// Whole-file reads of the character data loaders (hit-box files, projects, sprite containers).
#pragma once

#include <cstdint>
#include <vector>

// Reads the file at a data path whole into `out`; false when it cannot be opened or read.
bool ReadJudraWholeFile(const char* path, std::vector<uint8_t>& out);
