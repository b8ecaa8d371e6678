// Storefront object names of the online layer (leaderboards, their attached files, cloud data and
// variables, with the beta branch's own names) and the title cloud request slots: sixteen slots,
// each with one parameter row per request kind, performed one whole request per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Leaderboard n: "board%03d", "debug_board%03d" on a beta branch.
std::string LeaderboardName(int32_t board, bool beta);
// The file attached to leaderboard n.
std::string LeaderboardFileName(int32_t board, bool beta);
// The file of cloud data slot s and of cloud variable v.
std::string CloudDataFileName(int32_t dataSlot, bool beta);
std::string CloudVariableFileName(int32_t variable, bool beta);

// The "invalid argument" code the step functions answer for a slot out of range.
constexpr int32_t kSlotInvalidArgument = int32_t(0x8055070Eu);

struct CloudVariableRecord {
    int64_t value = 0;
    int32_t valid = 0;
};

struct CloudDataRecord {
    int64_t bytes = 0;
    int64_t timestamp = 0;
};

// The rows of one cloud slot. A request fills one row and marks it busy.
struct CloudSlotRows {
    struct Common {
        bool busy = false;
        int32_t slot = 0;
        uint64_t account = 0;
    };
    struct VariablesSet : Common {
        const int32_t* ids = nullptr;
        const int64_t* values = nullptr;
        int32_t count = 0;
    } variablesSet;
    struct VariablesGet : Common {
        const int32_t* ids = nullptr;
        CloudVariableRecord* records = nullptr;
        int32_t count = 0;
    } variablesGet;
    struct VariablesDelete : Common {
        const int32_t* ids = nullptr;
        int32_t count = 0;
    } variablesDelete;
    struct DataUpload : Common {
        int32_t dataSlot = 0;
        const uint8_t* data = nullptr;
        size_t length = 0;
    } dataUpload;
    struct DataDownload : Common {
        int32_t dataSlot = 0;
        CloudDataRecord* record = nullptr;
        uint8_t* buffer = nullptr;
        size_t capacity = 0;
    } dataDownload;
    struct DataDelete : Common {
        int32_t dataSlot = 0;
    } dataDelete;
};

constexpr int32_t kCloudSlots = 16;

// Marks every slot free and clears its rows.
void ResetCloudSlots();
// The lowest free slot, reserved with its rows cleared; -1 when all are taken.
int32_t AllocCloudSlot();
// 0, or -1 for a slot out of range.
int32_t FreeCloudSlot(int32_t slot);
// The rows of a reserved slot (null out of range); a request fills them before it processes.
CloudSlotRows* GetCloudSlotRows(int32_t slot);
// Performs the slot's first busy request on the calling thread's storefront client: 0 done, -1
// failed, kSlotInvalidArgument for a slot out of range. The out value is 0 unless said otherwise:
// a variables get that fails for want of cloud storage while the start-up's wake-up scene runs
// reports why, 1 when it is off for the account, else 2 when it is off for the application.
int32_t ProcessCloudSlot(int32_t slot, int64_t* out);
constexpr int64_t kCloudOffForAccount = 1;
constexpr int64_t kCloudOffForApp = 2;
// The wake-up scene marks while it runs (read by request workers).
void SetCloudWakeupSceneRunning(bool running);
