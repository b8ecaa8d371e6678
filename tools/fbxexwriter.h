// Writer of "fbxex" model files, for tests and the sample stage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FbxExWriterMaterial {
    std::string name;
    int32_t texture = -1;
    std::array<float, 4> diffuse{1, 1, 1, 1};
    std::array<float, 4> specular{0, 0, 0, 0};
    float power = 0.0f;
};

struct FbxExWriterVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = -1;
    float r = 1, g = 1, b = 1, a = 1;
    float u = 0, v = 0;
};

struct FbxExWriterGroup {
    int32_t material = 0;
    std::vector<int32_t> indices;
};

using FbxExWriterMatrix = std::array<float, 16>;  // row-major
FbxExWriterMatrix FbxExIdentity();
FbxExWriterMatrix FbxExTranslation(float x, float y, float z);

struct FbxExWriterNode {
    bool mesh = false;
    int32_t firstChild = 0;
    int32_t nextSibling = 0;
    int32_t blendMode = 0;
    std::vector<FbxExWriterVertex> vertices;
    std::vector<FbxExWriterGroup> groups;
    std::vector<FbxExWriterMatrix> track;  // one matrix a frame; empty: no frames
};

struct FbxExWriterModel {
    std::vector<std::string> textures;
    std::vector<FbxExWriterMaterial> materials;
    std::vector<FbxExWriterNode> nodes;  // node 0 is the root
    // Appends a mesh node of one quad (two triangles) with corners a, b, c, d in order.
    int32_t AddQuad(const FbxExWriterVertex& a, const FbxExWriterVertex& b, const FbxExWriterVertex& c,
                    const FbxExWriterVertex& d, int32_t material);
};

std::vector<uint8_t> WriteFbxEx(const FbxExWriterModel& model);
