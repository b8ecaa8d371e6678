/*
 * Gathers shapes that need equal device state into two ring buffers and draws each run together.
 * AddShape works out what a shape needs; if that differs from the running batch, or a ring is
 * nearly full, FlushPrimBatch draws what has gathered before the shape is appended. State moves
 * through three keys: pending_ for the incoming shape, key_ for the running batch and applied_ for
 * what SendKey compares against, and RotatePrimBatch shifts them along after a flush.
 * BeginPrimBatch has to come before the first shape, and a FlushPrimBatch has to follow the last
 * one, or the tail stays undrawn.
 */
#include "librariesandsdks/dxtools/graphics/primlist.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"

#include <cstring>

namespace {

// The stride must equal the size of one fvf vertex, because it also decides how many bytes are
// copied. For kind 4 that is 16 (XYZRHW) + 4 + 4 (two colours) + 8 x 8 (texture coordinates) = 88.
struct ShapeRow {
    uint32_t fvf;
    D3DPRIMITIVETYPE type;
    int32_t stride;
};

// Vertex format, primitive type and stride of each command kind 0 to 9.
constexpr ShapeRow kShapeRows[10] = {
    {0, D3DPT_TRIANGLELIST, 0},
    {FVF_SCREEN_VERTEX, D3DPT_TRIANGLELIST, 32},
    {FVF_WORLD_VERTEX, D3DPT_TRIANGLELIST, 28},
    {FVF_NORMAL_VERTEX, D3DPT_TRIANGLELIST, 32},
    {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX8, D3DPT_TRIANGLELIST, 88},
    {FVF_SCREEN_VERTEX, D3DPT_TRIANGLELIST, 32},
    {FVF_WORLD_VERTEX, D3DPT_TRIANGLELIST, 28},
    {FVF_NORMAL_VERTEX, D3DPT_TRIANGLELIST, 32},
    {FVF_SCREEN_VERTEX, D3DPT_LINELIST, 32},
    {FVF_WORLD_VERTEX, D3DPT_LINELIST, 28},
};

// No shape equals this key, as its primitive type is in no row, so the first shape closes this
// empty batch. With 0xFF for blend and filter, numbers such as 0 or 1 count as changed and are
// sent.
PrimBatchKey EmptyKey()
{
    PrimBatchKey k;
    k.primitiveType = 0x7FFFFFFF;
    k.blend = 0xFF;
    k.filter = 0xFF;
    return k;
}

}  // namespace

void ApplyBlendMode(int mode)
{
    if (mode >= 1 && mode <= 8) BlendModePreset(GetD3DDevice(), mode);
}

void ApplyFilterMode(int mode)
{
    if (mode == 15) return;
    FilterModePreset(GetD3DDevice(), mode >= 1 && mode <= 5 ? mode : 1);
}

// Stores the sizes only; memory comes with the first BeginPrimBatch or append. Indices are 16-bit
// and count from the batch start: 704,000 bytes hold at most 25,142 vertices of 28 bytes, below
// 65,536, but a much larger vertex buffer could overflow them.
CPrimList::CPrimList(CDxGraphicsDevice* holder, uint32_t vertexBufferSize, uint32_t indexBufferSize)
    : holder_(holder)
{
    buffer_.vertexBufferSize = vertexBufferSize;
    buffer_.indexBufferSize = indexBufferSize;
    buffer_.stride = 88;
}

CPrimList::~CPrimList() { ReleasePrimBatchBuffers(); }

void CPrimList::CreatePrimBatchBuffers()
{
    buffer_.vertexBuffer.assign(buffer_.vertexBufferSize, 0);
    buffer_.indexBuffer.assign(buffer_.indexBufferSize, 0);
    buffer_.vertexBatchStart = buffer_.vertexWritePos = 0;
    buffer_.indexBatchStart = buffer_.indexWritePos = 0;
    buffer_.primCount = buffer_.indexCount = buffer_.vertexCount = 0;
}

// Swapping with temporaries gives the memory back, which clear() would keep. Empty vectors are
// also the mark by which BeginPrimBatch and AppendPrimVertices know to allocate again.
void CPrimList::ReleasePrimBatchBuffers()
{
    std::vector<uint8_t>().swap(buffer_.vertexBuffer);
    std::vector<uint8_t>().swap(buffer_.indexBuffer);
}

void CPrimList::RotatePrimBatch()
{
    // key_ must be saved here before pending_ replaces it. The new batch begins at the write
    // position, and with vertexCount back at 0 its indices start from 0 again.
    applied_ = key_;
    buffer_.vertexBatchStart = buffer_.vertexWritePos;
    buffer_.indexBatchStart = buffer_.indexWritePos;
    slot_ = 0;
    key_ = pending_;
    buffer_.primCount = buffer_.indexCount = buffer_.vertexCount = 0;
    buffer_.stride = key_.stride;
}

void CPrimList::BeginPrimBatch()
{
    if (buffer_.vertexBuffer.empty()) CreatePrimBatchBuffers();
    slot_ = 0;
    RotatePrimBatch();
    buffer_.primCount = buffer_.indexCount = buffer_.vertexCount = 0;
    key_ = EmptyKey();
    applied_ = pending_ = key_;
    // applied_ now says "no texture", so the device is made to agree. Otherwise an untextured
    // first batch, which finds no difference and sends nothing, would be drawn with a leftover
    // texture.
    if (IDirect3DDevice9* d = GetD3DDevice()) d->SetTexture(0, nullptr);
}

void CPrimList::SendKey(const PrimBatchKey& key, const PrimBatchKey& applied)
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return;
    bool sent = false;
    if (key.fvf != applied.fvf) { d->SetFVF(key.fvf); sent = true; }
    if (key.blend != applied.blend) { ApplyBlendMode(key.blend); sent = true; }
    if (key.filter != applied.filter) { ApplyFilterMode(key.filter); sent = true; }
    if (key.texture != applied.texture) { d->SetTexture(0, key.texture); sent = true; }
    // Needs an open scene: once any state was sent, the scene is ended and begun again before the
    // draw.
    if (sent) {
        d->EndScene();
        d->BeginScene();
    }
}

void CPrimList::FlushPrimBatch()
{
    IDirect3DDevice9* d = GetD3DDevice();
    // A stride of 0 marks a batch without shapes, such as the one BeginStateCommand leaves, so its
    // cleared state is not sent.
    if (d && buffer_.stride != 0) SendKey(key_, applied_);
    if (d && !buffer_.vertexBuffer.empty()) {
        const auto* vertices = buffer_.vertexBuffer.data() + buffer_.vertexBatchStart;
        const auto* indices =
            reinterpret_cast<const uint16_t*>(buffer_.indexBuffer.data() + buffer_.indexBatchStart);
        const auto type = D3DPRIMITIVETYPE(key_.primitiveType);
        auto draw = [&] {
            d->DrawIndexedPrimitiveUP(type, buffer_.vertexCount, buffer_.primCount, indices, vertices,
                                      uint32_t(key_.stride));
        };
        CDxEffTag* tag = key_.effectTag ? GetEffectTagByIndex(key_.effectTag) : nullptr;
        if (tag) {
            tag->ApplyParams();
            ID3DXEffect* effect = tag->holder ? tag->holder->effect : nullptr;
            // A tagged batch is drawn once per pass. If Begin fails, passes is 0 and nothing is
            // drawn; a tag without an effect draws nothing either, as the plain draw below is for
            // untagged batches.
            if (buffer_.primCount && effect) {
                effect->SetTechnique(tag->technique);
                uint32_t passes = 0;
                if (!Succeeded(effect->Begin(&passes, 0))) passes = 0;
                effect->CommitChanges();
                for (uint32_t p = 0; p < passes; ++p) {
                    effect->BeginPass(p);
                    draw();
                    effect->EndPass();
                }
                effect->End();
            } else if (!buffer_.primCount) {
                key_.effectTag = 0;
            }
        } else if (buffer_.primCount) {
            draw();
        }
    }
    RotatePrimBatch();
}

// Leaves a cleared key_ behind. The next shape differs from it, and the flush which that causes
// moves the cleared key into applied_, so the shape's non-zero state is sent again even if it
// equals the state before the command.
void CPrimList::BeginStateCommand()
{
    pending_ = PrimBatchKey{};
    pending_.primitiveType = 0;
    FlushPrimBatch();
}

// Sends without comparing with applied_. Right after BeginStateCommand this means FVF 0, blend 0
// (which changes nothing), filter 0 (which selects preset 1) and no texture.
void CPrimList::ResendState()
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d) return;
    d->SetFVF(key_.fvf);
    ApplyBlendMode(key_.blend);
    ApplyFilterMode(key_.filter);
    d->SetTexture(0, key_.texture);
}

void CPrimList::AddShape(const DRAW_PRIM& command)
{
    if (command.kind > 9) return;
    const ShapeRow& row = kShapeRows[command.kind];
    pending_.fvf = row.fvf;
    pending_.primitiveType = row.type;
    pending_.stride = row.stride;
    pending_.texture = command.texture;
    pending_.blend = command.blend;
    pending_.filter = command.filter;
    pending_.effectTag = command.effectTag;
    pending_.reserved = command.reserved;

    bool close = false;
    // Rewinding ahead of the flush does not disturb the draw, which reads from vertexBatchStart;
    // RotatePrimBatch then starts the new batch at 0. Ten vertices are more than the largest
    // shape, a quad of 4. At stride 32 the ring rewinds from byte 703,680 on.
    if (buffer_.vertexWritePos + 10u * uint32_t(row.stride) >= buffer_.vertexBufferSize) {
        buffer_.vertexWritePos = 0;
        close = true;
    }
    if (buffer_.indexWritePos + 12 >= buffer_.indexBufferSize) {
        buffer_.indexWritePos = 0;
        close = true;
    }
    if (!close) close = !(pending_ == key_);
    if (close) FlushPrimBatch();

    // Kinds without a case here may have closed the batch above, but add no vertices.
    switch (command.kind) {
    case DPK_SCREEN_QUAD: case DPK_WORLD_QUAD: AppendPrimQuad(command); break;
    case DPK_SCREEN_TRIANGLE: AppendPrimTriangle(command); break;
    case DPK_SCREEN_LINE: case DPK_WORLD_LINE: AppendPrimLine(command); break;
    default: break;
    }
}

// The two triangles run along their shared edge in opposite directions, so both wind the same way.
// The second quad of a batch has n = 4 and gets 4, 5, 6, 7, 6, 5.
uint32_t CPrimList::AppendPrimQuad(const DRAW_PRIM& c)
{
    const auto n = uint16_t(buffer_.vertexCount);
    const uint16_t idx[6] = {n, uint16_t(n + 1), uint16_t(n + 2), uint16_t(n + 3), uint16_t(n + 2), uint16_t(n + 1)};
    if (c.kind == DPK_WORLD_QUAD) AppendPrimVertices(c.world, 4, idx, 6, 2);
    else AppendPrimVertices(c.screen, 4, idx, 6, 2);
    return 2;
}

uint32_t CPrimList::AppendPrimTriangle(const DRAW_PRIM& c)
{
    const auto n = uint16_t(buffer_.vertexCount);
    const uint16_t idx[3] = {n, uint16_t(n + 1), uint16_t(n + 2)};
    AppendPrimVertices(c.screen, 3, idx, 3, 1);
    return 1;
}

uint32_t CPrimList::AppendPrimLine(const DRAW_PRIM& c)
{
    const auto n = uint16_t(buffer_.vertexCount);
    const uint16_t idx[2] = {n, uint16_t(n + 1)};
    if (c.kind == DPK_WORLD_LINE) AppendPrimVertices(c.world, 2, idx, 2, 1);
    else AppendPrimVertices(c.screen, 2, idx, 2, 1);
    return 1;
}

// Copies by key_.stride, so key_ must already be the shape's key and the source vertices must have
// that size. A screen quad copies 4 x 32 = 128 vertex bytes and 12 index bytes.
void CPrimList::AppendPrimVertices(const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, uint32_t primCount)
{
    if (buffer_.vertexBuffer.empty()) CreatePrimBatchBuffers();
    const uint32_t vertexBytes = uint32_t(key_.stride) * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    if (buffer_.vertexWritePos + vertexBytes >= buffer_.vertexBufferSize) buffer_.vertexWritePos = 0;
    if (buffer_.indexWritePos + indexBytes >= buffer_.indexBufferSize) buffer_.indexWritePos = 0;
    std::memcpy(buffer_.vertexBuffer.data() + buffer_.vertexWritePos, vertices, vertexBytes);
    std::memcpy(buffer_.indexBuffer.data() + buffer_.indexWritePos, indices, indexBytes);
    buffer_.vertexCount += vertexCount;
    buffer_.indexCount += indexCount;
    buffer_.primCount += primCount;
    buffer_.vertexWritePos += vertexBytes;
    buffer_.indexWritePos += indexBytes;
}
