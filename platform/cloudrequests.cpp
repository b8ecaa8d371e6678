#include "platform/cloudrequests.h"

#include <algorithm>

namespace {

// Frees the reserved slot however the job ends.
struct CloudSlotLease {
    int32_t slot = AllocCloudSlot();
    ~CloudSlotLease() {
        if (slot >= 0) FreeCloudSlot(slot);
    }
};

}  // namespace

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetCount(int32_t count) {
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
        if (e.id == -1) continue;
        ids.push_back(e.id);
        values.push_back(e.value);
    }
    CloudSlotLease lease;
    if (lease.slot < 0) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    auto& row = GetCloudSlotRows(lease.slot)->variablesSet;
    row.busy = true;
    row.slot = lease.slot;
    row.ids = ids.data();
    row.values = values.data();
    row.count = int32_t(ids.size());
    const int32_t step = ProcessCloudSlot(lease.slot, nullptr);
    if (step < 0) {
        SetResultFromError(step, kNpResultNoJobSlot);
    } else {
        SetResult(kNpResultSuccess);
    }
    return 0;
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::SetIds(const std::vector<int32_t>& ids) {
    ids_.assign(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), kEntries));
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Prepare() {
    if (ids_.empty() || response_) return false;
    entries_.assign(ids_.size(), CloudVariableEntry{});
    for (size_t i = 0; i < ids_.size(); ++i) entries_[i].id = ids_[i];
    response_ = std::make_unique<char>(0);
    return true;
}

int CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Execute() {
    std::vector<CloudVariableRecord> records(ids_.size());
    CloudSlotLease lease;
    if (lease.slot < 0) {
        SetResultFromError(kNpErrorNoJobSlot, kNpResultNoJobSlot);
        return 0;
    }
    auto& row = GetCloudSlotRows(lease.slot)->variablesGet;
    row.busy = true;
    row.slot = lease.slot;
    row.ids = ids_.data();
    row.records = records.data();
    row.count = int32_t(ids_.size());
    if (ProcessCloudSlot(lease.slot, nullptr) < 0) {
        SetResult(kNpResultNoJobSlot);
        return 0;
    }
    for (size_t k = 0; k < records.size(); ++k) {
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
