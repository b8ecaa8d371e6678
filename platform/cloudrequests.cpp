/*
 * Carries out the set and get requests by lending their arrays to a reserved cloud slot for one
 * blocking call. Prepare refuses a request with nothing to do or one still holding its response,
 * and Execute then does the transfer and records the result. The response object carries no data:
 * its presence marks a request as prepared until ReleaseResponse drops it.
 */
#include "platform/cloudrequests.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Reserves a cloud slot, lets the request fill its row, performs it and frees the slot. No value
// when every slot is taken.
std::optional<int32_t> PerformInCloudSlot(const std::function<void(CloudSlotRows&, int32_t)>& fill) {
    const int32_t slot = AllocCloudSlot();
    if (slot < 0) return std::nullopt;
    // The rows receive raw pointers into the caller's vectors, so those must stay alive and
    // unresized until ProcessCloudSlot returns.
    fill(*GetCloudSlotRows(slot), slot);
    const int32_t step = ProcessCloudSlot(slot, nullptr);
    FreeCloudSlot(slot);
    return step;
}

}  // namespace

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetCount(int32_t count) {
    // Drops all earlier entries; a negative count leaves none, which makes Prepare refuse.
    entries_.assign(size_t(std::max(count, 0)), CloudVariableEntry{});
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetEntry(int32_t index, int32_t id, int64_t value) {
    if (index < 0 || size_t(index) >= entries_.size()) return;
    entries_[size_t(index)].id = id;
    entries_[size_t(index)].value = value;
}

bool CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Prepare() {
    if (entries_.empty() || response_) return false;
    response_ = std::make_unique<char>(0);
    return true;
}

int CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Execute() {
    std::vector<int32_t> ids;
    std::vector<int64_t> values;
    for (const CloudVariableEntry& e : entries_) {
        // Entries never given an id are not sent: SetCount(2) followed by SetEntry(0, 2, 10) sends
        // the single pair 2 and 10.
        if (e.id == -1) continue;
        ids.push_back(e.id);
        values.push_back(e.value);
    }
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.variablesSet;
        row.busy = true;
        row.slot = slot;
        row.ids = ids.data();
        row.values = values.data();
        row.count = int32_t(ids.size());
    });
    if (!step) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
    } else if (*step < 0) {
        // Same result as having no free slot, but the error keeps the negative step, so the two
        // cases can be told apart.
        SetResultFromError(*step, kNpResultNoJobSlot);
    } else {
        SetResult(kNpResultSuccess);
    }
    return 0;
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::SetIds(const std::vector<int32_t>& ids) {
    // Ids beyond the third are dropped silently.
    ids_.assign(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), kEntries));
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Prepare() {
    if (ids_.empty() || response_) return false;
    // Starts from absent entries, so values of an earlier run cannot show through when this one
    // finds nothing.
    entries_.assign(ids_.size(), CloudVariableEntry{});
    for (size_t i = 0; i < ids_.size(); ++i) entries_[i].id = ids_[i];
    response_ = std::make_unique<char>(0);
    return true;
}

int CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Execute() {
    std::vector<CloudVariableRecord> records(ids_.size());
    const auto step = PerformInCloudSlot([&](CloudSlotRows& rows, int32_t slot) {
        auto& row = rows.variablesGet;
        row.busy = true;
        row.slot = slot;
        row.ids = ids_.data();
        row.records = records.data();
        row.count = int32_t(ids_.size());
    });
    if (!step) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    if (*step < 0) {
        SetResult(kNpResultNoJobSlot);
        return 0;
    }
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].valid == 0) continue;
        // Record k answers ids_[k]. The loop does not stop at the first match, so an id asked for
        // twice fills both entries.
        for (CloudVariableEntry& e : entries_) {
            if (e.id != ids_[k]) continue;
            e.value = records[k].value;
            e.present = true;
        }
    }
    SetResult(kNpResultSuccess);
    return 0;
}
