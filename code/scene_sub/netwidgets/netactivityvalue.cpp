#include "code/scene_sub/netwidgets/netactivityvalue.h"

#include <cstdio>
#include <cstring>

#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

uint32_t Total(const CNetworkActivityStatistics& s, int32_t field)
{
    return s.fields[size_t(field)].total;
}

// b x 10000 / (a + b); 0 when a + b is 0.
int32_t ShareOf(uint32_t a, uint32_t b)
{
    const uint64_t sum = uint64_t(a) + b;
    return sum == 0 ? 0 : int32_t(uint64_t(b) * 10000 / sum);
}

// x x 10000 / y; 0 when y is 0.
int32_t RatioOf(uint32_t x, uint32_t y)
{
    return y == 0 ? 0 : int32_t(uint64_t(x) * 10000 / y);
}

int32_t PerUsedSlot(const CNetworkActivityStatistics& s, uint32_t total)
{
    const int64_t used = s.UsedSlots();
    return used == 0 ? 0 : int32_t(int64_t(total) * 10000 / used);
}

// Row kinds 3-29 that read one total or an extra value; -1 for the computed rows.
constexpr int32_t kPlainTotalOfKind[30] = {-1, -1, -1, 15, 16, 20, 21, -2, -3, 30, 31, 50, 51, 56, -1,
                                           61, -1, 66, -1, 90, -1, 100, -1, 95, -1, 110, 111, -1, 122, -1};

}  // namespace

int32_t CNetworkActivityStatistics::UsedSlots() const
{
    int32_t used = 0;
    for (const uint16_t v : fields[0].slots)
        if (v != 0) ++used;
    return used;
}

int32_t GetBattleActivityValue(const CNetworkActivityStatistics* statistics, int32_t rowKind, int32_t* value,
                               int32_t* divisor)
{
    *value = 0;
    *divisor = 1;
    if (rowKind == 0) return kActivityDate;
    if (rowKind == 1) return kActivityCharacter;
    if (rowKind == 2) return kActivityResultMarks;
    if (rowKind < 0 || rowKind > 29 || statistics == nullptr) return kActivityNumber;
    const CNetworkActivityStatistics& s = *statistics;
    const int32_t plain = kPlainTotalOfKind[rowKind];
    if (plain >= 0) {
        *value = int32_t(Total(s, plain));
        return kActivityNumber;
    }
    if (plain == -2 || plain == -3) {
        *value = int32_t(plain == -2 ? s.extraA : s.extraB);
        return kActivityNumber;
    }
    *divisor = 10000;
    switch (rowKind) {
    case 14: *value = ShareOf(Total(s, 55), Total(s, 56)); break;
    case 16: *value = ShareOf(Total(s, 60), Total(s, 61)); break;
    case 18: *value = ShareOf(Total(s, 65), Total(s, 66)); break;
    case 20: *value = PerUsedSlot(s, Total(s, 90)); break;
    case 22: *value = RatioOf(Total(s, 100), Total(s, 101)); break;
    case 24: *value = PerUsedSlot(s, Total(s, 95)); break;
    case 27: *value = ShareOf(Total(s, 115), Total(s, 111)); break;
    case 29: *value = RatioOf(Total(s, 122), Total(s, 121)); break;
    default: break;
    }
    return kActivityNumber;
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
    int32_t unit = divisor;
    if (divisor >= 100) unit = divisor / 100;
    else if (divisor >= 10) unit = divisor / 10;
    std::snprintf(text, sizeof text, "%d.%02d", value / unit, value % unit);
}

void CNetworkNumberPlaceholder::Start(const char* format, int32_t value, int32_t divisor)
{
    Clear();
    state_ = kCopy;
    value_ = value;
    divisor_ = divisor;
    format_ = format;
    // The format's end is one past its terminator: the terminator is copied like any character.
    formatEnd_ = std::strlen(format) + 1;
}

bool CNetworkNumberPlaceholder::Step()
{
    switch (state_) {
    case kCopy: {
        if (readPosition_ >= formatEnd_ || outputLength_ >= kBufferBytes - 1) {
            state_ = kDone;
            return true;
        }
        const char c = format_[readPosition_++];
        if (c == '%') {
            std::memset(token_, 0, sizeof token_);
            token_[0] = '%';
            tokenLength_ = 1;
            state_ = kToken;
        } else {
            Append(c);
        }
        return true;
    }
    case kToken: {
        if (readPosition_ >= formatEnd_ || tokenLength_ > kBufferBytes - 2) {
            state_ = kDone;
            return true;
        }
        const char c = format_[readPosition_++];
        token_[tokenLength_++] = c;
        if (c != '%') return true;
        if (tokenLength_ == 5 && std::memcmp(token_, "%NUM%", 5) == 0) {
            FormatNumber(replacement_, value_, divisor_);
            replacementPosition_ = 0;
            state_ = replacement_[0] != '\0' ? kInsert : kCopy;
        } else {
            if (tokenLength_ == 2) Append('%');
            state_ = kCopy;
        }
        return true;
    }
    case kInsert:
        if (readPosition_ >= formatEnd_ || outputLength_ > kBufferBytes - 2) {
            state_ = kDone;
            return true;
        }
        Append(replacement_[replacementPosition_++]);
        if (replacement_[replacementPosition_] == '\0') state_ = kCopy;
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
    const size_t length = strnlen(output_, kBufferBytes - 1);
    if (length + 1 > size) return false;
    std::memcpy(out, output_, length);
    out[length] = '\0';
    return true;
}
