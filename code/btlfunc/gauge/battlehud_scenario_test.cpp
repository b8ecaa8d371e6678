// The HUD through the battle's own frame step: the cockpit appears at round start, the bars follow
// the fighters, notices and log lines run their course, the round-state gauges tick, every draw
// leaves the cockpit's live state as it was and the whole battle image round-trips.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btltalk.h"

namespace {

using namespace battletest;

std::vector<uint8_t> CockpitImage(const CBattleCockpit& c)
{
    bytes::ByteWriter out;
    c.SaveState(out);
    return out.data();
}

// A battle with its services connected and the HUD loaded, the cockpit at a round's start.
struct HudRound {
    SyntheticBattle b;
    RecordingServices rec;
    HudRound()
    {
        b.world.ConnectServices(rec);
        LoadBattleHud();
        Cockpit().StartRound();
    }
    CBattleCockpit& Cockpit() { return BattleHud(b.world).cockpit; }
};

// Survival: from the local player's fortieth win on, the opponent's special gauge fills by
// max(10, maximum / 256) each logic frame of the fight; the local fighter's does not.
TEST(BattleHudScenario, TheSurvivalOpponentsGaugeFillsFromTheFortiethWin)
{
    const struct {
        int32_t playKind, wins, maximum, moveMode;
        int32_t gained;
    } cases[] = {
        {4, 39, 30000, kCharaMoveModeEnable, 0},
        {4, 40, 30000, kCharaMoveModeEnable, 117},
        {4, 40, 1000, kCharaMoveModeEnable, 10},
        {4, 40, 30000, kCharaMoveModeDisable, 0},
        {0, 40, 30000, kCharaMoveModeEnable, 0},
    };
    for (const auto& c : cases) {
        SyntheticBattle b;
        b.world.status.battleMode = 0;
        b.world.status.playKind = c.playKind;
        b.world.status.localSide = 0;
        b.world.g.CharaMoveMode = c.moveMode;
        GetPcInfo(0).survivalWins = c.wins;
        for (int slot : {0, 1}) {
            b.P(slot).gauge.max = c.maximum;
            b.P(slot).gauge.value = 0;
        }
        RegenSurvivalOpponentGauge();
        EXPECT_EQ(b.P(1).gauge.value, c.gained) << c.playKind << "/" << c.wins << "/" << c.maximum << "/" << c.moveMode;
        EXPECT_EQ(b.P(0).gauge.value, 0);
    }
}

// Each logic frame the side's best combo of the match follows its running combo, and the root's
// limit-combo mark is up exactly while the side's combo runs with hits; when it drops, the slot's
// convert count and minimum correction go with it. A drawn-only frame changes none of them.
TEST(BattleHudScenario, BestComboAndLimitComboMarksFollowTheSidesCombo)
{
    SyntheticBattle b;
    RecordingServices rec;
    b.world.ConnectServices(rec);
    GetPcInfo(0).bestComboHits = 3;
    GetPcInfo(0).bestComboDamage = 900;
    COMBO_SUMMARY& combo = ComboManager().records[0].summary;
    const struct {
        bool running;
        int32_t hits, damage;
        int32_t bestHits, bestDamage;
        uint8_t mark;
    } steps[] = {
        {false, 0, 0, 3, 900, 0},      // no combo: nothing changes, no mark
        {true, 0, 0, 3, 900, 0},       // a combo started by an empty hit has no hits yet
        {true, 2, 1200, 3, 1200, 1},   // hits: the mark goes up; the larger damage is kept
        {true, 5, 1500, 5, 1500, 1},   // the mark stays up
        {false, 5, 9000, 5, 1500, 0},  // a combo that ended counts as nothing and drops the mark
    };
    int frame = 0;
    for (const auto& s : steps) {
        combo.active = s.running ? 1 : 0;
        combo.hits = s.hits;
        combo.sums[COMBO_SUMMARY::kSumW2] = s.damage;
        b.P(0).gauge.timer3 = 7;
        b.P(0).kxtConvertCount = 2;
        b.P(0).minScaling = 40;
        const uint8_t markBefore = b.P(0).gauge.flagA;
        RunBattleFrame(0, 1, 0);
        EXPECT_EQ(b.P(0).gauge.flagA, markBefore) << "a drawn-only frame, step " << frame;
        EXPECT_EQ(b.P(0).kxtConvertCount, 2) << frame;
        RunBattleFrame(1, 0, 0);
        combo.active = s.running ? 1 : 0;  // the combo display's own update may end the combo
        EXPECT_EQ(GetPcInfo(0).bestComboHits, s.bestHits) << frame;
        EXPECT_EQ(GetPcInfo(0).bestComboDamage, s.bestDamage) << frame;
        EXPECT_EQ(b.P(0).gauge.flagA, s.mark) << frame;
        const bool dropped = s.mark == 0;
        EXPECT_EQ(b.P(0).kxtConvertCount, dropped ? 0 : 2) << frame;
        // (The combo display's own end of a combo clears the minimum correction too.)
        if (dropped) EXPECT_EQ(b.P(0).minScaling, 0) << frame;
        ++frame;
    }
    // Raising the mark starts its time from 0; a mark already up keeps the time.
    b.P(0).gauge.flagA = 0;
    combo.active = 1;
    combo.hits = 1;
    b.P(0).gauge.timer3 = 7;
    RunBattleFrame(1, 0, 0);
    EXPECT_EQ(b.P(0).gauge.timer3, 0);
    b.P(0).gauge.timer3 = 7;
    combo.active = 1;
    RunBattleFrame(1, 0, 0);
    EXPECT_EQ(b.P(0).gauge.timer3, 7);
    EXPECT_EQ(GetPcInfo(1).bestComboHits, 0) << "the other side's record is its own";
    // A new match starts the records afresh.
    GetPcInfo(0).ResetForNewMatch();
    EXPECT_EQ(GetPcInfo(0).bestComboHits, 0);
    EXPECT_EQ(GetPcInfo(0).bestComboDamage, 0);
}

// A limit the scripts set outlives the end of the combo while its time runs; once the time is
// over the combo's end clears the value with it. A rising mark leaves the value alone.
TEST(BattleHudScenario, LimitComboValueOutlivesTheComboWhileItsTimeRuns)
{
    SyntheticBattle b;
    COMBO_SUMMARY& combo = ComboManager().records[0].summary;
    const struct {
        bool running;
        int32_t time;
        int32_t valueAfter, timeAfter;
    } cases[] = {{false, 6, 4, 6}, {false, 0, 0, 0}, {true, 6, 4, 0}};
    for (const auto& c : cases) {
        combo.active = c.running ? 1 : 0;
        combo.hits = c.running ? 2 : 0;
        b.P(0).gauge.flagA = 0;
        b.P(0).gauge.wordA = 4;
        b.P(0).gauge.timer3 = c.time;
        UpdateComboRecords();
        EXPECT_EQ(b.P(0).gauge.wordA, c.valueAfter) << c.running << "/" << c.time;
        EXPECT_EQ(b.P(0).gauge.timer3, c.timeAfter) << c.running << "/" << c.time;
        EXPECT_EQ(b.P(0).gauge.flagA, c.running ? 1 : 0);
    }
    combo.active = 0;
    combo.hits = 0;
}

// A held battle (the pause flag) still shows its clock, but nothing of the HUD moves on: a special
// gauge's drain waits and the cockpit's own frame does not run; once the hold ends the drain runs.
TEST(BattleHudScenario, AHeldBattleFeedsTheClockAndHoldsTheGauges)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    CBattleCockpit& c = round.Cockpit();
    c.ShowImmediately(true);
    SP_GAUGE& g = b.P(0).gauge;
    g.state = 1;
    g.drainAmount = 5000;
    b.world.roundTimer.index = 0;
    b.P(1).talk = std::make_unique<CBtlTalk>();
    b.P(1).talk->SetText("HELLO", 3);
    b.world.g.PauseFlag = 1;
    const int32_t fadeFrames = c.fadeFrames;
    for (int frame = 0; frame < 5; ++frame) RunBattleFrame(1, 0, 0);
    b.world.roundTimer.remaining = 60;
    RunBattleFrame(1, 0, 0);
    EXPECT_FLOAT_EQ(c.Info().time, 2.0f) << "the clock is fed while held";
    EXPECT_EQ(g.drainAmount, 5000) << "the drain waits while held";
    EXPECT_EQ(c.fadeFrames, fadeFrames) << "the cockpit's frame waits while held";
    EXPECT_EQ(b.P(1).talk->showFrames, 3) << "a speech balloon's time waits while held";
    b.world.g.PauseFlag = 0;
    RunBattleFrame(1, 0, 0);
    EXPECT_LT(g.drainAmount, 5000) << "the drain runs again";
    EXPECT_GT(c.fadeFrames, fadeFrames);
    for (int frame = 0; frame < 2; ++frame) RunBattleFrame(1, 0, 0);
    EXPECT_EQ(b.P(1).talk->showFrames, 0) << "the balloon's three frames are over";
}

// Each logic frame the side's parts take the fighter's values: the gauge part its health and the
// part of it that can still come back, the special gauge part the gauge or, while it drains, what is
// left of the drain with the drain's kind.
TEST(BattleHudScenario, TheGaugePartsTakeTheFightersValues)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    CBattleCockpit& c = round.Cockpit();
    c.ShowImmediately(true);
    b.P(0).definition = std::make_unique<CHARA_DEFINITION>();
    b.P(0).definition->maxLife = 10000;
    const struct {
        int32_t health, recoverable;
        int32_t drain, type, over;
        float shownHealth, shownRecoverable;
        int32_t state, value, maximum;
    } cases[] = {
        {10000, 10000, 0, 0, 0, 1.0f, 1.0f, 0, 12000, 30000},
        {4000, 6500, 0, 0, 0, 0.4f, 0.65f, 0, 12000, 30000},
        {4000, 4000, 1, 0, 0, 0.4f, 0.4f, 1, 7000, 20000},
        {4000, 4000, 1, 0, 1, 0.4f, 0.4f, 2, 7000, 20000},
        {4000, 4000, 1, 2, 1, 0.4f, 0.4f, 3, 7000, 20000},
    };
    for (const auto& k : cases) {
        PLAYER_DATA& p = b.P(0);
        p.health = k.health;
        p.recoverableHealth = k.recoverable;
        SP_GAUGE& g = p.gauge;
        g.max = 30000;
        g.value = 12000;
        g.state = k.drain;
        g.drainCap = 20000;
        g.factorMode = k.type;
        g.drainRateSelect = k.over;
        g.rateA = g.rateB = 0;
        g.drainAmount = 7000;
        FeedCockpit();
        EXPECT_FLOAT_EQ(c.Hp(0).health, k.shownHealth) << k.health << "/" << k.recoverable;
        EXPECT_FLOAT_EQ(c.Hp(0).secondHealth, k.shownRecoverable) << k.health << "/" << k.recoverable;
        const CBCockpit_Reactor& r = c.Reactor(0);
        EXPECT_EQ(std::tuple(r.state, r.value, r.maximum), std::tuple(k.state, k.value, k.maximum))
            << k.drain << "/" << k.type << "/" << k.over;
    }
}

// The round-state gauge of a side gains by the other side's combo time while the side's fighter is
// knocked back (the gain list {60: 100}, {120: 150}); a throw's hold alone gains nothing.
TEST(BattleHudScenario, TheBreakGaugeGainsWhileTheFighterIsKnockedBack)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    round.Cockpit().ShowImmediately(true);
    PLAYER_DATA& p = b.P(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.definition->maxLife = 10000;
    p.definition->kxtParamsSet = 1;
    p.definition->kxtParams[KXT_PARAMS::kBoundTimePlus] = 60;
    p.definition->kxtParams[KXT_PARAMS::kBoundTimePlus + 1] = 100;
    p.definition->kxtParams[KXT_PARAMS::kBoundTimePlus + 2] = 120;
    p.definition->kxtParams[KXT_PARAMS::kBoundTimePlus + 3] = 150;
    COMBO_SUMMARY& combo = ComboManager().records[1].summary;
    const struct {
        bool knockedBack, held;
        int32_t comboFrames, gained;
    } cases[] = {{true, false, 30, 100}, {true, false, 90, 150}, {false, true, 30, 0}, {false, false, 30, 0}};
    for (const auto& k : cases) {
        KxtGauge(0).Reset();
        p.knockState.words[kBoundWordVectorState] = k.knockedBack ? 2 : 0;
        p.held = k.held ? 1 : 0;
        combo.active = 1;
        combo.comboFrames = k.comboFrames;
        FeedCockpit();
        EXPECT_EQ(KxtGauge(0).blocks * KXT_GAUGE::kBlock + KxtGauge(0).partial, k.gained)
            << k.knockedBack << "/" << k.held << "/" << k.comboFrames;
    }
    p.knockState.words[kBoundWordVectorState] = 0;
    p.held = 0;
    combo.active = 0;
    combo.comboFrames = 0;
    KxtGauge(0).Reset();
}

// A stock reached raises the gauge's flash request in its frame; the next frame's feed starts the
// side's charge flash from that request, and a second stock within the flash's 30 frames starts
// none.
TEST(BattleHudScenario, AStockReachedStartsTheChargeFlashFromTheGaugesRequest)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    CBattleCockpit& c = round.Cockpit();
    c.ShowImmediately(true);
    c.effectHoldFrames = 0;
    CPaniData_Anime* flash = c.FindEffect("charge_0");
    ASSERT_NE(flash, nullptr);
    SP_GAUGE& g = b.P(0).gauge;
    g.max = 30000;
    g.value = g.prevValue = 9000;
    FeedCockpit();
    EXPECT_EQ(flash->GetView(), 0);
    g.value = 10500;
    FeedCockpit();
    EXPECT_EQ(g.flashTrigger, 1) << "the gauge's frame raised the request";
    EXPECT_EQ(flash->GetView(), 0) << "the flash waits for the next feed";
    FeedCockpit();
    EXPECT_EQ(flash->GetView(), 1);
    EXPECT_EQ(g.flashTrigger, 0);
    flash->SetView(0);
    g.value = 20500;
    FeedCockpit();
    FeedCockpit();
    EXPECT_EQ(flash->GetView(), 0) << "within the flash's 30 frames no second request";
}

// A lesson's cockpit shows no round and the lesson's own clock: the whole seconds left of its time
// limit, rounded up, 0 once it has run out; a lesson without a limit shows the round clock. Other
// battles show the round and the round clock.
TEST(BattleHudScenario, ALessonShowsItsOwnClockAndNoRound)
{
    struct LessonClock : RecordingServices {
        LESSON_TIMER timer;
        LESSON_TIMER LessonTimer() override { return timer; }
    };
    SyntheticBattle b;
    LessonClock rec;
    b.world.ConnectServices(rec);
    LoadBattleHud();
    CBattleCockpit& c = BattleHud(b.world).cockpit;
    c.StartRound();
    c.ShowImmediately(true);
    b.world.roundTimer.index = 0;
    b.world.roundTimer.remaining = 45 * 60 - 30;  // shown as 45 seconds
    b.world.status.battleMode = 4;
    const struct {
        int32_t limit, elapsed;
        float shown;
    } cases[] = {{600, 0, 10.0f}, {600, 1, 10.0f}, {600, 540, 1.0f}, {600, 599, 1.0f},
                 {600, 600, 0.0f}, {600, 700, 0.0f}, {0, 0, 45.0f}, {-1, 0, 45.0f}};
    for (const auto& k : cases) {
        rec.timer = {k.limit, k.elapsed};
        FeedCockpit();
        EXPECT_FLOAT_EQ(c.Info().time, k.shown) << k.limit << " " << k.elapsed;
        EXPECT_EQ(c.Info().roundLabel, -1) << "a lesson shows no round";
    }
    rec.timer = {600, 0};
    b.world.status.battleMode = 5;
    FeedCockpit();
    EXPECT_FLOAT_EQ(c.Info().time, 10.0f) << "a character's missions count down the same";
    b.world.status.battleMode = 2;
    FeedCockpit();
    EXPECT_FLOAT_EQ(c.Info().time, 45.0f) << "a versus battle keeps the round clock";
    EXPECT_EQ(c.Info().roundLabel, b.world.roundWins.roundIndex);
}

// The timer part keeps the practice flag of the mode (0 for the single-player modes, 1 for the
// others, kept by a lesson) and the round timer's frame count; a reset request clears the part's
// notice count and turns the notice off.
TEST(BattleHudScenario, TheTimerPartTakesTheModeFlagFrameCountAndResetRequest)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    CBCockpit_Info& info = round.Cockpit().Info();
    round.Cockpit().ShowImmediately(true);
    const struct {
        int32_t battleMode, before, practice;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {4, 0, 0}, {5, 1, 1}};
    for (const auto& k : cases) {
        b.world.status.battleMode = k.battleMode;
        info.practice = k.before;
        b.world.roundTimer.elapsed = 300 + k.battleMode;
        FeedCockpit();
        EXPECT_EQ(info.practice, k.practice) << k.battleMode;
        EXPECT_EQ(info.timeLimit, 300 + k.battleMode);
    }
    info.noticeByte = 1;
    info.noticeFrames = 17;
    info.noticeState = 1;
    FeedCockpit();
    EXPECT_EQ(info.noticeByte, 0);
    EXPECT_EQ(info.noticeFrames, 1) << "started over, then counted by the cockpit's own frame";
    EXPECT_EQ(info.noticeState, 2);
}

// In score attack the score plate shows the play's final score, the running stage's score
// included; arcade hides it.
TEST(BattleHudScenario, ScoreAttackShowsTheFinalScore)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    round.Cockpit().ShowImmediately(true);
    const int32_t side = b.world.status.localSide;
    BATTLE_PC_INFO& info = GetPcInfo(side);
    const BATTLE_PC_INFO kept = info;
    info.totalScore = 1200;
    info.stageScore = 34;
    b.world.status.battleMode = 0;
    b.world.status.playKind = 2;
    FeedCockpit();
    EXPECT_EQ(round.Cockpit().PlayerInfo(side).score, 123400 + std::min<uint32_t>(uint32_t(info.playWord2), 99));
    b.world.status.playKind = 0;
    FeedCockpit();
    EXPECT_EQ(round.Cockpit().PlayerInfo(side).score, -1);
    info = kept;
}

// The cockpit counts as shown while it is active and its view is not the hidden one; the reduced
// view counts only when asked for.
TEST(BattleHudScenario, TheCockpitIsShownByItsView)
{
    SyntheticBattle b;
    LoadBattleHud();
    CBattleCockpit& c = BattleHud(b.world).cockpit;
    c.active = 1;
    const struct {
        int32_t view;
        bool withTwo, withoutTwo;
    } cases[] = {{0, true, true}, {1, false, false}, {2, true, false}};
    for (const auto& k : cases) {
        c.viewMode = k.view;
        EXPECT_EQ(IsCockpitShown(true), k.withTwo) << k.view;
        EXPECT_EQ(IsCockpitShown(false), k.withoutTwo) << k.view;
    }
    c.active = 0;
    c.viewMode = 0;
    EXPECT_FALSE(IsCockpitShown(true)) << "an inactive cockpit is not shown";
}

// The name plates come with the full cockpit only: not in a script's reduced or hidden view, not
// without the cockpit.
TEST(BattleHudScenario, NamePlatesDrawWithTheFullCockpitOnly)
{
    HudRound round;
    CBattleCockpit& c = round.Cockpit();
    static int plates = 0;
    SetBattleNamePlateDrawer([](int32_t) {
        ++plates;
        return true;
    });
    const struct {
        uint8_t active;
        int32_t view;
        int drawn;
    } cases[] = {{1, 0, 2}, {1, 1, 0}, {1, 2, 0}, {0, 0, 0}};
    for (const auto& k : cases) {
        c.active = k.active;
        c.viewMode = k.view;
        plates = 0;
        DrawBattleHud();
        EXPECT_EQ(plates, k.drawn) << int(k.active) << "/" << k.view;
    }
    SetBattleNamePlateDrawer(nullptr);
    c.viewMode = 0;
    c.active = 1;
}

TEST(BattleHudScenario, RoundStartThroughTheFrameStep)
{
    HudRound round;
    SyntheticBattle& b = round.b;
    CBattleCockpit& c = round.Cockpit();
    ResetRoundStateGaugesAndMode();
    c.ShowImmediately(false);
    KxtGauge(0).params.words[0] = 100;  // the passive rate of an empty gauge

    std::vector<int32_t> alpha;
    for (int frame = 0; frame < 80; ++frame) {
        if (frame == 5) StartHitNotice(1, HIT_NOTICE::kCounter);
        if (frame == 6) HudMessages()[0].Post("LINE", 0);
        const std::vector<uint8_t> before = CockpitImage(c);
        RunBattleFrame(0, 1, 0);
        const std::vector<uint8_t> after = CockpitImage(c);
        size_t first = 0;
        while (first < before.size() && first < after.size() && before[first] == after[first]) ++first;
        // The first render of an animation looks its patterns up once (kept in its frames).
        if (frame > 0) EXPECT_EQ(after, before) << "a draw changes nothing of the cockpit, frame " << frame;
        if (frame == 0 && after != before) EXPECT_GT(first, CBattleCockpit::kHeaderSize) << "only the animations";
        RunBattleFrame(1, 0, 0);
        alpha.push_back(c.ScaleAlpha(255));
    }
    EXPECT_EQ(alpha[28], 0) << "hidden for 30 frames";
    EXPECT_EQ(alpha[79], 255) << "full by frame 75";
    EXPECT_GT(c.fadeFrames, 75);
    EXPECT_EQ(HudMessages()[1].notice.counter, 75);
    EXPECT_EQ(HudMessages()[0].log.entries[0].state, 1);
    EXPECT_EQ(HudMessages()[0].log.entries[0].age, 68) << "posted before frame 6's update, settled 6 frames later";
    EXPECT_GT(KxtGauge(0).partial + KxtGauge(0).blocks * 10000, 0) << "the passive rate runs in the HUD step";

    // The whole battle image carries the HUD: a load gives back the same bytes.
    const std::vector<uint8_t> image = b.world.SaveState();
    RunBattleFrame(1, 1, 0);
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(b.world.SaveState(), image);
    // A cut image is refused and loses nothing.
    const std::vector<uint8_t> now = b.world.SaveState();
    EXPECT_FALSE(b.world.LoadState(std::span<const uint8_t>(image.data(), image.size() - 5)));
    EXPECT_EQ(b.world.SaveState(), now);
}

}  // namespace
