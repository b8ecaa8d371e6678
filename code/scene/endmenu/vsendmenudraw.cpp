// Drawing of the end menu: the windows with their items, the versus statistics of each side, the
// key guides, the results strip of the watch mode and the dimmed battle behind the menu.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/roombattle/netbattlesidetexts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/profile/networkprofile.h"
#include "network/room/roombattle.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

// The defaults describe the two-window layout outside a room; LayoutOf overrides them by menu kind
// and session. The field top is the upper edge from which DrawEndMenu places captions, items,
// cursor and frame, so a change to it moves them together.
struct Layout {
    int32_t windows = 2;
    int32_t width = 380;
    int32_t height = 330;
    int32_t yOffset = 120;
    int32_t base = 410;
    int32_t top = 0;
};

Layout LayoutOf(const CVsEndMenu& menu)
{
    Layout l;
    const bool room = menu.match.networkKind == 2;
    if (menu.kind == 0 || menu.kind == 1) {
        l.windows = 1;
        l.width = 1000;
        l.height = (menu.items.Count() + 1) * 32;
        l.yOffset = 0;
    }
    l.base = room ? 430 : 410;
    // A room's fixed height replaces even the one computed from the item count, and it has to be
    // set before the halving for kind 5, which turns 300 into 150.
    if (room) l.height = 300;
    if (menu.kind == 5) {
        l.base = 360;
        l.height /= 2;
    }
    // Centres the window 32 above base. Two windows outside a room give 410 - 165 - 32 = 213, then
    // 333 after yOffset. The fallback of 360 is reached only by a very low window: an empty
    // one-window list outside a room is 32 high, and 410 is not below 16 + 392.
    l.top = l.base < l.height / 2 + 392 ? l.base - l.height / 2 - 32 : 360;
    l.top += l.yOffset;
    if (room) l.top -= 30;
    return l;
}

// Fixes the font arguments the menu doesn't vary, so callers pass only position, colour and layer.
// The colour carries its alpha in the top byte.
void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t layer)
{
    DrawFontText(x, y, text, nullptr, colour, layer, 0, 100, 100, -1);
}

void TextRight(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t layer)
{
    DrawFontTextRight(x, y, text, nullptr, colour, layer, 0, 100, 100, -1);
}

// The room's record of the member fighting on a side (none outside a room battle).
const CRoomMemberProfile* RoomRecordOfSide(const CVsEndMenu& menu, int32_t side)
{
    // The session kind is tested first, so the room is not consulted for other sessions. The
    // returned pointer refers to the room's own record: callers use it at once and must not keep
    // or free it.
    if (menu.match.networkKind != 2 || !IsInRoom()) return nullptr;
    const int32_t member = RoomFighterMember(side);
    return member >= 0 ? &GetNetworkRoom().Profile(member) : nullptr;
}

// Draws one row for a side with a room record and three rows otherwise. The alpha must lie in 0 to
// 255, because it is shifted into the top byte of the plate colour, while colour already contains
// its own alpha.
void DrawStatistics(const CVsEndMenu& menu, int32_t side, int32_t x, int32_t y, uint32_t alpha, uint32_t colour)
{
    if (const CRoomMemberProfile* room = RoomRecordOfSide(menu, side)) {
        // A room battle shows the member's record in the room.
        DrawColorRectSolid(nullptr, x, y, 320, 30, alpha << 24 | 0x303030u, menu.layer, true);
        // Negative counters are raised to 0 before the cast, since a negative value would become a
        // huge unsigned number.
        DrawNameAndWinRate(x + 8, y + 3, 100, 292, GetSysString(115), uint32_t(std::max(room->gamesPlayed, 0)),
                           uint32_t(std::max(room->gamesWon, 0)), colour, menu.layer);
        return;
    }
    const BATTLE_PC_INFO& record = GetPcInfo(side);
    const uint32_t wins = uint32_t(std::max(record.winCount, 0));
    const uint32_t games = uint32_t(std::max(record.matchCount, 0));
    char values[3][48];
    std::snprintf(values[0], sizeof(values[0]), "%4u", wins);
    std::snprintf(values[1], sizeof(values[1]), "%4u(%u)", uint32_t(std::max(record.winStreak, 0)),
                  uint32_t(std::max(record.bestWinStreak, 0)));
    FormatEndMenuWinRate(values[2], sizeof(values[2]), wins, games);
    const int32_t labels[3] = {66, 67, 68};
    for (int32_t i = 0; i < 3; ++i) {
        // Rows are 32 apart and 30 high, which leaves a gap of 2 between the plates.
        const int32_t lineY = y + 32 * i;
        DrawColorRectSolid(nullptr, x, lineY, 320, 30, alpha << 24 | 0x303030u, menu.layer, true);
        Text(x + 8, lineY + 3, GetSysString(labels[i]), colour, menu.layer);
        TextRight(x + 300, lineY + 3, values[i], colour, menu.layer);
    }
}

// One mark per series win of the side in a rank session, at most two, one under the other.
void DrawSeriesMarks(int32_t side, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    D3DTEX_ST* sheet = GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0);
    if (sheet == nullptr) return;
    // The count is copied out under the match lock, so the lock is no longer held while the marks
    // are drawn.
    const int32_t marks = EndMenuSeriesMarks(side);
    for (int32_t n = 0; n < marks; ++n)
        DrawTextureRect(nullptr, sheet, x, y + 20 * n, 32, 32, 128, 96, 32, 32, colour, 0, layer, true);
}

}  // namespace

int32_t EndMenuSeriesMarks(int32_t side)
{
    std::lock_guard lock(MatchMutex());
    // Any side other than 1 reads entry 0, which keeps the index in range. The value is copied
    // before the guard releases the mutex.
    return std::clamp(GetMatchSession().seriesWins[size_t(side == 1 ? 1 : 0)], 0, 2);
}

// Returns the rate in tenths of a percent, rounded down: 2 wins in 3 games give 2000 / 3 = 666. No
// games gives 0 instead of a division by zero, and the 64-bit product keeps large win counts from
// overflowing.
uint32_t EndMenuWinRate(uint32_t wins, uint32_t games)
{
    return games == 0 ? 0 : uint32_t(uint64_t(wins) * 1000 / games);
}

void FormatEndMenuWinRate(char* out, size_t size, uint32_t wins, uint32_t games)
{
    const uint32_t rate = EndMenuWinRate(wins, games);
    // Splits the tenths again with integers only, so 666 prints as 66.6 %, with the whole part
    // padded to four places.
    std::snprintf(out, size, "%4u.%1u %%", rate / 10, rate % 10);
}

uint32_t EndMenuCountdownColour(int32_t countdown, uint32_t alpha)
{
    // Rounds up to units of 60, the same way as the number drawn beside it: 301 gives 6 and stays
    // white, 300 gives 5 and starts the pulse.
    if ((countdown + 59) / 60 > 5) return alpha << 24 | 0xFFFFFFu;
    // Green and blue run from 248 down to 0 as the countdown falls, then jump back, so the text
    // goes from near white to red every 32 steps. At 300 the remainder 12 gives 96, or 0xFF6060.
    // The countdown must not be negative, or the cast would spill into other channels.
    const uint32_t pulse = uint32_t(countdown % 32) * 8;
    return alpha << 24 | 0xFF0000u | pulse << 8 | pulse;
}

uint32_t EndMenuNameColour(int32_t side, uint32_t alpha)
{
    const uint32_t colour = GetOnlinePlayerNameColor(side, int32_t(alpha));
    // The mark of a player who leaves many matches is the name in red: the end menu shows it in
    // every online session from the side's profile, the room sessions included.
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu && GetSideProfile(side).CheckCounterRatio()) return alpha << 24 | 0xFF4040u;
    return colour;
}

// Kind 1 draws player plates, while the other kinds draw one or two item windows placed by
// LayoutOf. Both paths collect the strongest window alpha for the final dimming. The menu is not
// const because drawing also updates its cursors.
int DrawEndMenu(CVsEndMenu& menu, D3DTEX_ST* resultTexture)
{
    if (menu.confirm) menu.confirm->Draw();
    int32_t fade = 0;
    if (menu.kind == 1) {
        for (int32_t side = 0; side < 2; ++side) {
            const EndMenuWindow& w = menu.windows[size_t(side)];
            fade = std::max(fade, w.windowAlpha);
            const int32_t x = side == 0 ? 104 : 664;
            menu.plates[size_t(side)].Draw(x, 260, w.windowAlpha, menu.layer);
            // A winnerSide other than 0 or 1 means no decided winner, and neither side gets a
            // label.
            if (menu.match.winnerSide == 0 || menu.match.winnerSide == 1) {
                const bool winner = side == menu.match.winnerSide;
                const uint32_t alpha = uint32_t(w.windowAlpha);
                Text(x + 64, 252, winner ? "WINNER SIDE" : "LOSER SIDE",
                     alpha << 24 | (winner ? 0xFF5050u : 0xB4B4FFu), menu.layer);
            }
            if (const CRoomMemberProfile* room = RoomRecordOfSide(menu, side)) {
                Text(x + 52, 345 - 12, FormatBattleCountText(room->rankByte).c_str(),
                     uint32_t(w.windowAlpha) << 24 | 0xFFFFFFu, menu.layer);
            }
        }
    } else {
        const Layout l = LayoutOf(menu);
        for (int32_t side = 0; side < l.windows; ++side) {
            const EndMenuWindow& w = menu.windows[size_t(side)];
            fade = std::max(fade, w.windowAlpha);
            const uint32_t alpha = uint32_t(std::clamp(w.windowAlpha, 0, 255));
            const float t = 1.0f - float(alpha) / 255.0f;
            // Eases the opening out: the frame grows quickly and then settles. Alpha 128 gives a
            // factor of about 0.75, and 255 gives exactly 1.
            const float openFactor = 1.0f - t * t;
            const uint32_t white = alpha << 24 | 0xFFFFFFu;
            const uint32_t grey = alpha << 24 | 0x808080u;
            const uint32_t colour = !w.Participates() ? grey : menu.inputOn ? white : grey;
            const int32_t centreX = l.windows == 2 ? (side == 0 ? 360 : 920) : 640;
            const int32_t column = l.windows == 2 ? (side == 0 ? 242 : 802) : 172;
            if (l.windows == 2) {
                if (resultTexture) {
                    DrawTextureRect(nullptr, resultTexture, column - 20, l.top - 180, 128, 24, 0, 24 * side, 128, 24,
                                    colour, 0, menu.layer, true);
                    if (menu.match.winnerSide == 0 || menu.match.winnerSide == 1) {
                        // The sheet holds two caption rows of 24, one per side, then the winner
                        // image at 48 and the loser image at 88, each 40 high.
                        const int32_t sourceY = side == menu.match.winnerSide ? 48 : 88;
                        DrawTextureRect(nullptr, resultTexture, column + 130, l.top - 190, 128, 40, 0, sourceY, 128,
                                        40, colour, 0, menu.layer, true);
                    }
                }
                if (menu.match.networkKind == 1) DrawSeriesMarks(side, column + 262, l.top - 194, colour, menu.layer);
                if (menu.match.networkKind != 0)
                    DrawOnlineSideNameLine(side, centreX, l.top - 216, int32_t(alpha), menu.layer,
                                           EndMenuNameColour(side, alpha));
                DrawStatistics(menu, side, column - 40, l.top - 140, alpha, colour);
            }
            for (int32_t i = 0; i < menu.items.Count(); ++i) {
                const CSceneDlgItem* item = menu.items.At(i);
                // A skipped entry still uses up its row, which keeps the cursor position, computed
                // from the index, aligned with the items.
                if (!item || !item->text) continue;
                // The later tests override the earlier ones: the highlight comes first, a decision
                // then greys all but the chosen item, and a disabled rematch is grey even under
                // the cursor.
                uint32_t c = i == w.cursor ? (uint32_t(w.highlightAlpha) << 24 | 0xFFE800u) : colour;
                if (w.decided && item->id != w.chosenId) c = grey;
                if (menu.rematchDisabled && item->id == kEndMenuRematch) c = grey;
                Text(column - 48, l.top + 30 * i + 8, item->text.get(), c, menu.layer);
            }
            // The window's cursor animation sits on the cursor item.
            CSceneDlgCursor& cursor = menu.cursors[size_t(side)];
            cursor.x = centreX;
            cursor.y = l.top + 30 * w.cursor + 8;
            cursor.alpha = int32_t(alpha);
            cursor.layer = menu.layer;
            cursor.Render();
            // The local online window's countdown until the menu decides for the player.
            if (menu.match.networkKind != 0 && menu.kind != 5 && w.IsLocal() && !w.decided && menu.countdown >= 0) {
                // Left edge of the window: 360 - 190 = 170 for side 0. The label starts a quarter
                // of the width in, at 265, and the number at the middle, 360.
                const int32_t left = centreX - (l.windows == 2 ? l.width : 1000) / 2;
                const int32_t width = l.windows == 2 ? l.width : 1000;
                const int32_t line = menu.match.networkKind == 1 ? l.top - 5 : l.top - 40;
                const uint32_t countdownColour = EndMenuCountdownColour(menu.countdown, alpha);
                Text(left + width / 4, line, GetSysString(128), countdownColour, menu.layer);
                char seconds[16];
                // Rounding up keeps 1 on display until the countdown actually reaches 0.
                std::snprintf(seconds, sizeof seconds, "%d", (menu.countdown + 59) / 60);
                Text(left + width / 2, line, seconds, countdownColour, menu.layer);
            }
            char guide[256] = {};
            // Remote windows of a room and the results-only kind show no keys.
            const bool noKeys = (menu.match.networkKind == 2 && !w.IsLocal()) || menu.kind == 5;
            if (!w.decided && !noKeys) {
                // The doubled percent signs leave literal %DPAD_V% and %OK% markers in the guide,
                // each followed by its system string.
                std::snprintf(guide, sizeof(guide), "%%DPAD_V%%%s %%OK%%%s", GetSysString(9), GetSysString(2));
            }
            CSceneWindowFrame frame;
            frame.x = centreX;
            // The frame takes its middle, so half the height is added to the top edge that the
            // items are measured from.
            frame.y = l.top + l.height / 2;
            frame.width = l.windows == 2 ? l.width : 1000;
            frame.height = l.height;
            frame.scale = openFactor;
            frame.colour = colour;
            frame.layer = menu.layer;
            frame.text = guide[0] ? guide : nullptr;
            DrawTitledWindowEx(frame);
            if (l.windows == 1) {
                // The description balloon slides up by 48 as the window opens, from 474 to 426
                // with a base of 410. It uses white, so it doesn't turn grey when input is off.
                const int32_t line = l.base + 64 - int32_t(openFactor * 48.0f);
                DrawBalloonWindow(line, 65, 1150, 48, white, menu.layer);
                const CSceneDlgItem* item = menu.items.At(w.cursor);
                if (item && item->subText) Text(113, line + 12, item->subText.get(), white, menu.layer);
            }
        }
    }
    // The dimming follows the most opaque window and peaks at 150 of 255, so the battle stays
    // visible; a fade of 128 gives 75.
    const int32_t dim = fade * 150 / 255;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(dim) << 24, menu.layer, true);
    return 1;
}
