/*
 * Keeps two gauges and a judge in the one record that KxtJudge() returns. UpdateKxtGauges steps
 * both gauges, clears slot marks that no longer apply and then, unless frozen, runs KxtJudgeStep,
 * which weighs the two amounts and adds to the judge counter. When the counter reaches its
 * threshold, SetJudgeResult must run on both gauges before AfterKxtJudge and AnnounceKxtJudge,
 * since these read the results. The gauges limit each other through the pointers that Link sets,
 * and saving and loading walk the same word lists in the same order.
 */
#include "code/btlfunc/gauge/kxtgauge.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/gauge/hudmessages.h"
#include "code/btlfunc/gauge/cockpit.h"

namespace {

constexpr int32_t kSunderString = 124;  // "EN_KXTSUNDER"

std::string KxtGaugeFormat(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

void StartKxtAnimation(const std::string& name)
{
    if (CBattleWorld* w = CurrentBattle()) ::StartKxtAnimation(*w, name.c_str());
}

bool TimeFlows() { return CurrentBattle() != nullptr && IsBattleTimeFlowing() != 0; }

// The other side's running combo time (0 when none runs).
int32_t RunningComboFrames(int side)
{
    const COMBO_SUMMARY& s = SideComboSummary(side ^ 1);
    return s.active ? s.comboFrames : 0;
}

}  // namespace

// ---- parameters -------------------------------------------------------------------------------

void KXT_PARAMS::Init()
{
    for (size_t i = 0; i <= 45; ++i) words[i] = 0;
    // Equal bounds of 100 make ScaleByPressure return its input unchanged at any pressure.
    words[kPressureMin] = words[kPressureMax] = 100;
    words[41] = words[kBreakTime] = words[kOverBreakTime] = 300;
    for (size_t i = 48; i <= 51; ++i) words[i] = 100;
}

// ---- one gauge --------------------------------------------------------------------------------

int32_t KXT_GAUGE::ScaleByPressure(int32_t v) const
{
    const int32_t lo = params.words[KXT_PARAMS::kPressureMin], hi = params.words[KXT_PARAMS::kPressureMax];
    // Pressure picks a percentage between the two bounds: with 50 and 150, a pressure of 40 gives
    // 90 percent, so 200 points become 180. The product is taken in 64 bits so that a large v does
    // not overflow.
    return int32_t(int64_t(v) * (lo + (hi - lo) * pressure / 100) / 100);
}

int32_t KXT_GAUGE::ApplyLiberateBonus(int32_t v) const
{
    // Only gains get the bonus; losses pass through unscaled.
    return v > 0 && liberate ? int32_t(int64_t(v) * params.words[KXT_PARAMS::kLiberatePlus] / 100) : v;
}

// Applies a gain or loss in a fixed order: scaling, bonus, carrying between partial and blocks,
// then the limit set by the other gauge. A judge lock stops losses as well as gains.
void KXT_GAUGE::AddValue(int32_t value, bool usePressure)
{
    if (judgeLock > 0) return;
    if (usePressure) value = ScaleByPressure(value);
    value = ApplyLiberateBonus(value);
    // Amounts wrap at 32 bits.
    partial = int32_t(uint32_t(partial) + uint32_t(value));
    // Three blocks and 9000 points plus 2500 become four blocks and 1500. The carry that reaches
    // the twelfth block drops the rest, so a full gauge has no partial.
    while (partial > 9999) {
        if (blocks >= 11) {
            blocks = kMaxBlocks;
            partial = 0;
            break;
        }
        ++blocks;
        partial -= kBlock;
    }
    // Two blocks and 500 points less 1000 become one block and 9500. A loss beyond the last point
    // leaves both at 0.
    while (partial < 0) {
        if (--blocks < 0) {
            blocks = partial = 0;
            break;
        }
        partial += kBlock;
    }
    // The shared bar: the gaining gauge gives way where the other begins.
    const int32_t otherSlots = other ? other->GetFilledSlots() : 0;
    // A started partial takes a whole slot. With 7 blocks and 300 points against 5 filled slots
    // the sum is one too many, so giving up the partial is enough and the 7 blocks stay.
    int32_t overflow = GetFilledSlots() + otherSlots - kMaxBlocks;
    if (overflow >= 1) {
        if (partial > 0) {
            partial = 0;
            --overflow;
        }
        blocks = std::max(0, blocks - overflow);
    }
    if (blocks > 11) {
        blocks = kMaxBlocks;
        partial = 0;
    }
    // Counts the scaled amount even if the limits above cut it; SetJudgeResult starts the total
    // again.
    if (value > 0) gainTotal = int32_t(uint32_t(gainTotal) + uint32_t(value));
}

void KXT_GAUGE::FrameStep()
{
    if (breakState == 0) {
        const int32_t s = blocks;
        const int32_t rate = params.AutoFramePlus(s);
        // A negative rate applies even when gains are not allowed for the side.
        if (rate <= 0 || IsSideKxtGainAllowed(side)) AddValue(rate, true);
        const int32_t n = blocks;
        const int32_t next = params.AutoFramePlus(n);
        // Neighbouring block counts can have rates of opposite sign. The gauge then rests on the
        // boundary instead of swinging across it: if the rate is negative at 5 blocks and positive
        // at 4, falling from 5 blocks to 4 and 9900 puts it back at exactly 5.
        if (n < s && next >= 0) {
            blocks = s;
            partial = 0;
        } else if (n > s && next < 0) {
            partial = 0;
        }
    }
    // Only these timers wait for battle time; the shown amount below moves on each call.
    if (TimeFlows()) {
        if (emptyDelay != 0 && --emptyDelay == 0) {
            RemoveBlocks(kMaxBlocks);
        }
        // A lock whose time is up stays while the side's combo summary has not ended. The timer is
        // held at 0, so the test is made again on the next step in flowing time.
        if (breakState != 0 && --breakTimer <= 0) {
            breakTimer = 0;
            const bool comboRuns = SideComboSummary(side).ended == 0;
            if (!(breakState == kLocked && comboRuns)) {
                breakState = breakLength = savedResult = 0;
            }
        }
    }
    const int64_t a = int64_t(blocks) * kBlock + partial;
    int64_t c = int64_t(shownBlocks) * kBlock + shownPartial;
    const int32_t oldShown = shownBlocks;
    if (c < a) {
        // The shown amount rises by a quarter of the gap but at least 2000, and falls by a flat
        // 2000, without passing the real amount. A gap of 20000 closes by 5000, one of 3000 by
        // 2000 and then 1000.
        c = std::min(a, c + std::max<int64_t>((a - c) >> 2, 2000));
    } else if (c > a) {
        c = std::max(a, c - 2000);
    }
    shownBlocks = int32_t(c / kBlock);
    shownPartial = int32_t(c % kBlock);
    // A step can complete several blocks, and each starts its own animation; falling starts none.
    for (int32_t i = oldShown; i < shownBlocks; ++i) StartKxtAnimation(KxtGaugeFormat("fl_%d_%02d", side, i));
    ++frameCount;
}

// The first call on an intact gauge gives state 1, the next state 2, and further calls do nothing
// until the break ends. A locked gauge goes straight to 2. A negative length selects the side's
// own parameter for that stage.
void KXT_GAUGE::SetBreak(int32_t firstLength, int32_t secondLength)
{
    const int32_t old = breakState;
    if (old == 2) return;
    // True when at most two ticks of the running break have passed: of 300, a timer of 298 counts
    // and 297 does not. The notice and animations have then just started and are not repeated.
    const bool quick = old != 0 && breakTimer + 2 >= breakLength;
    breakState = old == 0 ? 1 : 2;
    if (judgeResult != 0) judgeResult = 2;
    int32_t length = old == 0 ? firstLength : secondLength;
    if (length < 0) length = params.words[old == 0 ? KXT_PARAMS::kBreakTime : KXT_PARAMS::kOverBreakTime];
    breakTimer = breakLength = length;
    // Must be read before the blocks are emptied or capped below.
    slotsAtBreak = GetFilledSlots();
    if (old != 0) RemoveBlocks(kMaxBlocks);
    if ((firstLength != 0 || secondLength != 0) && !quick) {
        HudMessages()[size_t(side & 1)].StartKxtBreakNotice();
    }
    if (systemBlock) {
        // Side 0 marks slots 0 to 5 and side 1 slots 6 to 11, each its own half of the bar.
        for (int b = 0; b < 6; ++b) systemBlock->slotMarks[size_t(side * 6 + b)] = 1;
    }
    if (!quick) {
        for (int b = 0; b < 6; ++b) StartKxtAnimation(KxtGaugeFormat("break_%d_%02d", side, b));
    }
    // A first break leaves at most six whole blocks: 6 blocks and 4000 points become 6 and 0,
    // while 5 blocks and 4000 stay as they are.
    if (blocks > 5) {
        blocks = 6;
        partial = 0;
    }
}

// Has no effect on a gauge that is already broken or locked. The old result must be saved before
// it is set to lost.
void KXT_GAUGE::StartLock(int32_t frames)
{
    if (breakState != 0) return;
    breakTimer = breakLength = frames;
    savedResult = judgeResult;
    breakState = kLocked;
    judgeResult = 2;
}

void KXT_GAUGE::ClearBreak() { breakState = breakTimer = breakLength = savedResult = 0; }

// Drops the partial even for n = 0, and returns the number asked for, not the number taken: 5 from
// a gauge of 2 returns 5.
int32_t KXT_GAUGE::RemoveBlocks(int32_t n)
{
    blocks = std::max(0, blocks - n);
    partial = 0;
    return n;
}

// Needs the shares KxtJudgeStep has just set. A gauge that is out loses whatever its share, so two
// gauges that are out both lose instead of drawing.
void KXT_GAUGE::SetJudgeResult()
{
    gainTotal = 0;
    if (IsOut()) {
        judgeResult = 2;
    } else {
        judgeResult = share == 5000 ? 3 : (share < 5000 ? 2 : 1);
    }
}

void KXT_GAUGE::UpdatePressure(int32_t viewLeft, int32_t viewRight, int32_t stageLimit, int32_t x, bool facingLeft)
{
    const int32_t lower = -stageLimit, upper = stageLimit;
    int32_t left = std::max(lower, std::min(viewLeft, upper));
    int32_t right = std::min(upper, viewRight);
    // A view wholly left of the stage collapses to zero width, which gives a pressure of 0 below.
    if (viewRight < lower) left = right = lower;
    // w is one percent of the visible width. With a view of -300 to 500 and a limit of 400 the
    // width is 700 and w is 7; a fighter at 50 facing right has advanced 350, a pressure of 50.
    const int32_t w = std::max(0, (right - left) / 100);
    const int32_t advance = facingLeft ? right - x : x - left;
    pressure = w == 0 ? 0 : std::max(advance, 0) / w;
}

// With pairs (30, 100) and (60, 200) followed by a time of 0, t = 10 gives 100, while t = 40 and t
// = 90 both give 200. The gain ignores pressure but still gets the liberate bonus in AddValue.
void KXT_GAUGE::AddBoundTimeGain(int32_t t)
{
    const int32_t amount = WalkTimeTable(
        12, t, 0, [this](size_t i) { return params.BoundTime(i); }, [this](size_t i) { return params.BoundVal(i); });
    if (amount != 0) AddValue(amount, false);
}

// Leaves the parameters, side, position and links alone, so a gauge stays usable without another
// Link.
void KXT_GAUGE::Reset()
{
    shownBlocks = shownPartial = blocks = partial = emptyDelay = reserved = 0;
    breakState = slotsAtBreak = breakTimer = breakLength = 0;
    pressure = 100;
    liberate = liberateMode = drawCount = frameCount = gainTotal = 0;
    share = 5000;
    judgeResult = judgeWins = judgeWinsFixed = savedResult = judgeLock = judgeExcluded = tieWindow = 0;
}

namespace {

// The order here is the saved layout, used for both directions, so moving an entry changes the
// format. The parameters and pointers are not part of it.
template <class Gauge>
auto GaugeWords(Gauge& g)
{
    return std::array{&g.side,       &g.posX,         &g.posY,          &g.shownBlocks, &g.shownPartial, &g.blocks,
                      &g.partial,    &g.emptyDelay,   &g.reserved,      &g.breakState,  &g.slotsAtBreak, &g.breakTimer,
                      &g.breakLength, &g.pressure,    &g.liberate,      &g.liberateMode, &g.gainTotal,   &g.share,
                      &g.judgeResult, &g.judgeWins,   &g.judgeWinsFixed, &g.savedResult, &g.drawCount,   &g.frameCount,
                      &g.judgeLock,  &g.judgeExcluded, &g.tieWindow};
}
// Ties the list to the 108 bytes the gauge reports: 27 words of 4 bytes. A field added to the list
// needs a new kStateSize.
static_assert(std::tuple_size_v<decltype(GaugeWords(std::declval<KXT_GAUGE&>()))> * 4 == KXT_GAUGE::kStateSize);

template <class Judge>
auto JudgeWords(Judge& j)
{
    return std::array{&j.drawFrames,     &j.blinkFrames,      &j.judgeCounter,   &j.judgesDone,
                      &j.judgeThreshold, &j.firstThreshold,   &j.defaultThreshold, &j.thresholdLimit,
                      &j.thresholdStep,  &j.rateOverride,     &j.judgeFreeze,    &j.judgeMode};
}

}  // namespace

size_t KXT_GAUGE::SaveState(bytes::ByteWriter& out) const
{
    for (const int32_t* w : GaugeWords(*this)) out.i32be(*w);
    return kStateSize;
}

// Fields are assigned while reading, so a return of 0 does not mean the gauge kept its old values.
size_t KXT_GAUGE::LoadState(bytes::ByteReader& in)
{
    for (int32_t* w : GaugeWords(*this)) *w = in.i32be();
    return in.ok() ? kStateSize : 0;
}

// ---- the judge --------------------------------------------------------------------------------

KXT_JUDGE::KXT_JUDGE() { Link(); }

// Each gauge points into this same record, which is why the record cannot be copied.
void KXT_JUDGE::Link()
{
    for (int side = 0; side < 2; ++side) {
        KXT_GAUGE& g = gauges[size_t(side)];
        g.systemBlock = this;
        g.other = &gauges[size_t(side ^ 1)];
        g.side = side;
        g.posX = side == 0 ? 400 : 880;
        g.posY = 628;
    }
}

KXT_GAUGE& KxtGauge(int side) { return KxtJudge().gauges[size_t(side & 1)]; }

void ResetRoundStateGauges()
{
    KXT_JUDGE& j = KxtJudge();
    const BATTLE_INFO& s = GetBattleInfo();
    // The settings are multiplied by 100 to match the counter's units, so 600 becomes a threshold
    // of 60000.
    j.firstThreshold = s.KXTJudge_FirstTime * 100;
    j.defaultThreshold = s.KXTJudge_DefaultTime * 100;
    j.thresholdStep = s.KXTJudge_Add * 100;
    j.thresholdLimit = s.KXTJudge_Limit * 100;
    j.judgeThreshold = j.firstThreshold;
    j.judgeFreeze = j.judgeCounter = j.judgesDone = j.drawFrames = j.blinkFrames = j.rateOverride = 0;
    j.share0 = j.shownShare = 0.5f;
    j.shareVelocity = 0.0f;
    j.shareDirection = 0;
    j.Link();
    for (KXT_GAUGE& g : j.gauges) g.Reset();
    j.slotMarks.fill(0);
    // Runs last because the marks depend on the judge results, which Reset has just cleared.
    UpdateEmpsnMarks();
}

// The plain reset keeps judgeMode; this one clears it as well.
void ResetRoundStateGaugesAndMode()
{
    KxtJudge().judgeMode = 0;
    ResetRoundStateGauges();
}

void ResetKxtJudgeTime() { KxtJudge().judgeCounter = 0; }

// v is in ten-thousandths of the current threshold: 2500 with a threshold of 60000 adds 15000. The
// sum may pass the threshold, and the judge then happens in the next KxtJudgeStep that runs.
void AddKxtJudgeTime(int32_t v)
{
    KXT_JUDGE& j = KxtJudge();
    j.judgeCounter = int32_t(uint32_t(j.judgeCounter) + uint32_t(int64_t(v) * j.judgeThreshold / 10000));
}

void SetKxtJudgeTime(int32_t v, bool percent)
{
    KXT_JUDGE& j = KxtJudge();
    const int64_t x = percent ? int64_t(v) * j.judgeThreshold / 100 : v;
    // Stops one short of the threshold, so setting the time does not by itself complete the
    // interval: 100 percent of 60000 gives 59999. Negative input gives 0.
    const int64_t c = std::min<int64_t>(x, int64_t(j.judgeThreshold) - 1);
    j.judgeCounter = c < 0 ? 0 : int32_t(c);
}

void SetKxtJudgeTimeNearEnd()
{
    KXT_JUDGE& j = KxtJudge();
    j.judgeCounter = std::max(0, j.judgeThreshold - 1);
}

// Two lost results also count as neutral. This happens when both gauges were out at the judge, or
// when the winner is broken later and SetBreak turns its result into a loss.
bool IsKxtJudgeNeutral()
{
    const KXT_JUDGE& j = KxtJudge();
    if (j.gauges[0].breakState == KXT_GAUGE::kLocked || j.gauges[1].breakState == KXT_GAUGE::kLocked) return false;
    return j.gauges[0].judgeResult == 0 || j.gauges[1].judgeResult == 0 ||
           (j.gauges[0].judgeResult == 2 && j.gauges[1].judgeResult == 2);
}

namespace {

PLAYER_DATA* ActiveFighterOf(int side)
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse && (p.side & 1) == side && IsSideActivePlayer(p)) return &p;
    }
    return nullptr;
}

// The longest running combo against a side whose active fighter is in a damage state.
int32_t LongestComboAgainst()
{
    int32_t t = 0;
    for (int side = 0; side < 2; ++side) {
        const PLAYER_DATA* p = ActiveFighterOf(side);
        if (p && (chara::IsInKnockBack(*p) || p->held)) t = std::max(t, RunningComboFrames(side));
    }
    return t;
}

// Moves the shown share towards the real one with a step that grows by 0.0005 per call and starts
// small again on a change of direction. From 0.5 to 0.51 the first five steps add 0.0075, and the
// sixth would pass the target, so it lands on it.
void FollowShare(KXT_JUDGE& j)
{
    constexpr float kStep = 0.0005f;
    if (j.share0 > j.shownShare) {
        const float step = j.shareDirection != 1 ? kStep : j.shareVelocity;
        j.shareDirection = 1;
        j.shownShare += step;
        if (j.shownShare > j.share0) {
            j.shownShare = j.share0;
            j.shareDirection = 0;
            j.shareVelocity = step;
        } else {
            j.shareVelocity = step + kStep;
        }
    }
    if (j.shownShare > j.share0) {
        const float step = j.shareDirection != -1 ? -kStep : j.shareVelocity;
        j.shareDirection = -1;
        j.shownShare += step;
        if (j.shownShare < j.share0) {
            j.shownShare = j.share0;
            j.shareDirection = 0;
            j.shareVelocity = step;
        } else {
            j.shareVelocity = step - kStep;
        }
    }
}

}  // namespace

int KxtJudgeStep()
{
    KXT_JUDGE& j = KxtJudge();
    // A negative mode switches the judge off: counter, shares and tie windows all stand still.
    if (j.judgeMode < 0) return 1;
    const int32_t t = LongestComboAgainst();
    // The judge consults the first 12 bound-time entries of the battle parameters.
    int32_t rate = GetBattleInfo().BoundTimeRate(t, 12);
    if (j.rateOverride > 0 && j.rateOverride != 100) rate = rate * j.rateOverride / 100;
    // A rate of 100 with an override of 150 becomes 150, and a mode of 2 then counts 300. Modes 0
    // and 1 leave the rate alone.
    j.judgeCounter += j.judgeMode >= 2 ? rate * j.judgeMode : rate;

    std::array<int64_t, 2> value{};
    std::array<bool, 2> out{};
    for (int side = 0; side < 2; ++side) {
        const KXT_GAUGE& g = j.gauges[size_t(side)];
        out[size_t(side)] = g.IsOut();
        value[size_t(side)] = out[size_t(side)] ? 0 : int64_t(g.blocks) * KXT_GAUGE::kBlock + g.partial;
    }
    const int64_t diff = value[0] > value[1] ? value[0] - value[1] : value[1] - value[0];
    // While gauge 0's tie window runs, a lead of up to 1000 points counts as equal: 40800 against
    // 40000 is a draw.
    if (j.gauges[0].tieWindow != 0 && diff >= 1 && diff <= 1000) value[1] = value[0];
    const int64_t sum = value[0] + value[1];
    j.share0 = sum == 0 ? 0.5f : float(value[0]) / float(sum);
    if (value[0] == value[1]) {
        j.gauges[0].share = j.gauges[1].share = 5000;
    } else {
        j.gauges[0].share = int32_t(j.share0 * 10000.0f);
        // Taken as the remainder so that rounding cannot break the total of 10000: 30000 against
        // 10000 points gives 7500 and 2500.
        j.gauges[1].share = 10000 - j.gauges[0].share;
    }
    // Needed besides the zeroed amounts: if one gauge is out and the other is empty, both amounts
    // are 0 and would draw, but the side still in must get the full share.
    if (out[0] && out[1]) {
        j.gauges[0].share = j.gauges[1].share = 5000;
    } else if (out[0]) {
        j.gauges[0].share = 0;
        j.gauges[1].share = 10000;
    } else if (out[1]) {
        j.gauges[0].share = 10000;
        j.gauges[1].share = 0;
    }
    FollowShare(j);
    int result = 1;
    if (j.judgeCounter >= j.judgeThreshold) {
        for (KXT_GAUGE& g : j.gauges) g.SetJudgeResult();
        AfterKxtJudge();
        AnnounceKxtJudge();
        result = 2;
    }
    UpdateEmpsnMarks();
    for (KXT_GAUGE& g : j.gauges) {
        if (g.tieWindow > 0) --g.tieWindow;
    }
    return result;
}

void AfterKxtJudge()
{
    KXT_JUDGE& j = KxtJudge();
    for (KXT_GAUGE& g : j.gauges) {
        // This lock counts judges, not frames. It drops after the results are set, so a lock of 1
        // keeps the gauge out of exactly one judge.
        if (g.judgeLock > 0) --g.judgeLock;
        // A draw adds a win to both sides; a non-zero judgeWinsFixed holds the count.
        if ((g.judgeResult == 1 || g.judgeResult == 3) && g.judgeWinsFixed == 0) ++g.judgeWins;
    }
    j.judgeCounter = 0;
    // The first interval has its own length, the second is the default and later ones move by the
    // step up to the limit. With a default of 6000, a step of -1000 and a limit of 4000 they run
    // 6000, 5000, 4000, 4000.
    if (j.judgesDone == 0) {
        j.judgeThreshold = j.defaultThreshold;
    } else {
        j.judgeThreshold += j.thresholdStep;
        if (j.thresholdStep > 0) j.judgeThreshold = std::min(j.judgeThreshold, j.thresholdLimit);
        if (j.thresholdStep < 0) j.judgeThreshold = std::max(j.judgeThreshold, j.thresholdLimit);
    }
    ++j.judgesDone;
    j.shareDirection = 0;
}

void AnnounceKxtJudge()
{
    KXT_JUDGE& j = KxtJudge();
    int winner = -1;
    for (int side = 0; side < 2; ++side) {
        if (j.gauges[size_t(side)].judgeResult != 1) continue;
        if (winner < 0) winner = side;
        const auto& strings = HudSystemStrings();
        const char* text = strings ? strings(kSunderString) : nullptr;
        if (text) HudMessages()[size_t(side)].Post(text, 2);
        // Counted even when no text is available to post.
        ++GetPcInfo(side).roundCounters[6];
    }
    StartKxtAnimation(winner == 0 ? "win1" : (winner == 1 ? "win2" : "draw"));
}

bool IsEmpsnMarkShown(int side)
{
    if (side < 0 || side > 1) return false;
    if (KxtJudge().gauges[size_t(side)].judgeResult != 1) return false;
    const PLAYER_DATA* p = CurrentBattle() ? ActiveFighterOf(side) : nullptr;
    // With no active fighter found the mark is shown on the result alone.
    return p == nullptr || p->modeWord != 0;
}

void UpdateEmpsnMarks()
{
    CBattleWorld* w = CurrentBattle();
    if (!w) return;
    for (int side = 0; side < 2; ++side) {
        CPaniData_Anime* a = FindKxtAnimation(*w, KxtGaugeFormat("empsn_%dp000", side).c_str());
        if (a) a->SetView(IsEmpsnMarkShown(side) ? 1 : 0);
    }
}

int UpdateKxtGauges(bool force)
{
    KXT_JUDGE& j = KxtJudge();
    for (int side = 0; side < 2; ++side) {
        j.gauges[size_t(side)].FrameStep();
        if (j.gauges[size_t(side)].breakState == 0) {
            for (int b = 0; b < 6; ++b) j.slotMarks[size_t(side * 6 + b)] = 0;
        }
    }
    // A mark goes once the opposing gauge covers its slot. Side 1 fills from slot 11 down, so it
    // reaches slot 5 with 7 blocks; side 0 reaches slot 6 with 7.
    for (int b = 0; b < 6; ++b) {
        if (j.gauges[1].blocks >= 12 - b) j.slotMarks[size_t(b)] = 0;
    }
    for (int b = 6; b < 12; ++b) {
        if (j.gauges[0].blocks >= b + 1) j.slotMarks[size_t(b)] = 0;
    }
    int result = 1;
    // force runs the judge while battle time stands still, but does not override judgeFreeze.
    if (j.judgeFreeze == 0 && (TimeFlows() || force)) result = KxtJudgeStep();
    StepKxtAnimations(Battle(), j.slideOffset);
    ++j.blinkFrames;
    return result;
}

// Integers are written big-endian and floats little-endian, and LoadKxtState must read in the same
// order. Marks, judge words and the five trailing fields take 116 bytes and the two gauges 216,
// which together make the 332 of kHeadSize.
size_t SaveKxtState(bytes::ByteWriter& out)
{
    const size_t start = out.size();
    KXT_JUDGE& j = KxtJudge();
    for (int32_t m : j.slotMarks) out.i32be(m);
    for (const int32_t* w : JudgeWords(j)) out.i32be(*w);
    out.f32le(j.share0);
    out.f32le(j.shownShare);
    out.i32be(j.shareDirection);
    out.f32le(j.shareVelocity);
    out.i32be(j.slideOffset);
    for (const KXT_GAUGE& g : j.gauges) g.SaveState(out);
    return out.size() - start;
}

size_t LoadKxtState(bytes::ByteReader& in)
{
    const size_t start = in.position();
    KXT_JUDGE& j = KxtJudge();
    for (int32_t& m : j.slotMarks) m = in.i32be();
    for (int32_t* w : JudgeWords(j)) *w = in.i32be();
    j.share0 = in.f32le();
    j.shownShare = in.f32le();
    j.shareDirection = in.i32be();
    j.shareVelocity = in.f32le();
    j.slideOffset = in.i32be();
    for (KXT_GAUGE& g : j.gauges) g.LoadState(in);
    // The record has been overwritten by this point, so 0 reports a failed read without restoring
    // anything.
    return in.ok() ? in.position() - start : 0;
}
