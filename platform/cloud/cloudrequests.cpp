/*
 * Carries out title cloud storage requests for variables and data slots. A caller fills a request
 * through its setters; Prepare refuses one with nothing to do, and Execute describes the work in
 * the row of a reserved cloud slot, has it performed and turns the outcome into the request's
 * result. The rows point straight into the request's own buffers or into locals of Execute, so
 * these must stay in place until the slot has been processed. Having no free slot is kept apart
 * from a failed step, because the deletes ignore the second.
 */
#include "platform/cloud/cloudrequests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Reserves a cloud slot, lets the request fill its row, performs it and frees the slot. No value
// when every slot is taken.
std::optional<int32_t> PerformInCloudSlot(const std::function<void(CloudSlotRows&, int32_t)>& fill,
                                          int64_t* out = nullptr) {
    // Slot 0 is a valid slot; only a negative number means none was free.
    const int32_t slot = AllocCloudSlot();
    if (slot < 0) return std::nullopt;
    fill(*GetCloudSlotRows(slot), slot);
    // The pointers that fill put in the row are used here, so what they refer to must outlive this
    // call. A negative step is handed back as it is, for the caller to judge.
    const int32_t step = ProcessCloudSlot(slot, out);
    FreeCloudSlot(slot);
    return step;
}

// The account a row carries: the target's id, or 0 without a target.
uint64_t TargetId(const CTitleCloudRequest& r)
{
    // The id counts only while the target is marked valid; a request that was never given an
    // account sends 0.
    return r.Target().valid ? r.Target().id : 0;
}

}  // namespace

void SetAccountIdFromUserId(uint64_t user, const char* onlineId, CNpAccountId* account, char onlineIdField[44])
{
    // Either output may be null and is then skipped. Both are cleared before the user is looked
    // at, so user 0 leaves no remains of an earlier account.
    if (account) account->Clear();
    if (onlineIdField) std::memset(onlineIdField, 0, 44);
    if (user == 0) return;
    if (account) {
        account->valid = 1;
        account->id = user;
        std::snprintf(account->text, sizeof account->text, "%llu", static_cast<unsigned long long>(user));
    }
    // At most 40 bytes go into the 44 zeroed ones, so at least four zeros follow and the text
    // always ends. An online id of 46 characters is cut to its first 40.
    if (onlineIdField && onlineId) std::memcpy(onlineIdField, onlineId, strnlen(onlineId, 40));
}

void CTitleCloudRequest::SetCloudTargetAccount(const CNpAccountId* account)
{
    noTarget_ = account == nullptr;
    target_.Clear();
    if (!account) return;
    // Any record given makes a valid target, whatever its own valid flag says, and the text is
    // written anew from the id instead of being copied.
    target_.valid = 1;
    target_.id = account->id;
    target_.word = account->word;
    std::snprintf(target_.text, sizeof target_.text, "%llu", static_cast<unsigned long long>(account->id));
}

bool CTitleCloudRequest::EndedWithoutSlot(const std::optional<int32_t>& step, int32_t failure)
{
    if (step) return false;
    // The request's result is settled here, so a caller that gets true must not set success
    // afterwards.
    SetResultFromError(kNpErrorNoJobSlot, failure);
    return true;
}

bool CTitleCloudRequest::EndedWithFailedStep(const std::optional<int32_t>& step, int32_t failure)
{
    if (EndedWithoutSlot(step, failure)) return true;
    // A step of 0 or more leaves the result open, and the caller still has to set it.
    if (*step >= 0) return false;
    SetResult(failure);
    return true;
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetCount(int32_t count) {
    // A negative count gives no entries, which Prepare then refuses. Earlier entries are dropped,
    // so SetCount comes before SetEntry.
    entries_.assign(size_t(std::max(count, 0)), CloudVariableEntry{});
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetEntry(int32_t index, int32_t id, int64_t value) {
    // An index outside the count is ignored; it does not enlarge the list.
    if (index < 0 || size_t(index) >= entries_.size()) return;
    entries_[size_t(index)].id = id;
    entries_[size_t(index)].value = value;
}

bool CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Prepare() {
    // The response is a single byte that only marks the request as prepared: while it exists a
    // second Prepare is refused, until ReleaseResponse drops it.
    if (entries_.empty() || response_) return false;
    response_ = std::make_unique<char>(0);
    return true;
}

int CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Execute() {
    std::vector<int32_t> ids;
    std::vector<int64_t> values;
    for (const CloudVariableEntry& e : entries_) {
        // Unfilled entries are left out, and both lists grow together so that values[k] belongs to
        // ids[k]. Two entries with only the first filled give a count of 1.
        if (e.id == -1) continue;
        ids.push_back(e.id);
        values.push_back(e.value);
    }
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.variablesSet;
        row.busy = true;
        row.slot = slot;
        row.account = TargetId(*this);
        row.ids = ids.data();
        row.values = values.data();
        row.count = int32_t(ids.size());
    });
    if (!EndedWithFailedStep(step, kNpResultNoJobSlot)) SetResult(kNpResultSuccess);
    return 0;
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::SetIds(const std::vector<int32_t>& ids) {
    // Ids past the third are dropped without notice: five ids given means the first three are
    // asked for.
    ids_.assign(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), kEntries));
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Prepare() {
    if (ids_.empty() || response_) return false;
    // The entries take the order of the ids and start absent, so an id the cloud does not have
    // ends with present false and value 0.
    entries_.assign(ids_.size(), CloudVariableEntry{});
    for (size_t i = 0; i < ids_.size(); ++i) entries_[i].id = ids_[i];
    response_ = std::make_unique<char>(0);
    return true;
}

int CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Execute() {
    std::vector<CloudVariableRecord> records(ids_.size());
    // Only the two reasons tested below choose a result of their own; any other value falls back
    // to kNpResultNoJobSlot.
    int64_t cloudOff = 0;
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.variablesGet;
        row.busy = true;
        row.slot = slot;
        row.account = TargetId(*this);
        row.ids = ids_.data();
        row.records = records.data();
        row.count = int32_t(ids_.size());
    }, &cloudOff);
    // A slot that says why cloud storage is off gives the reason's own result.
    const int32_t failure = cloudOff == kCloudOffForAccount ? kNpResultCloudOffAccount
                          : cloudOff == kCloudOffForApp     ? kNpResultCloudOffApp
                                                            : kNpResultNoJobSlot;
    if (EndedWithFailedStep(step, failure)) return 0;
    for (size_t k = 0; k < records.size(); ++k) {
        // Record k answers ids_[k], and a record that is not valid leaves its entry absent. The
        // search by id runs through all entries, so an id listed twice fills both.
        if (records[k].valid == 0) continue;
        for (CloudVariableEntry& e : entries_) {
            if (e.id != ids_[k]) continue;
            e.value = records[k].value;
            e.present = true;
        }
    }
    SetResult(kNpResultSuccess);
    return 0;
}

int CNpCppWebApiTitleCloudStorageDeleteMultiVariablesByUser::Execute()
{
    std::vector<int32_t> ids;
    for (int32_t id : ids_) {
        // Placeholders of -1 are not sent: {3, -1} deletes variable 3 alone.
        if (id != -1) ids.push_back(id);
    }
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.variablesDelete;
        row.busy = true;
        row.slot = slot;
        row.account = TargetId(*this);
        row.ids = ids.data();
        row.count = int32_t(ids.size());
    });
    // A delete that a slot ran reports success whatever its step gave.
    if (!EndedWithoutSlot(step, kNpResultNoJobSlot)) SetResult(kNpResultSuccess);
    return 0;
}

int CNpCppWebApiTitleCloudStorageDeleteMultiDataByUser::Execute()
{
    // One data slot goes: the first listed.
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.dataDelete;
        // With -1 as first id the row is not marked busy, though a slot is still taken and
        // processed. Reading ids_[0] relies on Prepare having refused an empty list.
        row.busy = ids_[0] != -1;
        row.slot = slot;
        row.account = TargetId(*this);
        row.dataSlot = ids_[0];
    });
    // A delete that a slot ran reports success whatever its step gave.
    if (!EndedWithoutSlot(step, kNpResultNoJobSlot)) SetResult(kNpResultSuccess);
    return 0;
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::Allocate()
{
    entries_.assign(1, CloudDataEntry{});
    download_.clear();
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::SetData(int32_t id, size_t capacity)
{
    // Allocate need not be called first. Both buffers get the same capacity: the slot writes to
    // download_, and Execute copies from there to the entry.
    if (entries_.empty()) Allocate();
    entries_[0].id = id;
    entries_[0].buffer.assign(capacity, 0);
    entries_[0].length = 0;
    download_.assign(capacity, 0);
}

bool CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::Prepare()
{
    // A freshly allocated entry still has id -1, so a request without SetData is refused.
    const bool any = std::any_of(entries_.begin(), entries_.end(), [](const CloudDataEntry& e) { return e.id != -1; });
    if (!any) return false;
    markers_ = 2;
    return true;
}

int CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::Execute()
{
    // Starts from an empty record, so that neither the size nor the timestamp of an earlier
    // download is taken for this one's.
    record_ = CloudDataRecord();
    const int32_t id = entries_[0].id;
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.dataDownload;
        row.busy = true;
        row.slot = slot;
        row.account = TargetId(*this);
        row.dataSlot = id;
        row.record = &record_;
        row.buffer = download_.data();
        row.capacity = std::min(download_.size(), entries_[0].buffer.size());
    });
    if (EndedWithFailedStep(step, kNpResultNoJobSlot)) return 0;
    // A negative size counts as 0. No bytes is not a failure: the length becomes 0 and the request
    // still succeeds.
    const size_t n = size_t(std::max<int64_t>(record_.bytes, 0));
    for (CloudDataEntry& e : entries_) {
        if (e.id != id) continue;
        if (n == 0) {
            e.length = 0;
            continue;
        }
        e.present = true;
        e.length = n;
        e.word = 0;
        // Checked before the copy, as n comes from the record. On kNpResultTooLarge the entry
        // already carries the length n, which exceeds its buffer, so look at the result before
        // reading the bytes.
        if (n > e.buffer.size() || n > download_.size()) {
            SetResult(kNpResultTooLarge);
            return 0;
        }
        std::memcpy(e.buffer.data(), download_.data(), n);
        break;
    }
    SetResult(kNpResultSuccess);
    return 0;
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetData(size_t capacity)
{
    // Slot id, length and info are all reset, so SetData must come before the other setters.
    data_.assign(capacity, 0);
    slotId_ = -1;
    length_ = 0;
    info_.clear();
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetDataBytes(const uint8_t* data, size_t length)
{
    // The length never exceeds the buffer: 150 bytes into a capacity of 100 become 100. Null data
    // sets the length and leaves the buffer's bytes as they are.
    length_ = std::min(length, data_.size());
    if (length_ && data) std::memcpy(data_.data(), data, length_);
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetInfo(const std::string& text)
{
    constexpr size_t kInfoBytes = 512;
    // One byte is kept for the terminator: a text of 600 characters is stored as 511 and a zero.
    const size_t n = std::min(text.size(), kInfoBytes - 1);
    info_.assign(text.begin(), text.begin() + ptrdiff_t(n));
    info_.push_back(0);
}

bool CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::Prepare()
{
    // Even an empty text leaves its terminator in info_, so info_ is empty only when SetInfo was
    // not called since SetData.
    if (length_ == 0 || info_.empty()) return false;
    markers_ = 2;
    return true;
}

int CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::Execute()
{
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.dataUpload;
        row.busy = true;
        row.slot = slot;
        row.account = TargetId(*this);
        row.dataSlot = slotId_;
        row.data = data_.data();
        row.length = length_;
    });
    // An upload reports a failed step as kNpResultNoCloudSlot, where the other requests use
    // kNpResultNoJobSlot.
    if (!EndedWithFailedStep(step, kNpResultNoCloudSlot)) SetResult(kNpResultSuccess);
    return 0;
}

int CreateTitleCloudRequest(CNpWebApiRequestSet& set, int kind, int index)
{
    switch (kind) {
    case kCloudDataDownload:
        return set.Create(0, kind, [] { return new CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData(); });
    case kCloudVariablesGet:
        return set.Create(0, kind, [] { return new CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser(); });
    case kCloudDataUpload:
        // Only uploads use the index, so several can stand in the set side by side; each other
        // kind shares entry 0. Delete requests are not made here.
        return set.Create(index, kind, [] { return new CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData(); });
    case kCloudVariablesSet:
        return set.Create(0, kind, [] { return new CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser(); });
    default:
        return -1;
    }
}
