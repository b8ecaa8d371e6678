// The batcher's keys: which neighbouring commands share a draw call, what state is sent again,
// the ring buffer's wrap, and effect tags drawn once per pass.
#include "librariesandsdks/dxtools/graphics/primlist.h"

#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

namespace {

// Queues one 8 x 8 textured quad, which shows up as 2 primitives in a draw call.
void Sprite(D3DTEX_ST* tex, int32_t layer) { DrawTextureRect(nullptr, tex, 0, 0, 8, 8, 0, 0, 8, 8, 0xFFFFFFFF, 0, layer, false); }

// Has no effect of its own, so the split in "callback between" comes from the queued command and
// not from what the callback does.
int32_t NoOp(int32_t, void*) { return 0; }

}  // namespace

// Each case queues a few commands and compares the primitive count of every draw call. Two sprites
// that share a key give one call of 4 triangles; anything that changes the key, or a state command
// or callback between them, gives separate calls of 2.
TEST(PrimBatcher, SplitsWhereTheKeyChanges)
{
    RecordingGraphics gfx;
    D3DTEX_ST* a = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    D3DTEX_ST* b = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    struct Case {
        const char* name;
        void (*queue)(D3DTEX_ST*, D3DTEX_ST*);
        std::vector<uint32_t> prims;  // primitives of each draw call
    };
    // The blend case sets mode 1 again after its last sprite, so that the cases after it do not
    // inherit mode 2.
    const Case cases[] = {
        {"same texture adjacent", [](D3DTEX_ST* a, D3DTEX_ST*) { Sprite(a, 0); Sprite(a, 1); }, {4}},
        {"other texture between",
         [](D3DTEX_ST* a, D3DTEX_ST* b) { Sprite(a, 0); Sprite(b, 1); Sprite(a, 2); }, {2, 2, 2}},
        {"line between quads",
         [](D3DTEX_ST* a, D3DTEX_ST*) { Sprite(a, 0); DrawLine(0, 0, 5, 5, 0xFFFFFFFF, 1, false); Sprite(a, 2); },
         {2, 1, 2}},
        {"blend change",
         [](D3DTEX_ST* a, D3DTEX_ST*) { Sprite(a, 0); SetDrawBlendMode(2); Sprite(a, 1); SetDrawBlendMode(1); },
         {2, 2}},
        {"state command between",
         [](D3DTEX_ST* a, D3DTEX_ST*) { Sprite(a, 0); QueueAlphaTestEnable(nullptr, 0, 1); Sprite(a, 2); },
         {2, 2}},
        {"callback between",
         [](D3DTEX_ST* a, D3DTEX_ST*) { Sprite(a, 0); QueueDrawCallback(NoOp, nullptr, 1); Sprite(a, 2); },
         {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list and the device log are both emptied first, so commands and draws of the
        // previous case are not counted in this one.
        ResetDrawList(nullptr);
        gfx.device().ClearLog();
        c.queue(a, b);
        FlushDrawList(nullptr);
        std::vector<uint32_t> prims;
        for (const auto& d : gfx.device().draws) prims.push_back(d.primCount);
        EXPECT_EQ(prims, c.prims);
    }
    // The queued commands hold texture pointers, so the list is emptied before the textures are
    // released.
    ResetDrawList(nullptr);
    ReleaseTexture(a);
    ReleaseTexture(b);
}

// Both sprites need the same state, yet it must be sent twice: the state command leaves a cleared
// key in the batcher, and the second sprite is compared with that and not with the first sprite.
TEST(PrimBatcher, AStateCommandMakesTheNextBatchSendItsStateAgain)
{
    RecordingGraphics gfx;
    D3DTEX_ST* a = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    Sprite(a, 0);
    QueueRenderState(nullptr, D3DRS_ALPHATESTENABLE, 1, 1);
    Sprite(a, 2);
    FlushDrawList(nullptr);
    // 0x1C4 is XYZRHW (0x004) + DIFFUSE (0x040) + SPECULAR (0x080) + TEX1 (0x100).
    EXPECT_EQ(gfx.device().CountCalls("SetFVF 452"), 2u);  // 0x1C4 for both batches
    EXPECT_EQ(gfx.device().CountCalls("SetTexture 0 1"), 2u);
    ASSERT_EQ(gfx.device().draws.size(), 2u);
    // Both lists start at 0 because indices count from the start of their own batch, not from the
    // start of the ring.
    EXPECT_EQ(gfx.device().draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(gfx.device().draws[1].indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    ResetDrawList(nullptr);
    ReleaseTexture(a);
}

// Blend 0 differs from the empty key's 0xFF, so ApplyBlendMode is called, but it sets nothing for
// 0. The draw therefore shows the blend states that were already in force.
TEST(PrimBatcher, BlendZeroKeepsTheFlushStartBlend)
{
    RecordingGraphics gfx;
    SetDrawBlendMode(0);
    DrawColorRectSolid(nullptr, 0, 0, 4, 4, 0xFFFFFFFF, 0, false);
    FlushDrawList(nullptr);
    ASSERT_EQ(gfx.device().draws.size(), 1u);
    EXPECT_EQ(gfx.device().draws[0].srcBlend, uint32_t(D3DBLEND_SRCALPHA));
    EXPECT_EQ(gfx.device().draws[0].destBlend, uint32_t(D3DBLEND_INVSRCALPHA));
    // Filter 0 and unknown numbers give point filtering.
    EXPECT_EQ(gfx.device().draws[0].magFilter, uint32_t(D3DTEXF_POINT));
}

// Starting from an empty ring, 5,498 quads fill 703,744 bytes; with 320 more bytes asked for, the
// next quad rewinds and closes the batch. The other 102 quads form the second draw and end at byte
// 13,056. Indices need 5,600 x 12 = 67,200 of 73,726 bytes, so only the vertex ring wraps.
TEST(PrimBatcher, NearTheBufferEndTheBatchIsDrawnAndWritingRestartsAtZero)
{
    RecordingGraphics gfx;
    D3DTEX_ST* a = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    // 704,000 bytes hold 5,500 quads of 128 bytes; the room check keeps 10 vertices free.
    for (int i = 0; i < 5600; ++i) Sprite(a, 0);
    FlushDrawList(nullptr);
    ASSERT_EQ(gfx.device().draws.size(), 2u);
    EXPECT_EQ(gfx.device().draws[0].primCount + gfx.device().draws[1].primCount, 5600u * 2);
    // A small write position shows that writing restarted at 0 instead of running on.
    EXPECT_LT(GetPrimList()->Buffer().vertexWritePos, 704000u / 2);
    ResetDrawList(nullptr);
    ReleaseTexture(a);
}

// The tagged rectangle is drawn twice, once for each pass, and the untagged one once, which makes
// three draws.
TEST(PrimBatcher, EffectTagBatchIsDrawnOncePerPass)
{
    RecordingGraphics gfx;
    plx::GfxEffectDesc desc;
    desc.techniques.push_back({"TecTwoPass", {{"", "void main(){}"}, {"", "void main(){}"}}});
    desc.parameters.push_back({"g_color", false, 4});
    plx::RegisterEffectSource("Shader/test_twopass.fx", desc);
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(CompileEffect(GetD3DDevice(), nullptr, 0, "Shader/test_twopass.fx", &effect), 1);
    // The entry is made directly (no effect file on disk in this test).
    ASSERT_EQ(CreateEffectEntry(nullptr, 5, nullptr), 5);
    CEffectTechniqueEntry* entry = GetEffectTechniqueEntry(5);
    // A flush takes the effect from the holder and the technique from the tag, so both are filled
    // in by hand before a tag is made from the same technique name.
    entry->holder->effect = effect;
    entry->technique = effect->GetTechniqueByName("TecTwoPass");
    entry->techniqueName = "TecTwoPass";

    CDxEffTag* tag = CDxEffTag::CreateByName("TecTwoPass");
    ASSERT_NE(tag, nullptr);
    const float color[4] = {1, 0.5f, 0.25f, 1};
    tag->SetValue("g_color", color, 4);
    DrawColorRectSolid(nullptr, 0, 0, 4, 4, 0xFFFFFFFF, 0, false);
    // The first rectangle was queued while the tag was current; clearing it here leaves the second
    // one without an effect.
    ClearCurrentEffectTag();
    DrawColorRectSolid(nullptr, 0, 0, 4, 4, 0xFFFFFFFF, 1, false);
    FlushDrawList(nullptr);
    ASSERT_EQ(gfx.device().draws.size(), 3u);
    EXPECT_EQ(gfx.device().draws[0].effect, effect);
    EXPECT_EQ(gfx.device().draws[0].pass, 0u);
    EXPECT_EQ(gfx.device().draws[1].pass, 1u);
    EXPECT_EQ(gfx.device().draws[2].effect, nullptr);
    // The value was set on the tag and is read back from the effect, which shows that the flush
    // passed the tag's parameters on.
    EXPECT_EQ(effect->ParameterFloats(effect->GetParameterByName("g_color"))[1], 0.5f);
    ResetDrawList(nullptr);
    FreeEffectTechniques();
}
