#include "code/playerresult/playerunlocks.h"

#include "code/playerresult/playerresult.h"
#include "platform/storefront/storefront.h"

#include <array>
#include <cstddef>

namespace {

constexpr int32_t kAchievementCount = 64;
constexpr int32_t kColorRows = 28;

std::array<bool, kAchievementCount> g_done{};
std::array<uint32_t, kColorRows> g_colorMasks{};

bool IsAchievementId(int32_t id) { return id >= 0 && id < kAchievementCount; }

}  // namespace

void UnlockAchievement(int32_t id)
{
    UnlockTrophy(id);
    if (IsAchievementId(id)) g_done[std::size_t(id)] = true;
}

bool IsAchievementDone(int32_t id) { return IsAchievementId(id) && g_done[std::size_t(id)]; }

void ResetAchievementTable()
{
    g_done.fill(false);
}

uint32_t GetCharaColorMask(int32_t row)
{
    return row >= 0 && row < kColorRows ? g_colorMasks[std::size_t(row)] : 0;
}

void SetCharaColorMaskBit(int32_t row, int32_t bit)
{
    if (row >= 0 && row < kColorRows && bit >= 0 && bit < 32) g_colorMasks[std::size_t(row)] |= 1u << bit;
}

bool IsColorAvailable(int32_t chara, int32_t colour)
{
    return chara >= 0 && chara < kColorRows && colour >= 0 && colour <= 46;
}

CPlayerResult& GetLocalPlayerResult()
{
    static CPlayerResult record;
    return record;
}

void CalcLocalPlayerCheckWord()
{
    // The record's own check word belongs to the profile; nothing to compute until it is built.
}

std::array<uint32_t, 4096>& GetLocalPlayerWordTable()
{
    static std::array<uint32_t, 4096> table{};
    return table;
}

uint32_t& PointWallet()
{
    static uint32_t wallet = 0;
    return wallet;
}
