#include "code/fbxex/fbxexscene.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/bytestream.h"
#include "tools/fbxexwriter.h"

using bytes::ByteWriter;

namespace {

// A model written from the layout by hand: one texture "//tex/a.png", one material on it, a root
// with one mesh child (a single triangle) and a plain sibling, and one track of two frames.
std::vector<uint8_t> HandModel()
{
    ByteWriter out;
    out.fixed_string("fbxex", 16);
    out.zeros(4);
    out.i32le(1);
    out.fixed_string("//tex/a.png", 128);
    out.zeros(4);
    out.i32le(1);
    out.fixed_string("/mat", 128);
    out.i32le(-1);
    out.i32le(0);
    for (float f : {0.5f, 0.25f, 1.0f, 1.0f}) out.f32le(f);  // diffuse
    out.zeros(16);
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) out.f32le(f);  // specular
    out.zeros(16);
    out.f32le(8.0f);
    out.zeros(4);
    out.i32le(3);
    // root
    out.zeros(4);
    out.i32le(0);
    out.i32le(1);
    out.i32le(0);
    // mesh
    out.zeros(4);
    out.i32le(1);
    out.i32le(0);
    out.i32le(2);
    out.i32le(1);  // additive
    out.zeros(4);
    for (int i = 0; i < 16; ++i) out.f32le(i % 5 == 0 ? 1.0f : 0.0f);
    out.i32le(3);
    for (int v = 0; v < 3; ++v) {
        for (float f : {float(v), 2.0f, 3.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.25f}) out.f32le(f);
    }
    out.i32le(1);
    out.i32le(0);
    out.i32le(3);
    for (int i : {0, 1, 2}) out.i32le(i);
    // plain sibling
    out.zeros(4);
    out.i32le(7);
    out.i32le(0);
    out.i32le(0);
    out.zeros(4);
    out.i32le(2);
    out.i32le(0);  // the root's track: no frames
    out.i32le(2);
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 16; ++i) out.f32le(i == 12 ? float(f + 1) : (i % 5 == 0 ? 1.0f : 0.0f));
    return out.take();
}

TEST(FbxExScene, ReadsAModelWrittenFromTheLayout)
{
    const std::vector<uint8_t> bytes = HandModel();
    CFbxExp_Scene scene;
    ASSERT_EQ(scene.LoadFromMemory(bytes), 1);
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(scene.textures[0]->name, "tex/a.png");
    ASSERT_EQ(scene.materials.size(), 1u);
    EXPECT_EQ(scene.materials[0]->name, "mat");
    EXPECT_EQ(scene.materials[0]->texture, 0);
    EXPECT_FLOAT_EQ(scene.materials[0]->diffuse[1], 0.25f);
    EXPECT_FLOAT_EQ(scene.materials[0]->specular[3], 0.4f);
    EXPECT_FLOAT_EQ(scene.materials[0]->power, 8.0f);
    ASSERT_EQ(scene.nodes.size(), 3u);
    EXPECT_EQ(scene.nodes[0]->FirstChild(), scene.nodes[1].get());
    EXPECT_EQ(scene.nodes[1]->NextSibling(), scene.nodes[2].get());
    EXPECT_EQ(scene.nodes[2]->NextSibling(), nullptr);
    EXPECT_EQ(scene.nodes[2]->kind, 0);
    ASSERT_EQ(scene.nodes[1]->kind, 1);
    const auto& mesh = static_cast<const CFbxExp_Mesh&>(*scene.nodes[1]);
    EXPECT_EQ(mesh.blendMode, 1);
    ASSERT_EQ(mesh.drawVertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.drawVertices[2].x, 2.0f);
    EXPECT_FLOAT_EQ(mesh.drawVertices[0].v, 0.75f);  // drawn with 1 - v
    EXPECT_EQ(mesh.drawVertices[0].color, 0xFFFF7F00u);
    ASSERT_EQ(mesh.groupIndices.size(), 1u);
    EXPECT_EQ(mesh.groupIndices[0], (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(scene.anime.Matrix(0, 5), nullptr);
    EXPECT_EQ(scene.anime.Matrix(-1, 0), nullptr);
    EXPECT_EQ(scene.anime.Matrix(2, 0), nullptr);
    EXPECT_FLOAT_EQ(scene.anime.Matrix(1, 0)->m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(scene.anime.Matrix(1, 3)->m[3][0], 2.0f);  // frame 3 of 2 wraps to 1

    // Every cut of the file is refused as a whole: an empty scene, no read past the end.
    for (size_t size = 6; size < bytes.size(); ++size) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        CFbxExp_Scene partial;
        partial.LoadFromMemory(cut);
        EXPECT_TRUE(partial.nodes.empty() && partial.textures.empty() && partial.materials.empty()) << size;
    }
    std::vector<uint8_t> wrong = bytes;
    wrong[0] = 'F';
    EXPECT_EQ(scene.LoadFromMemory(wrong), 0);
    EXPECT_TRUE(scene.nodes.empty());
}

TEST(FbxExScene, WriterRoundTripAndBadIndices)
{
    FbxExWriterModel model;
    model.textures = {"a.png"};
    model.materials = {{"good", 0}, {"badtex", 5}, {"none", -1}};
    model.nodes.push_back({});
    FbxExWriterVertex a, b, c, d;
    b.x = 1;
    c.x = 1;
    c.y = 1;
    d.y = 1;
    const int32_t quad = model.AddQuad(a, b, c, d, 0);
    model.nodes[0].firstChild = quad;
    auto& mesh = model.nodes[static_cast<size_t>(quad)];
    mesh.groups.push_back({1, {0, 1, 2}});   // texture index out of range
    mesh.groups.push_back({9, {0, 1, 2}});   // material out of range
    mesh.groups.push_back({2, {0, 1, 4}});   // vertex out of range
    mesh.groups.push_back({2, {2, 3, 0}});   // kept: no texture
    mesh.track = {FbxExTranslation(0, 0, 0)};
    // A sibling cycle: 1 -> 2 -> 3 -> 2, and a child link out of range.
    model.nodes[static_cast<size_t>(quad)].nextSibling = 2;
    model.nodes.push_back({});
    model.nodes.push_back({});
    model.nodes[2].nextSibling = 3;
    model.nodes[3].nextSibling = 2;
    model.nodes[3].firstChild = 40;

    CFbxExp_Scene scene;
    ASSERT_EQ(scene.LoadFromMemory(WriteFbxEx(model)), 1);
    ASSERT_EQ(scene.nodes.size(), 4u);
    const auto& read = static_cast<const CFbxExp_Mesh&>(*scene.nodes[1]);
    ASSERT_EQ(read.groups.size(), 2u);
    EXPECT_EQ(read.groups[0]->material, 0);
    EXPECT_EQ(read.groups[1]->material, 2);
    EXPECT_EQ(read.groupIndices[1], (std::vector<uint32_t>{2, 3, 0}));
    EXPECT_EQ(scene.nodes[3]->nextSibling, 0);  // the link back to 2 is cut
    EXPECT_EQ(scene.nodes[3]->firstChild, 0);
    EXPECT_EQ(scene.nodes[2]->nextSibling, 3);
    EXPECT_EQ(scene.anime.tracks.size(), 4u);
    EXPECT_NE(scene.anime.Matrix(1, 59), nullptr);
}

}  // namespace
