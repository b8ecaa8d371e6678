// The path of the winner's voice line after a match: "se/<folder>/<short>/<short>_00_<nn>", built
// from the winning character's short name (its data folder name). The win demo's quote voices and
// the after-match voice both take their paths from here.
#pragma once

#include <cstddef>
#include <cstdint>

// The voice folder name, "winner_message".
extern const char* const WinnerVoiceFolder;

// Writes the path of voice `voice` of the character with short name `shortName` (null: empty folder
// and file parts) into `out` (`capacity` bytes, always NUL-ended and cut to fit) and returns `out`.
char* FormatWinnerVoiceFile(const char* shortName, int32_t voice, char* out, std::size_t capacity);

// The same for a character of the battle character table. An invalid character gives empty folder
// and file parts: "se/winner_message//_00_03".
char* FormatWinnerVoicePath(int32_t chara, int32_t voice, char* out, std::size_t capacity);
