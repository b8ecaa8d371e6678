/*
 * Keeps a fighter's after-image trail and its pulsing aura, and answers frame questions about
 * tweening and labels. SetPlayerAfterImage arms the recorder, Capture ages the samples and adds
 * the current pose, and Draw turns the living samples into coloured entries, newest first.
 * SetPlayerAura fills the player's aura record, whose Update steps pulse, colour and power and
 * spawns particles with the battle's random generator. Trail and aura are saved field by field
 * without names, so each SaveState and its LoadState must change together.
 */
#include "code/btlfunc/effects/btlafterimage.h"

#include <algorithm>
#include <cmath>

#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/image/btlimageio.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"

namespace {

const CJudraData* DataOf(const CHARA_DATA& o)
{
    // The object's own pattern table goes before the player's data.
    return o.patternTable ? o.patternTable : o.player.data;
}

} // namespace

uint32_t ToArgb(int32_t a, int32_t r, int32_t g, int32_t b)
{
    // Clamping keeps an overflowing channel out of its neighbour: 300 becomes 255 instead of
    // spilling into the next byte.
    auto c = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// ---- after-image trail ----

void AFTERIMAGE_RECORDER::Restart()
{
    // Delay 0 stops the sampling and mode -1 marks the trail as off. Range and colour keep their
    // old values.
    frameCount = 0;
    delay = 0;
    blend = 0;
    mode = -1;
    samples.clear();
}

// Each call with a living owner is one step of the trail: it takes one from every sample's life
// and may add a sample.
void AFTERIMAGE_RECORDER::Capture()
{
    const CHARA_DATA* o = owner ? ResolveObject(owner) : nullptr;
    if (!o) return;
    for (AFTERIMAGE_SAMPLE& s : samples) {
        // Ageing comes before the new sample is added, so that one keeps its full life on its
        // first frame.
        if (s.life > 0) --s.life;
    }
    // With sampling stopped, the older samples have still aged above.
    if (delay <= 0) {
        ++frameCount;
        return;
    }
    // Mode 1 samples at the delay's rhythm, counted as an unsigned difference (so the first
    // samples fall on frames 1 and 2 with a delay of 3, then every third frame).
    const bool take = mode != 1 || uint32_t(int32_t(delay) - frameCount - 2) % uint32_t(delay) == 0;
    if (take) {
        while (samples.size() >= kMaxSamples) samples.erase(samples.begin());
        AFTERIMAGE_SAMPLE s;
        // Position and pose are copied, so the sample stays where the fighter was when he moves
        // on.
        s.x = chara::WorldX(*o);
        s.y = chara::WorldY(*o);
        s.facing = o->facing;
        // Mode 1 starts one above the range, and Draw skips a life above the range. With a range
        // of 10 the sample starts at 11, stays hidden, and shows at full strength after the next
        // capture.
        s.life = int16_t(mode == 1 ? range + 1 : range);
        s.mode = mode;
        s.range = range;
        s.blend = blend;
        s.layerMask = o->overrides.layerMask;
        s.colour = colour;
        s.pattern = int16_t(o->player.pattern);
        s.tweenPattern = int16_t(o->player.nextPattern);
        s.frame = int16_t(o->player.frame);
        s.tweenFrame = int16_t(o->player.nextFrame);
        samples.push_back(s);
    }
    ++frameCount;
}

// Walks from the newest sample back; v is the age in samples, 0 for the newest.
std::vector<AFTERIMAGE_DRAW> AFTERIMAGE_RECORDER::Draw()
{
    std::vector<AFTERIMAGE_DRAW> out;
    const size_t n = samples.size();
    if (n == 0) return out;
    // The mode 0 fade divides by the range, so it must be at least 1.
    if (range < 1) range = 1;
    const CHARA_DATA* o = owner ? ResolveObject(owner) : nullptr;
    if (!o || !DataOf(*o)) return out;
    for (size_t k = n; k-- > 0;) {
        const uint32_t v = uint32_t(n - 1 - k);
        const AFTERIMAGE_SAMPLE& s = samples[k];
        if (s.mode < 0 || s.life <= 0 || s.range <= 0 || s.life > s.range) continue;
        const uint32_t h = uint32_t(s.colour) >> 24;
        uint32_t alpha;
        if (mode == 0) {
            // Fade by age: every delay-th sample behind the newest, none past the range.
            if (delay < 1 || v > uint32_t(range)) break;
            // The newest sample is left out in this mode. Delay 3 and range 12 pick the ages 3, 6,
            // 9 and so on.
            if (v == 0 || v % uint32_t(delay) != 0) continue;
            // With h 255 and range 12, age 3 gives 255 - 63 = 192, and age 12 would give 0.
            alpha = h - (v * h) / uint32_t(range);
        } else {
            // The share of life left sets the strength: life 5 of 10 with h 200 gives 100.
            alpha = (uint32_t(s.life) * h) / uint32_t(s.range);
        }
        if (alpha == 0) continue;
        AFTERIMAGE_DRAW d;
        d.age = int32_t(v);
        d.pattern = s.pattern;
        d.frame = s.frame;
        d.tweenPattern = s.tweenPattern;
        d.tweenFrame = s.tweenFrame;
        d.x = s.x;
        d.y = s.y;
        d.mirrored = s.facing == 1;
        d.argb = (alpha & 0xFF) << 24 | (uint32_t(s.colour) & 0xFFFFFF);
        d.blendKind = s.blend ? 2 : 1;
        // The top bit keeps the key non-zero even for a layer mask of 0.
        d.maskKey = uint32_t(s.layerMask) | 0x80000000u;
        out.push_back(d);
    }
    return out;
}

template <class Writer>
void AFTERIMAGE_RECORDER::SaveState(Writer& out) const
{
    // The head takes 23 bytes and each sample 29. A new field must also go into LoadState at the
    // same place and into the byte counts it checks.
    out.i32be(frameCount);
    out.i16be(mode);
    out.u8(blend);
    out.i32be(colour);
    out.i16be(range);
    out.i16be(delay);
    out.i32be(reserved);
    out.u32be(uint32_t(samples.size()));
    for (const AFTERIMAGE_SAMPLE& s : samples) {
        out.i32be(s.x);
        out.i32be(s.y);
        out.u8(s.facing);
        out.i16be(s.life);
        out.i16be(s.mode);
        out.i16be(s.range);
        out.u8(s.blend);
        out.u8(s.layerMask);
        out.i32be(s.colour);
        for (int16_t v : {s.pattern, s.tweenPattern, s.frame, s.tweenFrame}) out.i16be(v);
    }
}
// The template body is in this source file, so every writer type used elsewhere needs its line
// here or linking fails.
template void AFTERIMAGE_RECORDER::SaveState(bytes::ByteWriter&) const;
template void AFTERIMAGE_RECORDER::SaveState(bytes::SpanWriter&) const;
template void AFTERIMAGE_RECORDER::SaveState(ImageWriter&) const;
template void AFTERIMAGE_RECORDER::SaveState(BasicImageWriter<false>&) const;

// The head is read into locals and the sample count checked before any member changes, so a
// refused image leaves the trail as it was.
bool AFTERIMAGE_RECORDER::LoadState(bytes::ByteReader& in)
{
    if (!in.has(kHeadBytes)) return in.fail();
    const int32_t fc = in.i32be();
    const int16_t m = in.i16be();
    const uint8_t b = in.u8();
    const int32_t c = in.i32be();
    const int16_t r = in.i16be();
    const int16_t d = in.i16be();
    const int32_t res = in.i32be();
    const uint32_t n = in.u32be();
    // The trail never holds more than 60 samples: a larger count is not an image of it.
    if (n > kMaxSamples || !in.has(size_t(n) * kSampleBytes)) return in.fail();
    frameCount = fc;
    mode = m;
    blend = b;
    colour = c;
    range = r;
    delay = d;
    reserved = res;
    samples.resize(n);
    for (AFTERIMAGE_SAMPLE& s : samples) {
        s.x = in.i32be();
        s.y = in.i32be();
        s.facing = in.u8();
        s.life = in.i16be();
        s.mode = in.i16be();
        s.range = in.i16be();
        s.blend = in.u8();
        s.layerMask = in.u8();
        s.colour = in.i32be();
        for (int16_t* v : {&s.pattern, &s.tweenPattern, &s.frame, &s.tweenFrame}) *v = in.i16be();
    }
    return in.ok();
}

// Type -1 changes nothing and answers 0.
int SetPlayerAfterImage(PLAYER_DATA& p, int type, int range, int delay, int blend, int32_t colour)
{
    if (type == -1) return 0;
    AFTERIMAGE_RECORDER& r = p.afterImage;
    // Renewing a mode 1 trail keeps the samples that are still fading, so the trail does not break
    // off; every other change starts empty.
    if (!(r.mode == 1 && type == 1)) r.Restart();
    r.range = int16_t(range);
    r.mode = int16_t(type);
    // Capture takes a delay of 0 as stopped and also divides by it, so at least 1 is stored.
    r.delay = int16_t(delay <= 0 ? 1 : delay);
    r.blend = uint8_t(blend);
    r.colour = colour;
    // Needed for the renewed mode 1 trail, which skips Restart: the sampling rhythm begins again.
    r.frameCount = 0;
    return 1;
}

void ClearPlayerAfterImage(PLAYER_DATA& p)
{
    p.afterImage.Restart();
    // As a colour, -1 is 0xFFFFFFFF, opaque white.
    p.afterImage.colour = -1;
}

// A non-zero k lets a mode 1 trail fade out. A mode 0 trail disappears at once, because Draw stops
// there at a delay below 1.
void ClearPlayerAfterImageEx(PLAYER_DATA& p, int k)
{
    AFTERIMAGE_RECORDER& r = p.afterImage;
    if (k == 0) {
        r.Restart();
    } else {
        // Sampling stops; the samples keep fading by their own life.
        r.delay = 0;
        r.blend = 0;
    }
    r.colour = -1;
}

// ---- aura ----

PC_EXTRA_DATA* GetPcExtraData(int index)
{
    if (index < 0 || index >= kAuraRecordCount) return nullptr;
    return &Battle().auraRecords[size_t(index)];
}

void PC_EXTRA_DATA::Reset()
{
    // The owner and targetsCreated are left alone, so a reset record still belongs to its fighter.
    frameCount = 0;
    mode = -1;
    blendMode = 0;
    time = 0;
    period = 60;
    power = 1.0f;
    currentPower = 0.0f;
    currentColour = 0;
    drawPriority = 0;
    priorityType = 0;
    pulsePhase = 0.0f;
    flip = 0;
    // Alpha comes first in these arrays, so this is opaque black.
    colourA = colourB = charaColour = {1, 0, 0, 0};
}

void PC_EXTRA_DATA::Update()
{
    if (mode < 0) return;
    // A time of 0 or less sets no limit. With a time of 10, ten updates run and the eleventh
    // switches the aura off.
    if (time > 0 && frameCount >= time) {
        mode = -1;
        return;
    }
    // Keeps both the division by period and the remainder by period + 1 valid.
    if (period <= 0) period = 60;
    // The pulse: 1 at its start and end, 0 half-way; it repeats every period + 1 frames.
    const float e = std::fabs(float(frameCount % (period + 1)) / float(period) * 2.0f - 1.0f);
    // Modes 1 and 3 let the power follow the pulse: with period 60, frame 15 gives e = 0.5 and
    // half the power. In other modes it stays constant.
    const float c = (mode == 1 || mode == 3) ? power * e : power;
    int32_t channel[3];
    for (int i = 0; i < 3; ++i) {
        // The pulse mixes the colours, colourB at 1 and colourA at 0, so an aura opens in colourB.
        // Red 200 and 100 at e = 0.5 give 200 - 50 = 150. Index i + 1 skips the alpha.
        const int32_t a = int32_t(colourA[size_t(i + 1)] * 255.0f);
        const int32_t b = int32_t(colourB[size_t(i + 1)] * 255.0f);
        channel[i] = a - int32_t(float(a - b) * e);
    }
    const int32_t alpha = int32_t((colourA[0] + (colourB[0] - colourA[0]) * e) * 255.0f);
    currentColour = ToArgb(alpha, channel[0], channel[1], channel[2]);
    pulsePhase = e;
    currentPower = c;
    // Frames 0, 6, 12 and so on spawn a particle if the owner still resolves.
    if (frameCount % 6 == 0) {
        if (CHARA_DATA* o = owner ? ResolveObject(owner) : nullptr) SpawnAuraParticle(*o);
    }
    ++frameCount;
}

template <class Writer>
void PC_EXTRA_DATA::SaveState(Writer& out) const
{
    // The record takes 100 bytes in mixed byte order: the floats and targetsCreated are
    // little-endian, the rest big-endian. LoadState must read each field the same way.
    for (int32_t v : {frameCount, mode, blendMode, time, period}) out.i32be(v);
    out.f32le(power);
    out.f32le(currentPower);
    out.u32be(currentColour);
    out.i32be(drawPriority);
    out.i32be(priorityType);
    out.i32le(targetsCreated);
    out.f32le(pulsePhase);
    out.i32be(flip);
    for (const std::array<float, 4>* c : {&colourA, &colourB, &charaColour}) {
        for (float v : *c) out.f32le(v);
    }
}
template void PC_EXTRA_DATA::SaveState(bytes::ByteWriter&) const;
template void PC_EXTRA_DATA::SaveState(bytes::SpanWriter&) const;
template void PC_EXTRA_DATA::SaveState(ImageWriter&) const;
template void PC_EXTRA_DATA::SaveState(BasicImageWriter<false>&) const;

bool PC_EXTRA_DATA::LoadState(bytes::ByteReader& in)
{
    // The length is checked before the first field, so a short image leaves the record unchanged.
    if (!in.has(kImageBytes)) return in.fail();
    for (int32_t* v : {&frameCount, &mode, &blendMode, &time, &period}) *v = in.i32be();
    power = in.f32le();
    currentPower = in.f32le();
    currentColour = in.u32be();
    drawPriority = in.i32be();
    priorityType = in.i32be();
    // The off-screen targets belong to the drawing: the live flag says whether they exist.
    (void)in.i32le();
    pulsePhase = in.f32le();
    flip = in.i32be();
    for (std::array<float, 4>* c : {&colourA, &colourB, &charaColour}) {
        for (float& v : *c) v = in.f32le();
    }
    return in.ok();
}

namespace {

// 0xAARRGGBB as alpha, red, green, blue in 0..1.
std::array<float, 4> SplitColour(uint32_t argb)
{
    return {float(argb >> 24) / 255.0f, float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
            float(argb & 0xFF) / 255.0f};
}

} // namespace

int SetPlayerAura(PLAYER_DATA& p, const AURA_SETTINGS& s)
{
    PC_EXTRA_DATA* a = p.aura;
    if (!a) return 0;
    // The reset comes before the type test, so type -1 switches a running aura off, though the
    // answer is 0.
    a->Reset();
    if (s.type == -1) return 0;
    a->mode = s.type;
    a->time = s.time;
    a->priorityType = s.priorityType;
    a->power = s.power;
    a->blendMode = s.blendMode;
    a->period = s.delay;
    a->colourA = SplitColour(s.colour);
    a->colourB = SplitColour(s.colourB);
    a->charaColour = SplitColour(s.charaColour);
    a->charaColour[0] = 1.0f;
    // The first update runs at once, so colour and power are valid straight away and the first
    // particle can appear.
    a->Update();
    return 1;
}

int ClearPlayerAura(PLAYER_DATA& p)
{
    if (!p.aura) return 0;
    p.aura->Reset();
    return 1;
}

// Places one particle at a random spot on the fighter's push box; without such a box nothing is
// spawned.
void SpawnAuraParticle(CHARA_DATA& fighter)
{
    FRAME_BOX_QUERY q(fighter);
    q.Select(0, 1, kBoxKindPush);
    q.SetFrame(fighter.player.pattern, fighter.player.frame);
    WORLD_RECT box{};
    if (!q.GetBox(0, box, false)) return;
    // Box values are pixels and positions are 128ths of a pixel, with negative values above the
    // ground.
    const int32_t top = box.top * 128;
    if (top >= 0) return;  // the box does not reach above the ground line
    // Between 100 pixels up and the box top; a lower box gets its particles at its top.
    const int32_t base = -top > 12800 ? 12800 : -top;
    // A top 200 pixels up gives base and span 12800, so y lies between -12800 and -25599. A top 80
    // pixels up gives span 1, and y is exactly -10240.
    const int32_t span = -top > 12800 ? -top - 12800 : 1;
    // The battle's own generator is used, so adding, removing or reordering draws here shifts
    // later random results of the battle.
    CRandomGenerator& random = Battle().random;
    OBJECT_CREATE_REQUEST r;
    r.parent = &fighter;
    r.x = box.left * 128 + random.NextBelow((box.right - box.left) * 128);
    r.y = -random.NextBelow(span) - base;
    r.dataKind = 1;
    PL_EFFECT* e = CreateEffectObject(r);
    if (!e) return;
    const PLAYER_DATA* p = fighter.GetRootPlayer();
    // Patterns 28 to 31: gauge state 1 adds 1 and a positive modeWord adds 2.
    const int32_t pattern = 28 + (fighter.gauge.state == 1 ? 1 : 0) + (p && p->modeWord > 0 ? 2 : 0);
    // Picks one of the labels 100, 110, 120 and 130; if the pattern lacks it, frame 0 is used.
    const int32_t frame = FindFrameByLabel(*e, pattern, 100 + 10 * random.NextBelow(4));
    chara::ChangePattern(*e, pattern, frame < 0 ? 0 : frame);
    // Between -200 and -799, so the particle starts upwards.
    e->ownMotion.vy = -random.NextBelow(600) - 200;
    chara::SetFacing(*e, random.NextBelow(2), true);
    e->objectFlags |= 0x400040u;
}

// Reports the current frame and, if it has a tween byte, the frame it blends towards and how far.
// Without a frame or a tween, the blend fields keep their defaults.
void GetFrameInfo(const CJudraAnimPlayer& player, FRAME_INFO& out)
{
    out = FRAME_INFO{};
    out.pattern = player.pattern;
    out.frame = player.frame;
    const CJudraFrame* f = player.GetFrame(player.pattern, player.frame);
    if (!f) return;
    // The frame's tween byte.
    out.tween = f->afhk;
    if (out.tween == 0) return;
    out.tweenPattern = player.nextPattern;
    out.tweenFrame = player.nextFrame;
    // The player's progress through the frame is the share of the frame that follows.
    out.blend = std::clamp(player.progress, 0.0f, 1.0f);
    out.tweenMode = (f->endFlags & 0x80) ? 3 : 1;
}

// A negative pattern means the one now playing. The first frame with the label wins; -1 stands for
// missing data, a missing pattern or no match.
int32_t FindFrameByLabel(const CHARA_DATA& o, int32_t pattern, int32_t label)
{
    const CJudraData* data = DataOf(o);
    if (!data) return -1;
    const CJudraPattern* p = data->Pattern(pattern < 0 ? o.player.pattern : pattern);
    if (!p) return -1;
    for (int i = 0; i < p->FrameCount(); ++i) {
        const CJudraFrame* f = p->Frame(i);
        if (f && f->afid == label) return i;
    }
    return -1;
}
