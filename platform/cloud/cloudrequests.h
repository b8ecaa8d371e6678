// Title cloud storage requests: the user's 64-bit variables (set, get, delete several) and data
// slots (upload one with its info, read one's status and download it, delete). Each reserves a
// cloud slot, fills its row, performs it and frees the slot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/cloudslots.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/npwebapi.h"

struct CloudVariableEntry {
    int32_t id = -1;  // -1: empty entry
    bool present = false;
    int64_t value = 0;
};

struct CloudDataEntry {
    int32_t id = -1;  // -1: empty entry
    bool present = false;
    std::vector<uint8_t> buffer;  // its size is the capacity
    size_t length = 0;
    int32_t word = 0;
};

// For a user id other than 0: {valid 1, the id, platform word 0, the id as decimal text} and the
// text (at most 40 characters) in the online-id field; for 0 both are cleared.
void SetAccountIdFromUserId(uint64_t user, const char* onlineId, CNpAccountId* account, char onlineIdField[44]);

// What every title cloud request carries: the target account (or none).
class CTitleCloudRequest : public CNpCppWebApiBase {
public:
    // With a record the request targets that account; with none it has no target.
    void SetCloudTargetAccount(const CNpAccountId* account);
    [[nodiscard]] const CNpAccountId& Target() const { return target_; }

protected:
    // How a performed cloud slot ends the request. No free slot ends it with the job-slot error
    // (failure when that maps to no result): true then.
    bool EndedWithoutSlot(const std::optional<int32_t>& step, int32_t failure);
    // As EndedWithoutSlot; a step that failed (cloud storage off) ends it with failure too.
    bool EndedWithFailedStep(const std::optional<int32_t>& step, int32_t failure);

    bool noTarget_ = true;
    CNpAccountId target_;
};

class CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser : public CTitleCloudRequest {
public:
    ~CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser() override { StopWorker(); }
    // n entries with id -1 and value 0.
    void SetCount(int32_t count);
    void SetEntry(int32_t index, int32_t id, int64_t value);

protected:
    bool Prepare() override;
    void ReleaseResponse() override { response_.reset(); }
    int Execute() override;

private:
    std::vector<CloudVariableEntry> entries_;
    std::unique_ptr<char> response_;
};

class CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser : public CTitleCloudRequest {
public:
    static constexpr int32_t kEntries = 3;
    ~CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser() override { StopWorker(); }
    // Asks for the ids given (at most three); the entries receive what is found.
    void SetIds(const std::vector<int32_t>& ids);
    [[nodiscard]] const std::vector<CloudVariableEntry>& Entries() const { return entries_; }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { response_.reset(); }
    int Execute() override;

private:
    std::vector<int32_t> ids_;
    std::vector<CloudVariableEntry> entries_;
    std::unique_ptr<char> response_;
};

// A delete of the listed ids: of the variables, or of the first listed data slot.
class CTitleCloudDeleteRequest : public CTitleCloudRequest {
public:
    void SetIds(const std::vector<int32_t>& ids) { ids_ = ids; }

protected:
    bool Prepare() override { return !ids_.empty(); }
    void ReleaseResponse() override {}

    std::vector<int32_t> ids_;
};

class CNpCppWebApiTitleCloudStorageDeleteMultiVariablesByUser : public CTitleCloudDeleteRequest {
public:
    ~CNpCppWebApiTitleCloudStorageDeleteMultiVariablesByUser() override { StopWorker(); }

protected:
    int Execute() override;
};

class CNpCppWebApiTitleCloudStorageDeleteMultiDataByUser : public CTitleCloudDeleteRequest {
public:
    ~CNpCppWebApiTitleCloudStorageDeleteMultiDataByUser() override { StopWorker(); }

protected:
    int Execute() override;
};

class CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData : public CTitleCloudRequest {
public:
    ~CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData() override { StopWorker(); }
    // One data entry with id -1.
    void Allocate();
    // Entry 0 asks for the data id, into a zeroed buffer of that capacity.
    void SetData(int32_t id, size_t capacity);
    [[nodiscard]] const CloudDataEntry* Entry(size_t i) const { return i < entries_.size() ? &entries_[i] : nullptr; }
    [[nodiscard]] int64_t Timestamp() const { return record_.timestamp; }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { markers_ = 0; }
    int Execute() override;

private:
    std::vector<CloudDataEntry> entries_;
    std::vector<uint8_t> download_;
    CloudDataRecord record_;
    int markers_ = 0;
};

class CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData : public CTitleCloudRequest {
public:
    ~CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData() override { StopWorker(); }
    // A data buffer of that capacity (slot id -1, length 0) and an empty info.
    void SetData(size_t capacity);
    void SetSlotId(int32_t id) { slotId_ = id; }
    // The data (cut at the capacity) and the info text, kept with its terminator (512 bytes at most).
    void SetDataBytes(const uint8_t* data, size_t length);
    void SetInfo(const std::string& text);
    [[nodiscard]] std::vector<uint8_t>& Data() { return data_; }
    void SetDataLength(size_t length) { length_ = std::min(length, data_.size()); }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { markers_ = 0; }
    int Execute() override;

private:
    int32_t slotId_ = -1;
    std::vector<uint8_t> data_;
    size_t length_ = 0;
    std::vector<uint8_t> info_;
    int markers_ = 0;
};

// Kinds of the title cloud request set.
enum : int { kCloudDataDownload = 3, kCloudVariablesGet = 4, kCloudDataUpload = 5, kCloudVariablesSet = 6 };
// Makes a request of the kind in the set (the upload at the index, the others at entry 0):
// -1000 when the entry is in use, -1 for an unknown kind, else 0.
int CreateTitleCloudRequest(CNpWebApiRequestSet& set, int kind, int index);
