#include "code/loadcharaset/winnervoice.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"

const char* const WinnerVoiceFolder = "winner_message";

char* FormatWinnerVoiceFile(const char* shortName, int32_t voice, char* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0) {
        return out;
    }
    const char* name = shortName != nullptr ? shortName : "";
    std::snprintf(out, capacity, "se/%s/%s/%s_00_%02d", WinnerVoiceFolder, name, name, voice);
    return out;
}

char* FormatWinnerVoicePath(int32_t chara, int32_t voice, char* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0) {
        return out;
    }
    // The short-name buffer is sized for the name it receives: a short name of eight or more bytes
    // is copied whole instead of running past a fixed eight-byte buffer.
    const uint32_t index = static_cast<uint32_t>(chara);
    const char* name = GetCharaShortName(index);
    std::vector<char> shortName(name != nullptr ? std::strlen(name) + 1 : 1, '\0');
    CopyCharaShortName(index, shortName.data());
    return FormatWinnerVoiceFile(shortName.data(), voice, out, capacity);
}
