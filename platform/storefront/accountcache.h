// The account cache (up to 128 accounts met online, with their online ids and two time stamps),
// the local user's queries, and the request job record that runs one asynchronous step with a
// time-out.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/system/namedmutex.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/threadholder.h"
#include "platform/system/rtctick.h"

struct CAccountCacheEntry {
    CNpAccountId account;
    CNpOnlineId onlineId;
    CRtcTick dataTime;
    CRtcTick touchTime;
    int64_t lifetime = 0;  // microseconds
    int32_t status = 0;    // 0 empty, 1 registered, 2 data stored, 3 not found

    void Clear() { *this = CAccountCacheEntry(); }
};

class CAccountCache {
public:
    static constexpr int kEntries = 128;
    static constexpr int kSortNone = 5;

    CAccountCache();
    ~CAccountCache();
    CAccountCache(const CAccountCache&) = delete;
    CAccountCache& operator=(const CAccountCache&) = delete;

    void Clear();
    // Kinds: 0 account id, 1 data time, 2 expiry, 3 status (1 first), 4 touch time; others ignored.
    void SortBy(int32_t kind);
    bool Find(uint64_t accountId, int* index);
    // False when present; a full table reuses the least recently touched entry.
    bool Insert(uint64_t accountId);
    void MarkNotFound(uint64_t accountId);
    void Touch(uint64_t accountId);
    void SetEntry(uint64_t accountId, const CNpOnlineId& onlineId, int64_t lifetimeSeconds);

    // A copy of an entry, for readers and tests.
    CAccountCacheEntry Entry(int index);
    [[nodiscard]] int32_t SortKind() const { return sortKind_; }

private:
    void SortLocked(int32_t kind);
    bool FindLocked(uint64_t accountId, int* index);
    bool InsertLocked(uint64_t accountId);
    void RewriteAccount(CAccountCacheEntry& entry, uint64_t accountId);

    CAccountCacheEntry entries_[kEntries];
    uint8_t resort_ = 0;
    int32_t sortKind_ = kSortNone;
    uint8_t reserved_[64] = {};
    CNamedMutex mutex_;
};

CAccountCache& GetAccountCache();
// Stores the user in the account cache for 14,400 seconds.
void RegisterUserNetInfo(const CNpAccountId& account, const CNpOnlineId& onlineId);

struct CNpUserInfo {
    CNpAccountId account;
    CNpOnlineId onlineId;
    uint16_t regionCode = 0;
    int32_t words[2] = {};

    void Clear() { *this = CNpUserInfo(); }
};

void GetLocalAccountId(uint64_t* id);
void GetLocalOnlineId(CNpOnlineId* onlineId);
void ReadLocalUser(CNpUserInfo* info);
void ReadRegionCode(CNpUserInfo* info);
// The country code upper-cased, character by character; no terminator is written.
void GetRegionText(char* buffer);

// One asynchronous step with a worker thread and a time-out.
class CNpJobRecord {
public:
    static constexpr int32_t kIdle = 0, kRunning = 1, kDone = 2, kFailed = 3;
    static constexpr int32_t kErrorMissingParameters = -1000;
    static constexpr int32_t kErrorTimeOut = -994;

    CNpJobRecord();
    ~CNpJobRecord();

    void SetUser(int32_t user) { user_ = user; }
    void SetParameters(void* first, void* second)
    {
        parameters_[0] = first;
        parameters_[1] = second;
    }
    void SetThirdParameter(void* third) { parameters_[2] = third; }
    void SetCountdown(int32_t countdown) { countdown_ = countdown; }
    // Runs the worker routine on its own thread; the done flag is set when it returns.
    void StartWorker(std::function<void(CNpJobRecord&)> routine);

    bool Begin();
    bool PollRunning();
    bool Step();
    bool Fail(int32_t code);
    void SetError(int32_t code)
    {
        if (error_ == 0) error_ = code;
    }
    void Reset();
    void ResetAll();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t Error() const { return error_; }
    [[nodiscard]] int32_t JobWord(int i) const { return jobWords_[i]; }
    [[nodiscard]] bool Finished() const { return finished_ != 0; }
    [[nodiscard]] int32_t Countdown() const { return countdown_; }

private:
    void EndWorker();

    int32_t state_ = kIdle;
    int32_t error_ = 0;
    CThreadHolder worker_;
    int32_t user_ = 0;
    uint8_t finished_ = 0;
    int32_t jobWords_[3] = {-1, -1, -1};
    void* parameters_[3] = {};
    int32_t countdown_ = 0;
};
