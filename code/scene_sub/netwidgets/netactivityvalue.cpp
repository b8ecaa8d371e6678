/*
 * Turns a battle activity row kind into a value and divisor, and writes such a pair into a text
 * format. GetBattleActivityValue looks the row up in a constant table and computes its number from
 * one statistics block, with the integer helpers guarding against zero denominators.
 * CNetworkNumberPlaceholder is a character-by-character state machine: FormatRow calls Start, then
 * Step until it returns false, and copies the collected output to the caller. Its buffers are
 * members, so one object handles one format at a time.
 */
#include "code/scene_sub/netwidgets/netactivityvalue.h"

#include <cstdio>
#include <cstring>

#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

// The field index is used unchecked; the indices in kNumberRows must stay below
// kActivityFieldCount.
uint32_t Total(const CNetworkActivityStatistics& s, int32_t field)
{
    return s.fields[size_t(field)].total;
}

// b x 10000 / (a + b); 0 when a + b is 0.
int32_t ShareOf(uint32_t a, uint32_t b)
{
    // Widening a before the addition keeps two large 32-bit totals from wrapping. With a = 3 and b
    // = 1 the result is 10000 / 4 = 2500.
    const uint64_t sum = uint64_t(a) + b;
    return sum == 0 ? 0 : int32_t(uint64_t(b) * 10000 / sum);
}

// x x 10000 / y; 0 when y is 0.
int32_t RatioOf(uint32_t x, uint32_t y)
{
    return y == 0 ? 0 : int32_t(uint64_t(x) * 10000 / y);
}

// Average per used slot, scaled by 10000: a total of 7 over 2 used slots gives 35000. The product
// is formed in 64 bits because a total above 429,496 times 10000 no longer fits in 32.
int32_t PerUsedSlot(const CNetworkActivityStatistics& s, uint32_t total)
{
    const int64_t used = s.UsedSlots();
    return used == 0 ? 0 : int32_t(int64_t(total) * 10000 / used);
}

// The first rows of the activity table, which show no number.
constexpr int32_t kDateRow = 0, kCharacterRow = 1, kResultMarksRow = 2;
// These bounds size kNumberRows and give its index offset, so a new last row needs both kLastRow
// and a table entry.
constexpr int32_t kFirstNumberRow = 3, kLastRow = 29;

// Where a number row's value comes from: a field's total, one of the two extra values, the share
// of field b's total in the totals of a and b, the total of a over the total of b, or the total of
// a per used match slot. Every source but the total is scaled by 10000.
enum class NumberSource : int32_t { kTotal, kExtraA, kExtraB, kShare, kRatio, kPerUsedSlot };
// For the total-based sources a and b are field indices; b is read for kShare and kRatio alone,
// and the extra values read neither.
struct NumberRow {
    NumberSource source;
    int32_t a;
    int32_t b;
};
using enum NumberSource;
// Row kinds 3-29 in order.
constexpr NumberRow kNumberRows[kLastRow - kFirstNumberRow + 1] = {
    {kTotal, 15, 0},       {kTotal, 16, 0},       {kTotal, 20, 0},       {kTotal, 21, 0},       {kExtraA, 0, 0},  // 3-7
    {kExtraB, 0, 0},       {kTotal, 30, 0},       {kTotal, 31, 0},       {kTotal, 50, 0},       {kTotal, 51, 0},  // 8-12
    {kTotal, 56, 0},       {kShare, 55, 56},      {kTotal, 61, 0},       {kShare, 60, 61},      {kTotal, 66, 0},  // 13-17
    {kShare, 65, 66},      {kTotal, 90, 0},       {kPerUsedSlot, 90, 0}, {kTotal, 100, 0},      {kRatio, 100, 101},  // 18-22
    {kTotal, 95, 0},       {kPerUsedSlot, 95, 0}, {kTotal, 110, 0},      {kTotal, 111, 0},      {kShare, 115, 111},  // 23-27
    {kTotal, 122, 0},      {kRatio, 122, 121},  // 28-29
};

}  // namespace

int32_t CNetworkActivityStatistics::UsedSlots() const
{
    int32_t used = 0;
    // Gaps do not end the count: values in slots 0 and 40 with zeros between them count as 2.
    for (const uint16_t v : fields[0].slots)
        if (v != 0) ++used;
    return used;
}

ActivityValueKind GetBattleActivityValue(const CNetworkActivityStatistics* statistics, int32_t rowKind, int32_t* value,
                               int32_t* divisor)
{
    *value = 0;
    *divisor = 1;
    if (rowKind == kDateRow) return ActivityValueKind::kDate;
    if (rowKind == kCharacterRow) return ActivityValueKind::kCharacter;
    if (rowKind == kResultMarksRow) return ActivityValueKind::kResultMarks;
    // Tested after the three numberless rows, so those report their kind even without a block. It
    // also keeps the table index below in range; the caller gets value 0 with divisor 1.
    if (rowKind < 0 || rowKind > kLastRow || statistics == nullptr) return ActivityValueKind::kNumber;
    const CNetworkActivityStatistics& s = *statistics;
    // Row kind 14 becomes index 11, the share of field 56 in the totals of 55 and 56.
    const NumberRow& row = kNumberRows[rowKind - kFirstNumberRow];
    switch (row.source) {
    case kTotal: *value = int32_t(Total(s, row.a)); break;
    case kExtraA: *value = int32_t(s.extraA); break;
    case kExtraB: *value = int32_t(s.extraB); break;
    case kShare:
        *divisor = 10000;
        *value = ShareOf(Total(s, row.a), Total(s, row.b));
        break;
    // Unlike a share, a ratio can exceed 10000, because x is not part of y.
    case kRatio:
        *divisor = 10000;
        *value = RatioOf(Total(s, row.a), Total(s, row.b));
        break;
    case kPerUsedSlot:
        *divisor = 10000;
        *value = PerUsedSlot(s, Total(s, row.a));
        break;
    }
    return ActivityValueKind::kNumber;
}

// ---- CNetworkNumberPlaceholder ----

void CNetworkNumberPlaceholder::FormatNumber(char (&text)[kBufferBytes], int32_t value, int32_t divisor)
{
    if (divisor == 0) {
        std::snprintf(text, sizeof text, "0");
        return;
    }
    if (divisor == 1) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%d", value);
        InsertDigitGroupingForced(text, digits);
        return;
    }
    // 1234 with divisor 10000 gives unit 100 and the text 12.34; 5 gives 0.05 through the
    // two-digit padding. Divisors 2 to 9 are used as they are.
    int32_t unit = divisor;
    if (divisor >= 100) unit = divisor / 100;
    else if (divisor >= 10) unit = divisor / 10;
    std::snprintf(text, sizeof text, "%d.%02d", value / unit, value % unit);
}

void CNetworkNumberPlaceholder::Start(const char* format, int32_t value, int32_t divisor)
{
    // Zeroes the buffers as well as the positions, which lets the same object be used again and
    // keeps output_ terminated when the format is cut.
    Clear();
    state_ = State::kCopy;
    value_ = value;
    divisor_ = divisor;
    // The pointer is kept, not the text, so the format must stay alive until the last Step.
    format_ = format;
    // The format's end is one past its terminator: the terminator is copied like any character.
    formatEnd_ = std::strlen(format) + 1;
}

// Handles at most one character per call. The call that enters kDone still returns true; the next
// one returns false and ends FormatRow's loop.
bool CNetworkNumberPlaceholder::Step()
{
    switch (state_) {
    case State::kCopy: {
        // Stopping at 255 characters leaves the last byte of output_ at the zero set by Clear.
        if (readPosition_ >= formatEnd_ || outputLength_ >= kBufferBytes - 1) {
            state_ = State::kDone;
            return true;
        }
        const char c = format_[readPosition_++];
        if (c == '%') {
            std::memset(token_, 0, sizeof token_);
            token_[0] = '%';
            tokenLength_ = 1;
            state_ = State::kToken;
        } else {
            Append(c);
        }
        return true;
    }
    case State::kToken: {
        // An unclosed token swallows the terminator too and then stops here, so "ab%NUM" leaves
        // just "ab". The length test keeps token_ within its buffer.
        if (readPosition_ >= formatEnd_ || tokenLength_ > kBufferBytes - 2) {
            state_ = State::kDone;
            return true;
        }
        const char c = format_[readPosition_++];
        token_[tokenLength_++] = c;
        if (c != '%') return true;
        // Five is the length including both percent signs, so the longer "%NUMX%" does not match
        // and vanishes.
        if (tokenLength_ == 5 && std::memcmp(token_, "%NUM%", 5) == 0) {
            FormatNumber(replacement_, value_, divisor_);
            replacementPosition_ = 0;
            // kInsert appends before it looks for the end, so an empty replacement has to skip
            // that state.
            state_ = replacement_[0] != '\0' ? State::kInsert : State::kCopy;
        } else {
            // Length 2 means the closing sign directly followed the opening one. There is room for
            // it, since kCopy enters a token with fewer than 255 characters written.
            if (tokenLength_ == 2) Append('%');
            state_ = State::kCopy;
        }
        return true;
    }
    case State::kInsert:
        // Because formatEnd_ counts the terminator, a "%NUM%" at the very end of the format still
        // passes this test and gets its number.
        if (readPosition_ >= formatEnd_ || outputLength_ > kBufferBytes - 2) {
            state_ = State::kDone;
            return true;
        }
        Append(replacement_[replacementPosition_++]);
        if (replacement_[replacementPosition_] == '\0') state_ = State::kCopy;
        return true;
    default: return false;
    }
}

bool CNetworkNumberPlaceholder::FormatRow(const char* format, char* out, size_t size, int32_t value, int32_t divisor)
{
    if (format == nullptr || out == nullptr) return false;
    if (format[0] == '\0') {
        char number[kBufferBytes];
        FormatNumber(number, value, divisor);
        const size_t length = std::strlen(number);
        if (length + 1 > size) return false;
        std::memcpy(out, number, length + 1);
        return true;
    }
    Start(format, value, divisor);
    while (Step()) {
    }
    // outputLength_ cannot serve here, as it may include the copied terminator: for "abc" it is 4
    // while the text length is 3.
    const size_t length = strnlen(output_, kBufferBytes - 1);
    if (length + 1 > size) return false;
    std::memcpy(out, output_, length);
    out[length] = '\0';
    return true;
}
