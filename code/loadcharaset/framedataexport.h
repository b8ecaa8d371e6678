// The frame-data table export, a development tool: the measured frame data of one character's
// moves written as comma-separated text, one header line and one row per move (damage, startup,
// active and recovery frames, guard, gauge gain, knock-back, proration, frame advantage and
// recovery rules). The move list comes from a measuring tool; any source of these records serves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct FRAME_DATA_HIT {
    int32_t index = -1;  // negative: unused
    bool counted = true;
    int32_t hitCount = 1;
    int32_t damage = 0;
    int32_t gaugeGain = 0;
    uint32_t guardFlags = 0;  // "_GuardFlag_" bits
    int32_t hitStun = 0;
    int32_t guardStun = 0;
    int32_t prorationKind = 0;
    int32_t prorationValue = 0;
    int32_t starterValue = 0;
    int32_t repeatValue = 0;
    int32_t recoveryTime = 0;
    int32_t advantage1 = 0;  // the two corrections of the on-hit rule
    int32_t advantage2 = 0;
    uint32_t noRecoveryBits = 0;  // 1 air, 2 wall, 4 ground
    int32_t hitFrame = -1;        // negative: unknown
};

struct FRAME_DATA_PHASE {
    int32_t kind = 0;  // 0 startup or gap, 1 active, other recovery
    int32_t frames = 0;
};

struct FRAME_DATA_STANCE {
    int32_t kind = 0;  // 1 air, other ground
    int32_t value = 0;
};

struct FRAME_DATA_MOVE {
    std::string name;
    bool excluded = false;
    std::vector<FRAME_DATA_HIT> hits;   // first list
    std::vector<FRAME_DATA_HIT> hits2;  // second list, after the first in every per-hit cell
    std::vector<FRAME_DATA_PHASE> phases;
    std::vector<FRAME_DATA_STANCE> stances;
};

enum : int32_t {
    kFrameColumnCount = 20,
    kFrameColumnNone = 20,  // the id read beyond the column list
};

// The timeline rules, exposed for the table's own checks.
int32_t FrameDataStartup(const FRAME_DATA_MOVE& move);    // -1: none
std::string FrameDataActive(const FRAME_DATA_MOVE& move);
int32_t FrameDataRecovery(const FRAME_DATA_MOVE& move);   // -10000: no timeline
int32_t FrameDataTail(const FRAME_DATA_MOVE& move);
int32_t FrameDataDamageWeight(const FRAME_DATA_HIT& hit);

class CFrameDataExporter {
public:
    CFrameDataExporter() = default;
    ~CFrameDataExporter() { Close(); }
    CFrameDataExporter(const CFrameDataExporter&) = delete;
    CFrameDataExporter& operator=(const CFrameDataExporter&) = delete;

    // Column list.
    int32_t AddColumn(int32_t id);
    // Adds the column of a table name ("No", "MoveName", ...); an unknown name adds nothing.
    int32_t AddColumnByName(std::string_view name);
    [[nodiscard]] int32_t GetColumn(int32_t index) const;
    [[nodiscard]] int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
    void ClearColumns() { columns_.clear(); }
    void ReleaseColumns() { std::vector<int32_t>().swap(columns_); }

    // Stream.
    void SetPath(std::string path) { path_ = std::move(path); }
    // Does nothing when open already; false when the file cannot be opened.
    bool Open();
    void Close();
    [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }

    void SetMoves(std::vector<FRAME_DATA_MOVE>* moves) { moves_ = moves; }
    void WriteHeader();
    bool WriteMoveRow(int32_t index, uint32_t rowNumber);
    void WriteAllRows();
    int32_t ExcludeMovesNamed(std::string_view name);

    // The row text a move gives (without the line end).
    [[nodiscard]] std::string FormatRow(const FRAME_DATA_MOVE& move, uint32_t rowNumber) const;
    [[nodiscard]] std::string FormatHeader() const;

private:
    void Write(const std::string& text);

    std::vector<int32_t> columns_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<FRAME_DATA_MOVE>* moves_ = nullptr;
};
