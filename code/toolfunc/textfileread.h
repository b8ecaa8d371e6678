// Whole-file reads of text tables: the bytes of the file followed by two NUL bytes, so a text can
// be parsed in place. The one place the text tables of this folder open their files.
#pragma once

#include <optional>
#include <vector>

// The file's bytes plus two NUL bytes; nullopt when the file cannot be read. The data size is the
// vector's size minus 2.
std::optional<std::vector<char>> ReadWholeTextFile(const char* path);
