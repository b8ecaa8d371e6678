// What the save data asks of the player profile about unlocks: the achievement table with its
// done marks, the per-row colour masks kept beside the customisation flag rows, and which colours
// are available to a character. The full profile replaces these with its own tables.
#pragma once

#include <array>
#include <cstdint>

// Unlocks an achievement through the storefront and marks it done in the achievement table.
void UnlockAchievement(int32_t id);
// Unlocking through the storefront only is UnlockTrophy (platform/storefront/storefront.h).
[[nodiscard]] bool IsAchievementDone(int32_t id);
void ResetAchievementTable();

// The 32-bit colour mask of one of the 28 customisation rows (bit n - 10 for flag n, n = 10..41).
[[nodiscard]] uint32_t GetCharaColorMask(int32_t row);
void SetCharaColorMaskBit(int32_t row, int32_t bit);

// Whether colour 0..46 is available to character 0..27: every colour until the profile keeps its
// own availability table.
[[nodiscard]] bool IsColorAvailable(int32_t chara, int32_t colour);

// The local player record (16,384-byte block) that the system save image carries, its check word
// recomputed before it is saved, and the table of 4,096 words its owner rebuilds from bytes
// 7,168..11,263 of the block on every import.
class CPlayerResult;
CPlayerResult& GetLocalPlayerResult();
void CalcLocalPlayerCheckWord();
std::array<uint32_t, 4096>& GetLocalPlayerWordTable();
// The point wallet (capped at 999,999,999).
uint32_t& PointWallet();
