#include "code/btlbg/cutinblackout.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The battle's blackout over the battle's own request record.
using Blackout = CBtlCutInBlackOut;

CUTIN_REQUEST Request(int32_t kind, int32_t hold = 60)
{
    CUTIN_REQUEST r = CutInRequestRules::NewFade(kind);
    r.hold = hold;
    r.Start();
    return r;
}

// Full-screen fills queued so far.
int Fills()
{
    int n = 0;
    for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList()))
        if (p->texture == nullptr && p->screen[3].x - p->screen[0].x == 1280.0f) ++n;
    return n;
}

class CutInBlackout : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDefaultDrawList();
        ResetDrawList(nullptr);
        b.Load();
        b.Reset();
    }
    void TearDown() override
    {
        ResetDrawList(nullptr);
        ShutdownDefaultDrawList();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) b.Update();
    }
    Blackout b;
};

// Overlapping blackouts share one background: the second does not rewind it, and the
// background stays on until neither is left. The hold factor fades the black under it.
TEST_F(CutInBlackout, OverlappingRequestsShareTheBackground)
{
    b.AddRequest(Request(0));
    Frames(7);  // into the hold: background shown
    CPaniData_Anime* bg = b.graphics.Background();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetView(), 1);
    EXPECT_GT(b.backgroundOn, 0);
    EXPECT_EQ(b.fillAlpha, 0);  // hold factor 1: no black under the background
    bg->index = 3;
    b.AddRequest(Request(0));
    Frames(7);
    EXPECT_EQ(bg->index, 3);  // not rewound by the second request's hold
    while (b.requests.size() == 2) {  // the first ends while the second holds on
        b.Update();
        EXPECT_GT(b.backgroundOn, 0);
    }
    EXPECT_EQ(b.requests[0].phase, 1);
    Frames(20);
    EXPECT_TRUE(b.requests.empty());
    EXPECT_EQ(b.backgroundOn, 0);
    EXPECT_EQ(b.active, -1);
}

TEST_F(CutInBlackout, HalfDimNeverShowsTheBackground)
{
    b.AddRequest(Request(1));
    for (int i = 0; i < 40; ++i) {
        b.Update();
        EXPECT_EQ(b.backgroundOn, 0);
    }
    EXPECT_FLOAT_EQ(b.GetDimLevel(), 0.5f);
    EXPECT_EQ(b.graphics.Background()->GetView(), 0);
}

// With the render flag 0 a blackout draws nothing but stays active (battle time stops); the
// finish hides fills and background except over its last three tags.
TEST_F(CutInBlackout, RenderFlagAndFinishHideTheFill)
{
    b.AddRequest(Request(0));
    Frames(10);
    b.renderFlag = 0;
    b.Draw();
    EXPECT_EQ(Fills(), 0);
    EXPECT_GE(b.active, 0);
    b.renderFlag = 1;
    b.Draw();
    EXPECT_EQ(Fills(), 1);
    ResetDrawList(nullptr);

    b.ShowFinish();
    b.Draw();
    EXPECT_EQ(Fills(), 0);
    CPaniData_Anime* f = b.graphics.Finish();
    f->index = int32_t(f->tags.size()) - 3;  // two tags after the current: the fill returns
    b.Draw();
    EXPECT_EQ(Fills(), 1);
    ResetDrawList(nullptr);
    b.Reset();
    EXPECT_EQ(f->GetView(), 0);
    EXPECT_EQ(f->tags.size(), 10u + 24u + 4u + 1u);
}

// Fades: a new request restarts the record; EraseFade in the hold ends it within 30 frames,
// before the hold it drops the hold; only kind 102 dims the stage objects.
TEST_F(CutInBlackout, FadesEraseAndDimLevels)
{
    CUTIN_REQUEST f = Request(101, 200);
    f.colour = 0xFF102030u;
    b.SetFade(f);
    Frames(10);
    EXPECT_FLOAT_EQ(b.GetDimLevel(), 1.0f);
    EXPECT_FLOAT_EQ(b.GetStageDimLevel(), 0.0f);
    b.EraseFade(101);
    Frames(30);
    EXPECT_EQ(b.fades[1]->phase, 2);
    Frames(10);
    EXPECT_TRUE(b.fades[1]->ended);

    b.SetFade(Request(102));
    b.EraseFade(102);  // before the hold: no hold at all
    Frames(3);
    EXPECT_FLOAT_EQ(b.GetStageDimLevel(), 0.5f);
    Frames(3);
    EXPECT_EQ(b.fades[2]->phase, 2);
    b.EraseFade(7);  // other kinds are ignored
    b.SetFade(Request(5));
}

}  // namespace

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_pat.h"
#include "tools/sampledata.h"

namespace {

TEST_F(CutInBlackout, SampleCutInDataHoldsBothAnimations)
{
    TempDataFolder data;
    CSampleDataBuilder builder(data.path().string());
    AddPatSampleData(builder);
    std::string problem;
    ASSERT_TRUE(builder.Finish(&problem)) << problem;
    b.Load();
    int frames = 0;
    for (CPaniData_Anime* a : {b.graphics.Background(), b.graphics.Finish()}) {
        ASSERT_NE(a, nullptr);
        for (const auto& t : a->tags)
            if (t->type == CPaniData_AniFrameTag::kFrame) {
                EXPECT_GE(b.graphics.cutinData.FindPattern(t->GetPatternName()), 0) << t->GetPatternName();
                ++frames;
            }
    }
    EXPECT_EQ(frames, 11 + 38);
    EXPECT_EQ(b.graphics.Background()->priority, 262);
    EXPECT_EQ(b.graphics.Finish()->priority, 263);
}

}  // namespace

#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stageload.h"

namespace {

// Connected to the stage: the per-battle stage loading loads and releases it, the colour reset
// turns its render flag back on, the stage reads its dim level.
TEST_F(CutInBlackout, ConnectedToTheStage)
{
    ConnectBlackoutToStage(b);
    ReleaseStageGraphics();
    EXPECT_EQ(b.loaded, 0);
    EXPECT_EQ(LoadBattleStageResources(), 1);
    EXPECT_EQ(b.loaded, 1);
    b.renderFlag = 0;
    ResetStageColors();
    EXPECT_EQ(b.renderFlag, 1);
    b.AddRequest(Request(0));
    GetStageBlackoutHooks().update();
    EXPECT_GT(GetStageBlackoutHooks().dimLevel(), 0.0f);
    ReleaseStage();
    EXPECT_EQ(b.loaded, 0);
    SetStageBlackoutHooks({});
    SetStageObjectDimSource(nullptr);
}

}  // namespace
