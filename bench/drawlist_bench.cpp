// Queue and flush 2,000 sprites a frame across layers, textures, blend modes and two shader
// techniques on the GL device (llvmpipe when headless). Reports the CPU time of queue + flush,
// the draw calls of a frame and the number of distinct state keys they came from.
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kSprites = 2000;
constexpr int kLayers = 4;
constexpr int kTextures = 8;

// Each iteration queues 4 * 8 = 32 runs of 2000 / 32 = 62 sprites, so integer division makes it
// 1984 in all, then flushes them. The setup and the release of device, effect and textures stay
// outside the timing.
void BM_QueueAndFlushSprites(benchmark::State& state)
{
    // SDL reads this hint when its video part starts, so it is set before the device is created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!CreateDirect3D() || !InitGraphicsDevice(GraphicsDeviceSettings{})) {
        state.SkipWithError("no GL device");
        return;
    }
    InitDefaultDrawList();
    plx::GfxEffectDesc desc;
    desc.techniques = {{"TecBenchTint", {{"", R"(#version 330 core
in vec4 v_diffuse; in vec2 v_uv; uniform sampler2D u_tex; uniform vec4 g_tint; out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_diffuse * g_tint; })"}}}};
    desc.parameters = {{"g_tint", false, 4}};
    // The source is registered under the same name the compile call below asks for, so this has to
    // come first.
    plx::RegisterEffectSource("bench/tint.fx", desc);
    ID3DXEffect* effect = nullptr;
    CompileEffect(GetD3DDevice(), nullptr, 0, "bench/tint.fx", &effect);
    CreateEffectEntry(nullptr, 1, nullptr);
    CEffectTechniqueEntry* entry = GetEffectTechniqueEntry(1);
    // The entry is filled by hand with the compiled effect. Its technique name is the one the tag
    // is created by in the loop, and a null effect leaves the technique at 0.
    entry->holder->effect = effect;
    entry->technique = effect ? effect->GetTechniqueByName("TecBenchTint") : 0;
    entry->techniqueName = "TecBenchTint";

    std::vector<D3DTEX_ST*> textures;
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
    // The last argument is the row pitch in bytes: 64 pixels of 4 bytes are 256.
    for (int i = 0; i < kTextures; ++i) textures.push_back(CreateTextureFromPixels(64, 64, D3DFMT_A8R8G8B8, pixels.data(), 256));

    std::set<std::tuple<int, int, int, int>> keys;
    uint32_t drawCalls = 0;
    for (auto _ : state) {
        ResetDrawList(nullptr);
        EndFrameEffectTags();
        keys.clear();
        // Sprites come in runs, as a screen or a character queues its parts.
        int n = 0;
        for (int layer = 0; layer < kLayers; ++layer) {
            for (int t = 0; t < kTextures; ++t) {
                // Textures 3 and 7 are tinted. Blend mode follows the texture's parity, 1 for even
                // and 2 for odd, so both tinted runs use mode 2.
                const bool tinted = (t % 4) == 3;
                const int blend = (t % 2) + 1;
                if (tinted) {
                    CDxEffTag* tag = CDxEffTag::CreateByName("TecBenchTint");
                    const float tint[4] = {1, 0.5f, 0.5f, 1};
                    if (tag) tag->SetValue("g_tint", tint, 4);
                }
                SetDrawBlendMode(uint8_t(blend));
                const int run = kSprites / (kLayers * kTextures);
                for (int i = 0; i < run; ++i, ++n)
                    DrawTextureRect(nullptr, textures[size_t(t)], (n * 37) % 1200, (n * 53) % 680, 64, 64, 0, 0, 64, 64,
                                    0xFFFFFFFFu, 0, layer * 10, false);
                // Layer and texture already differ for each run, so a frame ends with 32 keys.
                keys.insert({layer, t, blend, tinted ? 1 : 0});
                // Drops the tint after its run; otherwise the untinted run of texture 4 would be
                // queued with the tag set for texture 3.
                ClearCurrentEffectTag();
            }
        }
        // Cleared just before the flush, so the count read after it belongs to this frame alone.
        GetD3DDevice()->ClearDrawCallCount();
        FlushDrawList(nullptr);
        drawCalls = GetD3DDevice()->DrawCallCount();
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["state_keys"] = double(keys.size());
    // With 32 keys the limit is 64 draw calls for 1984 sprites, so the run is reported as an error
    // if the flush does not batch them. The count checked is that of the last iteration.
    if (drawCalls > 2 * keys.size()) state.SkipWithError("more draw calls than twice the state keys");

    // The queue is emptied before the textures it was given are released, and the device goes last
    // because the textures were made while it was up.
    ResetDrawList(nullptr);
    EndFrameEffectTags();
    for (D3DTEX_ST* t : textures) ReleaseTexture(t);
    ShutdownDefaultDrawList();
    ShutdownDirect3D();
}
BENCHMARK(BM_QueueAndFlushSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
