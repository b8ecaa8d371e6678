/*
 * Draws list rows from fixed x positions and y offsets added to the row's top, so the row number
 * alone moves a whole row. Load builds the cursor, which draws nothing until then; the other parts
 * come from the data handed to Draw on each call. CNetworkRankCursors passes loading, stepping and
 * release on to its rows but leaves drawing to its owner.
 */
#include "code/scene/networkmenucs/netrankrow.h"

#include <algorithm>
#include <string>

#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr uint32_t kRankRowWhite = 0xFFFFFFFFu;
// The score's caption before the number; no screen gives it a text yet.
constexpr const char* kScoreLabel = "";

}  // namespace

void CNetworkRankRow::Load(CPaniData* data, int32_t stored)
{
    value = stored;
    cursor.Load(data, NetworkSwitchCursorFamily::Rank);
}

void CNetworkRankRow::Release()
{
    cursor.Release();
    cursor.Clear();
    value = 0;
    avatar.ReleaseCopy();
}

std::string CNetworkRankRow::ScoreText(int64_t score)
{
    char text[32];
    // The clamp has to come before the cast: -5 taken as unsigned would be a huge number, while
    // clamped it gives "0". The longest result, "99,999,999", fits the buffer easily.
    FormatThousands(uint64_t(std::clamp<int64_t>(score, 0, kScoreCap)), text, sizeof text);
    return text;
}

void CNetworkRankRow::DrawScore(int32_t y, int64_t score, bool dim)
{
    CNetworkTextStyle style;
    style.SetColor(dim ? kDimScoreColour : kScoreColour);
    ApplyNetworkTextStyle(style);
    SetNetworkMenuGrouping(true);
    const int32_t labelWidth = DrawNetworkMenuText(483, y, kScoreLabel, kLayer);
    // The number starts 8 pixels after the caption's end: 483 plus the caption's width, plus 8.
    DrawNetworkMenuText(491 + labelWidth, y, ScoreText(score).c_str(), kLayer);
    SetNetworkMenuGrouping(false);
    ResetNetworkTextStyle(style);
}

void CNetworkRankRow::Draw(int32_t row, bool selected, const CNetworkRankRowData& data)
{
    // Row 3 has its top at 210, which puts its avatar at y 313 and its score at 337.
    const int32_t y = kRowPitch * row;
    cursor.Draw(NetworkSwitchCursorFamily::Rank, row, selected, kLayer);
    avatar.Setup(data.character, data.look);
    avatar.Draw(428, y + 103, 1, kRankRowWhite, kLayer);
    if (data.statusValue != -1) DrawStatusIconPair(394, y + 97, data.statusValue, kRankRowWhite, kLayer, data.statusKind, true);
    if (data.player.present) {
        DrawRankIcon(nullptr, 480, y + 99, data.player.grade, data.player.step, kRankRowWhite, kLayer);
        DrawPlayerNameText(514, y + 103, data.player.name, kRankRowWhite, kLayer);
    }
    // Stands outside the player check, so a row without a player still shows its score.
    DrawScore(y + 127, data.score, data.player.name.dim);
}

void CNetworkRankCursors::Load(CPaniData* data)
{
    for (CNetworkRankRow& row : rows) row.Load(data, 0);
}

void CNetworkRankCursors::Update()
{
    for (CNetworkRankRow& row : rows) row.Update();
}

void CNetworkRankCursors::Release()
{
    for (CNetworkRankRow& row : rows) row.Release();
}
