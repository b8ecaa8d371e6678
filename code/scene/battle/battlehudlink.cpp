#include "code/scene/battle/battlehudlink.h"

#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/battle/battlenoticemode.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/sceneproc/battle/battleonline.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {
// The round flow's fade covers the whole screen above the battle and its HUD.
constexpr int32_t kRoundFadeLayer = 1024;
// The rank result panel's name row, where the versus plates show their names.
constexpr int32_t kRankPanelNameY = 48;
}  // namespace

void CBattleHudLink::DrawDemoLogo() { DrawBattleDemoLogo(); }

void CBattleHudLink::DrawMatchOverlays() { DrawBattleMatchOverlays(); }

void CBattleHudLink::FinalOverlays()
{
    UpdateNetworkNoticeOverlayMode();
    RunBattleFrameEndStep();
}

bool CBattleHudLink::IsCutInActive() { return CutInBlackOut().active >= 0; }

void CBattleHudLink::ResetCutIn() { CutInBlackOut().Reset(); }

void CBattleHudLink::StartFinishCall(int32_t kind, int32_t finisherId)
{
    CBtlAnnounce_Ko& ko = GetBtlAnnounceKo();
    ko.finishKind = kind;
    ko.noCall = finisherId;
    ko.StartFinishAnnouncement();
}

bool CBattleHudLink::FinishCallDone() { return GetBtlAnnounceKo().IsFinished() != 0; }

void CBattleHudLink::MarkFinishCallDone() { GetBtlAnnounceKo().finished = 1; }

void CBattleHudLink::RampShownPoints(int32_t endFrames)
{
    // Each side's points are its record's rating on the character it played.
    const CBattleWorld& w = Battle();
    std::array<int32_t, 2> points{};
    for (int32_t side : {0, 1}) points[size_t(side)] = GetSidePlayerResult(side).GetCharaRating(w.roundFlow.sideChara[size_t(side)]);
    RampPlayerPointDisplay({w.status.battleMode, w.status.demo != 0, true, true, endFrames}, points);
}

void CBattleHudLink::SetWinnerCall(int32_t kind, int32_t side, int32_t chara, int32_t perfect)
{
    CBtlAnnounce_Winner& winner = GetBtlAnnounceWinner();
    winner.winnerKind = kind;
    winner.winnerSide = side;
    winner.nameCall = chara;
    winner.perfect = perfect;
}

void CBattleHudLink::StartWinnerCall() { GetBtlAnnounceWinner().StartWinnerAnnouncement(); }

bool CBattleHudLink::WinnerCallDone() { return GetBtlAnnounceWinner().IsFinished() != 0; }

void CBattleHudLink::ShowNewWinMarks(bool animate)
{
    ROUND_WIN_RECORDS& records = Battle().roundWins;
    for (ROUND_WIN_SIDE& side : records.side) side.shownCount = side.count;
    CBattleCockpit* cockpit = GetBattleCockpit();
    if (cockpit != nullptr && cockpit->active) cockpit->WinCount().SetWinRecords(records, animate);
}

void CBattleHudLink::DrawScreenFade(uint32_t argb)
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, argb, kRoundFadeLayer, false);
}

void CBattleHudLink::DrawRankPanelSide(const RANK_PANEL_SIDE& side)
{
    // The name with the online rank icon, then the point line and the change still counting down,
    // with the rank gauge under them, as the players' plates show them.
    const uint32_t colour = side.alpha << 24 | 0xFFFFFFu;
    DrawPlateName(side.side, side.name.c_str(), side.x, kRankPanelNameY, colour, RANK_PANEL_SIDE::kLayer);
    DrawPlatePointLine(side.side, side.shownPoints, side.remaining, side.x, colour, RANK_PANEL_SIDE::kLayer);
}

void ConnectBattleHud(CBattleWorld& battle)
{
    static CBattleHudLink link;
    battle.ConnectServices(link);
}
