#include "network/profile/networkmatchlog.h"

#include <algorithm>

#include "network/profile/networkprofile.h"
#include "platform/system/rtctick.h"

namespace {
// While this is empty, BattleCharaIdOf answers the index itself.
std::function<int(int)> g_charaIdResolver;
}  // namespace

void SetBattleCharaIdResolver(std::function<int(int charaIndex)> resolver)
{
    g_charaIdResolver = std::move(resolver);
}

int BattleCharaIdOf(int charaIndex)
{
    return g_charaIdResolver ? g_charaIdResolver(charaIndex) : charaIndex;
}

uint32_t MatchLogLine::GetMax() const
{
    return *std::max_element(values, values + kValues);
}

void MatchLogLine::RecomputeTotal()
{
    total = 0;
    for (uint16_t v : values) total += v;
}

uint16_t MatchLogLine::Push(uint16_t v)
{
    // Read before the shift overwrites the last place.
    const uint16_t dropped = values[kValues - 1];
    // Source and target overlap, so the move has to run from the old end to the front.
    std::move_backward(values, values + kValues - 1, values + kValues);
    values[0] = v;
    // Keeps total equal to the sum of the values: with 1 to 100 stored, pushing 101 drops 1 and
    // turns 5050 into 5150.
    total = total + v - dropped;
    return dropped;
}

void MatchLogLine::SetValue(int i, uint16_t v)
{
    // An index outside the line is ignored and the total stays.
    if (i < 0 || i >= kValues) return;
    total -= values[i];
    values[i] = v;
    total += v;
}

bool CMatchLogFilter::MatchesDate(int year, int month, int day, int nowYear, int nowMonth, int nowDay) const
{
    switch (dateMode) {
    case kAnyDate: return true;
    case kThisMonth: return year == nowYear && month == nowMonth;
    case kToday: return year == nowYear && month == nowMonth && day == nowDay;
    // An unknown mode lets no match pass; the two tests below do the same.
    default: return false;
    }
}

bool CMatchLogFilter::MatchesChara(int charaId) const
{
    switch (charaMode) {
    case kAnyChara: return true;
    // The log stores battle character ids, so the filter's index is translated before the
    // comparison.
    case kOneChara: return charaId == BattleCharaIdOf(charaIndex);
    default: return false;
    }
}

bool CMatchLogFilter::MatchesResult(int result) const
{
    switch (resultMode) {
    case kAnyResult: return true;
    case kWon: return result == 0;
    case kNotWon: return result == 1 || result == 2;
    default: return false;
    }
}

void CNetworkMatchLog::Clear()
{
    for (MatchLogLine& line : lines_) line.Clear();
    max25_ = max26_ = 0;
}

void CNetworkMatchLog::Push(int k, uint16_t v)
{
    if (k < 0 || k >= kFields) return;
    lines_[k].Push(v);
    // The dropped value may have been the maximum, so the line is scanned again.
    RecomputeMax(k);
}

void CNetworkMatchLog::RecomputeTotals()
{
    for (MatchLogLine& line : lines_) line.RecomputeTotal();
}

void CNetworkMatchLog::RecomputeMax(int k)
{
    if (k == 25) max25_ = lines_[25].GetMax();
    if (k == 26) max26_ = lines_[26].GetMax();
}

bool CNetworkMatchLog::GetMax(int k, uint32_t* value) const
{
    if (k == 25) *value = max25_;
    else if (k == 26) *value = max26_;
    else return false;
    return true;
}

void CNetworkMatchLog::BuildFiltered(const CMatchLogFilter& filter, const CNetworkMatchLog& source)
{
    // The log is emptied before the source is read, so source must not be this log.
    Clear();
    // Count modes 0, 1 and 2 allow 100, 10 and 1 matches; another mode allows none and leaves the
    // log empty.
    const int n = filter.countMode == 0 ? 100 : filter.countMode == 1 ? 10 : filter.countMode == 2 ? 1 : 0;
    CRtcTick now;
    now.SetServerTime();
    now.MarkLocal();
    int taken = 0;
    for (int j = 0; j < MatchLogLine::kValues && taken < n; ++j) {
        CRtcTick date;
        date.SetPacificDate(source.lines_[0].values[j], source.lines_[1].values[j], source.lines_[2].values[j],
                            source.lines_[3].values[j], source.lines_[4].values[j]);
        // The match date goes through the same MarkLocal as now, so both are compared in the same
        // calendar fields.
        date.MarkLocal();
        if (!filter.MatchesDate(date.year, date.month, date.day, now.year, now.month, now.day)) continue;
        if (!filter.MatchesChara(source.lines_[5].values[j])) continue;
        if (!filter.MatchesResult(source.lines_[10].values[j])) continue;
        // Passing matches are packed from index 0. SetValue keeps the totals right without a
        // second pass.
        for (int k = 0; k < kFields; ++k) lines_[k].SetValue(taken, source.lines_[k].values[j]);
        ++taken;
    }
    max25_ = lines_[25].GetMax();
    max26_ = lines_[26].GetMax();
}

void CNetworkMatchLog::Write(bytes::SpanWriter& writer) const
{
    // Each line takes 100 * 2 + 4 = 204 bytes, so the log takes 256 * 204 + 8 = 52232, which is
    // kWireBytes.
    for (const MatchLogLine& line : lines_) {
        for (uint16_t v : line.values) writer.u16be(v);
        writer.u32be(line.total);
    }
    writer.u32be(max25_);
    writer.u32be(max26_);
}

void CNetworkMatchLog::Read(bytes::ByteReader& reader)
{
    Clear();
    for (MatchLogLine& line : lines_) {
        for (uint16_t& v : line.values) v = reader.u16be();
        // Totals and maxima are taken as stored, not worked out from the values. The caller has to
        // check the reader for a short input.
        line.total = reader.u32be();
    }
    max25_ = reader.u32be();
    max26_ = reader.u32be();
}

void PushLocal(int k, uint16_t v)
{
    GetLocalProfile().matchLog.Push(k, v);
}
