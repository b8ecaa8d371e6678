/*
 * Turns the bytes of a model file into a scene that can be drawn by index without further checks.
 * A load empties the target scene, tests the magic, reads textures, materials, nodes and tracks
 * strictly in file order, then repairs the result by dropping bad groups and cutting bad links.
 * Counts are compared with the bytes left before storage is sized from them, so a corrupt count
 * ends the read instead of causing a huge allocation. A read that fails midway empties the scene
 * again, so callers see a whole model or none.
 */
#include "code/fbxex/fbxexscene.h"

#include <cstring>
#include <optional>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

using bytes::ByteReader;

namespace {

// The array's size is 6, so the comparison in LoadFromMemory covers the terminating NUL as well as
// the five letters.
constexpr char kMagic[] = "fbxex";
constexpr size_t kHeaderBytes = 16;
// The smallest node: four words. A mesh node goes on with its mesh block, so this serves only as a
// lower bound when the node count is checked.
constexpr size_t kNodeBytes = 16;
constexpr size_t kMeshFixedBytes = 4 + 4 + kFbxExMatrixBytes + 4 + 4;
constexpr size_t kGroupFixedBytes = 8;

// Not owned: nothing here deletes it, so whoever sets it must keep the scene alive until it is
// replaced or set to null.
CFbxExp_Scene* LoadScene = nullptr;

std::string StripLeadingSlashes(std::string text)
{
    const size_t first = text.find_first_not_of('/');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// A chunk's count, refused when negative or when its records (each at least `minRecord` bytes)
// cannot fit in what is left of the file.
std::optional<uint32_t> ReadCount(ByteReader& in, size_t minRecord)
{
    in.skip(4);
    const int32_t count = in.i32le();
    if (!in.ok() || count < 0) return std::nullopt;
    // The product is taken in 64 bits so that a large count cannot wrap and pass. Three 128-byte
    // names, for example, need 384 bytes left.
    if (static_cast<uint64_t>(count) * minRecord > in.remaining()) return std::nullopt;
    return static_cast<uint32_t>(count);
}

void ReadColour(ByteReader& in, float (&colour)[4])
{
    for (float& c : colour) c = in.f32le();
}

D3DXMATRIX ReadMatrix(ByteReader& in)
{
    D3DXMATRIX m{};
    for (auto& row : m.m)
        for (float& v : row) v = in.f32le();
    return m;
}

uint32_t ChannelByte(float c, int shift)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. Going through a signed
    // integer keeps negative input away from a direct float-to-unsigned conversion, and the mask
    // keeps an out-of-range channel from spilling into its neighbours; it wraps rather than
    // clamps, so 2.0 gives 510 and then 254.
    return (static_cast<uint32_t>(static_cast<int32_t>(c * 255.0f)) & 0xFFu) << shift;
}

CFbxExp_DrawVertex ToDrawVertex(const CFbxExp_Vertex& v)
{
    CFbxExp_DrawVertex d{};
    d.x = v.position[0];
    d.y = v.position[1];
    d.z = v.position[2];
    d.nx = v.normal[0];
    d.ny = v.normal[1];
    d.nz = v.normal[2];
    // File order is red, green, blue, alpha; the shifts reorder it to ARGB, so opaque red (1, 0,
    // 0, 1) becomes 0xFFFF0000.
    d.color = ChannelByte(v.color[0], 16) | ChannelByte(v.color[1], 8) | ChannelByte(v.color[2], 0) |
              ChannelByte(v.color[3], 24);
    d.u = v.uv[0];
    d.v = 1.0f - v.uv[1];
    return d;
}

bool ReadMesh(ByteReader& in, CFbxExp_Mesh& mesh)
{
    // Covers the words and the matrix up to the vertex count, which are then read without a check
    // of their own.
    if (!in.has(kMeshFixedBytes)) return false;
    mesh.blendMode = in.i32le();
    mesh.spare = in.i32le();
    mesh.local = ReadMatrix(in);
    const int32_t vertexCount = in.i32le();
    if (vertexCount < 0 || static_cast<uint64_t>(vertexCount) * kFbxExVertexBytes > in.remaining()) return false;
    mesh.vertices.resize(static_cast<size_t>(vertexCount));
    for (CFbxExp_Vertex& v : mesh.vertices) {
        for (float& f : v.position) f = in.f32le();
        for (float& f : v.normal) f = in.f32le();
        for (float& f : v.color) f = in.f32le();
        for (float& f : v.uv) f = in.f32le();
        mesh.drawVertices.push_back(ToDrawVertex(v));
    }
    const int32_t groupCount = in.i32le();
    // Each group takes at least 8 bytes, its material and its index count; the indices themselves
    // are checked per group below.
    if (!in.ok() || groupCount < 0 || static_cast<uint64_t>(groupCount) * kGroupFixedBytes > in.remaining()) return false;
    for (int32_t g = 0; g < groupCount; ++g) {
        auto group = std::make_unique<CFbxExp_MaterialIndex>();
        group->material = in.i32le();
        const int32_t k = in.i32le();
        if (!in.ok() || k < 0 || static_cast<uint64_t>(k) * 4 > in.remaining()) return false;
        group->indices.resize(static_cast<size_t>(k));
        for (uint32_t& i : group->indices) i = in.u32le();
        mesh.groups.push_back(std::move(group));
    }
    return in.ok();
}

bool ReadFile(ByteReader& in, CFbxExp_Scene& scene)
{
    // The texture chunk starts right after the 16-byte header: unread word at 16, count at 20,
    // first name at 24.
    in.seek(kHeaderBytes);
    const auto textureCount = ReadCount(in, kFbxExNameBytes);
    if (!textureCount) return false;
    for (uint32_t i = 0; i < *textureCount; ++i) {
        auto t = std::make_unique<CFbxExp_Texture>();
        t->index = static_cast<int32_t>(i);
        t->name = StripLeadingSlashes(in.fixed_string(kFbxExNameBytes));
        scene.textures.push_back(std::move(t));
    }

    // A material's 204 bytes are 128 of name, 8 for two texture numbers, 64 for four colours and 4
    // for the power.
    const auto materialCount = ReadCount(in, kFbxExMaterialBytes);
    if (!materialCount) return false;
    for (uint32_t i = 0; i < *materialCount; ++i) {
        auto m = std::make_unique<CFbxExp_Material>();
        m->name = StripLeadingSlashes(in.fixed_string(kFbxExNameBytes));
        m->secondTexture = in.i32le();
        m->texture = in.i32le();
        ReadColour(in, m->diffuse);
        ReadColour(in, m->color2);
        ReadColour(in, m->specular);
        ReadColour(in, m->color4);
        m->power = in.f32le();
        scene.materials.push_back(std::move(m));
    }

    const auto nodeCount = ReadCount(in, kNodeBytes);
    if (!nodeCount) return false;
    for (uint32_t i = 0; i < *nodeCount; ++i) {
        in.skip(4);
        const int32_t kind = in.i32le();
        const int32_t firstChild = in.i32le();
        const int32_t nextSibling = in.i32le();
        if (!in.ok()) return false;
        std::unique_ptr<CFbxExp_Node> node;
        if (kind == 1) {
            auto mesh = std::make_unique<CFbxExp_Mesh>();
            if (!ReadMesh(in, *mesh)) return false;
            node = std::move(mesh);
        } else {
            node = std::make_unique<CFbxExp_Node>();
        }
        // Any other kind is stored as 0, so kind 1 guarantees that the object is a mesh;
        // DropBadGroups relies on this for its cast.
        node->kind = kind == 1 ? 1 : 0;
        node->index = static_cast<int32_t>(i);
        node->firstChild = firstChild;
        node->nextSibling = nextSibling;
        node->scene = &scene;
        scene.nodes.push_back(std::move(node));
    }

    const auto trackCount = ReadCount(in, 4);
    if (!trackCount) return false;
    for (uint32_t i = 0; i < *trackCount; ++i) {
        const int32_t frames = in.i32le();
        if (!in.ok() || frames < 0 || static_cast<uint64_t>(frames) * kFbxExMatrixBytes > in.remaining()) return false;
        auto track = std::make_unique<CFbxExp_AnimeNode>();
        track->index = static_cast<int32_t>(i);
        track->matrices.reserve(static_cast<size_t>(frames));
        for (int32_t f = 0; f < frames; ++f) track->matrices.push_back(ReadMatrix(in));
        // Tracks are matched to nodes by position alone. Their count is not compared with the node
        // count, since Matrix answers null for a node without a track.
        scene.anime.tracks.push_back(std::move(track));
    }
    return in.ok();
}

// Groups that name a material, a texture or a vertex the file does not hold are dropped, so
// drawing never indexes past what was read.
void DropBadGroups(CFbxExp_Scene& scene)
{
    const size_t textureCount = scene.textures.size();
    for (auto& node : scene.nodes) {
        if (node->kind != 1) continue;
        auto& mesh = static_cast<CFbxExp_Mesh&>(*node);
        std::vector<std::unique_ptr<CFbxExp_MaterialIndex>> kept;
        for (auto& group : mesh.groups) {
            bool good = group->material >= 0 && static_cast<size_t>(group->material) < scene.materials.size();
            if (good) {
                const int32_t texture = scene.materials[static_cast<size_t>(group->material)]->texture;
                // A negative texture number is valid and means the material names no texture.
                good = texture < 0 || static_cast<size_t>(texture) < textureCount;
            }
            for (uint32_t i : group->indices) good = good && i < mesh.drawVertices.size();
            if (!good) {
                LogDataError(__func__, __LINE__, "fbxex: node %d drops a group with a bad material or index", node->index);
                continue;
            }
            // Only whole triangles stay: 7 indices become 6, and fewer than 3 leave an empty
            // group.
            group->indices.resize(group->indices.size() / 3 * 3);
            kept.push_back(std::move(group));
        }
        mesh.groups = std::move(kept);
        // Rebuilt after the filtering so that entry i here still belongs to group i.
        mesh.groupIndices.clear();
        for (auto& group : mesh.groups) mesh.groupIndices.push_back(group->indices);
    }
}

// Links outside the node list are cut; so is every link to a node already reached, which breaks
// cycles and shared children, leaving a forest that the tree walk ends on.
void CutBadLinks(CFbxExp_Scene& scene)
{
    const int32_t count = static_cast<int32_t>(scene.nodes.size());
    for (auto& node : scene.nodes) {
        // 0 can stand for "no link" because node 0 is the root and is not accepted as a child or
        // sibling.
        if (node->firstChild < 0 || node->firstChild >= count) node->firstChild = 0;
        if (node->nextSibling < 0 || node->nextSibling >= count) node->nextSibling = 0;
    }
    if (count == 0) return;
    std::vector<uint8_t> reached(static_cast<size_t>(count), 0);
    std::vector<int32_t> pending;
    // Uses its own stack, so a long sibling chain does not deepen the call stack. Nodes are marked
    // when pushed, not when popped: if node 1 names node 2 as both child and sibling, the child
    // link is kept and the sibling link is cut. A node linking to itself is cut the same way.
    auto walkFrom = [&](int32_t start) {
        reached[static_cast<size_t>(start)] = 1;
        pending.push_back(start);
        while (!pending.empty()) {
            CFbxExp_Node& node = *scene.nodes[static_cast<size_t>(pending.back())];
            pending.pop_back();
            for (int32_t* link : {&node.firstChild, &node.nextSibling}) {
                if (*link == 0) continue;
                if (reached[static_cast<size_t>(*link)]) {
                    LogDataError(__func__, __LINE__, "fbxex: node %d link to node %d cut", node.index, *link);
                    *link = 0;
                    continue;
                }
                reached[static_cast<size_t>(*link)] = 1;
                pending.push_back(*link);
            }
        }
    };
    // The root goes first, so its tree keeps a node that a detached node also links to. The loop
    // after it cleans the nodes the root does not reach.
    walkFrom(0);
    for (int32_t i = 1; i < count; ++i)
        if (!reached[static_cast<size_t>(i)]) walkFrom(i);
}

}  // namespace

CFbxExp_Node* CFbxExp_Node::FirstChild() const
{
    return firstChild != 0 && scene ? scene->Node(firstChild) : nullptr;
}

CFbxExp_Node* CFbxExp_Node::NextSibling() const
{
    return nextSibling != 0 && scene ? scene->Node(nextSibling) : nullptr;
}

const D3DXMATRIX* CFbxExp_Anime::Matrix(int32_t node, uint32_t frame) const
{
    if (node < 0 || static_cast<size_t>(node) >= tracks.size()) return nullptr;
    const auto& m = tracks[static_cast<size_t>(node)]->matrices;
    if (m.empty()) return nullptr;
    // The animation loops: with 60 matrices, frame 75 gives matrix 15. The pointer refers into the
    // track and is valid only until the tracks are cleared.
    return &m[frame % m.size()];
}

CFbxExp_Node* CFbxExp_Scene::Node(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < nodes.size() ? nodes[static_cast<size_t>(index)].get() : nullptr;
}

void CFbxExp_Scene::ClearNodes()
{
    nodes.clear();
    anime.tracks.clear();
}

void CFbxExp_Scene::ClearMaterials()
{
    materials.clear();
    textures.clear();
}

void CFbxExp_Scene::Clear()
{
    ClearNodes();
    ClearMaterials();
}

int CFbxExp_Scene::LoadFromMemory(std::span<const uint8_t> bytes)
{
    Clear();
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return 0;
    ByteReader in(bytes.data(), bytes.size());
    if (!ReadFile(in, *this)) {
        LogDataError(__func__, __LINE__, "fbxex: the model runs past the end of its %zu bytes", bytes.size());
        Clear();
        return 1;
    }
    // Both repairs wait for the complete read, because a link may point to a node that comes later
    // in the file.
    DropBadGroups(*this);
    CutBadLinks(*this);
    return 1;
}

std::unique_ptr<CFbxExp_Scene> NewFbxExScene()
{
    return std::make_unique<CFbxExp_Scene>();
}

void SetFbxExLoadScene(CFbxExp_Scene* scene) { LoadScene = scene; }

int LoadFbxExScene(const char* path)
{
    if (LoadScene == nullptr) return 1;
    LoadScene->Clear();
    const auto file = ReadWholeFile(path);
    // The result is ignored, so a caller has to look at the scene itself to learn whether anything
    // was loaded.
    if (file && file->size > 0) LoadScene->LoadFromMemory(file->bytes());
    return 1;
}
