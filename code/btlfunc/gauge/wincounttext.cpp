/*
 * Turns a side's win count into short display text and looks up the counts themselves. The ranked
 * text takes its number from the side's profile and both word forms from the system strings, then
 * hands them to the formatter, which picks the form. A side without a usable fighter gives 0, and
 * 0 gives empty text, so a caller can print the result as it is.
 */
#include "code/btlfunc/gauge/wincounttext.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/objects/btlside.h"
#include "code/sysgrpfont/sysstring.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/roommatchorder.h"

namespace {

// The system strings of the count's word: singular and plural, short and long forms.
constexpr int32_t kStrWinShort = 99, kStrWinsShort = 100, kStrWinLong = 129, kStrWinsLong = 130;
// The shown count stops here: three digits.
constexpr int32_t kMaxShownWins = 999;

const char* SysText(int32_t id)
{
    // A string the table lacks becomes empty text, so the number is still shown without its word.
    const char* text = GetSysStringOrNull(id);
    return text != nullptr ? text : "";
}

}  // namespace

std::string FormatWinCountWords(int32_t count, const char* singular, const char* plural, bool spaced)
{
    if (count <= 0) return "";
    const int32_t shown = std::min(count, kMaxShownWins);
    // The form follows the capped number: 1 takes the singular, and 1500 is shown as 999 with the
    // plural.
    const char* word = shown == 1 ? singular : plural;
    char text[320];
    std::snprintf(text, sizeof text, spaced ? "%d %s" : "%d%s", shown, word != nullptr ? word : "");
    return text;
}

int32_t RankedWinCountOfSide(int32_t side)
{
    if (!IsRankMatch() || (side != 0 && side != 1)) return 0;
    const PLAYER_DATA* fighter = GetActivePlayerOfSide(side);
    if (fighter == nullptr || !fighter->inUse) return 0;
    const int32_t chara = fighter->charaNumber;
    if (chara < 0 || chara >= kProfileCharas) return 0;
    const uint32_t wins = ReadProfile(1 + side).stored.versusStats[chara].won[kProfileTotalIndex];
    // Capped while still unsigned, since a stored count above the signed range would turn negative
    // in the cast.
    return int32_t(std::min<uint32_t>(wins, uint32_t(kMaxShownWins)));
}

int32_t RoomMemberStreakOfSide(int32_t side)
{
    if (!IsPlayerMatch()) return 0;
    const int32_t member = RoomFighterMember(side);
    if (member < 0 || member >= kRoomRows) return 0;
    return GetNetworkRoom().Profile(member).winStreak;
}

std::string FormatWinCountText(int32_t side, bool shortForm, bool spaced)
{
    const int32_t count = RankedWinCountOfSide(side);
    const char* singular = SysText(shortForm ? kStrWinShort : kStrWinLong);
    const char* plural = SysText(shortForm ? kStrWinsShort : kStrWinsLong);
    return FormatWinCountWords(count, singular, plural, spaced);
}
