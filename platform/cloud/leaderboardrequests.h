// The leaderboard requests: read a ranking (a range of ranks, around the user, or the user's
// friends) into ranking rows, record a score with its details and optionally an attached data
// file, and download the data attached to an entry. Each runs on its request's worker through a
// leaderboard slot.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cloud/leaderboards.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/npwebapi.h"

// The small and large data of a score.
struct CNpScoreData {
    static constexpr size_t kSmallBytes = 63;
    static constexpr size_t kLargeBytes = LeaderboardDetailBlock::kMaxBytes;
    bool valueSet = false;
    int32_t value = 0;
    std::array<uint8_t, kSmallBytes> small{};
    size_t smallLength = 0;
    std::array<uint8_t, kLargeBytes> large{};
    size_t largeLength = 0;
};

// One row of a ranking.
struct CNpMemberParam {
    CNpAccountId account;
    char onlineId[44] = {};
    int64_t score = 0;
    int32_t rank1 = 0;
    int32_t rank2 = 0;
    int32_t spare = 0;
    int32_t rank3 = 0;
    CNpScoreData data;
    // Year, month, day, hour, minute, second of the record time (local); all 0 without one.
    uint16_t date[6] = {};
    // The attached data's object id; empty when the entry has none.
    std::string objectId;

    void Reset();
    void SetFromMember(const CNpMemberParam& other);
    void SetFromEntry(const LeaderboardEntryRecord& entry, const uint8_t small[CNpScoreData::kSmallBytes],
                      const LeaderboardDetailBlock& details);
};

class CNpCppWebApiLeaderboardsGetRanking : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiLeaderboardsGetRanking() override { StopWorker(); }

    void SetBoard(int32_t board);
    void SetFirstRank(int32_t firstRank, int32_t rankOffset = 1);
    void SetAround(bool around);
    // Rows: the users count in users mode, else 2n+1 around, else n.
    void SetRowCount(int32_t n);
    void SetUsers(const std::vector<uint64_t>& users, const std::vector<int32_t>& words);
    void SetFriends(uint64_t user);
    void ClearUsers();
    void ClearResults();
    void CopyResultsFrom(CNpCppWebApiLeaderboardsGetRanking& other);

    // Row i (a reset row at or above the rows filled); the rows filled; the count the download
    // reported (the board's size for a range, else the entries that came: never a row bound).
    [[nodiscard]] CNpMemberParam GetRow(int32_t i);
    [[nodiscard]] int32_t RowsFilled();
    [[nodiscard]] int32_t ReportedCount();
    [[nodiscard]] int32_t RowCount();
    [[nodiscard]] int64_t TotalCount();

protected:
    bool Prepare() override;
    void ReleaseResponse() override;
    void Cancel() override;
    int Execute() override;

private:
    void FreeRows();
    // Fills rows from the downloaded records; called with the mutex held.
    void FillRowsLocked(int32_t entryCount, int32_t written);

    std::mutex mutex_;
    int32_t board_ = -1;
    bool around_ = false;
    bool friends_ = false;
    bool usersMode_ = false;
    std::vector<uint64_t> users_;
    std::vector<int32_t> userWords_;
    bool cancel_ = false;
    int32_t firstRank_ = -1;
    int32_t requested_ = 0;
    int32_t rankOffset_ = 1;
    int32_t reported_ = 0;
    int32_t rowsFilled_ = 0;
    std::vector<CNpMemberParam> rows_;
    std::vector<LeaderboardEntryRecord> entries_;
    std::vector<LeaderboardAroundRecord> arounds_;
    std::vector<std::array<uint8_t, CNpScoreData::kSmallBytes>> smalls_;
    std::vector<LeaderboardDetailBlock> details_;
    int64_t total_ = 0;
    int32_t entryCount_ = 0;
};

class CNpCppWebApiLeaderboardsRecordScore : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiLeaderboardsRecordScore() override { StopWorker(); }

    void SetBoard(int32_t board) { board_ = board; }
    // The whole 64-bit score; the storefront's boards hold 32 bits, so the upload saturates it.
    void SetScore(int64_t score) { score_ = score; }
    [[nodiscard]] int64_t Score() const { return score_; }
    // The small and large data (each cut at its size) and the optional value.
    void SetScoreData(const uint8_t* small, size_t smallLength, const uint8_t* large, size_t largeLength,
                      const int32_t* value = nullptr);
    // Makes room for attached data of that many bytes (zeroed), to be uploaded with the score.
    void SetAttachedData(size_t bytes);
    [[nodiscard]] std::vector<uint8_t>& AttachedData() { return attached_; }
    void SetAttachedFlag(int32_t flag) { attachedFlag_ = flag; }
    [[nodiscard]] int32_t Board() const { return board_; }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { markers_ = 0; }
    int Execute() override;

private:
    int32_t board_ = -1;
    int64_t score_ = 0;
    CNpScoreData data_;
    bool hasAttached_ = false;
    std::vector<uint8_t> attached_;
    int32_t attachedFlag_ = 0;
    int markers_ = 0;
};

class CNpCppWebApiLeaderboardsGetLargeDataByObjectId : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiLeaderboardsGetLargeDataByObjectId() override { StopWorker(); }

    // The object id of a ranking row: the decimal content handle.
    void SetObjectId(const std::string& text);
    void SetBuffer(size_t capacity);
    [[nodiscard]] const std::vector<uint8_t>& Data() const { return data_; }
    [[nodiscard]] int64_t Total() const { return total_; }
    [[nodiscard]] bool IsDone() const { return done_; }

protected:
    bool Prepare() override;
    void ReleaseResponse() override { marker_ = false; }
    int Execute() override;

private:
    bool marker_ = false;
    std::string objectId_;
    uint64_t content_ = ~uint64_t(0);
    bool contentValid_ = false;
    std::vector<uint8_t> data_;
    int64_t total_ = 0;
    bool done_ = false;
};

// Kinds of the leaderboard request set.
enum : int { kLeaderboardLargeData = 1, kLeaderboardRanking = 2, kLeaderboardRecordScore = 3 };
// Makes a request of the kind in the set: -1000 when the entry is in use (the attached-data read
// only at entry 0), -1 for an unknown kind or entry, else 0.
int CreateLeaderboardRequest(CNpWebApiRequestSet& set, int kind, int index);
