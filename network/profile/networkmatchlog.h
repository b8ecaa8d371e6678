// The last 100 online matches of a player, 256 values each, kept column-wise: one line per field
// with the values of the 100 newest matches (newest first) and the line's total; and the filtered
// views of it (this month or day, one character, won or not, at most 100, 10 or 1).
#pragma once

#include <cstdint>
#include <functional>

#include "base/bytestream.h"

struct MatchLogLine {
    static constexpr int kValues = 100;
    uint16_t values[kValues] = {};
    uint32_t total = 0;

    void Clear() { *this = MatchLogLine(); }
    void CopyFrom(const MatchLogLine& other) { *this = other; }
    [[nodiscard]] uint32_t GetMax() const;
    void RecomputeTotal();
    // Moves every value one place older and puts v first; answers the dropped value.
    uint16_t Push(uint16_t v);
    void SetValue(int i, uint16_t v);
};

struct CMatchLogFilter {
    // The filter's choices, as the menus' option rows give them: any date, this month or today;
    // any character or the one of charaIndex; any result, the won matches or the others.
    enum DateMode : int32_t { kAnyDate = 0, kThisMonth = 1, kToday = 2 };
    enum CharaMode : int32_t { kAnyChara = 0, kOneChara = 1 };
    enum ResultMode : int32_t { kAnyResult = 0, kWon = 1, kNotWon = 2 };

    int32_t countMode = 0;
    int32_t dateMode = 0;
    int32_t charaMode = 0;
    int32_t charaIndex = 0;
    int32_t resultMode = 0;

    void Set(int32_t count, int32_t date, int32_t chara, int32_t index, int32_t result)
    {
        countMode = count;
        dateMode = date;
        charaMode = chara;
        charaIndex = index;
        resultMode = result;
    }
    void CopyFrom(const CMatchLogFilter& other) { *this = other; }
    void Clear() { *this = CMatchLogFilter(); }
    [[nodiscard]] bool MatchesDate(int year, int month, int day, int nowYear, int nowMonth, int nowDay) const;
    [[nodiscard]] bool MatchesChara(int charaId) const;
    [[nodiscard]] bool MatchesResult(int result) const;
};

// 0-26: a playable character (not the totals index 27 nor the random index 28).
inline bool IsCharaIndex(int i) { return i >= 0 && i <= 26; }

// The battle character table's id of a character index (its least form: the index itself).
void SetBattleCharaIdResolver(std::function<int(int charaIndex)> resolver);
int BattleCharaIdOf(int charaIndex);

class CNetworkMatchLog {
public:
    static constexpr int kFields = 256;
    static constexpr size_t kWireBytes = size_t(kFields) * 204 + 8;

    CNetworkMatchLog() { Clear(); }
    void Clear();
    void CopyFrom(const CNetworkMatchLog& other) { *this = other; }
    // Pushes the value of field k (0-255) of a new match.
    void Push(int k, uint16_t v);
    void RecomputeTotals();
    void RecomputeMax(int k);
    // The stored maximum of line 25 or 26; false for other lines.
    bool GetMax(int k, uint32_t* value) const;
    // This log becomes the source's matches that pass the filter, newest first. Now is the
    // storefront's server time in local calendar fields.
    void BuildFiltered(const CMatchLogFilter& filter, const CNetworkMatchLog& source);
    void Write(bytes::SpanWriter& writer) const;
    void Read(bytes::ByteReader& reader);

    [[nodiscard]] const MatchLogLine& Line(int k) const { return lines_[k]; }
    [[nodiscard]] uint32_t Max25() const { return max25_; }
    [[nodiscard]] uint32_t Max26() const { return max26_; }

private:
    MatchLogLine lines_[kFields];
    uint32_t max25_ = 0;
    uint32_t max26_ = 0;
};

// Pushes field k of the local player's newest match into the local profile's log.
void PushLocal(int k, uint16_t v);
