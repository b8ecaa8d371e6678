/*
 * Keeps the spendable balance in one word of the local player's record. The award functions turn a
 * table index, a count, a time or a score into an amount and hand it to Pay, which caps the
 * balance, adds to the pending points and sets the changed flag. That flag and the pending total
 * are globals handed out by reference, and nothing here resets them.
 */
#include "code/playerresult/pointwallet.h"

#include <algorithm>

#include "code/playerresult/playerresult.h"

namespace {
int32_t g_recordChanged = 0;
int32_t g_pendingPoints = 0;

// Pays a fixed award: capped like the wallet, counted for the notice, the save data marked.
int32_t Pay(int64_t points)
{
    if (points <= 0) return 0;
    points = std::min<int64_t>(points, kPointWalletMax);
    // The sum is 64-bit so that it cannot wrap before the cap is applied, whatever the stored word
    // holds.
    const uint64_t sum = uint64_t(GetPointWallet()) + uint64_t(points);
    GetLocalPlayerResult().SetWord(record_block::kWallet, uint32_t(std::min<uint64_t>(sum, kPointWalletMax)));
    // The pending points grow by the whole award even when the cap cuts the balance short: 10,000
    // paid into 999,999,000 adds 999 to the wallet and 10,000 here.
    g_pendingPoints += int32_t(points);
    g_recordChanged = 1;
    return int32_t(points);
}

int32_t FromTable(const int32_t* table, int32_t size, int32_t kind)
{
    return kind >= 0 && kind < size ? Pay(table[kind]) : 0;
}
}  // namespace

int32_t& RecordChangedFlag() { return g_recordChanged; }
int32_t& PendingPoints() { return g_pendingPoints; }

uint32_t GetPointWallet() { return GetLocalPlayerResult().Word(record_block::kWallet); }

void SetPointWallet(uint32_t balance)
{
    GetLocalPlayerResult().SetWord(record_block::kWallet, std::min(balance, kPointWalletMax));
    g_recordChanged = 1;
}

int32_t AddWalletPoints(int32_t amount)
{
    const uint32_t wallet = GetPointWallet();
    uint32_t balance = std::min(wallet + uint32_t(amount), kPointWalletMax);
    // A debt larger than the wallet wraps in the unsigned sum and would come out as the cap: 30 -
    // 50 gives 4,294,967,276. The 64-bit negation also holds for the lowest int32_t.
    if (amount < 0 && uint32_t(-int64_t(amount)) > wallet) balance = 0;
    GetLocalPlayerResult().SetWord(record_block::kWallet, balance);
    if (amount > 0) g_pendingPoints += amount;
    g_recordChanged = 1;
    return amount >= 0 ? amount : 0;
}

int32_t AwardEventPoints(int32_t kind)
{
    static const int32_t kPoints[] = {150, 200, 300, 500, 50, 50};
    return FromTable(kPoints, 6, kind);
}

int32_t AwardEventPoints2(int32_t kind)
{
    static const int32_t kPoints[] = {50, 100, 150, 200, 300};
    return FromTable(kPoints, 5, kind);
}

// The product is 64-bit, so 2,000,000,000 x 5 reaches Pay intact and is capped there.
int32_t AwardScorePointsX5(int32_t count) { return Pay(count < 0 ? 10000 : 5 * int64_t(count)); }

int32_t AwardScorePointsX2(int32_t count) { return Pay(count < 0 ? 10000 : 2 * int64_t(count)); }

int32_t AwardClearTimePoints(uint32_t frames)
{
    if (frames < 3000) return Pay(600);
    if (frames < 3600) return Pay(550);
    if (frames < 4200) return Pay(500);
    if (frames < 4800) return Pay(450);
    if (frames < 5400) return Pay(400);
    return Pay(350);
}

int32_t AwardScorePoints(uint32_t score)
{
    if (score <= 25'999'999u) return Pay(350);
    if (score <= 26'999'999u) return Pay(400);
    if (score <= 27'999'999u) return Pay(450);
    if (score <= 28'999'999u) return Pay(500);
    if (score <= 29'999'999u) return Pay(550);
    return Pay(600);
}

int32_t AwardResultBonus(const RESULT_BONUS_RECORD& record)
{
    int32_t paid = 0;
    if (record.count > 0) paid += Pay(300);
    if (record.flagA) paid += Pay(100);
    if (record.flagB) paid += Pay(100);
    if (record.flagC) paid += Pay(50);
    if (record.flagD) paid += Pay(50);
    return paid;
}
