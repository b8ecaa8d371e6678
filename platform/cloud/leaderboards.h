// The leaderboard request slots: eight slots, each with one parameter row per request kind (score
// upload, range, around-user and friends downloads, file attach, content download). A request
// reserves a slot, fills one row and steps it until it reports completion; the steps talk to the
// storefront through one call-result holder, so busy slots are served one at a time, lowest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// One downloaded leaderboard entry as the requests read it.
struct LeaderboardEntryRecord {
    char onlineId[44] = {};
    int32_t rank = 0;
    int32_t rank2 = 0;
    int32_t spare = 0;
    int32_t hasContent = 0;
    int64_t score = 0;
    int64_t recordTime = 0;
    uint64_t user = 0;
    uint64_t content = 0;
};

struct LeaderboardAroundRecord {
    int32_t valid = 0;
    int32_t spare = 0;
    LeaderboardEntryRecord entry;
};

// The detail block of an entry: a byte count (at most 189) and 192 bytes of room, so a count of
// up to 189 bytes always lies within the block both when it is uploaded and when it is read back.
struct LeaderboardDetailBlock {
    static constexpr int32_t kMaxBytes = 189;
    static constexpr int32_t kWords = 48;
    int32_t byteCount = 0;
    int32_t words[kWords] = {};
};

struct LeaderboardSlotRows {
    struct Common {
        bool busy = false;
        int32_t state = 0;
        int32_t slot = 0;
        int32_t board = 0;
    };
    struct ScoreUpload : Common {
        int32_t score = 0;
        const LeaderboardDetailBlock* details = nullptr;  // null: no details
    } scoreUpload;
    // What every download writes to: detail blocks for `rows` entries, the reported count and
    // the number of records written (at most rows).
    struct DownloadCommon : Common {
        LeaderboardDetailBlock* details = nullptr;
        int32_t rows = 0;
        int32_t* count = nullptr;
        int32_t written = 0;
    };
    struct RangeDownload : DownloadCommon {
        int32_t firstRank = 0;
        int32_t rankOffset = 0;
        LeaderboardEntryRecord* entries = nullptr;
    } rangeDownload;
    struct AroundDownload : DownloadCommon {
        LeaderboardAroundRecord* records = nullptr;
    } aroundDownload;
    struct FriendsDownload : DownloadCommon {
        LeaderboardEntryRecord* entries = nullptr;
    } friendsDownload;
    struct FileAttach : Common {
        const uint8_t* data = nullptr;
        size_t size = 0;
    } fileAttach;
    struct ContentDownload : Common {
        uint64_t content = ~uint64_t(0);
        size_t offset = 0;
        int64_t* bytesRead = nullptr;
        size_t capacity = 0;
        uint8_t* buffer = nullptr;
    } contentDownload;
};

constexpr int32_t kLeaderboardSlots = 8;

// Creates the call-result holder when absent and frees every slot; DestroySteamLeaderboards
// drops its pending call results and frees it.
void CreateSteamLeaderboards();
void DestroySteamLeaderboards();

// The lowest free slot, reserved with its rows cleared; -1 when all eight are taken.
int32_t AllocLeaderboardSlot();
// 0, or -1 for a slot out of range; the rows are cleared.
int32_t FreeLeaderboardSlot(int32_t slot);
[[nodiscard]] bool IsLeaderboardSlotBusy(int32_t slot);
// The rows of a slot (null out of range), to read what a finished step wrote.
LeaderboardSlotRows* GetLeaderboardSlotRows(int32_t slot);
// The request that reserved the slot fills one row through this, under the slots' lock, since
// every step looks at the busy marks of all slots.
void FillLeaderboardSlot(int32_t slot, const std::function<void(LeaderboardSlotRows&)>& fill);
// One step of the slot's busy row on the calling thread's storefront client: 0 done, 1 in
// progress (also while a lower slot is busy), -1 failed, kSlotInvalidArgument out of range. A
// friends download also writes its entry count to `count`.
int32_t ProcessLeaderboardSlot(int32_t slot, int32_t* count);

// Whether the network hub has seen the connection to the storefront lost; score uploads end at
// once while it is set. Until the hub installs its query the connection counts as kept.
void SetLeaderboardConnectionLostQuery(std::function<bool()> query);

// The upload method of a board: force update for boards 0-30 and 180, else keep best.
int32_t LeaderboardUploadMethod(int32_t board);
