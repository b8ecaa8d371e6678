// Title cloud storage requests for the user's 64-bit variables: set several, get several. Each
// reserves a cloud slot, fills its row, performs it and frees the slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cloudslots.h"
#include "platform/npwebapi.h"

struct CloudVariableEntry {
    int32_t id = -1;  // -1: empty entry
    bool present = false;
    int64_t value = 0;
};

class CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser : public CNpCppWebApiBase {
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

class CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser : public CNpCppWebApiBase {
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
