#include "code/btlfunc/gauge/battlehud.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/gauge/pcgauge.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/btlfunc/pausemenu/choicewindow.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/training/btlbonustally.h"
#include "code/btlfunc/training/btltrainingrules.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "network/match/netmatchwords.h"

void BATTLE_HUD_DELETER::operator()(BATTLE_HUD* hud) const
{
    delete hud;
}

BATTLE_HUD& BattleHud(CBattleWorld& w)
{
    if (!w.hud) w.hud.reset(new BATTLE_HUD());
    return *w.hud;
}

void SaveBattleHudState(bytes::ByteWriter& out, CBattleWorld& w)
{
    CBattleScope scope(w);
    BATTLE_HUD& hud = BattleHud(w);
    hud.cockpit.SaveState(out);
    SaveKxtState(out);
    hud.kxtAnimes.SaveState(out);
}

bool LoadBattleHudState(bytes::ByteReader& in, CBattleWorld& w)
{
    CBattleScope scope(w);
    BATTLE_HUD& hud = BattleHud(w);
    return hud.cockpit.LoadState(in) != 0 && LoadKxtState(in) != 0 && hud.kxtAnimes.LoadState(in) != 0;
}

CPaniData_Anime* BATTLE_HUD::FindKxtAnimation(const char* name)
{
    const int32_t i = kxtAnimes.FindAnimeIndex(name);
    return i >= 0 && size_t(i) < kxtAnimes.animes.size() ? kxtAnimes.animes[size_t(i)].get() : nullptr;
}

void BATTLE_HUD::StartKxtAnimation(const char* name)
{
    if (CPaniData_Anime* a = FindKxtAnimation(name)) {
        a->Reset();
        a->SetView(1);
    }
}

void BATTLE_HUD::StepKxtAnimations(int32_t slideOffset)
{
    kxtData.SetPosition(640, 680 + slideOffset);
    kxtAnimes.Update();
}

namespace {

std::string BattleHudFormat(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

// The side's active fighter; null when the side has none.
PLAYER_DATA* ActiveFighter(CBattleWorld& w, int side)
{
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.side == side && IsSideActivePlayer(p)) return &p;
    }
    return nullptr;
}

// The side's player line: what the mode shows of the side's play. A side the computer plays shows
// no line (its name-hidden flag), and neither does the opponent of a training; the versus modes
// show the series of wins instead of the mode name.
void FeedPlayerLine(CBattleWorld& w, CBCockpit_PlayerInfo& pi, int side, bool computer)
{
    const BATTLE_PC_INFO& info = GetPcInfo(side);
    const int32_t mode = w.status.battleMode;
    const int32_t kind = w.status.playKind;
    pi.battleMode = mode;
    pi.playKind = mode == 0 ? kind : -1;
    pi.survival = -1;
    pi.total = -1;
    pi.score = info.GetFinalScore();
    pi.streak = info.winStreak;
    pi.recordCount = 0;
    pi.recordTotal = -1;
    pi.nameHidden = computer ? 1 : 0;
    pi.online = mode != 0 || IsOnlineBattle() ? 1 : 0;
    if ((mode == 0 && kind == 1) || mode == 3) {
        const bool other = side != w.status.localSide;
        pi.nameHidden = pi.online = other ? 1 : 0;
        pi.score = -1;
    } else if (mode == 0 && kind == 0) {
        pi.score = -1;
    } else if (mode == 0 && kind == 3) {
        pi.total = int32_t(uint32_t(info.points.totalPoints) + uint32_t(info.points.stagePoints));
        pi.score = -1;
    } else if (mode == 0 && kind == 4) {
        pi.score = -1;
        pi.survival = info.survivalWins;
    } else if (mode == 4 || mode == 5) {
        pi.score = -1;
        pi.nameHidden = 1;
    } else if (mode == 1 || mode == 2) {
        BATTLE_SERVICES& s = w.Services();
        bool show = !s.sequencer->IsChallengerMatch();
        if (IsReplayPlayback() || w.status.demo != 0) {
            show = false;
            pi.nameHidden = 1;
        }
        if (!s.online->IsNetworkBattle() && show) {
            pi.nameHidden = 0;
            pi.recordCount = info.winCount;
            pi.recordTotal = info.matchCount;
        }
    }
}

void FeedSide(CBattleWorld& w, CBattleCockpit& c, int side)
{
    PLAYER_DATA* p = ActiveFighter(w, side);
    if (p) {
        const CHARA_DEFINITION* def = p->GetCharaDef();
        const auto perMille = [&](int32_t health) {
            return def ? float(GetHealthPerMille(HealthGaugeOf(*def), health)) / 1000.0f : 0.0f;
        };
        const float ratio = perMille(p->health);
        CBCockpit_HP& hp = c.Hp(side);
        hp.health = ratio;
        // The part keeps the health that can still come back beside the health itself.
        hp.secondHealth = perMille(p->recoverableHealth);
        // The trail follows the health once no combo runs on this fighter.
        if (!ComboManager().records[size_t(side ^ 1)].summary.active) hp.trailTarget = ratio;
        CBCockpit_Reactor& r = c.Reactor(side);
        // A draining gauge shows what is left of its drain: the last stage for a type-2 drain,
        // the over drain, or the plain one.
        const SP_GAUGE& g = p->gauge;
        r.state = !g.IsDraining() ? 0 : g.factorMode == 2 ? 3 : g.IsOverLiberate() ? 2 : 1;
        r.value = g.IsDraining() ? g.drainAmount : g.value;
        r.maximum = g.IsDraining() ? g.drainCap : g.max;
        // The gauge's flash request, raised by its previous frame when a new stock was reached,
        // starts the charge flash.
        if (g.flashTrigger != 0) r.PlayChargeEffect();
        // The gauge's own frame: the drain runs down, a new stock raises the flash request.
        p->gauge.FrameUpdate();
        // The round-state gauge: the drain state of the special gauge, and the gain while comboed.
        KXT_GAUGE& k = KxtGauge(side);
        const auto [viewLeft, viewRight] = w.camera.GetViewXRange();
        k.UpdatePressure(viewLeft, viewRight, w.camera.StageLimit(), chara::WorldX(*p), p->facing != 0);
        if (def && def->kxtParamsSet) k.params.words = def->kxtParams;
        k.liberate = p->gauge.IsDraining() ? 1 : 0;
        k.liberateMode = k.liberate ? p->gauge.factorMode : 0;
        if (!w.stopList.IsStopped(-1, 0) && IsBattleTimeFlowing() && chara::IsInKnockBack(*p) && k.breakState == 0) {
            const COMBO_SUMMARY& other = ComboManager().records[size_t(side ^ 1)].summary;
            k.AddBoundTimeGain(other.active ? other.comboFrames : 0);
        }
    }
    FeedPlayerLine(w, c.PlayerInfo(side), side, p != nullptr && p->controlByte != 0);
}

}  // namespace

void FeedCockpit()
{
    CBattleWorld& w = Battle();
    CBattleCockpit& c = BattleHud(w).cockpit;
    if (c.active) {
        CBCockpit_Info& info = c.Info();
        int32_t round = w.roundWins.extraRound ? 10 : w.roundWins.roundIndex;
        int32_t seconds = w.roundTimer.GetDisplaySeconds(true);
        // A lesson shows no round and counts down its own time limit; the practice flag tells
        // the single-player modes (0) from the others (1), and a lesson keeps it.
        if (IsLessonBattleMode(w.status.battleMode)) {
            round = -1;
            seconds = LessonClockSeconds(w.Services().lesson->LessonTimer(), seconds);
        } else {
            info.practice = w.status.battleMode == 0 ? 0 : 1;
        }
        info.SetRound(round);
        info.timeLimit = w.roundTimer.elapsed;
        info.SetTime(seconds < 0 ? -1.0f : float(seconds));
        if (info.noticeByte) {
            info.noticeByte = 0;
            info.noticeFrames = 0;
            info.noticeState = 2;
        }
        CBCockpit_WinCount& marks = c.WinCount();
        for (int side = 0; side < 2; ++side) {
            const ROUND_WIN_SIDE& now = w.roundWins.side[size_t(side)];
            const ROUND_WIN_SIDE& shown = marks.records.side[size_t(side)];
            if (now.count != shown.count || now.toWin != shown.toWin) {
                // The new mark shows at once; its animation waits for the winner call.
                marks.SetWinRecords(w.roundWins, false);
                break;
            }
        }
    }
    // A held battle (paused, or waiting on the network) shows its clock and nothing moves: the
    // special gauges' drains and flashes, the round-state gauges and the cockpit's animations
    // wait for the battle to run again.
    if (IsBattleFrozen(w)) return;
    RunTrainingFrameRules();
    RegenSurvivalOpponentGauge();
    if (c.active) {
        for (int side = 0; side < 2; ++side) FeedSide(w, c, side);
        UpdateExtraGauges();
    }
    // A speech balloon's delay and shown time count the running frames.
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.talk) p.talk->FrameUpdate();
    }
    c.Update();
    UpdateKxtGauges(false);
}

int32_t LessonClockSeconds(const LESSON_TIMER& timer, int32_t roundSeconds)
{
    if (timer.limit < 1) return roundSeconds;
    const int32_t left = timer.limit - timer.elapsed;
    return left >= 1 ? (left + 59) / 60 : 0;
}

void FeedBattleHud()
{
    CBattleWorld& w = Battle();
    UpdateComboRecords();
    if (!IsBattleFrozen(w) && !w.g.SlowMotionSkip) UpdateComboDisplay();
    FeedCockpit();
}

void UpdateComboRecords()
{
    CBattleWorld& w = Battle();
    COMBO_MANAGER& combos = ComboManager();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        const COMBO_SUMMARY& c = combos.records[size_t(p.side & 1)].summary;
        const bool running = c.active != 0;
        BATTLE_PC_INFO& info = GetPcInfo(p.side & 1);
        info.bestComboHits = std::max(info.bestComboHits, running ? c.hits : 0);
        info.bestComboDamage = std::max(info.bestComboDamage, running ? c.TotalDamage() : 0);
        // The limit-combo mark lives on the side's root gauge: raised once when a combo with hits
        // starts, its time starting from 0; dropped while no combo runs, with the slot's convert
        // count and minimum correction. A limit the scripts set outlives the combo while its time
        // runs; one whose time is over is cleared with the combo.
        CHARA_DATA* root = p.owner != 0 ? w.Object(p.owner) : nullptr;
        SP_GAUGE& g = (root != nullptr ? *root : static_cast<CHARA_DATA&>(p)).gauge;
        if (running && c.hits != 0) {
            if (g.flagA == 0) {
                g.timer3 = 0;
                g.flagA = 1;
            }
        } else {
            p.kxtConvertCount = 0;
            if (g.timer3 == 0) g.wordA = g.timer3 = 0;
            g.flagA = 0;
            p.minScaling = 0;
        }
    }
}

void RegenSurvivalOpponentGauge()
{
    CBattleWorld& w = Battle();
    if (w.status.battleMode != 0 || w.status.playKind != 4) return;
    // From the fortieth win on, the survival opponent's special gauge fills by itself while the
    // fight runs.
    const int32_t local = w.status.localSide;
    if (!IsFightInProgress() || GetPcInfo(local).survivalWins < 40) return;
    for (int slot = 0; slot < 2; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (slot == local || !p.inUse) continue;
        AddSpGauge(p, std::max(10, p.gauge.max / 256), false);
    }
}

void LoadBattleHud()
{
    BattleHud(Battle()).cockpit.Load();
    LoadComboDisplay();
}

void StartBattleHudRound()
{
    BattleHud(Battle()).cockpit.StartRound();
    GetBonusTally().Clear();
    ResetRoundStateGauges();
    ResetComboDisplay();
}

namespace {
bool (*g_namePlateDrawer)(int32_t side) = nullptr;
}  // namespace

void SetBattleNamePlateDrawer(bool (*drawer)(int32_t side)) { g_namePlateDrawer = drawer; }

bool IsCockpitShown(bool allowViewTwo)
{
    const CBattleCockpit* c = GetBattleCockpit();
    return c != nullptr && c->active && c->viewMode != 1 && (c->viewMode != 2 || allowViewTwo);
}

void DrawBattleHud()
{
    CBattleWorld& w = Battle();
    BattleHud(w).cockpit.Draw();
    // The full cockpit (shown, in its normal view) brings the round-state gauges, the waiting
    // lines of arcade training, the extra gauges and the name plates; a script's reduced or hidden
    // view leaves them out.
    const CBattleCockpit* cockpit = GetBattleCockpit();
    const bool full = cockpit != nullptr && cockpit->active && cockpit->viewMode == 0;
    PrepareKxtDraw();
    DrawKxtGauges();
    if (full && w.status.battleMode == 0 && w.status.playKind == 1) GetLocalPcInfo().acTraining.DrawInfo();
    if (full) {
        DrawExtraGauges();
        if (g_namePlateDrawer != nullptr)
            for (int32_t side = 0; side < 2; ++side) g_namePlateDrawer(side);
    }
    if (IsCockpitShown(true)) DrawComboDisplay();
    // The fighters' speech balloons: a battle line (always drawn) shows on its own, the others
    // only beside a shown cockpit.
    const bool talk = IsCockpitShown(true);
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        const PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && p.talk) p.talk->Draw(talk);
    }
    // Score attack lists a won round's bonuses over the battle; the list runs with the drawing.
    if (w.status.battleMode == 0 && w.status.playKind == 2) {
        BTL_BONUS_TALLY& tally = GetBonusTally();
        tally.Update(PlayMenuSound);
        tally.Draw(nullptr);
    }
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

void LoadKxtResources()
{
    BATTLE_HUD& hud = BattleHud(Battle());
    hud.kxtData.Load("./grpdat/Cockpit/gauge_ef00.pat");
    CPaniData_AnimeManager& m = hud.kxtAnimes;
    m.Finalize();
    m.updateCount = m.dimThreshold = m.dimLevel = 0;
    m.overrideFlag = false;
    m.Reserve(64);
    CPaniData* data = &hud.kxtData;
    const auto add = [&](const std::string& name, float x, float y, int32_t layer) {
        CPaniData_Anime* a = m.Add(data, name.c_str());
        if (a) {
            a->AddTranslation(x, y, 0.0f);
            a->SetPrio(layer);
            a->SetView(0);
        }
        return a;
    };
    const auto frames = [](CPaniData_Anime* a, const char* pattern, int n, int count, float seconds) {
        for (int i = 0; i < count; ++i) a->AddFrame(BattleHudFormat(pattern, n, i).c_str(), seconds);
    };
    const float k1_30 = 1.0f / 30.0f;
    for (const char* result : {"win1", "win2", "draw"}) {
        if (CPaniData_Anime* a = add(result, 0.0f, -8.0f, 805)) {
            const bool draw = result[0] == 'd';
            if (draw) {
                for (int i = 0; i < 6; ++i) a->AddFrame(BattleHudFormat("kxt_draw%03d", i).c_str(), k1_30);
            } else {
                frames(a, "kxt_%dpwin%03d", result[3] - '0', 9, k1_30);
            }
            a->AddEnd(false);
        }
    }
    // The break bursts' prefix and delay are visual only: a generator seeded with the clock.
    CRandomGenerator random;
    random.Seed(int32_t(std::time(nullptr)));
    for (int l = 0; l < 12; ++l) {
        for (int side = 0; side < 2; ++side) {
            const int slot = side == 0 ? l : 11 - l;
            const float x = float(KxtSlotX(slot) + 16), y = float(KxtSlotY(slot) - 14);
            if (CPaniData_Anime* a = add(BattleHudFormat("fl_%d_%02d", side, l), x, y, 805)) {
                frames(a, "rhombic_%dp%03d", side + 1, 5, 1.0f / 12.0f);
                a->AddEnd(false);
            }
            if (l > 5) continue;
            if (CPaniData_Anime* a = add(BattleHudFormat("break_%d_%02d", side, l), x, y, 805)) {
                const char* prefix = random.NextBelow(2) == 0 ? "break_a" : "break_b";
                const int32_t r = random.NextBelow(8);
                a->AddFrame((std::string(prefix) + "000").c_str(), float(8 + r) / 60.0f);
                for (int i = 0; i < 4; ++i) a->AddFrame(BattleHudFormat("%s%03d", prefix, i).c_str(), 8.0f / 60.0f);
                a->AddEnd(false);
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (CPaniData_Anime* a = add(BattleHudFormat("empsn_%dp000", side), 0.0f, -8.0f, 700)) {
            a->AddTag("loop");
            frames(a, "empsn_%dp%03d", side + 1, 5, 0.25f);
            a->AddTagJump("loop");
        }
    }
}

void ReleaseKxtResources()
{
    CBattleWorld* w = CurrentBattle();
    if (!w) return;
    BattleHud(*w).kxtAnimes.Finalize();
    BattleHud(*w).kxtData.Free();
}

int32_t KxtSlotX(int slot) { return slot < 6 ? -124 + 18 * slot : 2 + 18 * (slot - 6); }
int32_t KxtSlotY(int slot)
{
    static constexpr int32_t kY[12] = {12, 3, 12, 3, 12, 3, 3, 12, 3, 12, 3, 12};
    return slot >= 0 && slot < 12 ? kY[slot] : 0;
}
