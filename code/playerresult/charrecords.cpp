#include "code/playerresult/charrecords.h"

#include <array>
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
