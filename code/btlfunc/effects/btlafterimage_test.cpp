// After-image trails, the aura and ribbons: sampling rhythm, fading, pulse, particles, the strip's
// geometry and the records' state images.
#include <gtest/gtest.h>

#include <cmath>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/world/btlupdate.h"

namespace {

using namespace battletest;

// The frame counts at which a mode-1 trail with this delay takes a sample.
std::vector<int32_t> SampleFrames(int delay, int frames)
{
    SyntheticBattle b;
    AFTERIMAGE_RECORDER& r = b.P(0).afterImage;
    EXPECT_EQ(SetPlayerAfterImage(b.P(0), 1, 60, delay, 0, -1), 1);
    std::vector<int32_t> taken;
    for (int f = 0; f < frames; ++f) {
        const size_t before = r.samples.size();
        const int32_t count = r.frameCount;
        r.Capture();
        if (r.samples.size() > before) taken.push_back(count);
    }
    return taken;
}

} // namespace

TEST(AfterImage, ModeOneSamplesByTheUnsignedRule)
{
    EXPECT_EQ(SampleFrames(3, 12), (std::vector<int32_t>{1, 2, 5, 8, 11}));
    EXPECT_EQ(SampleFrames(4, 12), (std::vector<int32_t>{2, 6, 10}));
}

TEST(AfterImage, ModeZeroDrawsEvenAgesFadingAndCapsAtSixty)
{
    SyntheticBattle b;
    AFTERIMAGE_RECORDER& r = b.P(0).afterImage;
    ASSERT_EQ(SetPlayerAfterImage(b.P(0), 0, 60, 2, 1, int32_t(0xFF102030u)), 1);
    for (int f = 0; f < 80; ++f) {
        b.P(0).posX += 128;
        r.Capture();
    }
    EXPECT_EQ(r.samples.size(), AFTERIMAGE_RECORDER::kMaxSamples);
    const std::vector<AFTERIMAGE_DRAW> draws = r.Draw();
    ASSERT_FALSE(draws.empty());
    uint32_t lastAlpha = 256;
    int32_t expectedAge = 2;
    for (const AFTERIMAGE_DRAW& d : draws) {
        EXPECT_EQ(d.age, expectedAge);
        expectedAge += 2;
        const uint32_t alpha = d.argb >> 24;
        EXPECT_EQ(alpha, 255u - uint32_t(d.age) * 255u / 60u);
        EXPECT_LT(alpha, lastAlpha);
        lastAlpha = alpha;
        EXPECT_EQ(d.argb & 0xFFFFFF, 0x102030u);
        EXPECT_EQ(d.blendKind, 2);
        EXPECT_EQ(d.maskKey, 0x80000000u);
    }
    EXPECT_EQ(draws.back().age, 58);
    // The newest sample stands at the fighter's last sampled position.
    EXPECT_EQ(r.samples.back().x, b.P(0).posX);
}

TEST(AfterImage, ClearExKeepsFadingAndTypeOneKeepsItsSamples)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    AFTERIMAGE_RECORDER& r = p.afterImage;
    SetPlayerAfterImage(p, 1, 10, 1, 0, -1);
    for (int f = 0; f < 4; ++f) r.Capture();
    const size_t n = r.samples.size();
    ASSERT_GT(n, 0u);
    // Type 1 over a running type-1 trail keeps the samples; type 2 restarts it.
    SetPlayerAfterImage(p, 1, 10, 1, 0, -1);
    EXPECT_EQ(r.samples.size(), n);
    EXPECT_EQ(SetPlayerAfterImage(p, -1, 10, 1, 0, -1), 0);
    EXPECT_EQ(r.samples.size(), n);

    ClearPlayerAfterImageEx(p, 1);
    const int16_t life = r.samples.back().life;
    r.Capture();
    EXPECT_EQ(r.samples.size(), n) << "sampling stopped";
    EXPECT_EQ(r.samples.back().life, life - 1) << "the samples keep fading";
    const std::vector<AFTERIMAGE_DRAW> draws = r.Draw();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front().argb >> 24, uint32_t(life - 1) * 255u / 10u);

    SetPlayerAfterImage(p, 2, 10, 1, 0, -1);
    EXPECT_TRUE(r.samples.empty());
    ClearPlayerAfterImageEx(p, 0);
    EXPECT_EQ(r.mode, -1);
    EXPECT_TRUE(r.Draw().empty());
}

namespace {

// Common effect data whose patterns 28-31 carry frames labelled 100, 110, 120 and 130.
struct AuraBattle : SyntheticBattle {
    CJudraDataPtr common = MakeStandardData();
    AuraBattle()
    {
        for (int pattern = 28; pattern < 32; ++pattern) {
            auto pat = std::make_unique<CJudraPattern>();
            for (int i = 0; i < 4; ++i) {
                auto f = std::make_unique<CJudraFrame>();
                f->own = std::make_unique<CJudraRecordStore>();
                f->duration = 10;
                f->afid = int16_t(100 + 10 * i);
                f->state = &f->own->states.emplace_back();
                pat->frames.push_back(std::move(f));
            }
            common->patterns[pattern] = std::move(pat);
        }
        world.CommonEffectPlayer().patternTable = common.get();
    }
    int Effects() const { return world.effectList.count; }
};

} // namespace

TEST(Aura, PulseEndAndParticles)
{
    AuraBattle b;
    PLAYER_DATA& p = b.P(0);
    ASSERT_NE(p.aura, nullptr);
    EXPECT_EQ(b.P(4).aura, nullptr) << "slots 4 and up have no aura";
    AURA_SETTINGS s;
    s.type = 1;
    s.time = 120;
    s.power = 2.0f;
    s.delay = 60;
    s.colour = 0xFF0000FFu;
    s.colourB = 0x80FF0000u;
    ASSERT_EQ(SetPlayerAura(p, s), 1);
    PC_EXTRA_DATA& a = *p.aura;
    // The set-up step ran frame 0: full strength, colour B, one particle.
    EXPECT_FLOAT_EQ(a.currentPower, 2.0f);
    EXPECT_EQ(a.currentColour, 0x80FF0000u);
    EXPECT_EQ(b.Effects(), 1);
    const PL_EFFECT* particle = b.world.effectList.At(0);
    ASSERT_NE(particle, nullptr);
    // The push box top is 80 pixels up: the particle starts exactly there, over the box's width.
    EXPECT_EQ(chara::WorldY(*particle), chara::WorldY(p) - 80 * 128);
    EXPECT_GE(particle->player.pattern, 28);
    EXPECT_LT(particle->ownMotion.vy, -199);
    EXPECT_NE(particle->objectFlags & 0x400040u, 0u);
    std::vector<int32_t> spawnedAt{0};
    for (int32_t count = 1; count <= 60; ++count) {
        const int before = b.Effects();
        a.Update();
        if (b.Effects() > before) spawnedAt.push_back(count);
        if (count == 30) {
            EXPECT_FLOAT_EQ(a.currentPower, 0.0f);
            EXPECT_EQ(a.currentColour, 0xFF0000FFu) << "half-way is colour A";
        }
    }
    EXPECT_FLOAT_EQ(a.currentPower, 2.0f);  // count 60: the pulse's end
    EXPECT_EQ((std::vector<int32_t>(spawnedAt.begin(), spawnedAt.begin() + 3)), (std::vector<int32_t>{0, 6, 12}));
    while (a.frameCount < 120) a.Update();
    EXPECT_EQ(a.mode, 1);
    a.Update();
    EXPECT_EQ(a.mode, -1) << "time 120 ends the aura";

    // Mode 0: steady strength while the colour still pulses.
    s.type = 0;
    s.time = 0;
    SetPlayerAura(p, s);
    for (int i = 0; i < 30; ++i) a.Update();
    EXPECT_FLOAT_EQ(a.currentPower, 2.0f);
    EXPECT_EQ(a.currentColour, 0xFF0000FFu);
    EXPECT_EQ(ClearPlayerAura(p), 1);
    EXPECT_EQ(a.mode, -1);
    EXPECT_EQ(ClearPlayerAura(b.P(5)), 0);
}

TEST(Aura, FighterFramesRunTrailAndAura)
{
    AuraBattle b;
    SetPlayerAfterImage(b.P(0), 2, 20, 1, 0, -1);
    AURA_SETTINGS s;
    s.type = 3;
    SetPlayerAura(b.P(1), s);
    for (int f = 0; f < 10; ++f) UpdateBattleCharacters();
    EXPECT_EQ(b.P(0).afterImage.samples.size(), 10u);
    EXPECT_EQ(b.P(1).aura->frameCount, 11);
    EXPECT_GE(b.Effects(), 2);
}

TEST(StateImages, TrailAuraAndSkillListRoundTripAndPresenceMustAgree)
{
    AuraBattle b;
    PLAYER_DATA& p = b.P(0);
    SetPlayerAfterImage(p, 1, 30, 2, 1, int32_t(0xC0112233u));
    AURA_SETTINGS s;
    s.type = 1;
    SetPlayerAura(p, s);
    for (int f = 0; f < 9; ++f) UpdateBattleCharacters();
    ASSERT_FALSE(p.afterImage.samples.empty());
    p.aura->targetsCreated = 1;
    const std::vector<uint8_t> image = b.world.SaveState();

    // Into a fresh battle: the same bytes come out again, but the live targets flag is kept.
    AuraBattle other;
    ASSERT_TRUE(other.world.LoadState(image));
    EXPECT_EQ(other.P(0).afterImage.samples.size(), p.afterImage.samples.size());
    EXPECT_EQ(other.P(0).aura->targetsCreated, 0);
    other.P(0).aura->targetsCreated = 1;
    EXPECT_EQ(other.world.SaveState(), image);
    {
        CBattleScope back(b.world);
        EXPECT_EQ(b.world.SaveState(), image);
    }

    // A player image with an aura does not load into a record without one, nor the reverse.
    bytes::ByteWriter out;
    SavePlayerState(out, p);
    PLAYER_DATA& noAura = other.P(5);
    const std::vector<uint8_t> before = [&] { bytes::ByteWriter w; SavePlayerState(w, noAura); return w.data(); }();
    bytes::ByteReader in(out.data());
    EXPECT_EQ(LoadPlayerState(noAura, in), 0u);
    bytes::ByteWriter fromNoAura;
    other.P(4).inUse = 1;
    SavePlayerState(fromNoAura, other.P(4));
    bytes::ByteReader in2(fromNoAura.data());
    EXPECT_EQ(LoadPlayerState(other.P(0), in2), 0u);

    // The trail's sample count is bounded: 61 samples are not its image.
    bytes::ByteWriter trail;
    p.afterImage.SaveState(trail);
    std::vector<uint8_t> t = trail.data();
    t[22] = 61;
    t.resize(AFTERIMAGE_RECORDER::kHeadBytes + 61 * AFTERIMAGE_RECORDER::kSampleBytes);
    AFTERIMAGE_RECORDER scratch;
    bytes::ByteReader tr(t);
    EXPECT_FALSE(scratch.LoadState(tr));
    EXPECT_TRUE(scratch.samples.empty());
}

TEST(Ribbon, SegmentsShapesAndEmptyStrips)
{
    SyntheticBattle b;
    CHARA_DATA& o = b.P(0);
    LINE_PRIM_SETTINGS s;
    s.delay = 2;
    SetLinePrim(o, s);
    ASSERT_NE(o.ribbon, nullptr);
    for (int f = 0; f < 5; ++f) {
        o.posX += 128 * 10;
        StepLinePrim(o);
    }
    EXPECT_EQ(o.ribbon->pointCount, 2);
    EXPECT_EQ(o.ribbon->segmentCount, 1) << "delay 2 is one segment";
    EXPECT_FLOAT_EQ(o.ribbon->totalLength, 10.0f);
    const std::vector<LINE_QUAD> quads = o.ribbon->BuildStrip(1.0f, 1.0f);
    ASSERT_EQ(quads.size(), 1u);
    // A horizontal segment: the sides lie 8 pixels above and below it.
    EXPECT_FLOAT_EQ(std::fabs(quads[0].corners[1] - float(chara::WorldY(o))), 8.0f * 128.0f);
    EXPECT_FLOAT_EQ(quads[0].u1, 1.0f);

    // A still object: every point coincides and nothing is drawn.
    s.delay = 6;
    SetLinePrim(o, s);
    for (int f = 0; f < 8; ++f) StepLinePrim(o);
    EXPECT_EQ(o.ribbon->segmentCount, 0);
    EXPECT_TRUE(o.ribbon->BuildStrip(1.0f, 1.0f).empty());

    // Kind 3 without jitter: a straight bolt at p1 / 10000 of a turn through the object, built
    // at the first step after the kind is set.
    s.type = 0;
    s.delay = 8;
    SetLinePrim(o, s);
    ASSERT_EQ(SetLinePrimTypeParam(o, 3, {20, 2500, 0}), 1);
    LINE_POINT at;
    at.x = chara::WorldX(o);
    at.y = chara::WorldY(o);
    o.ribbon->SetHead(at);
    const LINE_PRIM_LIST& l = *o.ribbon;
    ASSERT_EQ(l.pointCount, 8);
    EXPECT_EQ(l.ring[4].x, chara::WorldX(o));
    EXPECT_EQ(l.ring[4].y, chara::WorldY(o));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l.ring[size_t(i)].y, chara::WorldY(o)) << "a quarter turn lies along x, point " << i;
        EXPECT_EQ(l.ring[size_t(i)].x - chara::WorldX(o), (4 - i) * 20 * 128) << i;
    }
    EXPECT_EQ(l.headIndex, 7);
    // The points ease along the line toward the next one: it stays straight.
    StepLinePrim(o);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(l.ring[size_t(i)].y, chara::WorldY(o));
    EXPECT_EQ(l.pointCount, 8) << "a bolt never pushes new points";
    EXPECT_EQ(SetLinePrimTypeParam(b.P(1), 1, {}), 0);
}

TEST(Ribbon, RingSizeFromScriptsIsBounded)
{
    SyntheticBattle b;
    RecordingServices services;
    b.world.ConnectServices(services);
    CHARA_DATA& o = b.P(0);
    for (int32_t delay : {0, -5, 100000}) {
        LINE_PRIM_SETTINGS s;
        s.delay = delay;
        SetLinePrim(o, s);
        EXPECT_EQ(o.ribbon->ring.size(), delay > 0 ? size_t(LINE_PRIM_LIST::kMaxDelay) : 1u);
        for (int f = 0; f < 3; ++f) StepLinePrim(o);
        EXPECT_EQ(o.ribbon->segmentCount, 0);
    }
    EXPECT_EQ(services.logLines.size(), 3u);
    b.world.ResetServices();
}

// A tweening frame names the next frame, the share of it and the tween mode; a frame without its
// tween byte gives only its own numbers.
TEST(FrameInfo, TweenOnlyWhereTheFrameAsksForIt)
{
    CJudraDataPtr data = MakeData({{4, {FrameDef{6, 1}, FrameDef{6, 1}}}});
    CJudraFrame& first = *data->patterns[4]->frames[0];
    CJudraAnimPlayer player;
    player.data = data.get();
    player.pattern = 4;
    player.frame = 0;
    player.nextPattern = 4;
    player.nextFrame = 1;
    player.progress = 0.25f;
    struct Case {
        uint8_t tween, endFlags;
        int32_t mode;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{1, 0x80, 3}}) {
        first.afhk = c.tween;
        first.endFlags = c.endFlags;
        FRAME_INFO info;
        info.blend = 9.0f;
        GetFrameInfo(player, info);
        EXPECT_EQ(info.pattern, 4);
        EXPECT_EQ(info.frame, 0);
        EXPECT_EQ(info.tween, c.tween);
        EXPECT_EQ(info.tweenMode, c.mode);
        EXPECT_EQ(info.tweenFrame, c.tween ? 1 : 0);
        EXPECT_FLOAT_EQ(info.blend, c.tween ? 0.25f : 0.0f);
    }
    player.frame = 5;
    FRAME_INFO missing;
    GetFrameInfo(player, missing);
    EXPECT_EQ(missing.frame, 5);
    EXPECT_EQ(missing.tween, 0) << "no frame record: no tween";
}
