// The two last-match records of the save data, one per side, 128 bytes each (little-endian):
// offset 0 the result (0 win, 1 loss, 2 draw), 4 the side's own points, 8 the opponent's points
// (-1 without an opponent record), 12 the local time text "YYYYMMDDhhmmss" (NUL-terminated within
// its 32 bytes); the rest is reserved and 0. A decided versus match writes both.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct LastMatchRecord {
    static constexpr size_t kSize = 128;
    static constexpr size_t kStampAt = 12;
    static constexpr size_t kStampSize = 32;

    int32_t result = 2;
    int32_t ownPoints = 0;
    int32_t opponentPoints = -1;
    std::string timeStamp;

    // The 128-byte image; a longer time text keeps its first 31 characters.
    [[nodiscard]] std::array<uint8_t, kSize> Pack() const;
    // Reads an image; the time text ends at its first NUL or at the end of its field.
    static LastMatchRecord Unpack(const std::array<uint8_t, kSize>& image);
};

// Stores side 0's or side 1's record; any other side stores nothing.
void StoreLastMatchRecord(int32_t side, const LastMatchRecord& record);
// The stored image of side 0 or 1 (another side reads as side 0's). All zero until a match wrote it.
const std::array<uint8_t, LastMatchRecord::kSize>& GetLastMatchRecordImage(int32_t side);
// Both images back to zero.
void ClearLastMatchRecords();
