/*
 * Runs the leaderboard requests as blocking jobs on top of the leaderboard slots: reading ranking
 * rows, recording a score with optional attached data, and fetching attached data by object id. A
 * request is configured by its setters, checked by Prepare, and run by Execute, which reserves a
 * slot, fills one row with pointers into the request's own storage, steps the slot until it ends
 * and frees it. The ranking request has its own loop and guards its state with mutex_; the other
 * two share RunLeaderboardRow. Execute returns 0 whatever happens, so the outcome is read from the
 * stored result.
 */
#include "platform/cloud/leaderboardrequests.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/cloud/cloudslots.h"
#include "platform/system/rtctick.h"

namespace {

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ranking reads run one at a time in the program.
std::mutex& RankingMutex()
{
    // A function-local static is created on first use, safely even when several threads arrive
    // together, and is shared by all ranking requests.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// The bytes of the small and large data stay in place; only their lengths drop to 0, so readers
// must go by the lengths.
void CNpMemberParam::Reset()
{
    account.Clear();
    std::memset(onlineId, 0, sizeof onlineId);
    score = 0;
    rank1 = rank2 = spare = rank3 = 0;
    data.valueSet = false;
    data.value = 0;
    data.smallLength = 0;
    data.largeLength = 0;
    std::fill(std::begin(date), std::end(date), uint16_t(0));
    objectId.clear();
}

// Copies just the used part of the small and large data, and marks the account valid whatever the
// source said.
void CNpMemberParam::SetFromMember(const CNpMemberParam& other)
{
    account = other.account;
    account.valid = 1;
    std::memcpy(onlineId, other.onlineId, sizeof onlineId);
    score = other.score;
    rank1 = other.rank1;
    rank2 = other.rank2;
    spare = other.spare;
    rank3 = other.rank3;
    std::copy(std::begin(other.date), std::end(other.date), date);
    objectId = other.objectId;
    data.valueSet = other.data.valueSet;
    // An unset value is not copied and the old number stays behind, so value means something only
    // while valueSet is true.
    if (other.data.valueSet) data.value = other.data.value;
    data.smallLength = std::min(other.data.smallLength, data.small.size());
    std::copy_n(other.data.small.begin(), data.smallLength, data.small.begin());
    data.largeLength = std::min(other.data.largeLength, data.large.size());
    std::copy_n(other.data.large.begin(), data.largeLength, data.large.begin());
}

void CNpMemberParam::SetFromEntry(const LeaderboardEntryRecord& entry, const uint8_t small[CNpScoreData::kSmallBytes],
                                  const LeaderboardDetailBlock& details)
{
    account.Clear();
    account.valid = 1;
    account.id = entry.user;
    account.word = 0;
    // The account also carries its id as decimal text: user 42 becomes "42".
    std::snprintf(account.text, sizeof account.text, "%llu", static_cast<unsigned long long>(entry.user));
    std::memcpy(onlineId, entry.onlineId, sizeof onlineId);
    score = entry.score;
    rank1 = entry.rank2;
    rank2 = entry.rank;
    spare = entry.spare;
    rank3 = entry.rank;
    data.valueSet = false;
    data.smallLength = 61;
    std::copy_n(small, data.smallLength, data.small.begin());
    // A negative count becomes 0 before the conversion to size_t, where it would turn into a huge
    // length, and the upper bound keeps the copy inside the details block.
    data.largeLength = size_t(std::clamp(details.byteCount, 0, LeaderboardDetailBlock::kMaxBytes));
    std::memcpy(data.large.data(), details.words, data.largeLength);
    std::fill(std::begin(date), std::end(date), uint16_t(0));
    // An entry without a record time keeps the all-zero date set just above instead of a converted
    // time 0.
    if (entry.recordTime != 0) {
        const RtcCalendar c = TimeToCalendar(entry.recordTime);
        const uint16_t fields[6] = {c.year, c.month, c.day, c.hour, c.minute, c.second};
        std::copy(std::begin(fields), std::end(fields), date);
    }
    // Only an entry with attached data names it.
    objectId = entry.hasContent != 0 ? std::to_string(entry.content) : std::string();
}

// ---- ranking ----

void CNpCppWebApiLeaderboardsGetRanking::SetBoard(int32_t board)
{
    std::lock_guard lock(mutex_);
    board_ = board;
}

void CNpCppWebApiLeaderboardsGetRanking::SetFirstRank(int32_t firstRank, int32_t rankOffset)
{
    std::lock_guard lock(mutex_);
    firstRank_ = firstRank;
    rankOffset_ = rankOffset;
}

// Has to come before SetRowCount, which is where the flag takes effect: Execute passes on only the
// first rank, the offset and the resulting number of rows.
void CNpCppWebApiLeaderboardsGetRanking::SetAround(bool around)
{
    std::lock_guard lock(mutex_);
    around_ = around;
}

void CNpCppWebApiLeaderboardsGetRanking::FreeRows()
{
    rows_.clear();
    entries_.clear();
    arounds_.clear();
    smalls_.clear();
    details_.clear();
}

// Sizes the five parallel vectors, which must stay equally long because one index is used across
// them. With n = 5 a plain or friends read gets 5 rows and an around read 2 * 5 + 1 = 11, while a
// users read gets one row per user whatever n is. The mode must therefore be chosen first. Freeing
// the old rows beforehand makes every element start from its defaults.
void CNpCppWebApiLeaderboardsGetRanking::SetRowCount(int32_t n)
{
    std::lock_guard lock(mutex_);
    FreeRows();
    n = std::max(n, 0);
    const int32_t rows = usersMode_ ? int32_t(users_.size()) : around_ ? 2 * n + 1 : n;
    requested_ = n;
    rows_.resize(size_t(rows));
    entries_.resize(size_t(rows));
    arounds_.resize(size_t(rows));
    smalls_.resize(size_t(rows));
    details_.resize(size_t(rows));
}

// The words are fitted to the users: three users with one word get two zeros added, and surplus
// words are dropped.
void CNpCppWebApiLeaderboardsGetRanking::SetUsers(const std::vector<uint64_t>& users, const std::vector<int32_t>& words)
{
    std::lock_guard lock(mutex_);
    users_ = users;
    userWords_ = words;
    userWords_.resize(users_.size());
    usersMode_ = true;
    friends_ = false;
}

// Turns the other modes off, so the row count set afterwards is taken as it is.
void CNpCppWebApiLeaderboardsGetRanking::SetFriends(uint64_t user)
{
    std::lock_guard lock(mutex_);
    users_.assign(1, user);
    userWords_.assign(1, 0);
    usersMode_ = false;
    around_ = false;
    friends_ = true;
}

// Falls back to a plain range read but keeps the rows at their present size until SetRowCount is
// called again.
void CNpCppWebApiLeaderboardsGetRanking::ClearUsers()
{
    std::lock_guard lock(mutex_);
    users_.clear();
    userWords_.clear();
    usersMode_ = friends_ = around_ = false;
}

// Blanks the results and keeps the vectors' sizes, whereas ReleaseResponse gives the rows up.
void CNpCppWebApiLeaderboardsGetRanking::ClearResults()
{
    std::lock_guard lock(mutex_);
    for (CNpMemberParam& row : rows_) row.Reset();
    std::fill(entries_.begin(), entries_.end(), LeaderboardEntryRecord());
    std::fill(arounds_.begin(), arounds_.end(), LeaderboardAroundRecord());
    std::fill(smalls_.begin(), smalls_.end(), std::array<uint8_t, CNpScoreData::kSmallBytes>{});
    std::fill(details_.begin(), details_.end(), LeaderboardDetailBlock());
    reported_ = rowsFilled_ = entryCount_ = 0;
    total_ = 0;
}

void CNpCppWebApiLeaderboardsGetRanking::CopyResultsFrom(CNpCppWebApiLeaderboardsGetRanking& other)
{
    // Copying onto itself would lock the same mutex twice below.
    if (&other == this) return;
    // Takes both mutexes without deadlock, even when two requests copy from each other at the same
    // time.
    std::scoped_lock lock(mutex_, other.mutex_);
    reported_ = other.reported_;
    // This request keeps its own number of rows: with 4 rows here and 10 filled there, 4 are
    // copied and counted. Rows beyond the source's filled ones are reset.
    rowsFilled_ = std::min(other.rowsFilled_, int32_t(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (int32_t(i) < other.rowsFilled_ && i < other.rows_.size()) {
            rows_[i].SetFromMember(other.rows_[i]);
        } else {
            rows_[i].Reset();
        }
    }
    SetResult(other.Result());
}

// Hands out a copy made under the lock, so it stays usable when the rows are later freed. An index
// out of range gives a blank row.
CNpMemberParam CNpCppWebApiLeaderboardsGetRanking::GetRow(int32_t i)
{
    std::lock_guard lock(mutex_);
    if (i < 0 || i >= int32_t(rows_.size())) return CNpMemberParam();
    return rows_[size_t(i)];
}

int32_t CNpCppWebApiLeaderboardsGetRanking::RowsFilled()
{
    std::lock_guard lock(mutex_);
    return rowsFilled_;
}

// The entry count that came with the answer, which can be larger than RowsFilled when there were
// more entries than rows.
int32_t CNpCppWebApiLeaderboardsGetRanking::ReportedCount()
{
    std::lock_guard lock(mutex_);
    return reported_;
}

int32_t CNpCppWebApiLeaderboardsGetRanking::RowCount()
{
    std::lock_guard lock(mutex_);
    return int32_t(rows_.size());
}

int64_t CNpCppWebApiLeaderboardsGetRanking::TotalCount()
{
    std::lock_guard lock(mutex_);
    return total_;
}

bool CNpCppWebApiLeaderboardsGetRanking::Prepare()
{
    std::lock_guard lock(mutex_);
    // -1 marks a board or first rank that was not set; the first rank matters only to a range
    // read. A requested count of 0 is refused even where the mode alone would have produced rows.
    if (rows_.empty() || board_ == -1 || (!usersMode_ && !friends_ && firstRank_ == -1) || requested_ == 0) {
        return false;
    }
    reported_ = rowsFilled_ = 0;
    // A cancel from before this point is forgotten; one that arrives later is seen by Execute.
    cancel_ = false;
    return true;
}

void CNpCppWebApiLeaderboardsGetRanking::ReleaseResponse()
{
    // Comes before the lock because Cancel takes mutex_ itself.
    Cancel();
    std::lock_guard lock(mutex_);
    FreeRows();
    reported_ = rowsFilled_ = 0;
}

// Sets a flag without waiting for the read to stop; Execute looks at it between its steps.
void CNpCppWebApiLeaderboardsGetRanking::Cancel()
{
    std::lock_guard lock(mutex_);
    cancel_ = true;
    CNpCppWebApiBase::Cancel();
}

// The caller holds mutex_. With 50 entries reported, 10 written and 20 rows, the first 10 rows are
// filled and the other 10 reset. A reported count of 0 resets them all, whatever was written.
void CNpCppWebApiLeaderboardsGetRanking::FillRowsLocked(int32_t entryCount, int32_t written)
{
    reported_ = entryCount;
    rowsFilled_ = 0;
    // Rows filled are the entries that came, never more than the rows.
    if (entryCount >= 1) {
        const int32_t n = std::min(written, int32_t(rows_.size()));
        for (int32_t i = 0; i < n; ++i) {
            rows_[size_t(i)].SetFromEntry(entries_[size_t(i)], smalls_[size_t(i)].data(), details_[size_t(i)]);
            rowsFilled_ = i + 1;
        }
    }
    for (size_t i = size_t(rowsFilled_); i < rows_.size(); ++i) rows_[i].Reset();
}

int CNpCppWebApiLeaderboardsGetRanking::Execute()
{
    int32_t slot = -1;
    // The common way out once a slot may be held; a slot still at -1 leaves nothing to free. It
    // locks mutex_ itself, so callers let go of theirs first. It also runs before the ranking lock
    // is released, so the slot is free again by the time the next read gets its turn.
    auto end = [&](int32_t result) {
        std::lock_guard lock(mutex_);
        if (slot >= 0) FreeLeaderboardSlot(slot);
        SetResult(result);
        return 0;
    };
    // A read waiting for its turn still sees its cancel: the read ahead of it may be waiting for
    // storefront answers that only the game frame delivers, and the game frame may be the one
    // that cancelled this read and waits for its worker to end.
    std::unique_lock ranking(RankingMutex(), std::defer_lock);
    while (!ranking.try_lock()) {
        bool cancelled;
        {
            std::lock_guard lock(mutex_);
            cancelled = cancel_;
        }
        if (cancelled) return end(kNpResultCancelled);
        Sleep(1);
    }
    {
        std::unique_lock lock(mutex_);
        if (cancel_) {
            lock.unlock();
            return end(kNpResultCancelled);
        }
        slot = AllocLeaderboardSlot();
    }
    Sleep(1);
    {
        std::unique_lock lock(mutex_);
        if (cancel_) {
            lock.unlock();
            return end(kNpResultCancelled);
        }
        // No slot is held here, so the error is stored directly and there is nothing to free.
        if (slot < 0) {
            SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
            return 0;
        }
        FillLeaderboardSlot(slot, [&](LeaderboardSlotRows& rows) {
            const int32_t r = int32_t(rows_.size());
            // Sets the fields the three download kinds share. The row points into this request's
            // vectors and at entryCount_, where the answer is picked up after the last step.
            auto common = [&](LeaderboardSlotRows::DownloadCommon& c) {
                c.busy = true;
                c.slot = slot;
                c.board = board_;
                c.details = details_.data();
                c.rows = r;
                c.count = &entryCount_;
            };
            // Friends mode is tested first, then users mode; a range read is what remains when
            // neither is set.
            if (friends_) {
                common(rows.friendsDownload);
                rows.friendsDownload.entries = entries_.data();
            } else if (usersMode_) {
                common(rows.aroundDownload);
                rows.aroundDownload.records = arounds_.data();
            } else {
                common(rows.rangeDownload);
                rows.rangeDownload.firstRank = firstRank_;
                rows.rangeDownload.rankOffset = rankOffset_;
                rows.rangeDownload.entries = entries_.data();
            }
        });
    }
    int32_t friendsCount = 0;
    for (;;) {
        int32_t step;
        bool cancelled;
        {
            // The lock covers a single step and is dropped for the sleep, so Cancel and the
            // getters get in between steps.
            std::lock_guard lock(mutex_);
            step = ProcessLeaderboardSlot(slot, &friendsCount);
            cancelled = cancel_;
        }
        // Tested before the step's result, so a cancel wins even over a step that has just
        // finished.
        if (cancelled) return end(kNpResultCancelled);
        // A failing step ends the read instead of being stepped for ever.
        if (step < 0) return end(kNpResultRunning);
        if (step == 0) break;
        Sleep(10);
    }
    int32_t written = 0;
    {
        std::unique_lock lock(mutex_);
        if (cancel_) {
            lock.unlock();
            return end(kNpResultCancelled);
        }
        // The written count lives in the slot's row and has to be fetched before end frees the
        // slot.
        const LeaderboardSlotRows& rows = *GetLeaderboardSlotRows(slot);
        written = friends_ ? rows.friendsDownload.written
                           : usersMode_ ? rows.aroundDownload.written : rows.rangeDownload.written;
        if (usersMode_) {
            // A users read receives its entries wrapped in around records. Unwrapping them into
            // entries_ lets FillRowsLocked work from one vector in every mode.
            for (size_t i = 0; i < arounds_.size(); ++i) entries_[i] = arounds_[i].entry;
        }
    }
    Sleep(1);
    {
        std::unique_lock lock(mutex_);
        if (cancel_) {
            lock.unlock();
            return end(kNpResultCancelled);
        }
        if (!rows_.empty()) FillRowsLocked(entryCount_, written);
    }
    return end(kNpResultSuccess);
}

// ---- score record ----

void CNpCppWebApiLeaderboardsRecordScore::SetScoreData(const uint8_t* small, size_t smallLength, const uint8_t* large,
                                                       size_t largeLength, const int32_t* value)
{
    // Starting from a blank record keeps nothing of an earlier call. A null pointer counts as
    // length 0 whatever length came with it, and longer data is cut to the array's size.
    data_ = CNpScoreData();
    data_.smallLength = small ? std::min(smallLength, data_.small.size()) : 0;
    if (data_.smallLength) std::memcpy(data_.small.data(), small, data_.smallLength);
    data_.largeLength = large ? std::min(largeLength, data_.large.size()) : 0;
    if (data_.largeLength) std::memcpy(data_.large.data(), large, data_.largeLength);
    data_.valueSet = value != nullptr;
    data_.value = value ? *value : 0;
}

// Only makes a zeroed block of the given size. Execute goes by hasAttached_, so even a block of 0
// bytes leads to an attach step.
void CNpCppWebApiLeaderboardsRecordScore::SetAttachedData(size_t bytes)
{
    attached_.assign(bytes, 0);
    hasAttached_ = true;
    attachedFlag_ = 0;
}

bool CNpCppWebApiLeaderboardsRecordScore::Prepare()
{
    // A nonzero marker means the request was already prepared, so a second Prepare is refused.
    if (markers_ != 0) return false;
    markers_ = attachedFlag_ != 0 ? 2 : 1;
    return true;
}

namespace {

// Reserves a slot, marks one of its rows busy for the board, lets the request fill the rest and
// steps it every 10 ms until it ends. The step's 0 or -1; nothing when the request was cancelled
// or no slot was free (then `noSlot` is set).
template <class Row, class Fill, class Cancelled>
std::optional<int32_t> RunLeaderboardRow(Row LeaderboardSlotRows::*member, int32_t board, Fill fill,
                                         Cancelled cancelled, bool* noSlot)
{
    const int32_t slot = AllocLeaderboardSlot();
    *noSlot = slot < 0;
    if (slot < 0) return std::nullopt;
    FillLeaderboardSlot(slot, [&](LeaderboardSlotRows& rows) {
        // The member pointer picks the row, which lets one routine serve score uploads, file
        // attaches and content downloads.
        Row& row = rows.*member;
        row.busy = true;
        row.slot = slot;
        row.board = board;
        // Whatever fill points the row at must live until the slot is freed below. The callers use
        // their own members and locals, which outlast this call.
        fill(row);
    });
    int32_t step;
    // 1 means the step is still pending. The cancel is looked at only while that holds, so a
    // request that has finished reports its real result.
    while ((step = ProcessLeaderboardSlot(slot, nullptr)) == 1) {
        if (cancelled()) {
            FreeLeaderboardSlot(slot);
            return std::nullopt;
        }
        Sleep(10);
    }
    FreeLeaderboardSlot(slot);
    return step;
}

}  // namespace

int CNpCppWebApiLeaderboardsRecordScore::Execute()
{
    LeaderboardDetailBlock details;
    details.byteCount = int32_t(data_.largeLength);
    std::memcpy(details.words, data_.large.data(), data_.largeLength);
    bool noSlot = false;
    auto cancelled = [this] { return Cancelled(); };
    const auto upload = RunLeaderboardRow(
        &LeaderboardSlotRows::scoreUpload, board_,
        [&](LeaderboardSlotRows::ScoreUpload& row) {
            // The row takes 32 bits, so a score of 3000000000 is sent as 2147483647 instead of
            // wrapping to a negative number.
            row.score = int32_t(std::clamp<int64_t>(score_, INT32_MIN, INT32_MAX));
            row.details = data_.largeLength ? &details : nullptr;
        },
        cancelled, &noSlot);
    if (noSlot) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    // A cancelled or failed upload leaves the stored result as it was and skips the attach.
    if (!upload || *upload < 0) return 0;
    if (!hasAttached_) {
        SetResult(kNpResultSuccess);
        return 0;
    }
    // Runs only after the score went through, in a freshly reserved slot. With attached data,
    // success is stored only when both steps end with 0.
    const auto attach = RunLeaderboardRow(
        &LeaderboardSlotRows::fileAttach, board_,
        [&](LeaderboardSlotRows::FileAttach& row) {
            row.data = attached_.data();
            row.size = attached_.size();
        },
        cancelled, &noSlot);
    if (noSlot) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    if (attach && *attach == 0) SetResult(kNpResultSuccess);
    return 0;
}

// ---- attached data ----

void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::SetObjectId(const std::string& text)
{
    objectId_ = text;
    // Object ids are decimal content handles; any other text names no content.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull alone would accept leading spaces and signs, so the first character must be a
    // digit. The end check rejects "12a", and errno, cleared beforehand, rejects numbers beyond 64
    // bits such as "18446744073709551616".
    contentValid_ = !text.empty() && text[0] >= '0' && text[0] <= '9' && end && *end == '\0' && errno == 0;
    content_ = contentValid_ ? uint64_t(value) : ~uint64_t(0);
}

// Sets the most bytes a download may bring, and drops the total and the done mark of an earlier
// one.
void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::SetBuffer(size_t capacity)
{
    data_.assign(capacity, 0);
    total_ = 0;
    done_ = false;
}

bool CNpCppWebApiLeaderboardsGetLargeDataByObjectId::Prepare()
{
    if (objectId_.empty() || !contentValid_) return false;
    marker_ = true;
    return true;
}

int CNpCppWebApiLeaderboardsGetLargeDataByObjectId::Execute()
{
    total_ = 0;
    int64_t bytesRead = 0;
    bool noSlot = false;
    const auto step = RunLeaderboardRow(
        &LeaderboardSlotRows::contentDownload, 0,
        [&](LeaderboardSlotRows::ContentDownload& row) {
            row.content = content_;
            row.buffer = data_.data();
            row.capacity = data_.size();
            row.bytesRead = &bytesRead;
        },
        [this] { return Cancelled(); }, &noSlot);
    if (noSlot) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    // The total and the done mark change only after a download that ended well.
    if (!step || *step < 0) return 0;
    total_ += bytesRead;
    done_ = true;
    SetResult(kNpResultSuccess);
    return 0;
}

// The index is ignored for large data, whose request is created at index 0. An unknown kind
// creates nothing and gives -1.
int CreateLeaderboardRequest(CNpWebApiRequestSet& set, int kind, int index)
{
    switch (kind) {
    case kLeaderboardLargeData:
        return set.Create(0, kind, [] { return new CNpCppWebApiLeaderboardsGetLargeDataByObjectId(); });
    case kLeaderboardRanking:
        return set.Create(index, kind, [] { return new CNpCppWebApiLeaderboardsGetRanking(); });
    case kLeaderboardRecordScore:
        return set.Create(index, kind, [] { return new CNpCppWebApiLeaderboardsRecordScore(); });
    default:
        return -1;
    }
}
