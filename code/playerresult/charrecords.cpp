#include "code/playerresult/charrecords.h"

#include <array>
#include <memory>

#include "code/playerresult/playerresult.h"

namespace rb = record_block;

namespace {

// The numbers of a character record that the record block does not keep: the rank of every
// character, and every number of the characters beyond the block. Laid out in the field order.
struct SpareNumbers {
    uint8_t matches[2];
    uint8_t wins[2];
    uint8_t points[4];
    uint8_t rank[4];
    uint8_t favouriteColor[1];
    uint8_t useCount[1];
    uint8_t bestScore[8];
    uint8_t bestTime[4];
    uint8_t bestWins[4];
    uint8_t singlePlayed[1];
};

using SideSpares = std::array<SpareNumbers, kCharaRecordCount>;
std::array<SideSpares, 2> g_spares{};
SpareNumbers g_scratchSpare{};

int32_t SideIndex(int32_t side)
{
    return side == 1 ? 1 : 0;
}

PlayerCharaRecord::Places SparePlaces(SpareNumbers& s)
{
    return {{s.matches, s.wins, s.points, s.rank, s.favouriteColor, s.useCount, s.bestScore, s.bestTime,
             s.bestWins, s.singlePlayed}};
}

// A character the block keeps: every number but the rank lies in the side record's block; its
// matches and wins are the character's totals over all opponents.
PlayerCharaRecord::Places BlockPlaces(CPlayerResult& record, SpareNumbers& spare, int32_t chara)
{
    uint8_t* b = record.block.data();
    const auto c = size_t(chara);
    const size_t entry = rb::kCharaEntries + rb::kCharaEntrySize * c;
    return {{b + entry + rb::kEntryMatches + 2 * 27, b + entry + rb::kEntryWins + 2 * 27, b + rb::kRatings + 8 * c,
             spare.rank, b + rb::kDefaultColour + c, b + rb::kUseCounts + c, b + rb::kBestScore + 8 * c,
             b + rb::kBestTime + 4 * c, b + rb::kBestWins + 4 * c, b + rb::kSinglePlayed + c}};
}

// The views are made once: the side records and the spare numbers live for the whole run.
using SideViews = std::array<std::unique_ptr<PlayerCharaRecord>, kCharaRecordCount>;
std::array<SideViews, 2> g_views;

PlayerCharaRecord& ScratchRecord()
{
    static PlayerCharaRecord scratch(SparePlaces(g_scratchSpare));
    return scratch;
}

}  // namespace

PlayerCharaRecord::PlayerCharaRecord(const Places& p)
    : matches(p.at[0]), wins(p.at[1]), points(p.at[2]), rank(p.at[3]), favouriteColor(p.at[4]),
      useCount(p.at[5]), bestScore(p.at[6]), bestTime(p.at[7]), bestWins(p.at[8]), singlePlayed(p.at[9])
{
}

void PlayerCharaRecord::Clear()
{
    matches = 0;
    wins = 0;
    points = 0;
    rank = -1;
    favouriteColor = 0;
    useCount = 0;
    bestScore = 0;
    bestTime = 0;
    bestWins = 0;
    singlePlayed = 0;
}

PlayerCharaRecord& GetSideCharaRecord(int32_t side, int32_t chara)
{
    if (chara < 0 || chara >= kCharaRecordCount) {
        PlayerCharaRecord& scratch = ScratchRecord();
        scratch.Clear();
        return scratch;
    }
    const auto s = size_t(SideIndex(side));
    std::unique_ptr<PlayerCharaRecord>& view = g_views[s][size_t(chara)];
    if (!view) {
        SpareNumbers& spare = g_spares[s][size_t(chara)];
        spare.rank[0] = spare.rank[1] = spare.rank[2] = spare.rank[3] = 0xFF;  // no rank
        view = std::make_unique<PlayerCharaRecord>(chara < CPlayerResult::kCharaCount
                                                       ? BlockPlaces(GetSidePlayerResult(int32_t(s)), spare, chara)
                                                       : SparePlaces(spare));
    }
    return *view;
}

void ResetSideCharaRecords()
{
    for (int32_t side : {0, 1}) {
        for (int32_t c = 0; c < kCharaRecordCount; ++c) GetSideCharaRecord(side, c).Clear();
    }
}

const char* GetSideGuildText(int32_t side)
{
    return GetSidePlayerResult(side).GetGuildText();
}

const char* GetSideDisplayName(int32_t side)
{
    return GetSidePlayerResult(side).GetPlayerName();
}
