// Draw lists against the recording device: order of layers and commands, pooling, flush and
// reset cycles with their references and callbacks, coordinates of the drawing operations.
#include "librariesandsdks/dxtools/graphics/drawlist.h"

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The diffuse colour of each queued command's first vertex, in drawing order.
std::vector<uint32_t> QueuedColors(const CDrawList* list = nullptr)
{
    // The first vertex stands for the whole command, which is enough for these tests because their
    // rectangles have one colour on all four corners.
    std::vector<uint32_t> out;
    for (const DRAW_PRIM* p : CollectDrawPrims(list)) out.push_back(p->screen[0].diffuse);
    return out;
}

// Handed to the list as the callback's user pointer, so a log has to stay alive until the flush or
// reset that reports to it.
struct CallbackLog {
    std::vector<int> codes;
};
// The codes are stored in order of arrival. In the tests below, 1 comes from a flush that draws
// the command and 0 when the list is finished with it, drawn or not.
int32_t LogCallback(int32_t code, void* user)
{
    static_cast<CallbackLog*>(user)->codes.push_back(code);
    return 0;
}

}  // namespace

// Layer 3 shows the rule: 0xB is queued before 0xC, yet 0xC comes out first. Across layers the
// number decides, so 0xD on layer 0 leads and 0xE on layer 1599 ends the order, whatever the
// queueing order was.
TEST(DrawList, LayersAscendLastQueuedFirstWithinALayer)
{
    RecordingGraphics gfx;
    // (layer, colour) in queueing order.
    const std::pair<int, uint32_t> queued[] = {{4, 0xA}, {3, 0xB}, {3, 0xC}, {0, 0xD}, {1599, 0xE}, {4, 0xF}};
    for (auto [layer, color] : queued) ASSERT_EQ(DrawColorRectSolid(nullptr, 0, 0, 8, 8, color, layer, false), 1);
    EXPECT_EQ(QueuedColors(), (std::vector<uint32_t>{0xD, 0xC, 0xB, 0xF, 0xA, 0xE}));

    FlushDrawList(nullptr);
    ASSERT_EQ(gfx.device().draws.size(), 1u);  // one state key: one batch
    const auto& draw = gfx.device().draws[0];
    // Six rectangles of two triangles each.
    EXPECT_EQ(draw.primCount, 12u);
    std::vector<uint32_t> drawn;
    // Each rectangle has four vertices of 32 bytes in the recorded byte buffer, so stepping by 4
    // reads the first corner of each one, in the order they were batched.
    for (size_t v = 0; v < draw.vertexCount; v += 4) {
        SCREEN_VERTEX sv;
        std::memcpy(&sv, draw.vertices.data() + v * 32, sizeof sv);
        drawn.push_back(sv.diffuse);
    }
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0xD, 0xC, 0xB, 0xF, 0xA, 0xE}));
}

// Layer 1599 is accepted in the test above, so 1600 is the first number past the end. A refused
// call returns 0 and leaves the list empty, for lines as well as rectangles.
TEST(DrawList, LayerOutsideTheListIsRefused)
{
    RecordingGraphics gfx;
    EXPECT_EQ(DrawColorRectSolid(nullptr, 0, 0, 8, 8, 1, 1600, false), 0);
    EXPECT_EQ(DrawColorRectSolid(nullptr, 0, 0, 8, 8, 1, -1, false), 0);
    EXPECT_EQ(DrawLine(0, 0, 1, 1, 1, 5000, false), 0);
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty());
}

TEST(DrawList, PoolGrowsByHalfPlusOneAndIsReusedAfterReset)
{
    RecordingGraphics gfx;
    CDrawList list;
    InitDrawList(&list, 2, 4);
    ASSERT_EQ(list.pool.size(), 4u);
    // Four records are there at the start, so the fifth rectangle is the one that makes the pool
    // grow.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(DrawColorRectSolid(&list, 0, 0, 1, 1, uint32_t(i), 0, false), 1);
    EXPECT_EQ(list.pool.size(), 7u);  // 4 + 4 / 2 + 1
    // A copy of the record pointers, not of the records: comparing it later shows that the same
    // allocations are still in use, in the same order.
    const std::vector<DRAW_PRIM*> before = list.pool;
    ResetDrawList(&list);
    EXPECT_EQ(list.nextFree, 0);
    EXPECT_TRUE(CollectDrawPrims(&list).empty());
    // Seven commands fill the grown pool exactly; an eighth would make it grow again and break the
    // comparison below.
    for (int i = 0; i < 7; ++i) DrawColorRectSolid(&list, 0, 0, 1, 1, uint32_t(i), 1, false);
    EXPECT_EQ(list.pool, before);  // warmed up: no new records
    DestroyDrawList(&list);
}

TEST(DrawList, FlushTwiceDrawsOnceAndResetReleasesNothingMore)
{
    RecordingGraphics gfx;
    D3DTEX_ST* tex = CreateManagedTexture(16, 16, D3DFMT_A8R8G8B8);
    ASSERT_NE(tex, nullptr);
    IDirect3DTexture9* d3d = GetTextureD3D(tex);
    // References are counted against this starting value, so the test does not depend on how many
    // the texture handle itself holds.
    const uint32_t baseRefs = d3d->RefCount();
    CallbackLog log;
    DrawTextureRect(nullptr, tex, 0, 0, 16, 16, 0, 0, 16, 16, 0xFFFFFFFF, 0, 2, false);
    QueueDrawCallback(LogCallback, &log, 3);
    EXPECT_EQ(d3d->RefCount(), baseRefs + 1);  // the queued command holds one reference

    EXPECT_TRUE(FlushDrawList(nullptr));
    EXPECT_EQ(log.codes, (std::vector<int>{1, 0}));  // drawn, then finished with after EndScene
    EXPECT_EQ(gfx.device().draws.size(), 1u);
    // The device keeps its stage-0 texture until the next flush sets another.
    gfx.device().SetTexture(0, nullptr);
    // With the stage cleared, neither the device nor the flushed command holds the texture, so the
    // count is back where it began.
    EXPECT_EQ(d3d->RefCount(), baseRefs);

    EXPECT_TRUE(FlushDrawList(nullptr));  // second flush: an empty scene
    EXPECT_EQ(gfx.device().draws.size(), 1u);
    ResetDrawList(nullptr);
    // The flush has already reported both codes, so the reset must not tell the callback a second
    // time.
    EXPECT_EQ(log.codes.size(), 2u);
    EXPECT_EQ(d3d->RefCount(), baseRefs);
    ReleaseTexture(tex);
}

// Nothing is drawn here, so the reset itself has to give back the texture references and report to
// the callback.
TEST(DrawList, ResetOfAnUnflushedListReleasesAndTellsCallbacks)
{
    RecordingGraphics gfx;
    D3DTEX_ST* tex = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* d3d = GetTextureD3D(tex);
    const uint32_t baseRefs = d3d->RefCount();
    CallbackLog log;
    DrawTextureRect(nullptr, tex, 0, 0, 8, 8, 0, 0, 8, 8, 0xFFFFFFFF, 0, 0, false);
    DrawTextureRect(nullptr, tex, 0, 0, 8, 8, 0, 0, 8, 8, 0xFFFFFFFF, 0, 1, false);
    QueueDrawCallback(LogCallback, &log, 0);
    // One reference for each queued command, even though both use the same texture.
    EXPECT_EQ(d3d->RefCount(), baseRefs + 2);
    // The handle may be released while commands still refer to its texture.
    ResetDrawList(nullptr);
    // Code 0 alone: the command is finished with but was never drawn, so no 1 comes before it.
    EXPECT_EQ(log.codes, std::vector<int>{0});
    EXPECT_EQ(d3d->RefCount(), baseRefs);
    ReleaseTexture(tex);
}

// A lost device makes the flush return false before any scene begins, yet the queued callback
// still gets its 0. The later reset must add nothing, which shows that the list counts as flushed.
TEST(DrawList, FlushWithLostDeviceDiscardsAndMarksFlushed)
{
    RecordingGraphics gfx;
    CallbackLog log;
    QueueDrawCallback(LogCallback, &log, 0);
    GetGraphicsDevice()->deviceLost = 1;
    EXPECT_FALSE(FlushDrawList(nullptr));
    EXPECT_EQ(log.codes, std::vector<int>{0});
    EXPECT_EQ(gfx.device().CountCalls("BeginScene"), 0u);
    ResetDrawList(nullptr);
    EXPECT_EQ(log.codes.size(), 1u);
    GetGraphicsDevice()->deviceLost = 0;
}

// Unlike the lost device, a failing BeginScene leaves the flush result true and the commands in
// place. The second flush, with BeginScene working again, draws the same rectangle without it
// being queued anew.
TEST(DrawList, BeginSceneFailureKeepsTheListQueued)
{
    RecordingGraphics gfx;
    DrawColorRectSolid(nullptr, 0, 0, 4, 4, 0xFF00FF00, 0, false);
    gfx.device().beginSceneResult = D3DERR_INVALIDCALL;
    EXPECT_TRUE(FlushDrawList(nullptr));
    EXPECT_TRUE(gfx.device().draws.empty());
    gfx.device().beginSceneResult = D3D_OK;
    EXPECT_TRUE(FlushDrawList(nullptr));
    EXPECT_EQ(gfx.device().draws.size(), 1u);
}

TEST(DrawList, TextureCoordinatesAddHalfATexelOnTheLeftAndTop)
{
    RecordingGraphics gfx;
    struct Case {
        int surface;
        // Expected left and right coordinates; the surface and the source are square, so the same
        // two values serve for top and bottom.
        float u0, u1;
    };
    // A 64-texel source on a 64-texel surface runs from 0.5 / 64 = 0.0078125 to 64 / 64 = 1. On a
    // 128-texel surface it runs from 0.5 / 128 to 64 / 128 = 0.5. The right and bottom edges get
    // no half texel.
    for (const Case c : {Case{64, 0.5f / 64, 1.0f}, Case{128, 0.5f / 128, 0.5f}}) {
        D3DTEX_ST* tex = CreateManagedTexture(c.surface, c.surface, D3DFMT_A8R8G8B8);
        ResetDrawList(nullptr);
        DrawTextureRect(nullptr, tex, 10, 20, 64, 64, 0, 0, 64, 64, 0xFFFFFFFF, 0, 0, false);
        const DRAW_PRIM* p = CollectDrawPrims(nullptr).at(0);
        EXPECT_FLOAT_EQ(p->screen[0].u, c.u0);
        EXPECT_FLOAT_EQ(p->screen[0].v, c.u0);
        EXPECT_FLOAT_EQ(p->screen[3].u, c.u1);
        EXPECT_FLOAT_EQ(p->screen[3].v, c.u1);
        // Vertex 1 is the top right corner, 10 + 64 = 74, and vertex 2 the bottom left, 20 + 64 =
        // 84.
        EXPECT_FLOAT_EQ(p->screen[1].x, 74.0f);
        EXPECT_FLOAT_EQ(p->screen[2].y, 84.0f);
        // Drops the command's texture reference before the handle goes, and leaves the list empty
        // for the next case, which again reads index 0.
        ResetDrawList(nullptr);
        ReleaseTexture(tex);
    }
}

// The array index is the vertex index: top left, top right, bottom left, bottom right. The null
// texture marks the command as plain colour.
TEST(DrawList, ColorRectTakesCornersInVertexOrder)
{
    RecordingGraphics gfx;
    const uint32_t colors[4] = {1, 2, 3, 4};
    DrawColorRect(nullptr, 0, 0, 10, 10, colors, 0, false);
    const DRAW_PRIM* p = CollectDrawPrims(nullptr).at(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->screen[i].diffuse, colors[i]);
    EXPECT_EQ(p->texture, nullptr);
}

TEST(DrawList, ClippedSpriteShiftsItsSource)
{
    RecordingGraphics gfx;
    D3DTEX_ST* tex = CreateManagedTexture(64, 64, D3DFMT_A8R8G8B8);
    // Half outside on the left: the inner half, source shifted by 16 texels.
    EXPECT_EQ(DrawTextureRectClipped(tex, -16, 0, 32, 32, 0, 0, 32, 32, 0xFFFFFFFF, 0, 0, 0, 100, 100), 1);
    // Entirely outside: nothing queued, still 1.
    EXPECT_EQ(DrawTextureRectClipped(tex, 200, 0, 32, 32, 0, 0, 32, 32, 0xFFFFFFFF, 0, 0, 0, 100, 100), 1);
    // Clipped to a width of exactly 0: still queued.
    EXPECT_EQ(DrawTextureRectClipped(tex, 100, 0, 32, 32, 0, 0, 32, 32, 0xFFFFFFFF, 1, 0, 0, 100, 100), 1);
    const auto prims = CollectDrawPrims(nullptr);
    // Three calls returned 1 but only two commands exist, so a result of 1 does not prove that
    // something was queued.
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_FLOAT_EQ(prims[0]->screen[0].x, 0.0f);
    EXPECT_FLOAT_EQ(prims[0]->screen[1].x, 16.0f);
    // The visible part starts 16 texels into the source, plus the half texel on the left: 16.5 /
    // 64. The right edge stays at source texel 32, without a half.
    EXPECT_FLOAT_EQ(prims[0]->screen[0].u, 16.5f / 64);
    EXPECT_FLOAT_EQ(prims[0]->screen[1].u, 32.0f / 64);
    // The zero-width sprite was queued on layer 1, so it comes after the one on layer 0; its left
    // and right edges coincide at x = 100.
    EXPECT_FLOAT_EQ(prims[1]->screen[0].x, prims[1]->screen[1].x);
    ResetDrawList(nullptr);
    ReleaseTexture(tex);
}

// The far corner of the rectangle is at 10 + 10 = 20 unscaled. With both switch and flag on it
// moves to 20 * 1.5 = 30 and 20 * 2 = 40, so the position is scaled as well as the size.
TEST(DrawList, ScreenScalingAppliesOnlyWithSwitchAndFlag)
{
    RecordingGraphics gfx;
    SetScreenScale(1.5f, 2.0f);
    DrawColorRectSolid(nullptr, 10, 10, 10, 10, 1, 0, true);  // switch off: unchanged
    SetScreenScaleSwitch(true);
    DrawColorRectSolid(nullptr, 10, 10, 10, 10, 2, 0, false);  // flag off: unchanged
    DrawColorRectSolid(nullptr, 10, 10, 10, 10, 3, 0, true);
    const auto prims = CollectDrawPrims(nullptr);  // last queued first
    EXPECT_FLOAT_EQ(prims[0]->screen[3].x, 30.0f);
    EXPECT_FLOAT_EQ(prims[0]->screen[3].y, 40.0f);
    EXPECT_FLOAT_EQ(prims[1]->screen[3].x, 20.0f);
    EXPECT_FLOAT_EQ(prims[2]->screen[3].x, 20.0f);
    SetScreenScale(0, 0);
}

// The blend mode is changed after the line is queued, and the command must still carry 2: the
// state is copied into it at queueing time, not looked up when the list is drawn.
TEST(DrawList, CommandsCaptureTheDrawingStateWhenQueued)
{
    RecordingGraphics gfx;
    SetDrawBlendMode(2);
    SetDrawFilterMode(5);
    DrawLine(0, 0, 10, 10, 0xFFFFFFFF, 0, false);
    SetDrawBlendMode(1);
    const DRAW_PRIM* p = CollectDrawPrims(nullptr).at(0);
    EXPECT_EQ(p->kind, DPK_SCREEN_LINE);
    EXPECT_EQ(p->blend, 2);
    EXPECT_EQ(p->filter, 5);
}
