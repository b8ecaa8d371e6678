#include "code/fbxex/fbxexrender.h"

#include <gtest/gtest.h>

#include <cstring>

#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/fbxexwriter.h"
#include "tools/sample_stage.h"

namespace {

FbxExWriterVertex Corner(float x, float y, float u, float v)
{
    FbxExWriterVertex c;
    c.x = x;
    c.y = y;
    c.u = u;
    c.v = v;
    return c;
}

// Root 0 -> plain node 1 (moved by x 10) -> mesh 2 (textured) and its sibling mesh 3 (no
// texture, additive, two frames: y 0 then y 5).
FbxExWriterModel TreeModel()
{
    FbxExWriterModel model;
    model.textures = {"tex.png", "missing.png"};
    model.materials = {{"textured", 0, {1, 1, 1, 1}}, {"plain", -1, {0, 1, 0, 1}}, {"notex", 1, {1, 0, 0, 1}}};
    model.nodes.resize(2);
    model.nodes[0].firstChild = 1;
    model.nodes[1].track = {FbxExTranslation(10, 0, 0)};
    const int32_t a = model.AddQuad(Corner(-1, -1, 0, 1), Corner(-1, 1, 0, 0), Corner(1, 1, 1, 0), Corner(1, -1, 1, 1), 0);
    const int32_t b = model.AddQuad(Corner(-1, -1, 0, 1), Corner(-1, 1, 0, 0), Corner(1, 1, 1, 0), Corner(1, -1, 1, 1), 1);
    model.nodes[1].firstChild = a;
    model.nodes[static_cast<size_t>(a)].nextSibling = b;
    auto& meshB = model.nodes[static_cast<size_t>(b)];
    meshB.blendMode = 1;
    meshB.track = {FbxExTranslation(0, 0, 3), FbxExTranslation(0, 5, 3)};
    meshB.groups.push_back({2, {0, 1, 2}});  // a material whose texture failed to load
    return model;
}

struct Loaded {
    CFbxExp_Scene scene;
    explicit Loaded(const FbxExWriterModel& model) { scene.LoadFromMemory(WriteFbxEx(model)); }
};

TEST(FbxExRenderer, WalksTheTreeWithTechniquesWorldMatricesAndFilter)
{
    RecordingGraphics graphics;
    ASSERT_EQ(LoadFbxShader(), 1);
    CFbxExpShader& shader = GetFbxExpShader();
    Loaded model(TreeModel());
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    r.Reset();
    r.SetScene(&model.scene);
    r.SetDevice(GetD3DDevice());
    const uint32_t white = 0xFFFFFFFFu;
    D3DTEX_ST* texture = CreateTextureFromPixels(1, 1, D3DFMT_A8R8G8B8, &white, 4);
    r.textures = {texture, nullptr};

    graphics.device().ClearLog();
    r.Draw();
    // The view of a reset renderer: 1024 x 512 from the target's corner.
    EXPECT_EQ(graphics.device().viewport.Width, 1024u);
    EXPECT_EQ(graphics.device().viewport.Height, 512u);
    EXPECT_EQ(graphics.device().viewport.X, 0u);
    auto& draws = graphics.device().draws;
    ASSERT_EQ(draws.size(), 3u);  // mesh 2's group, mesh 3's two groups
    EXPECT_EQ(draws[0].technique, shader.techniques[CFbxExpShader::kEasy]);
    EXPECT_EQ(draws[0].destBlend, uint32_t(D3DBLEND_INVSRCALPHA));
    // Texture -1 keeps the technique and texture in force.
    EXPECT_EQ(draws[1].technique, shader.techniques[CFbxExpShader::kEasy]);
    EXPECT_NE(draws[1].texture, nullptr);
    EXPECT_EQ(draws[1].destBlend, uint32_t(D3DBLEND_ONE));  // additive mesh
    EXPECT_EQ(draws[2].technique, shader.techniques[CFbxExpShader::kNoTexture]);
    EXPECT_EQ(draws[2].texture, nullptr);
    EXPECT_EQ(draws[0].primCount, 2u);
    EXPECT_EQ(draws[0].stride, 36u);
    // The last mesh's world: its own track after its parent's, with z mirrored.
    EXPECT_FLOAT_EQ(r.world.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(r.world.m[3][2], -3.0f);
    EXPECT_FLOAT_EQ(r.world.m[2][2], -1.0f);

    r.AdvanceFrame();
    graphics.device().ClearLog();
    r.SetNodeFilter(3);
    r.Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(r.world.m[3][0], 10.0f);  // the parent's track still applies
    EXPECT_FLOAT_EQ(r.world.m[3][1], 5.0f);   // frame 1 of two
    r.SetNodeFilter(-1);

    float fog[2];
    ComputeFogCoord(1, 0.0f, 0.0f, fog);
    EXPECT_FLOAT_EQ(fog[0], 1.0f);
    EXPECT_FLOAT_EQ(fog[1], -100.0f);
    ComputeFogCoord(1, 100.0f, 300.0f, fog);
    EXPECT_FLOAT_EQ(fog[0], 1.5f);
    EXPECT_FLOAT_EQ(fog[1], -1.0f / 200.0f);
    ComputeFogCoord(0, 100.0f, 300.0f, fog);
    EXPECT_FLOAT_EQ(fog[0], 0.0f);
    EXPECT_FLOAT_EQ(fog[1], 0.01f);

    r.ReleaseTextures();
    r.Reset();
    ReleaseFbxShader();
}

// The model shader's effect joins the device-loss list while it lives: once however often it is
// loaded, through a device reset, and gone when it is released.
TEST(FbxExRenderer, ShaderEffectJoinsAndLeavesTheDeviceLossList)
{
    RecordingGraphics graphics;
    DxLostResList& list = DxLostResList::Instance();
    const size_t before = list.Count();
    ASSERT_EQ(LoadFbxShader(), 1);
    ASSERT_EQ(LoadFbxShader(), 1);
    EXPECT_EQ(list.Count(), before + 1);
    EXPECT_EQ(ResetDirect3DDevice(), 1);
    EXPECT_TRUE(GetFbxExpShader().loaded);
    EXPECT_EQ(list.Count(), before + 1);
    ReleaseFbxShader();
    EXPECT_EQ(list.Count(), before);
    ReleaseFbxShader();
    EXPECT_EQ(list.Count(), before);
}

TEST(FbxExRenderer, StageFrameOnTheGlDevice)
{
    GlGraphics gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no GL device";
    ASSERT_EQ(LoadFbxShader(), 1);
    // One red quad, textured grey, 210 units in front of the camera (fog "off" is a fog factor
    // of 0.01 a unit, so it leaves the colours alone beyond 100 units); moved away at frame 1.
    FbxExWriterModel model;
    model.textures = {"grey.png"};
    model.materials = {{"m", 0, {1, 0, 0, 1}}};
    model.nodes.resize(1);
    const int32_t q = model.AddQuad(Corner(-90, -90, 0, 1), Corner(-90, 90, 0, 0), Corner(90, 90, 1, 0), Corner(90, -90, 1, 1), 0);
    model.nodes[0].firstChild = q;
    model.nodes[static_cast<size_t>(q)].track = {FbxExTranslation(0, 0, 200), FbxExTranslation(1000, 0, 200)};
    Loaded loaded(model);
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    r.Reset();
    r.SetScene(&loaded.scene);
    const uint32_t grey = 0xFF808080u;
    r.textures = {CreateTextureFromPixels(1, 1, D3DFMT_A8R8G8B8, &grey, 4)};

    SetCamera(64.0f, 64.0f, 1.3962634f);
    SetStage3DFog(0, 0.0f, 0.0f, nullptr);
    // Frames that are not counted (a paused battle) keep the animation where it is.
    DrawStage3DFrame(false, false);
    auto centre = gl.Pixel(32, 32);
    EXPECT_NEAR(centre.r, 128, 2);
    EXPECT_NEAR(centre.g, 0, 2);
    auto corner = gl.Pixel(1, 1);
    EXPECT_EQ(corner.g, 0x64);  // the clear colour around it

    // Fog start = end = 0 fogs everything at the camera distance into the fog colour.
    const float blue[4] = {0, 0, 1, 1};
    SetStage3DFog(1, 0.0f, 0.0f, blue);
    DrawStage3DFrame(false, false);
    centre = gl.Pixel(32, 32);
    EXPECT_NEAR(centre.b, 255, 2);
    EXPECT_NEAR(centre.r, 0, 2);
    SetStage3DFog(0, 0.0f, 0.0f, nullptr);

    // A counted frame draws the current animation frame, then moves on to the next.
    DrawStage3DFrame(false, true);
    EXPECT_EQ(r.frame, 1u);
    DrawStage3DFrame(false, true);
    centre = gl.Pixel(32, 32);
    EXPECT_EQ(centre.g, 0x64);  // moved away by its track

    r.ReleaseTextures();
    r.Reset();
    ReleaseFbxShader();
}

// The 3-D frame maps the model onto the camera's size from the target's top-left corner: a
// 32 x 32 camera on a 64 x 64 target draws the centred quad around (16, 16) and leaves the
// target's centre in the clear colour.
TEST(FbxExRenderer, StageFrameDrawsIntoTheCameraSizedViewport)
{
    GlGraphics gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no GL device";
    ASSERT_EQ(LoadFbxShader(), 1);
    FbxExWriterModel model;
    model.textures = {"grey.png"};
    model.materials = {{"m", 0, {1, 0, 0, 1}}};
    model.nodes.resize(1);
    const int32_t q = model.AddQuad(Corner(-90, -90, 0, 1), Corner(-90, 90, 0, 0), Corner(90, 90, 1, 0), Corner(90, -90, 1, 1), 0);
    model.nodes[0].firstChild = q;
    model.nodes[static_cast<size_t>(q)].track = {FbxExTranslation(0, 0, 200)};
    Loaded loaded(model);
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    r.Reset();
    r.SetScene(&loaded.scene);
    const uint32_t grey = 0xFF808080u;
    r.textures = {CreateTextureFromPixels(1, 1, D3DFMT_A8R8G8B8, &grey, 4)};

    SetCamera(32.0f, 32.0f, 1.3962634f);
    SetStage3DFog(0, 0.0f, 0.0f, nullptr);
    DrawStage3DFrame(false, true);
    const auto inView = gl.Pixel(16, 16);
    EXPECT_NEAR(inView.r, 128, 2);
    EXPECT_NEAR(inView.g, 0, 2);
    EXPECT_EQ(gl.Pixel(32, 32).g, 0x64);  // outside the view: the clear colour
    EXPECT_EQ(gl.Pixel(48, 48).g, 0x64);

    SetCamera(64.0f, 64.0f, 1.3962634f);
    r.ReleaseTextures();
    r.Reset();
    ReleaseFbxShader();
}

}  // namespace

namespace {

TEST(FbxExRenderer, SampleStageShowsTexturedFoggedShapesAndItsMovingNode)
{
    TempDataFolder data;
    data.WriteBytes("bg/BG01/bg.fbx.bin", WriteFbxEx(BuildSampleStageModel(0xFFFFFFFFu)));
    for (auto& [name, bytes] : BuildSampleStageTextures()) data.WriteBytes("bg/BG01/" + name, bytes);
    GlGraphics gl(320, 180);
    if (!gl.ok()) GTEST_SKIP() << "no GL device";
    ASSERT_EQ(LoadFbxShader(), 1);
    ASSERT_EQ(LoadModelScene("bg/BG01/bg.fbx"), 1);
    CFbxExp_Renderer& r = GetFbxExpRenderer();
    ASSERT_NE(GetCurrentModelScene(), nullptr);
    ASSERT_EQ(GetCurrentModelScene()->nodes.size(), 9u);
    EXPECT_EQ(r.folder, "bg/BG01");
    ASSERT_EQ(r.textures.size(), 2u);
    EXPECT_NE(r.textures[0], nullptr);
    EXPECT_NE(r.textures[1], nullptr);

    SetCamera(320.0f, 180.0f, 1.3962634f);
    auto frame = [&](uint32_t f, int32_t fog) {
        r.frame = f;
        const float colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        SetStage3DFog(fog, 100.0f, 1000.0f, colour);
        DrawStage3DFrame(false, true);
    };
    frame(0, 0);
    const auto sky = gl.Pixel(160, 10);
    const auto ground = gl.Pixel(160, 175);
    EXPECT_GT(sky.b, sky.r);  // the sky texture's blue
    EXPECT_GT(ground.g, ground.b);  // the ground texture's green
    // The moving box crosses the row at the height of its centre.
    auto row = [&] {
        std::vector<int> values;
        for (int x = 0; x < 320; x += 2) {
            const auto p = gl.Pixel(x, 128);
            values.push_back(p.r << 16 | p.g << 8 | p.b);
        }
        return values;
    };
    const std::vector<int> first = row();

    frame(0, 1);
    const auto foggedSky = gl.Pixel(160, 10);
    EXPECT_GT(foggedSky.r, sky.r + 30);  // pulled toward the magenta fog
    frame(15, 0);
    const std::vector<int> moved = row();
    int changed = 0;
    for (size_t i = 0; i < first.size(); ++i) changed += first[i] != moved[i] ? 1 : 0;
    EXPECT_GT(changed, 10);
    frame(60, 0);
    EXPECT_EQ(row(), first);  // 60 frames loop back to frame 0

    ReleaseModelScene();
    EXPECT_EQ(GetCurrentModelScene(), nullptr);
    ReleaseFbxShader();
}

}  // namespace
