#include "code/playerresult/charrecords.h"

#include <array>
#include <climits>
#include <cstring>

#include "code/playerresult/playerresult.h"

namespace {

std::array<std::array<PlayerCharaRecord, kCharaRecordCount>, 2> g_records;
PlayerCharaRecord g_scratch;

struct GuildText {
    char text[64] = {};
    int32_t state = 0;
};
std::array<GuildText, 2> g_guild;
std::array<PlayTimeBands, 2> g_bands;

int32_t SideIndex(int32_t side)
{
    return side == 1 ? 1 : 0;
}

}  // namespace

PlayerCharaRecord& GetSideCharaRecord(int32_t side, int32_t chara)
{
    if (chara < 0 || chara >= kCharaRecordCount) {
        g_scratch = PlayerCharaRecord{};
        return g_scratch;
    }
    return g_records[size_t(SideIndex(side))][size_t(chara)];
}

void ResetSideCharaRecords()
{
    for (auto& side : g_records) side.fill(PlayerCharaRecord{});
    g_guild.fill(GuildText{});
    g_bands.fill(PlayTimeBands{});
}

PlayTimeBands& GetSidePlayTimeBands(int32_t side)
{
    return g_bands[size_t(SideIndex(side))];
}

int32_t PlayTimeBandOfHour(int32_t hour)
{
    if (hour >= 6 && hour <= 11) return 0;
    if (hour >= 12 && hour <= 15) return 1;
    if (hour >= 16 && hour <= 19) return 2;
    return 3;
}

void CountPlayTimeBandAt(int32_t side, int32_t hour)
{
    PlayTimeBands& b = GetSidePlayTimeBands(side);
    int32_t& count = b.counts[size_t(PlayTimeBandOfHour(hour))];
    if (count < INT32_MAX) ++count;
    b.usual = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (b.counts[size_t(i)] > b.counts[size_t(b.usual)]) b.usual = i;
}

void SetSideGuildText(int32_t side, const char* text, int32_t state)
{
    GuildText& g = g_guild[size_t(SideIndex(side))];
    std::memset(g.text, 0, sizeof g.text);
    if (text != nullptr) std::strncpy(g.text, text, sizeof g.text - 1);
    g.state = state;
}

const char* GetSideGuildText(int32_t side)
{
    const GuildText& g = g_guild[size_t(SideIndex(side))];
    return g.state == 2 ? g.text : "";
}

const char* GetSideDisplayName(int32_t side)
{
    return GetSidePlayerResult(side).GetPlayerName();
}
