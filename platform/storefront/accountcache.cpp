/*
 * Keeps a fixed table of accounts that is sorted on demand, answers queries about the local user,
 * and steps a job that runs on a worker thread. The Locked helpers expect the caller to hold the
 * mutex, which the public cache methods take around them. Lookups are binary searches and need id
 * order; an insert or another sort breaks that order, and FindLocked restores it before searching.
 * A job's owner calls Begin, starts the worker, then calls Step until the state leaves kRunning.
 */
#include "platform/storefront/accountcache.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "host/storefront_client.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// A tick's own seconds: local when it shows local time, else UTC.
int64_t TickSeconds(const CRtcTick& tick)
{
    return tick.local ? tick.localSeconds : tick.utcSeconds;
}

// True when a sorts before b under the kind.
bool Less(int32_t kind, const CAccountCacheEntry& a, const CAccountCacheEntry& b)
{
    // QuickSort treats two entries as equal when neither sorts before the other, so every kind
    // must answer false for equal keys.
    switch (kind) {
    case 0: return a.account.id < b.account.id;
    case 1:
    case 2: {
        const int64_t ta = TickSeconds(a.dataTime);
        const int64_t tb = TickSeconds(b.dataTime);
        if (ta == 0 || tb == 0) return ta != 0 && tb == 0;  // time 0 last
        if (kind == 1) return ta < tb;
        return ta * 1000000 + a.lifetime < tb * 1000000 + b.lifetime;
    }
    case 3: {
        // Status 1 first, then the others ascending.
        const int32_t sa = a.status == 1 ? -1 : a.status;
        // With status 1 mapped to -1 the order is 1, 0, 2, 3.
        const int32_t sb = b.status == 1 ? -1 : b.status;
        return sa < sb;
    }
    // Time 0 has no special case here, unlike kinds 1 and 2, so it sorts first and such an entry
    // is the first to be reused.
    case 4: return TickSeconds(a.touchTime) < TickSeconds(b.touchTime);
    default: return false;
    }
}

void QuickSort(CAccountCacheEntry* entries, int first, int end, int32_t kind)
{
    // Sorts the range from first up to but not including end. The left part is sorted by
    // recursion, the right part by the next round of this loop.
    while (end - first >= 2) {
        int differing = first + 1;
        while (differing < end && !Less(kind, entries[differing], entries[first]) &&
               !Less(kind, entries[first], entries[differing])) {
            ++differing;
        }
        if (differing == end) return;
        // The pivot is the larger of the first two differing keys, so one key below it and one not
        // below it exist. That stops both scans inside the range without bounds checks and leaves
        // neither part empty. Keys 5, 5, 3, 9 give pivot 5 and split into 3 and 5, 5, 9.
        const CAccountCacheEntry pivot =
            Less(kind, entries[first], entries[differing]) ? entries[differing] : entries[first];
        int left = first;
        int right = end - 1;
        for (;;) {
            while (Less(kind, entries[left], pivot)) ++left;
            while (!Less(kind, entries[right], pivot)) --right;
            if (left > right) break;
            std::swap(entries[left], entries[right]);
            ++left;
            --right;
        }
        QuickSort(entries, first, left, kind);
        first = right + 1;
    }
}

CRtcTick ServerTimeNow()
{
    CRtcTick tick;
    tick.SetServerTime();
    return tick;
}

}  // namespace

CAccountCache::CAccountCache()
{
    mutex_.Create();
}

CAccountCache::~CAccountCache()
{
    mutex_.Close();
}

void CAccountCache::Clear()
{
    mutex_.Lock();
    for (CAccountCacheEntry& e : entries_) e.Clear();
    resort_ = 0;
    // With no valid sort kind, the next lookup sorts the table before it searches.
    sortKind_ = kSortNone;
    mutex_.Unlock();
}

void CAccountCache::SortBy(int32_t kind)
{
    mutex_.Lock();
    SortLocked(kind);
    mutex_.Unlock();
}

void CAccountCache::SortLocked(int32_t kind)
{
    if (kind < 0 || kind > 4) return;
    sortKind_ = kind;
    QuickSort(entries_, 0, kEntries, kind);
}

bool CAccountCache::Find(uint64_t accountId, int* index)
{
    mutex_.Lock();
    // The index holds only until the next sort moves the entries.
    const bool found = FindLocked(accountId, index);
    mutex_.Unlock();
    return found;
}

bool CAccountCache::FindLocked(uint64_t accountId, int* index)
{
    // Sorting waits until a lookup needs it, so an insert only has to set resort_.
    if (resort_ || sortKind_ != 0) {
        SortLocked(0);
        resort_ = 0;
    }
    int low = 0;
    int high = kEntries - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const uint64_t id = entries_[middle].account.id;
        if (id > accountId) {
            high = middle - 1;
        } else if (id < accountId) {
            low = middle + 1;
        } else {
            if (index) *index = middle;
            return true;
        }
    }
    return false;
}

bool CAccountCache::Insert(uint64_t accountId)
{
    mutex_.Lock();
    const bool inserted = InsertLocked(accountId);
    mutex_.Unlock();
    return inserted;
}

void CAccountCache::RewriteAccount(CAccountCacheEntry& entry, uint64_t accountId)
{
    entry.account = SetAccountIdRecord(accountId, 0);
}

bool CAccountCache::InsertLocked(uint64_t accountId)
{
    int index = 0;
    if (FindLocked(accountId, &index)) return false;
    // Id 0 marks a free entry, so the same search finds room.
    if (!FindLocked(0, &index)) {
        // Full: the least recently touched entry makes room.
        SortLocked(4);
        index = 0;
        entries_[0].Clear();
    }
    CAccountCacheEntry& entry = entries_[index];
    RewriteAccount(entry, accountId);
    entry.status = 1;
    // The new id stands where a 0 or the evicted id was, so the table may be out of id order now.
    resort_ = 1;
    return true;
}

void CAccountCache::MarkNotFound(uint64_t accountId)
{
    mutex_.Lock();
    int index = 0;
    if (FindLocked(accountId, &index)) entries_[index].status = 3;
    mutex_.Unlock();
}

void CAccountCache::Touch(uint64_t accountId)
{
    if (accountId == 0) return;
    mutex_.Lock();
    InsertLocked(accountId);
    int index = 0;
    // The insert may have put the entry out of order. This lookup sorts again and finds its final
    // index; it also covers an account that was already present.
    if (FindLocked(accountId, &index)) {
        RewriteAccount(entries_[index], accountId);
        entries_[index].touchTime = ServerTimeNow();
    }
    mutex_.Unlock();
}

void CAccountCache::SetEntry(uint64_t accountId, const CNpOnlineId& onlineId, int64_t lifetimeSeconds)
{
    if (accountId == 0) return;
    mutex_.Lock();
    InsertLocked(accountId);
    int index = 0;
    if (FindLocked(accountId, &index)) {
        CAccountCacheEntry& entry = entries_[index];
        RewriteAccount(entry, accountId);
        entry.onlineId = onlineId;
        entry.status = 2;
        entry.lifetime = lifetimeSeconds * 1000000;
        entry.dataTime = ServerTimeNow();
        entry.touchTime = entry.dataTime;
    }
    mutex_.Unlock();
}

CAccountCacheEntry CAccountCache::Entry(int index)
{
    mutex_.Lock();
    // An index out of range yields an empty entry.
    CAccountCacheEntry copy = index >= 0 && index < kEntries ? entries_[index] : CAccountCacheEntry();
    mutex_.Unlock();
    return copy;
}

CAccountCache& GetAccountCache()
{
    return GetOnlineContext().accountCache.Get([] { return new CAccountCache(); });
}

void RegisterUserNetInfo(const CNpAccountId& account, const CNpOnlineId& onlineId)
{
    GetAccountCache().SetEntry(account.id, onlineId, 14400);
}

// ---------------------------------------------------------------------------------------------
// Local user

void GetLocalAccountId(uint64_t* id)
{
    host::store::Client* client = GetStorefrontClient();
    *id = client ? client->GetSteamID() : 0;
}

void GetLocalOnlineId(CNpOnlineId* onlineId)
{
    const std::string name = GetOwnPersonaName();
    onlineId->Set(name.c_str());
}

void ReadLocalUser(CNpUserInfo* info)
{
    info->Clear();
    uint64_t id = 0;
    GetLocalAccountId(&id);
    info->account = SetAccountIdRecord(id, ParsePlatformName("STEAM"));
    GetLocalOnlineId(&info->onlineId);
}

void ReadRegionCode(CNpUserInfo* info)
{
    host::store::Client* client = GetStorefrontClient();
    const std::string country = client ? client->GetIPCountry() : std::string();
    uint16_t code = 0;
    for (size_t i = 0; i < 2 && i < country.size(); ++i) {
        // The first letter ends up in the high byte: "us" becomes 0x55, then 0x5553. An empty
        // country leaves 0. The cast to uint8_t keeps toupper away from negative values.
        code = uint16_t((code << 8) | uint8_t(std::toupper(uint8_t(country[i]))));
    }
    info->regionCode = code;
}

void GetRegionText(char* buffer)
{
    host::store::Client* client = GetStorefrontClient();
    const std::string country = client ? client->GetIPCountry() : std::string();
    for (size_t i = 0; i < country.size(); ++i) buffer[i] = char(std::toupper(uint8_t(country[i])));
}

// ---------------------------------------------------------------------------------------------
// Request job

CNpJobRecord::CNpJobRecord() = default;

CNpJobRecord::~CNpJobRecord()
{
    worker_.detached = 0;
    worker_.End();
}

void CNpJobRecord::StartWorker(std::function<void(CNpJobRecord&)> routine)
{
    // The routine works on this record through the captured pointer, so the record must stay in
    // place while the worker runs.
    worker_.Start([this, routine = std::move(routine)] { routine(*this); });
}

// Returns true on every path; the outcome is in the state. A finished job goes straight to kDone
// until Reset clears the flag.
bool CNpJobRecord::Begin()
{
    if (finished_) {
        state_ = kDone;
        return true;
    }
    if (user_ != 0 && parameters_[0] && parameters_[1] && parameters_[2]) {
        // A countdown set before Begin is lost here, so SetCountdown has to follow it.
        countdown_ = 0;
        jobWords_[0] = 0;
        state_ = kRunning;
        return true;
    }
    if (error_ == 0) error_ = kErrorMissingParameters;
    state_ = kFailed;
    return true;
}

bool CNpJobRecord::PollRunning()
{
    if (!worker_.IsRunning()) return false;
    if (countdown_ > 0) {
        --countdown_;
        // Counts polls, not time: a countdown of 3 expires on the third poll. Expiry only records
        // the error; the worker runs on, and Step reports kFailed once it has ended.
        if (countdown_ == 0 && jobWords_[0] != -1 && user_ != 0 && error_ == 0) error_ = kErrorTimeOut;
    }
    return true;
}

void CNpJobRecord::EndWorker()
{
    worker_.End();
}

bool CNpJobRecord::Step()
{
    if (state_ != kRunning) return false;
    // True means the job was in kRunning when called, not that it is done. Without a started
    // worker the first Step would already complete the job.
    if (PollRunning()) return true;
    EndWorker();
    finished_ = 1;
    jobWords_[0] = -1;
    state_ = error_ != 0 ? kFailed : kDone;
    return true;
}

bool CNpJobRecord::Fail(int32_t code)
{
    state_ = kFailed;
    // The first error wins; later codes do not replace it.
    if (error_ == 0) error_ = code;
    return true;
}

void CNpJobRecord::Reset()
{
    // State, error, user and parameters survive a Reset. A kept error would make the next run end
    // in kFailed, so an unrelated job needs ResetAll.
    EndWorker();
    jobWords_[0] = -1;
    jobWords_[2] = -1;
    finished_ = 0;
    jobWords_[1] = -1;
}

void CNpJobRecord::ResetAll()
{
    Reset();
    state_ = kIdle;
    error_ = 0;
    user_ = 0;
    finished_ = 0;
    parameters_[0] = parameters_[1] = parameters_[2] = nullptr;
    jobWords_[0] = jobWords_[1] = jobWords_[2] = -1;
}
