/*
 * Builds the record line shown beside a room fighter: the counters are read from the room, the
 * rate is formatted from them, and the columns are measured over both fighters before anything is
 * drawn. Every draw measures anew, so no layout is kept between calls.
 */
#include "code/scene/roombattle/netbattlesidetexts.h"

#include <algorithm>
#include <cstdio>

#include "code/scene/roombattle/vsroomstart.h"
#include "code/scene_sub/keyguidetext.h"
#include "network/room/roombattle.h"

namespace {

// The members' row state of one who has joined the room.
constexpr int32_t kJoinedRow = 3;

int32_t TextWidth(const std::string& text, int32_t scale)
{
    return MeasureKeyGuideText(scale, text.c_str(), scale, -1);
}

}  // namespace

std::string FormatWinRateText(uint32_t wins, uint32_t matches)
{
    // The product is taken in 64 bits because 4,000,000,000 wins times 10,000 would overflow 32.
    // The division truncates: 2 wins of 3 give 6666, shown as 66.66, and %02 keeps the zero when 1
    // of 10,000 gives 0.01.
    const uint64_t rate = matches == 0 ? 0 : uint64_t(wins) * 10000 / matches;
    char text[32];
    std::snprintf(text, sizeof text, "%lu.%02lu", static_cast<unsigned long>(rate / 100),
                  static_cast<unsigned long>(rate % 100));
    return text;
}

RoomMemberCounters RoomFighterCounters(int32_t side)
{
    if (!IsRoomBattle()) return {};
    const int32_t member = RoomFighterMember(side);
    if (member < 0 || member >= kRoomRows) return {};
    CNetworkRoom& room = GetNetworkRoom();
    if (room.Row(member).phase != kJoinedRow) return {};
    int32_t played = 0, won = 0;
    if (!room.GetOrderSlotRecord(side, &played, &won)) return {};
    // Clamped before the cast, since a negative count would turn into a huge unsigned one.
    return {uint32_t(std::max(played, 0)), uint32_t(std::max(won, 0))};
}

WinRateColumns RoomFightersWinRateColumns(int32_t scale)
{
    WinRateColumns columns;
    for (int32_t side = 0; side < 2; ++side) {
        const RoomMemberCounters c = RoomFighterCounters(side);
        columns.matches = std::max(columns.matches, TextWidth(std::to_string(c.matches), scale));
        columns.wins = std::max(columns.wins, TextWidth(std::to_string(c.wins), scale));
        columns.rate = std::max(columns.rate, TextWidth(FormatWinRateText(c.wins, c.matches), scale));
    }
    return columns;
}

void DrawNameAndWinRate(int32_t x, int32_t y, int32_t scale, int32_t width, const char* name, uint32_t matches,
                        uint32_t wins, uint32_t colour, int32_t layer)
{
    const WinRateColumns columns = RoomFightersWinRateColumns(scale);
    const int32_t gap = TextWidth(" ", scale);
    const int32_t rateRight = x + width;
    // The line is laid out from its right edge. Its own texts join the maximum because the
    // caller's numbers need not be the room's. With x 100, width 300 and glyphs 10 wide, a
    // six-glyph rate and two-digit wins put the right edges at 400, 330 and 300.
    const int32_t winsRight = rateRight - std::max(columns.rate, TextWidth(FormatWinRateText(wins, matches), scale)) - gap;
    const int32_t matchesRight = winsRight - std::max(columns.wins, TextWidth(std::to_string(wins), scale)) - gap;
    DrawFontText(x, y, name != nullptr ? name : "", nullptr, colour, layer, 0, scale, scale, -1);
    DrawFontTextRight(matchesRight, y, std::to_string(matches).c_str(), nullptr, colour, layer, 0, scale, scale, -1);
    DrawFontTextRight(winsRight, y, std::to_string(wins).c_str(), nullptr, colour, layer, 0, scale, scale, -1);
    DrawFontTextRight(rateRight, y, FormatWinRateText(wins, matches).c_str(), nullptr, colour, layer, 0, scale, scale,
                      -1);
}
