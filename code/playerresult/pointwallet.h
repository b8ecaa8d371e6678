// The point wallet of the system record: the spendable points earned by single-player play,
// lessons and missions and spent in the customise menus. Every change made here marks the save
// data changed so that the next system save writes it; positive changes also add to the points
// gained since the last points notice.
#pragma once

#include <cstdint>

constexpr uint32_t kPointWalletMax = 999'999'999u;

// The save data's changed flag (set by any change the player should not lose; the system save
// write clears it) and the points gained since the last notice (not saved).
int32_t& RecordChangedFlag();
int32_t& PendingPoints();

// The wallet, block offset 396 of the system record.
[[nodiscard]] uint32_t GetPointWallet();
// Stores a balance as it stands (the customise and gallery shops pay their costs this way); marks
// the save data changed.
void SetPointWallet(uint32_t balance);

// Adds an amount, capped at 999,999,999 and never below 0; returns the amount when it is at least
// 0, else 0. Marks the save data changed also for 0 and negative amounts.
int32_t AddWalletPoints(int32_t amount);

// Fixed awards; each returns the points paid. An award of 0 changes nothing.
int32_t AwardEventPoints(int32_t kind);
int32_t AwardEventPoints2(int32_t kind);
int32_t AwardScorePointsX5(int32_t count);
int32_t AwardScorePointsX2(int32_t count);
int32_t AwardClearTimePoints(uint32_t frames);
int32_t AwardScorePoints(uint32_t score);

struct RESULT_BONUS_RECORD {
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t count = 0;
    bool flagA = false, flagB = false, flagC = false, flagD = false;
};
int32_t AwardResultBonus(const RESULT_BONUS_RECORD& record);
