// The path of the winner's voice line after a match: "se/<folder>/<short>/<short>_00_<nn>", built
// from the winning character's short name (its data folder name).
#pragma once

#include <cstddef>
#include <cstdint>

// The voice folder name, "winner_message"; the win demo reads the same text.
extern const char* const WinnerVoiceFolder;

// Writes the path into `out` (`capacity` bytes, always NUL-ended and cut to fit) and returns `out`.
// An invalid character gives empty folder and file parts: "se/winner_message//_00_03".
char* FormatWinnerVoicePath(int32_t chara, int32_t voice, char* out, std::size_t capacity);
