// The values of the battle activity rows: each row kind reads a total, an extra value or a ratio
// of totals from a player's statistics block (ratios and averages scaled by 10000), and a number
// is filled into the row's value format through its "%NUM%" and "%%" placeholders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kActivityFieldCount = 256;
constexpr int32_t kActivityMatchSlots = 100;

// A player's statistics: per field one 16-bit value per match slot (slot 0 the latest match) and
// a total; a slot is used when field 0 holds a non-zero value in it.
struct CNetworkActivityStatistics {
    struct Field {
        std::array<uint16_t, kActivityMatchSlots> slots{};
        uint32_t total = 0;
    };
    std::array<Field, kActivityFieldCount> fields{};
    uint32_t extraA = 0;
    uint32_t extraB = 0;

    // The latest match's year; 0 when the player has no recorded match.
    [[nodiscard]] uint16_t LatestYear() const { return fields[0].slots[0]; }
    [[nodiscard]] int32_t UsedSlots() const;
};

// What a row shows: a number filled into its format, the latest match's date, its character, or
// the result marks of the latest matches.
enum class ActivityValueKind : int32_t { kNumber = 0, kDate = 1, kCharacter = 2, kResultMarks = 3 };

// The value kind of row kind k (the row of the activity table) with its value and divisor (1 for
// counts, 10000 for ratios); a missing block reads 0 for every number; an unknown kind is the
// number 0.
ActivityValueKind GetBattleActivityValue(const CNetworkActivityStatistics* statistics, int32_t rowKind, int32_t* value,
                               int32_t* divisor);

// Fills a value format: "%NUM%" becomes the number text, "%%" one percent sign, any other token
// vanishes, and an unfinished token at the end is dropped. The output holds at most 255 bytes.
class CNetworkNumberPlaceholder {
public:
    static constexpr size_t kBufferBytes = 256;

    void Clear() { *this = CNetworkNumberPlaceholder(); }
    // The number text: divisor 0 "0"; 1 the value with digit grouping; else two decimals of the
    // divisor cut to a hundred (10000 -> 100) or ten (10..99 -> 10).
    static void FormatNumber(char (&text)[kBufferBytes], int32_t value, int32_t divisor);
    // Runs the machine over the format into `out`; false without a format or when the result
    // does not fit `size` bytes (nothing written then). An empty format gives the number alone.
    bool FormatRow(const char* format, char* out, size_t size, int32_t value, int32_t divisor);

private:
    // Copying the format, reading a %...% token, inserting the number, stopped.
    enum class State : int32_t { kIdle = 0, kCopy = 1, kToken = 2, kInsert = 3, kDone = 4 };
    void Start(const char* format, int32_t value, int32_t divisor);
    // One step; false once the machine has stopped.
    bool Step();
    void Append(char c) { output_[outputLength_++] = c; }

    State state_ = State::kIdle;
    int32_t value_ = 0;
    int32_t divisor_ = 0;
    const char* format_ = nullptr;
    size_t formatEnd_ = 0;
    size_t readPosition_ = 0;
    size_t outputLength_ = 0;
    size_t tokenLength_ = 0;
    size_t replacementPosition_ = 0;
    char output_[kBufferBytes] = {};
    char token_[kBufferBytes] = {};
    char replacement_[kBufferBytes] = {};
};
