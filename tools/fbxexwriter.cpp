/*
 * Serialises a model into one byte stream: textures, materials, nodes, then the nodes' matrix
 * tracks. Each section opens with four zero bytes and a count. Cross-references are plain indices
 * written as given, so the caller must keep them in step with the order of the lists.
 */
#include "tools/fbxexwriter.h"

#include "base/bytestream.h"

using bytes::ByteWriter;

namespace {

void Colour(ByteWriter& out, const std::array<float, 4>& c)
{
    for (float v : c) out.f32le(v);
}

void Matrix(ByteWriter& out, const FbxExWriterMatrix& m)
{
    for (float v : m) out.f32le(v);
}

}  // namespace

FbxExWriterMatrix FbxExIdentity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

FbxExWriterMatrix FbxExTranslation(float x, float y, float z)
{
    // In row-major order elements 12 to 14 are the start of the fourth row, the place of the
    // translation when points are row vectors.
    FbxExWriterMatrix m = FbxExIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

int32_t FbxExWriterModel::AddQuad(const FbxExWriterVertex& a, const FbxExWriterVertex& b, const FbxExWriterVertex& c,
                                  const FbxExWriterVertex& d, int32_t material)
{
    // The node's links stay 0; the caller uses the returned index to hook it into the tree.
    FbxExWriterNode node;
    node.mesh = true;
    node.vertices = {a, b, c, d};
    // Both triangles share the diagonal a-c and keep the winding of the corners.
    node.groups.push_back({material, {0, 1, 2, 0, 2, 3}});
    nodes.push_back(std::move(node));
    return static_cast<int32_t>(nodes.size() - 1);
}

std::vector<uint8_t> WriteFbxEx(const FbxExWriterModel& model)
{
    ByteWriter out;
    out.fixed_string("fbxex", 16);
    out.zeros(4);
    out.i32le(static_cast<int32_t>(model.textures.size()));
    for (const std::string& t : model.textures) out.fixed_string(t, 128);

    out.zeros(4);
    out.i32le(static_cast<int32_t>(model.materials.size()));
    for (const FbxExWriterMaterial& m : model.materials) {
        out.fixed_string(m.name, 128);
        out.i32le(-1);
        out.i32le(m.texture);
        Colour(out, m.diffuse);
        // The material type has no field for this colour; zeros hold its place so that the later
        // fields stay in position.
        Colour(out, {0, 0, 0, 0});
        Colour(out, m.specular);
        Colour(out, {0, 0, 0, 0});
        out.f32le(m.power);
    }

    out.zeros(4);
    out.i32le(static_cast<int32_t>(model.nodes.size()));
    for (const FbxExWriterNode& n : model.nodes) {
        out.zeros(4);
        out.i32le(n.mesh ? 1 : 0);
        out.i32le(n.firstChild);
        out.i32le(n.nextSibling);
        // A node without a mesh ends after its links; vertices or groups set on it are not
        // written.
        if (!n.mesh) continue;
        out.i32le(n.blendMode);
        out.zeros(4);
        Matrix(out, FbxExIdentity());
        out.i32le(static_cast<int32_t>(n.vertices.size()));
        for (const FbxExWriterVertex& v : n.vertices) {
            // Position, normal, colour and texture coordinates: 12 floats, 48 bytes a vertex.
            for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.r, v.g, v.b, v.a, v.u, v.v}) out.f32le(f);
        }
        out.i32le(static_cast<int32_t>(n.groups.size()));
        for (const FbxExWriterGroup& g : n.groups) {
            out.i32le(g.material);
            out.i32le(static_cast<int32_t>(g.indices.size()));
            for (int32_t i : g.indices) out.i32le(i);
        }
    }

    out.zeros(4);
    out.i32le(static_cast<int32_t>(model.nodes.size()));
    // Tracks carry no node number and are matched by order, so a node without frames still writes
    // its count of 0.
    for (const FbxExWriterNode& n : model.nodes) {
        out.i32le(static_cast<int32_t>(n.track.size()));
        for (const FbxExWriterMatrix& m : n.track) Matrix(out, m);
    }
    return out.take();
}
