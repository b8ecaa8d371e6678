/*
 * Puts a side's texts over the running battle: player name with rank icon, card line when online,
 * comment in versus play. The HUD calls back through the drawer registered by the install
 * function, passing a side number. A mode query then decides from the battle status, the side's
 * result record and the scene state whether the plate is shown. The drawing takes its fade and
 * layer from the cockpit, with fixed defaults when there is none.
 */
#include "code/scene/charaselect/sideplates.h"

#include <cstdio>

#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/match/netmatchwords.h"

namespace {

CBMFont* HudFont()
{
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    return font != nullptr && font->loaded() ? font : nullptr;
}

// Replaces the top byte of the colour and clamps alpha to 0-255 first, so 300 with 0xFFFFFF gives
// 0xFFFFFFFF rather than spilling out of the byte.
uint32_t WithPlateAlpha(uint32_t colour, int32_t alpha)
{
    return (uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24) | (colour & 0x00FFFFFFu);
}

// Player texts are drawn as typed: no replace words.
void DrawPlayerText(CBMFont& font, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t layer)
{
    BeginLiteralText();
    font.DrawText(static_cast<CDrawList*>(nullptr), x, y, text, colour, layer);
    EndLiteralText();
}

bool DrawSideNamePlate(int32_t side) { return DrawBattleNamePlate(BattleNamePlate{side}); }

}  // namespace

bool GetSidePlateMode(int32_t side, bool& hideName, bool& versus)
{
    const BTL_STATUS& status = GetBtlStatus();
    // Returns before either output is written, so a caller must not read them after false.
    if (status.demo != 0) return false;
    hideName = GetSidePlayerResult(side).guest != 0 || GetSceneState().attractFlag != 0;
    if (status.battleMode == 1 || status.battleMode == 2) {
        versus = true;
        return true;
    }
    versus = false;
    return side == status.localSide;
}

bool DrawBattleNamePlate(const BattleNamePlate& plate)
{
    const int32_t side = plate.side;
    bool hideName = false, versus = false;
    // The range test must stay first: the mode query uses the side to fetch a player record.
    if ((side != 0 && side != 1) || !GetSidePlateMode(side, hideName, versus)) return false;
    const CBattleCockpit* cockpit = GetBattleCockpit();
    const int32_t alpha = cockpit != nullptr ? cockpit->ScaleAlpha(255) : 255;
    const int32_t layer = (cockpit != nullptr ? cockpit->layerBase : CBattleCockpit::kLayerBase) + 10;
    const bool online = IsOnlineBattle();
    // Side 0 starts from the left edge and side 1 from the right. A name 200 wide on side 1
    // offline therefore starts at 968.
    int32_t x = side == 0 ? 112 : (online || IsReplayPlayback() ? 1166 : 1168);
    CBMFont* font = HudFont();
    CPlayerResult& record = GetSidePlayerResult(side);
    // True means the plate is shown in this mode, even when no font is loaded to draw it.
    if (font == nullptr) return true;
    if (!hideName) {
        const char* name = record.GetPlayerName();
        const int32_t width = int32_t(font->GetTextWidth(name));
        if (side == 1) x -= width;
        else x += GetOnlineRankIconOffset();
        DrawOnlinePlayerRankIcon(x - GetOnlineRankIconOffset(), 101, side, WithPlateAlpha(0xFFFFFFu, alpha), layer);
        DrawPlayerText(*font, x, 91, name, GetOnlinePlayerNameColor(side, alpha), layer);
    }
    if (online) {
        char line[kCardLineTextSize] = {};
        FormatCardLineText(true, record.GetInfoLineKind(0), record.infoLineParams[0][0], record.infoLineParams[0][1], record.GetTitle(),
                           line);
        const int32_t width = int32_t(font->GetTextWidth(line));
        DrawPlayerText(*font, (side == 0 ? 364 : 916) - width / 2, 28 - int32_t(font->lineHeight) / 2, line,
                       WithPlateAlpha(0xFFFFFFu, alpha), layer);
    }
    if (record.inUse != 0 && !hideName && versus) {
        // The comment field holds 128 bytes; a stored one without its terminator ends there.
        char comment[128];
        std::snprintf(comment, sizeof comment, "%.*s", int(sizeof comment - 1), record.GetComment());
        DrawPlayerText(*font, side == 0 ? 410 : 870, 13, comment, WithPlateAlpha(0xFFFFFFu, alpha), layer);
    }
    return true;
}

void InstallBattleNamePlates() { SetBattleNamePlateDrawer(&DrawSideNamePlate); }
