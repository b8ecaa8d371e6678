// The primitive batcher: turns the shape commands of a draw-list flush into as few draw calls as
// the device state allows. Shapes are appended to the running batch while they need the same
// state (vertex format, primitive type, texture, blend, filter, effect tag); a shape that needs
// another state closes the batch, which is drawn once (or once per pass of its effect tag).
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <cstdint>
#include <vector>

struct DRAW_PRIM;

// Device state a batch needs.
struct PrimBatchKey {
    int32_t primitiveType = 0x7FFFFFFF;  // none
    uint32_t fvf = 0;
    int32_t stride = 0;
    IDirect3DTexture9* texture = nullptr;
    uint8_t blend = 0;
    uint8_t filter = 0;
    uint16_t effectTag = 0;
    uint16_t reserved = 0;
    bool operator==(const PrimBatchKey&) const = default;
};

// The ring buffers: vertices and 16-bit indices written in place and drawn from the batch start.
struct PrimBatchBuffer {
    std::vector<uint8_t> vertexBuffer;
    std::vector<uint8_t> indexBuffer;
    uint32_t vertexBufferSize = 704000;
    uint32_t vertexBatchStart = 0;
    uint32_t vertexWritePos = 0;
    uint32_t indexBufferSize = 73726;
    uint32_t indexBatchStart = 0;
    uint32_t indexWritePos = 0;
    uint32_t primCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    int32_t stride = 88;
};

class IDxPrim {
public:
    virtual ~IDxPrim() = default;
};

class CPrimList : public IDxPrim {
public:
    explicit CPrimList(CDxGraphicsDevice* holder, uint32_t vertexBufferSize = 704000,
                       uint32_t indexBufferSize = 73726);
    ~CPrimList() override;

    void CreatePrimBatchBuffers();
    void ReleasePrimBatchBuffers();
    void BeginPrimBatch();
    void AddShape(const DRAW_PRIM& command);
    void FlushPrimBatch();
    // A device-state command (kinds 11 to 15) is about to act: close the running batch.
    void BeginStateCommand();
    // After a callback asked for it: send the (cleared) current key to the device.
    void ResendState();
    uint32_t AppendPrimQuad(const DRAW_PRIM& command);
    uint32_t AppendPrimTriangle(const DRAW_PRIM& command);
    uint32_t AppendPrimLine(const DRAW_PRIM& command);
    void AppendPrimVertices(const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount, uint32_t primCount);

    const PrimBatchBuffer& Buffer() const { return buffer_; }
    const PrimBatchKey& CurrentKey() const { return key_; }
    const PrimBatchKey& AppliedKey() const { return applied_; }

private:
    void RotatePrimBatch();
    void SendKey(const PrimBatchKey& key, const PrimBatchKey& applied);

    CDxGraphicsDevice* holder_;
    int32_t slot_ = 0;
    PrimBatchBuffer buffer_;
    PrimBatchKey key_;       // the running batch
    PrimBatchKey pending_;   // what the shape being added needs
    PrimBatchKey applied_;   // what was last set on the device
};

// Blend numbers 1-8 set the blend states, others leave them; filter 15 leaves sampler 0,
// 1-5 set their preset, any other number sets point filtering.
void ApplyBlendMode(int mode);
void ApplyFilterMode(int mode);
