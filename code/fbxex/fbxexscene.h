// The "fbxex" model format: a converted 3-D scene with texture names, materials, a node tree
// whose nodes may carry triangle meshes, and per-node baked animation (one matrix a frame).
// Layout (little-endian, no padding; a name is a 128-byte NUL-terminated field):
//   "fbxex\0" in 16 bytes, 4 unread, T, T names;
//   4 unread, M, M materials (name, second texture, texture, four RGBA colours, power);
//   4 unread, N, N nodes (unread word, kind, first child, next sibling, a mesh block for kind 1);
//   4 unread, A, A tracks (F, F row-major 4 x 4 matrices).
// Mesh block: blend mode, spare word, local matrix, V, V vertices of 12 reals (position,
// normal, RGBA colour, u, v), G groups (material, K, K vertex indices).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

constexpr size_t kFbxExNameBytes = 128;
constexpr size_t kFbxExMaterialBytes = 204;
constexpr size_t kFbxExVertexBytes = 48;
constexpr size_t kFbxExMatrixBytes = 64;

class CFbxExp_Scene;

class CFbxExp_Texture {
public:
    virtual ~CFbxExp_Texture() = default;
    int32_t index = 0;
    std::string name;
};

class CFbxExp_Material {
public:
    virtual ~CFbxExp_Material() = default;
    int32_t secondTexture = -1;
    int32_t texture = -1;
    std::string name;
    float diffuse[4] = {};
    float color2[4] = {};
    float specular[4] = {};
    float color4[4] = {};
    float power = 0.0f;
};

class CFbxExp_Node {
public:
    virtual ~CFbxExp_Node() = default;
    int32_t kind = 0;  // 1 mesh
    int32_t index = 0;
    int32_t firstChild = 0;
    int32_t nextSibling = 0;
    CFbxExp_Scene* scene = nullptr;

    // None when the link is 0.
    [[nodiscard]] CFbxExp_Node* FirstChild() const;
    [[nodiscard]] CFbxExp_Node* NextSibling() const;
};

// A vertex as the file holds it.
struct CFbxExp_Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
};

// The vertex as the device draws it (36 bytes): position, normal, ARGB colour, u and 1 - v.
struct CFbxExp_DrawVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CFbxExp_DrawVertex) == 36);

class CFbxExp_MaterialIndex {
public:
    virtual ~CFbxExp_MaterialIndex() = default;
    int32_t material = 0;
    std::vector<uint32_t> indices;
};

// Device-side buffers of a mesh, made by the renderer at the first draw.
class CFbxExp_MeshBuffers {
public:
    virtual ~CFbxExp_MeshBuffers() = default;
};

class CFbxExp_Mesh : public CFbxExp_Node {
public:
    D3DXMATRIX local{};
    int32_t blendMode = 0;  // 1 additive
    int32_t spare = 0;
    std::vector<CFbxExp_Vertex> vertices;
    std::vector<std::unique_ptr<CFbxExp_MaterialIndex>> groups;
    std::vector<CFbxExp_DrawVertex> drawVertices;
    std::vector<std::vector<uint32_t>> groupIndices;
    std::unique_ptr<CFbxExp_MeshBuffers> buffers;
};

class CFbxExp_AnimeNode {
public:
    virtual ~CFbxExp_AnimeNode() = default;
    int32_t index = 0;
    std::vector<D3DXMATRIX> matrices;
};

class CFbxExp_Anime {
public:
    virtual ~CFbxExp_Anime() = default;
    std::vector<std::unique_ptr<CFbxExp_AnimeNode>> tracks;
    // Matrix (frame mod F) of track `node`; null for a missing track, a negative index or F 0.
    [[nodiscard]] const D3DXMATRIX* Matrix(int32_t node, uint32_t frame) const;
};

class CFbxExp_Scene {
public:
    virtual ~CFbxExp_Scene() = default;
    // Reads a whole model file already in memory. 0 when the magic does not match. A file whose
    // counts run past its end leaves the scene empty (with a log line) and still gives 1.
    int LoadFromMemory(std::span<const uint8_t> bytes);
    void ClearNodes();
    void ClearMaterials();
    void Clear();

    [[nodiscard]] CFbxExp_Node* Node(int32_t index) const;

    std::vector<std::unique_ptr<CFbxExp_Node>> nodes;
    std::vector<std::unique_ptr<CFbxExp_Material>> materials;
    std::vector<std::unique_ptr<CFbxExp_Texture>> textures;
    CFbxExp_Anime anime;
};

std::unique_ptr<CFbxExp_Scene> NewFbxExScene();
// The scene a model load reads into (set by the model loader); null when none.
void SetFbxExLoadScene(CFbxExp_Scene* scene);
// Reads the file at `path` (through the data search order and archives) into the load scene,
// emptied first. Always 1; a missing file or a wrong magic leaves the scene empty.
int LoadFbxExScene(const char* path);
