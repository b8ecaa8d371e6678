/*
 * Keeps first-in, first-out queues of two-word entries, and a colour record filled from raw bytes,
 * an array or another record. Clearing a queue or a record leaves it ready to be filled again.
 */
#include "code/scene/networkmenucs/networkmenumodeswitch.h"

namespace {

// Room for this many entries is reserved up front: a frame rarely posts more.
constexpr size_t kReservedEntries = 8;

}  // namespace

CNetworkMenuModeSwitch::CSwitchData::CSwitchData()
{
    entries_.reserve(kReservedEntries);
}

void CNetworkMenuModeSwitch::CSwitchData::Push(intptr_t first, int32_t second)
{
    entries_.push_back(Entry{first, second});
}

bool CNetworkMenuModeSwitch::CSwitchData::Pop(intptr_t* first, int32_t* second)
{
    if (entries_.empty()) return false;
    // Copied by value, since the erase below would leave a reference to the front entry invalid.
    const Entry front = entries_.front();
    if (first != nullptr) *first = front.first;
    if (second != nullptr) *second = front.second;
    entries_.erase(entries_.begin());
    return true;
}

void CNetworkMenuModeSwitch::CSwitchData::Clear()
{
    entries_.clear();
}

void CNetworkMenuModeSwitch::ClearAll()
{
    for (CSwitchData& queue : queues_) queue.Clear();
}

void CCustomColorWords::Clear()
{
    valid = 0;
    values.fill(0);
}

bool CCustomColorWords::SetFromRecord(std::span<const uint8_t> record)
{
    // 32 + 6 * 2 = 44 bytes are needed; a longer record passes and its tail is ignored.
    if (record.size() < kRecordHeadSize + kValueCount * 2) {
        Clear();
        return false;
    }
    for (size_t i = 0; i < kValueCount; ++i) {
        const size_t at = kRecordHeadSize + i * 2;
        // Low byte first: 0x01 followed by 0x80 gives 0x8001.
        values[i] = uint16_t(record[at] | (record[at + 1] << 8));
    }
    valid = 1;
    return true;
}

void CCustomColorWords::CopyFrom(const CCustomColorWords& other)
{
    values = other.values;
    valid = other.valid;
}

void CCustomColorWords::Set(const std::array<uint16_t, kValueCount>& colours)
{
    values = colours;
    valid = 1;
}
