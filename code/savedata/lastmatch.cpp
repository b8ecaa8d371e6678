#include "code/savedata/lastmatch.h"

#include <algorithm>
#include <cstring>

namespace {
std::array<std::array<uint8_t, LastMatchRecord::kSize>, 2> g_images{};

void PutWord(std::array<uint8_t, LastMatchRecord::kSize>& b, size_t at, int32_t v)
{
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

int32_t GetWord(const std::array<uint8_t, LastMatchRecord::kSize>& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return int32_t(v);
}
}  // namespace

std::array<uint8_t, LastMatchRecord::kSize> LastMatchRecord::Pack() const
{
    std::array<uint8_t, kSize> b{};
    PutWord(b, 0, result);
    PutWord(b, 4, ownPoints);
    PutWord(b, 8, opponentPoints);
    std::memcpy(b.data() + kStampAt, timeStamp.data(), std::min(timeStamp.size(), kStampSize - 1));
    return b;
}

LastMatchRecord LastMatchRecord::Unpack(const std::array<uint8_t, kSize>& image)
{
    LastMatchRecord r;
    r.result = GetWord(image, 0);
    r.ownPoints = GetWord(image, 4);
    r.opponentPoints = GetWord(image, 8);
    const char* stamp = reinterpret_cast<const char*>(image.data() + kStampAt);
    r.timeStamp.assign(stamp, strnlen(stamp, kStampSize));
    return r;
}

void StoreLastMatchRecord(int32_t side, const LastMatchRecord& record)
{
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
