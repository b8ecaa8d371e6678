/*
 * Keeps the latest match result of each of two sides as a packed byte image in memory. Records are
 * packed when stored, and readers get a reference to the image, which changes with the next store
 * or clear.
 */
#include "code/savedata/lastmatch.h"

#include <algorithm>
#include <cstring>

#include "base/bytestream.h"

namespace {
std::array<std::array<uint8_t, LastMatchRecord::kSize>, 2> g_images{};

}  // namespace

std::array<uint8_t, LastMatchRecord::kSize> LastMatchRecord::Pack() const
{
    std::array<uint8_t, kSize> b{};
    bytes::StoreU32LE(b.data() + 0, uint32_t(result));
    bytes::StoreU32LE(b.data() + 4, uint32_t(ownPoints));
    bytes::StoreU32LE(b.data() + 8, uint32_t(opponentPoints));
    // At most kStampSize - 1 bytes are copied into the zeroed image, so a longer stamp is cut and
    // a terminating zero remains.
    std::memcpy(b.data() + kStampAt, timeStamp.data(), std::min(timeStamp.size(), kStampSize - 1));
    return b;
}

LastMatchRecord LastMatchRecord::Unpack(const std::array<uint8_t, kSize>& image)
{
    LastMatchRecord r;
    r.result = int32_t(bytes::LoadU32LE(image.data() + 0));
    r.ownPoints = int32_t(bytes::LoadU32LE(image.data() + 4));
    r.opponentPoints = int32_t(bytes::LoadU32LE(image.data() + 8));
    const char* stamp = reinterpret_cast<const char*>(image.data() + kStampAt);
    // The bounded length keeps the read inside the field even if an image has no terminator.
    r.timeStamp.assign(stamp, strnlen(stamp, kStampSize));
    return r;
}

void StoreLastMatchRecord(int32_t side, const LastMatchRecord& record)
{
    // Any other side is ignored, whereas the getter below answers it with side 0's image.
    if (side == 0 || side == 1) g_images[size_t(side)] = record.Pack();
}

const std::array<uint8_t, LastMatchRecord::kSize>& GetLastMatchRecordImage(int32_t side)
{
    return g_images[side == 1 ? 1 : 0];
}

void ClearLastMatchRecords()
{
    for (auto& image : g_images) image.fill(0);
}
