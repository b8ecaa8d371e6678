/*
 * Fetches single table rows through one installed function pointer and draws or measures them with
 * settings fixed for each kind of text. Each lookup goes through FixedText, which turns a missing
 * reader, row or text into null, so callers can return before they touch the text state. Where a
 * colour is set directly, white follows the draw, not the colour that was set before.
 */
#include "code/scene_sub/netwidgets/netfixedtexts.h"

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr uint32_t kFixedTextGrey = 0xFF969696u;
constexpr uint32_t kFixedTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kBattleTextYellow = 0xFFFFE800u;
constexpr int32_t kGreyTextLayer = 561, kStatusTextLayer = 560, kBattleTextLayer = 1200, kBattleTextY = 16;
constexpr int32_t kClosedSlotRow = 30, kFreeSlotRow = 31, kFirstStatusRow = 40, kStatusKinds = 7;

// Holds the one reader slot and returns it by reference, so that SetNetworkFixedTextReader can
// assign to it.
NetworkFixedTextReader& Reader()
{
    static NetworkFixedTextReader reader = nullptr;
    return reader;
}

// The row's text; null when no reader is installed or the row is absent or empty.
const char* FixedText(NetworkFixedTextTable table, int32_t row)
{
    // The reader is asked again on each lookup and its text is used at once, so it may reuse one
    // buffer between calls.
    const char* text = Reader() != nullptr ? Reader()(table, row) : nullptr;
    return text != nullptr && *text != '\0' ? text : nullptr;
}

void DrawGreyText(int x, int y, int32_t row)
{
    const char* text = FixedText(NetworkFixedTextTable::PlayerMatch, row);
    if (text == nullptr) return;
    SetNetworkMenuTextColor(kFixedTextGrey);
    DrawNetworkMenuText(x, y, text, kGreyTextLayer);
    SetNetworkMenuTextColor(kFixedTextWhite);
}

const char* BattleCsvText(bool flag, BattleCsvTextPair pair)
{
    // The pair's value is itself the row for a set flag: RoomWait is 5, and a clear flag gives 6.
    return FixedText(NetworkFixedTextTable::Battle, int32_t(pair) + (flag ? 0 : 1));
}

}  // namespace

void SetNetworkFixedTextReader(NetworkFixedTextReader reader)
{
    Reader() = reader;
}

void DrawPlayerMatchGreyText30(int x, int y)
{
    DrawGreyText(x, y, kClosedSlotRow);
}

void DrawPlayerMatchGreyText31(int x, int y)
{
    DrawGreyText(x, y, kFreeSlotRow);
}

void DrawPlayerMatchStatusText(int x, int y, int32_t kind)
{
    // Checked before the row is computed, because kind 8 would otherwise read row 47.
    if (kind < 1 || kind > kStatusKinds) return;
    const char* text = FixedText(NetworkFixedTextTable::PlayerMatch, kFirstStatusRow + kind - 1);
    if (text == nullptr) return;
    // The style is declared before the scope so that it is still alive through Apply and End,
    // which take no style of their own.
    CNetworkTextStyle style;
    style.SetYellowCaption();
    CNetworkTextStyleScope scope;
    scope.Begin(&style);
    scope.Apply();
    DrawNetworkMenuText(x, y, text, kStatusTextLayer);
    scope.End();
}

int GetBattleCsvTextWidth(bool flag, BattleCsvTextPair pair)
{
    const char* text = BattleCsvText(flag, pair);
    return text != nullptr ? GetNetworkMenuTextWidth(text) : 0;
}

void DrawBattleCsvText(int x, bool flag, BattleCsvTextPair pair)
{
    const char* text = BattleCsvText(flag, pair);
    if (text == nullptr) return;
    SetNetworkMenuTextColor(kBattleTextYellow);
    DrawNetworkMenuText(x, kBattleTextY, text, kBattleTextLayer);
    SetNetworkMenuTextColor(kFixedTextWhite);
}
