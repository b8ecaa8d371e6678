#include "code/btlfunc/gauge/battlehud.h"

#include <algorithm>

#include "code/btlfunc/btlcombo.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlroutine.h"
#include "code/btlfunc/btlside.h"
#include "code/btlfunc/info/btlpcinfo.h"

BATTLE_HUD& BattleHud(CBattleWorld& w)
{
    if (!w.hud) w.hud = std::make_unique<BATTLE_HUD>();
    return *w.hud;
}

void SaveBattleHudState(bytes::ByteWriter& out, CBattleWorld& w) { BattleHud(w).cockpit.SaveState(out); }

bool LoadBattleHudState(bytes::ByteReader& in, CBattleWorld& w) { return BattleHud(w).cockpit.LoadState(in) != 0; }

namespace {

// The side's active fighter; null when the side has none.
PLAYER_DATA* ActiveFighter(CBattleWorld& w, int side)
{
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.side == side && IsSideActivePlayer(p)) return &p;
    }
    return nullptr;
}

void FeedSide(CBattleWorld& w, CBattleCockpit& c, int side)
{
    PLAYER_DATA* p = ActiveFighter(w, side);
    if (p) {
        const CHARA_DEFINITION* def = p->GetCharaDef();
        const float ratio = def ? float(GetHealthPerMille(HealthGaugeOf(*def), p->health)) / 1000.0f : 0.0f;
        CBCockpit_HP& hp = c.Hp(side);
        hp.health = hp.secondHealth = ratio;
        // The trail follows the health once no combo runs on this fighter.
        if (!ComboManager().records[size_t(side ^ 1)].summary.running) hp.trailTarget = ratio;
        CBCockpit_Reactor& r = c.Reactor(side);
        const bool gainedStock = p->gauge.value / 10000 > r.value / 10000;
        r.state = p->gauge.IsDraining() ? 1 : 0;
        r.value = p->gauge.value;
        r.maximum = p->gauge.max;
        if (gainedStock) r.PlayChargeEffect();
    }
    const BATTLE_PC_INFO& info = GetPcInfo(side);
    CBCockpit_PlayerInfo& pi = c.PlayerInfo(side);
    const bool single = w.status.battleMode == 0;
    pi.battleMode = w.status.battleMode;
    pi.playKind = single ? w.status.playKind : -1;
    pi.score = single && w.status.playKind == 2 ? int64_t(info.totalScore) : -1;
    pi.survival = single && w.status.playKind == 4 ? info.survivalWins : -1;
    pi.streak = info.winStreak;
}

}  // namespace

void UpdateBattleHud()
{
    CBattleWorld& w = Battle();
    CBattleCockpit& c = BattleHud(w).cockpit;
    if (c.active) {
        for (int side = 0; side < 2; ++side) FeedSide(w, c, side);
        CBCockpit_Info& info = c.Info();
        info.SetRound(w.roundWins.extraRound ? 10 : w.roundWins.roundIndex);
        info.SetTime(w.roundTimer.setting == ROUND_TIMER::kInfinite ? -1.0f
                                                                      : float(std::min(w.roundTimer.SecondsLeft(), 999)));
        if (info.noticeByte) {
            info.noticeByte = 0;
            info.noticeState = 2;
        }
        CBCockpit_WinCount& marks = c.WinCount();
        for (int side = 0; side < 2; ++side) {
            const ROUND_WIN_SIDE& now = w.roundWins.side[size_t(side)];
            const ROUND_WIN_SIDE& shown = marks.records.side[size_t(side)];
            if (now.count != shown.count || now.toWin != shown.toWin) {
                marks.SetWinRecords(w.roundWins);
                break;
            }
        }
    }
    c.Update();
}

void LoadBattleHud()
{
    BattleHud(Battle()).cockpit.Load();
    LoadComboDisplay();
}

void DrawBattleHud()
{
    BattleHud(Battle()).cockpit.Draw();
    DrawComboDisplay();
}

void MarkCockpitHit(int side)
{
    if (CBattleCockpit* c = GetBattleCockpit()) {
        c->Hp(side).hitByte = 1;
        c->CharaGrp(side).SetShake(10);
    }
}

void StartHitNotice(int side, int32_t kind)
{
    HIT_NOTICE& n = HudMessages()[size_t(side & 1)].notice;
    n.Start(kind);
    n.reserved0 = -1;
}

void LoadKxtResources() {}
void ReleaseKxtResources() {}
