/*
 * Builds the bytes in one pass by shifting each number apart, so the host's byte order doesn't
 * matter.
 */
#include "tools/recordingwriter.h"

std::vector<uint8_t> WriteTutorialRecordingFile(const std::vector<std::vector<uint16_t>>& recordings)
{
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(1);
    // An empty list ends here, after eight bytes.
    u32(uint32_t(recordings.size()));
    for (const std::vector<uint16_t>& r : recordings) {
        u32(uint32_t(r.size()));
        for (uint16_t w : r) {
            out.push_back(uint8_t(w));
            out.push_back(uint8_t(w >> 8));
        }
    }
    return out;
}
