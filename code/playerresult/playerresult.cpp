#include "code/playerresult/playerresult.h"

#include "code/playerresult/profiletables.h"

#include <algorithm>
#include <cstring>

#include "platform/storefront/npaccount.h"

namespace {
CardServiceState g_card;
CPlayerResult g_sideRecords[2];
int32_t g_playerResultCount = 0;

constexpr size_t kPlayPointsAt = 336;
constexpr size_t kPlayLevelAt = 340;
constexpr size_t kPlayNeededAt = 344;
constexpr size_t kTimeStampAt = 360;
// The last versus entry: a 16-byte stamp text, then the own and the other character.
constexpr size_t kLastVersusStampAt = 600;
constexpr size_t kLastVersusStampSize = 16;
constexpr size_t kLastVersusCharasAt = 616;
constexpr size_t kCardPartAt[4] = {384, 388, 392, 404};
constexpr size_t kInfoLineKindsAt = 568;
constexpr size_t kCustomColoursAt = 7168;
constexpr size_t kStatsAt = 488;

// Block words are little-endian and read byte by byte.
uint32_t ReadBlockWord(const std::array<uint8_t, CPlayerResult::kBlockSize>& block, size_t at)
{
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

void WriteBlockWord(std::array<uint8_t, CPlayerResult::kBlockSize>& block, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

size_t ProfileSlotOffset(uint32_t kind)
{
    return kind < 4 ? kCardPartAt[kind] : kTimeStampAt;
}
}  // namespace

void CPlayerResult::Setup() {}

void CPlayerResult::Reset()
{
    block.fill(0);
    std::memset(infoLineParams, 0, sizeof infoLineParams);
    storefrontName = 0;
    storefrontUserId = 0;
}

void CopyUserPersonaName(char* buffer, size_t size, uint64_t user)
{
    if (buffer == nullptr || size == 0 || user == 0) return;
    const std::string name = GetPersonaName(user);
    if (name.empty()) return;
    const size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    std::memset(buffer + n, 0, size - n);
}

void CPlayerResult::SetPlayerName(const char* name)
{
    std::memset(displayName, 0, sizeof displayName);
    if (name != nullptr) std::memcpy(displayName, name, strnlen(name, sizeof displayName - 1));
}

int32_t CPlayerResult::GetProfileSlot(uint32_t kind) const
{
    return int32_t(ReadBlockWord(block, ProfileSlotOffset(kind)));
}

void CPlayerResult::SetProfileSlot(uint32_t kind, int32_t value)
{
    WriteBlockWord(block, ProfileSlotOffset(kind), uint32_t(value));
}

uint8_t CPlayerResult::GetInfoLineKind(int32_t k) const
{
    return k >= 0 && k < 3 ? uint8_t(ReadBlockWord(block, kInfoLineKindsAt + 4 * size_t(k))) : 0;
}

void CPlayerResult::SetInfoLineKind(int32_t k, uint8_t kind)
{
    if (k >= 0 && k < 3) WriteBlockWord(block, kInfoLineKindsAt + 4 * size_t(k), kind);
}

void CPlayerResult::GetCustomColour(int32_t chara, int32_t slot, int32_t out[8]) const
{
    const bool inside = chara >= 0 && chara < 64 && slot >= 0 && slot < 8;
    for (size_t p = 0; p < 8; ++p) {
        out[p] = inside ? block[kCustomColoursAt + 64 * size_t(chara) + 8 * size_t(slot) + p] : 0;
    }
}

void CPlayerResult::SetCustomColour(int32_t chara, int32_t slot, const int32_t values[8])
{
    if (chara < 0 || chara >= 64 || slot < 0 || slot >= 8) return;
    for (size_t p = 0; p < 8; ++p) {
        block[kCustomColoursAt + 64 * size_t(chara) + 8 * size_t(slot) + p] = uint8_t(values[p]);
    }
}

uint32_t CPlayerResult::GetStat(int32_t i) const
{
    return i >= 0 && i < kStatCount ? ReadBlockWord(block, kStatsAt + 4 * size_t(i)) : 0;
}

void CPlayerResult::AddStat(int32_t i)
{
    if (i < 0 || i >= kStatCount) return;
    const uint32_t v = GetStat(i);
    if (v != UINT32_MAX) WriteBlockWord(block, kStatsAt + 4 * size_t(i), v + 1);
}

void CPlayerResult::InitSideHeader(int32_t side)
{
    kind = 0;
    ownerIndex = side;
    inUse = 0;
    guest = 1;
    setupCount = 0;
    lastRatingChange = 0;
    ratingChangeAux = 0;
}

CPlayerResult& GetSidePlayerResult(int32_t side)
{
    return g_sideRecords[side == 1 ? 1 : 0];
}

int32_t& PlayerResultCount()
{
    return g_playerResultCount;
}

void ResetSidePlayerRecords()
{
    g_playerResultCount = std::max(g_playerResultCount, 1);
    for (int32_t side = 0; side < 2; ++side) {
        g_sideRecords[side].InitSideHeader(side);
        g_sideRecords[side].Reset();
    }
}
void ReleaseProfileTables() {}

CardServiceState& GetCardServiceState()
{
    return g_card;
}

void UpdateCardServiceState()
{
    g_card.state = (g_card.flagA != 0 || g_card.flagB != 0) ? 1 : 0;
    for (int32_t& counter : g_card.frameCounters) {
        ++counter;
    }
}

void CPlayerResult::AddPlayBonus(int32_t kind)
{
    const PlayBonusTable& table = GetPlayBonusTable();
    if (kind < 0 || kind > 3) return;
    const uint32_t points = GetPlayPoints() + table[size_t(kind)];
    const uint32_t level = CalcPlayerLevel(points);
    WriteBlockWord(block, kPlayPointsAt, points);
    WriteBlockWord(block, kPlayLevelAt, level);
    WriteBlockWord(block, kPlayNeededAt, PlayLevelThreshold(level) - points);
}

uint32_t CPlayerResult::GetPlayPoints() const
{
    return ReadBlockWord(block, kPlayPointsAt);
}

uint32_t CPlayerResult::GetPlayLevel() const
{
    return ReadBlockWord(block, kPlayLevelAt);
}

uint32_t CPlayerResult::GetPlayPointsNeeded() const
{
    return ReadBlockWord(block, kPlayNeededAt);
}

void CPlayerResult::SetLastVersus(const char* stamp, int32_t ownChara, int32_t otherChara)
{
    std::fill_n(block.begin() + kLastVersusStampAt, kLastVersusStampSize, uint8_t(0));
    if (stamp != nullptr)
        std::memcpy(block.data() + kLastVersusStampAt, stamp, strnlen(stamp, kLastVersusStampSize - 1));
    WriteBlockWord(block, kLastVersusCharasAt, uint32_t(ownChara));
    WriteBlockWord(block, kLastVersusCharasAt + 4, uint32_t(otherChara));
}

std::string CPlayerResult::GetLastVersusStamp() const
{
    const char* text = reinterpret_cast<const char*>(block.data() + kLastVersusStampAt);
    return std::string(text, strnlen(text, kLastVersusStampSize - 1));
}

int32_t CPlayerResult::GetLastVersusChara(int32_t which) const
{
    return int32_t(ReadBlockWord(block, kLastVersusCharasAt + (which == 1 ? 4 : 0)));
}
