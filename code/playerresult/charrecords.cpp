#include "code/playerresult/charrecords.h"

#include <array>
#include <cstring>

#include "code/playerresult/playerresult.h"

namespace {

std::array<std::array<PlayerCharaRecord, kCharaRecordCount>, 2> g_records;
PlayerCharaRecord g_scratch;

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
}

void SetSideGuildText(int32_t side, const char* text, int32_t state)
{
    CPlayerResult& r = GetSidePlayerResult(side);
    r.SetGuild(text);
    r.SetProfileSlot(3, state);
}

const char* GetSideGuildText(int32_t side)
{
    return GetSidePlayerResult(side).GetGuildText();
}

const char* GetSideDisplayName(int32_t side)
{
    return GetSidePlayerResult(side).GetPlayerName();
}
