/*
 * Builds the storefront file names and performs title cloud requests against the storefront
 * client. A request reserves a slot, fills one row through GetCloudSlotRows, marks it busy and
 * calls ProcessCloudSlot, which hands the slot's rows to PerformRows and returns once the file
 * work is done. The reservation table and the rows are shared by the whole program, and
 * g_cloudMutex is held while a slot is reserved, freed or performed. Busy marks survive
 * processing, so a slot is freed before it serves another kind of request.
 */
#include "platform/cloud/cloudslots.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/storefront_client.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/storefront.h"

namespace {

// The fixed name tags of the storefront objects, in pairs of normal and beta-branch names.
constexpr const char* kDataTags[2] = {"QowTzLe7rKvad", "hD8kWuYgTpLzm"};
constexpr const char* kVariableTags[2] = {"Jr2pZnQo6w", "kTy384NbLv"};
constexpr const char* kAttachedTags[2] = {"wGe5TrcuPmOaLjq2", "Zb91TuqKcLs7VeXm"};

// The number follows its tag directly, with no separator or padding: variable 11 ends in "11",
// data slot 3 in "3".
std::string TaggedName(const char* const tags[2], int32_t number, bool beta) {
    return std::string(tags[beta ? 1 : 0]) + std::to_string(number);
}

// Reservations and rows are reached from every request's worker: one lock guards them.
std::mutex g_cloudMutex;
// A free slot holds -1 and a reserved one its own index. The list must spell out an entry for
// every slot: an omitted one would start as 0, which reads as taken.
int32_t g_cloudReserved[kCloudSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
CloudSlotRows g_cloudRows[kCloudSlots];

bool InRange(int32_t slot) { return slot >= 0 && slot < kCloudSlots; }

// Atomic because the setter writes it without taking g_cloudMutex.
std::atomic<bool> g_wakeupSceneRunning{false};

// Rows are looked at in a fixed order, variables before data, and the first busy one ends the
// call. Without a client both switches read as off, so the code past the cloud check can use the
// client without testing it again.
int32_t PerformRows(CloudSlotRows& rows, host::store::Client* client, int64_t* out) {
    const bool beta = GetStorefrontEnvironment().IsBetaBranch();
    const bool forApp = client && client->IsCloudEnabledForApp();
    const bool forAccount = client && client->IsCloudEnabledForAccount();
    const bool cloud = forApp && forAccount;
    if (rows.variablesSet.busy) {
        // With cloud storage off a variables set succeeds without writing.
        if (!cloud) return 0;
        const auto& r = rows.variablesSet;
        for (int32_t i = 0; i < r.count; ++i) {
            client->FileWrite(CloudVariableFileName(r.ids[i], beta), &r.values[i], sizeof(int64_t));
        }
        return 0;
    }
    const bool anyBusy = rows.variablesGet.busy || rows.variablesDelete.busy || rows.dataUpload.busy ||
                         rows.dataDownload.busy || rows.dataDelete.busy;
    if (!anyBusy) return 0;
    if (!cloud) {
        // With both switches off the account's reason, 1, wins. Without a client there is no
        // switch to blame and the out value stays 0.
        if (rows.variablesGet.busy && client && g_wakeupSceneRunning.load())
            *out = !forAccount ? kCloudOffForAccount : kCloudOffForApp;
        return -1;
    }
    if (rows.variablesGet.busy) {
        const auto& r = rows.variablesGet;
        for (int32_t i = 0; i < r.count; ++i) {
            CloudVariableRecord& record = r.records[i];
            // Zeroed before the read, so a missing file gives 0 and a file shorter than eight
            // bytes leaves the remaining bytes 0. The valid word is only ever raised here; a
            // caller that must tell a stored 0 from a missing variable clears it first.
            record.value = 0;
            const auto bytes = client->FileRead(CloudVariableFileName(r.ids[i], beta));
            if (!bytes) continue;
            std::memcpy(&record.value, bytes->data(), std::min(bytes->size(), sizeof(int64_t)));
            record.valid = 1;
        }
        return 0;
    }
    if (rows.variablesDelete.busy) {
        const auto& r = rows.variablesDelete;
        for (int32_t i = 0; i < r.count; ++i) {
            const std::string name = CloudVariableFileName(r.ids[i], beta);
            // Deleting a variable that was never stored counts as done.
            if (client->FileExists(name)) client->FileDelete(name);
        }
        return 0;
    }
    if (rows.dataUpload.busy) {
        const auto& r = rows.dataUpload;
        // A refused write still reports done; the request layer reads the file back to check.
        client->FileWrite(CloudDataFileName(r.dataSlot, beta), r.data, r.length);
        return 0;
    }
    if (rows.dataDownload.busy) {
        const auto& r = rows.dataDownload;
        size_t count = 0;
        if (const auto bytes = client->FileRead(CloudDataFileName(r.dataSlot, beta))) {
            // A 300-byte file read into a 100-byte buffer gives 100. A missing file and an empty
            // one both give 0 and still succeed.
            count = std::min(bytes->size(), r.capacity);
            if (count) std::memcpy(r.buffer, bytes->data(), count);
        }
        if (r.record) r.record->bytes = int64_t(count);
        *out = int64_t(count);
        return 0;
    }
    const std::string name = CloudDataFileName(rows.dataDelete.dataSlot, beta);
    if (client->FileExists(name)) client->FileDelete(name);
    return 0;
}

}  // namespace

std::string LeaderboardName(int32_t board, bool beta) {
    // The longest result, "debug_board" with an eleven-character negative number, needs 23 bytes
    // with its terminator. Boards past 999 simply print more digits.
    char name[32];
    std::snprintf(name, sizeof name, "%sboard%03d", beta ? "debug_" : "", board);
    return name;
}

std::string LeaderboardFileName(int32_t board, bool beta) { return TaggedName(kAttachedTags, board, beta); }
std::string CloudDataFileName(int32_t dataSlot, bool beta) { return TaggedName(kDataTags, dataSlot, beta); }
std::string CloudVariableFileName(int32_t variable, bool beta) {
    return TaggedName(kVariableTags, variable, beta);
}

void ResetCloudSlots() {
    std::lock_guard lock(g_cloudMutex);
    for (int32_t i = 0; i < kCloudSlots; ++i) {
        g_cloudReserved[i] = -1;
        g_cloudRows[i] = {};
    }
}

int32_t AllocCloudSlot() {
    std::lock_guard lock(g_cloudMutex);
    for (int32_t i = 0; i < kCloudSlots; ++i) {
        if (g_cloudReserved[i] != -1) continue;
        g_cloudReserved[i] = i;
        // Cleared here as well as on freeing, since a row can still be written through an old
        // pointer after its slot was freed.
        g_cloudRows[i] = {};
        return i;
    }
    return -1;
}

int32_t FreeCloudSlot(int32_t slot) {
    if (!InRange(slot)) return -1;
    std::lock_guard lock(g_cloudMutex);
    g_cloudReserved[slot] = -1;
    g_cloudRows[slot] = {};
    return 0;
}

CloudSlotRows* GetCloudSlotRows(int32_t slot) { return InRange(slot) ? &g_cloudRows[slot] : nullptr; }

void SetCloudWakeupSceneRunning(bool running) { g_wakeupSceneRunning = running; }

int32_t ProcessCloudSlot(int32_t slot, int64_t* out) {
    if (!InRange(slot)) return kSlotInvalidArgument;
    int64_t ignored = 0;
    if (!out) out = &ignored;
    *out = 0;
    // Held through the file work, so slots are performed one after another and reservations wait
    // meanwhile.
    std::lock_guard lock(g_cloudMutex);
    return PerformRows(g_cloudRows[slot], GetStorefrontClient(), out);
}
