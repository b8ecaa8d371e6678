#include "code/btlfunc/hits/btlpressure.h"

#include <algorithm>
#include <cmath>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlmath.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/motion/btlstop.h"

using chara::WorldX;

namespace {

constexpr size_t kRecordWords = 6;
constexpr size_t kImageSize = kPressureImageSize;
static_assert(kImageSize == 2 * kRecordWords * 4);

std::array<int32_t*, kRecordWords> Words(PRESSURE_RECORD& r)
{
    return {&r.centreX, &r.centreY, &r.stepX, &r.stepY, &r.counter, &r.amount};
}

// Pressure runs for fighters in use.
bool PressureRuns(CHARA_DATA& f) { return f.IsFighter() && f.IsActive(); }

// The battle holds every fighter still (round start and end, a full stop): the records re-centre.
bool BattleStopped()
{
    CBattleWorld& w = Battle();
    return w.g.CharaMoveMode != kCharaMoveModeEnable || w.stopList.IsStopped(kFullStopId, 0);
}

// The special state that turns the gauge rules: the fighter's special gauge draining.
bool InSpecialState(const CHARA_DATA& o) { return o.gauge.IsDraining(); }

// Average world x of the active fighters of the character list (0 when there is none).
int32_t FightersCentre()
{
    CBattleWorld& w = Battle();
    int64_t sum = 0;
    int64_t count = 0;
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* c = w.charaList.Valid(i);
        if (c == nullptr || !c->IsFighter()) continue;
        sum += WorldX(*c);
        ++count;
    }
    return count == 0 ? 0 : int32_t(sum / count);
}

// Arc cosine from the deterministic arc tangent, in single precision like the rest of the step.
float Acos(float c)
{
    c = std::clamp(c, -1.0f, 1.0f);
    return float(btlmath::Atan2(btlmath::Sqrt(double(1.0f - c * c)), double(c)));
}

int32_t Halve(int32_t v) { return v / 2; }

void ApplyGaugeRule(PRESSURE_RECORD& r, CHARA_DATA& f, const CHARA_DATA& enemy)
{
    if (InSpecialState(f)) return;
    KXT_GAUGE& k = KxtGauge(f.side);
    const int32_t a = std::clamp(k.GetFilledSlots(), 1, 6);
    const bool enemySpecial = InSpecialState(enemy);
    int32_t g = r.amount;
    if (g < 0) {
        g = Halve(g * (a * 75 / 100));
    } else if (enemySpecial) {
        g = 0;
    } else {
        g = Halve((9 / a) * g);
        if (k.judgeResult == 1 || k.judgeResult == 3) g = Halve(g);
    }
    if (enemySpecial) g = Halve(g);
    if (g == 0 || (g > 0 && k.breakState != 0)) return;
    // Asked last: the test walks every listed object and changes nothing, and most frames have
    // no gain to make.
    if (!IsSideKxtGainAllowed(f.side)) return;
    k.AddValue(g, false);
}

}  // namespace

std::array<PRESSURE_RECORD, 2>& PressureRecords() { return Battle().pressure; }

void ResetPressureRecords() { PressureRecords() = {}; }

size_t SavePressureRecords(std::span<uint8_t> out)
{
    if (out.size() < kImageSize) return 0;
    uint8_t* p = out.data();
    for (PRESSURE_RECORD& r : PressureRecords()) {
        for (int32_t* w : Words(r)) {
            const uint32_t u = uint32_t(*w);
            for (int i = 0; i < 4; ++i) *p++ = uint8_t(u >> (24 - 8 * i));
        }
    }
    return kImageSize;
}

size_t LoadPressureRecords(std::span<const uint8_t> in)
{
    if (in.size() < kImageSize) return 0;
    const uint8_t* p = in.data();
    for (PRESSURE_RECORD& r : PressureRecords()) {
        for (int32_t* w : Words(r)) {
            uint32_t u = 0;
            for (int i = 0; i < 4; ++i) u = (u << 8) | *p++;
            *w = int32_t(u);
        }
    }
    return kImageSize;
}

int UpdatePressure(PRESSURE_RECORD& r, CHARA_DATA& f)
{
    if (!PressureRuns(f)) return 0;
    if (BattleStopped()) {
        r = PRESSURE_RECORD{};
        r.centreY = PRESSURE_RECORD::kCentreY;
        r.centreX = FightersCentre();
        return 0;
    }
    CHARA_DATA* enemy = FindNearestEnemy(f, 0, 0);
    if (enemy == nullptr) return 0;
    const int32_t fx = WorldX(f), ex = WorldX(*enemy);
    const int32_t mid = int32_t((int64_t(ex) + fx) / 2);
    const int64_t dx = int64_t(mid) - r.centreX;
    const int64_t dy = int64_t(PRESSURE_RECORD::kCentreY) - r.centreY;

    // Direction of the midpoint's move in units of pi (0.5 toward +x, 1.5 toward -x) and its length.
    float angle = 0.0f, distance = 0.0f;
    if (dx != 0 || dy != 0) {
        const float x = float(dx) / 1000.0f, y = float(dy) / 1000.0f;
        distance = float(btlmath::Sqrt(double(x * x + y * y)));
        if (distance >= 0.00001f) {
            angle = Acos(x / distance) / float(btlmath::kPi);
            if (y < 0.0f) angle = 2.0f - angle;
            angle += 0.5f;
            if (angle > 2.0f) angle -= 2.0f;
        }
    }
    const int32_t moved = int32_t(distance * 1000.0f);
    const bool advancing = angle < 1.0f ? fx < ex : angle > 1.0f ? fx >= ex : false;
    const int32_t sign = advancing ? 1 : -1;
    r.counter += sign;
    const int32_t q = moved / 10;
    const int32_t t = std::clamp((q * sign) / 4, -100, 100);
    r.amount = r.counter > 15 || r.counter < -45 ? t : 0;
    if (moved <= 1024) r.counter = r.amount = 0;
    r.stepX = int32_t(float(btlmath::Sin(double(angle) * btlmath::kPi)) * float(q));
    r.stepY = 0;
    ApplyGaugeRule(r, f, *enemy);
    r.centreX += r.stepX;
    r.centreY += r.stepY;
    return 1;
}
