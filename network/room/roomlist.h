// The rooms of a finished session search as the online screens list them: sessions that must not
// be offered are dropped, each remaining owner is probed one at a time through the ping manager,
// each room is graded against both sides' connection limits and appended to the display order as
// soon as it is classified. Full and closed rooms come last, and only when the search asked for
// unavailable rooms.
#pragma once

#include <cstdint>
#include <vector>

// The owner probe: one measurement at a time over the found sessions' owners.
struct CRoomOwnerProbe {
    enum : int32_t { kIdle = 0, kProbing = 1, kRoundDone = 2, kNone = 3, kNoSessions = 4 };
    static constexpr int kEntries = 10;
    struct Entry {
        int32_t status = 0;  // 0 not probed, 1 measured, 2 failed or skipped
        int32_t value = 0;
    };
    int32_t state = 0;
    int32_t count = 0;
    Entry entries[kEntries];
    uint8_t skipFull = 0;
    uint8_t skipClosed = 0;
    int32_t position = 0;
    int32_t pause = 0;

    void ProbeNext();
    bool NextPosition();
    void Update();
};

struct RoomListDisplayEntry {
    int32_t row = 0;
    uint8_t unavailable = 0;
    uint8_t marked = 0;
};

class CNetworkRoomList {
public:
    static constexpr int kRows = 32;
    static constexpr int32_t kTimeoutFrames = 600;
    enum : int32_t { kRowNone = 0, kRowCandidate = 1, kRowFilteredNow = 2, kRowOpen = 3, kRowFiltered = 4,
                     kRowFilteredLater = 5, kRowPending = 6, kRowPassed = 7, kRowBeyondLimit = 8 };
    enum : int32_t { kListNotStarted = 0, kListFilling = 1, kListReady = 2, kListTimedOut = 3 };
    enum : int32_t { kPending = 0, kPass = 1, kFail = 2, kNoLimit = 3, kNotApplicable = 4 };
    // The sessions listed: rank-match sessions or player-match rooms.
    enum Kind : int32_t { kRankMatchSessions = 0, kPlayerMatchRooms = 1 };
    // The connection checks of a row, in their order: the local rank-match limit and the session
    // owner's, the local room search's limit and the room's own.
    enum Check : int32_t { kLocalRankLimit = 0, kOwnerRankLimit = 1, kLocalRoomLimit = 2, kRoomLimit = 3, kChecks = 4 };

    CNetworkRoomList() { Reset(); }
    virtual ~CNetworkRoomList() = default;
    void Reset();
    void Start(Kind kind);
    bool Update();
    int32_t GetDisplayOrder(RoomListDisplayEntry* out) const;
    [[nodiscard]] bool IsRowUnavailable(int32_t row) const;
    [[nodiscard]] bool IsRowMarked(int32_t row) const;
    [[nodiscard]] bool IsEmpty() const;
    [[nodiscard]] int32_t GetRowProbeResult(int32_t row) const;
    [[nodiscard]] int32_t RowState(int32_t row) const { return row >= 0 && row < kRows ? rows_[row].state : 0; }
    // The online menus mark a room they learned more of (9: it can no longer be joined).
    void SetRowState(int32_t row, int32_t state)
    {
        if (row >= 0 && row < kRows) rows_[row].state = state;
    }
    [[nodiscard]] int32_t ListState() const { return listState_; }
    [[nodiscard]] const CRoomOwnerProbe& Probe() const { return probe_; }
    CRoomOwnerProbe& Probe() { return probe_; }
    [[nodiscard]] int32_t RateConnection(int32_t row, int32_t limit) const;
    [[nodiscard]] int32_t CheckRowConnection(int32_t row, int32_t check) const;
    [[nodiscard]] bool IsRowFilteredOut(int32_t row) const;

private:
    struct Row {
        int32_t state = 0;
        uint8_t listed = 0;
        uint8_t deferred = 0;
    };
    void AppendRow(int32_t row);
    void ListRowsWithLimits();
    [[nodiscard]] int32_t FirstApplyingCheck(int32_t row) const;
    [[nodiscard]] int32_t IncludeUnavailable() const;
    [[nodiscard]] int32_t FoundRows() const;

    Row rows_[kRows];
    Kind kind_ = kRankMatchSessions;
    std::vector<int32_t> order_;
    uint8_t reset_ = 0;
    CRoomOwnerProbe probe_;
    int32_t fillCounter_ = 0;
    int32_t listState_ = 0;
};

// The connection grade of a probe value against one limit: 1 pass, 2 fail (no pending or no-limit
// cases; the caller handles those).
int32_t GradeProbeValue(int32_t value, int32_t limit);
