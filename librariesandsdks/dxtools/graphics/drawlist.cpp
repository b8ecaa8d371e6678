/*
 * Queues draw records into numbered layers and later plays them back to the device in one pass. A
 * list owns a pool of reusable records and an array with one head per layer; the heads are chained
 * together, so a single walk visits all layers in rising order. A drawing call takes a record from
 * the pool, fills it from its arguments and the shared draw state, and links it behind the head of
 * its layer. FlushDrawList walks the chain once, sending shapes to the batcher and commands to the
 * device. ResetDrawList must then empty the list before the next frame is queued. A null list
 * means the default one, which needs InitDefaultDrawList first.
 */
#include "librariesandsdks/dxtools/graphics/drawlist.h"

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/primlist.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Shared by all lists. Blend, filter and effect tag are copied into a shape when it is allocated,
// so later changes do not affect shapes already queued.
DrawState g_drawState;
// Declared before the default list so that it outlives the list's destructor at exit.
std::recursive_mutex g_drawListLock;
CDrawList g_defaultList;
// Makes InitDefaultDrawList and ShutdownDefaultDrawList harmless to repeat, and lets the list be
// set up again after a shutdown.
bool g_defaultListSetUp = false;

CDrawList* ListOrDefault(CDrawList* list) { return list ? list : &g_defaultList; }

// Scaling needs both the caller's flag and the global switch.
bool ScalingOn(bool scaled) { return scaled && g_drawState.screenScale; }

void ScaleRect(bool scaled, int32_t& x, int32_t& y, int32_t& w, int32_t& h)
{
    if (!ScalingOn(scaled)) return;
    // Position and size are truncated separately. At scale 1.5, x = 10 and w = 5 become 15 and 7,
    // so the right edge lies at 22 and not at 22.5.
    x = int32_t(float(x) * g_drawState.scaleX);
    w = int32_t(float(w) * g_drawState.scaleX);
    y = int32_t(float(y) * g_drawState.scaleY);
    h = int32_t(float(h) * g_drawState.scaleY);
}

void CountKind(CDrawList* list, uint8_t kind)
{
    // Slot 9 gathers all kinds from 9 upwards, which keeps the index inside the counters.
    list->kindCounters[std::min<int>(kind, 9)]++;
}

// Pool records still hold the values of their last use, so each shared field is set anew. The null
// link matters most, because LinkDrawPrim refuses a record whose next is set; the null texture is
// right for shapes that never assign one.
void InitShape(DRAW_PRIM* r, uint8_t kind)
{
    r->kind = kind;
    r->next = nullptr;
    r->back = nullptr;
    r->texture = nullptr;
    r->blend = g_drawState.blend;
    r->filter = g_drawState.filter;
    r->effectTag = g_drawState.effectTag;
    r->reserved = 0;
}

// Texture coordinates of a source rectangle on a texture's allocated surface: half a texel is
// added on the left and top edges only.
void SourceUV(const D3DTEX_ST* texture, int32_t sx, int32_t sy, int32_t sw, int32_t sh, float uv[4])
{
    // The order of uv is left, right, top, bottom. A 32 x 16 source at (0, 0) on a 64 x 64 surface
    // gives 0.5 / 64, 0.5, 0.5 / 64 and 0.25. Without a usable texture the full range 0 to 1 is
    // returned, so no division by zero can occur.
    const int32_t W = GetTextureWidth(texture), H = GetTextureHeight(texture);
    if (!texture || W <= 0 || H <= 0) {
        uv[0] = 0; uv[1] = 1; uv[2] = 0; uv[3] = 1;
        return;
    }
    uv[0] = (float(sx) + 0.5f) / float(W);
    uv[1] = float(sx + sw) / float(W);
    uv[2] = (float(sy) + 0.5f) / float(H);
    uv[3] = float(sy + sh) / float(H);
}

// Corner order is top left, top right, bottom left, bottom right, the same as in RectCorners; both
// must change together.
void SetQuadUV(DRAW_PRIM* r, const float uv[4])
{
    r->screen[0].u = uv[0]; r->screen[0].v = uv[2];
    r->screen[1].u = uv[1]; r->screen[1].v = uv[2];
    r->screen[2].u = uv[0]; r->screen[2].v = uv[3];
    r->screen[3].u = uv[1]; r->screen[3].v = uv[3];
}

void SetQuadColors(DRAW_PRIM* r, uint32_t diffuse, uint32_t specular)
{
    for (auto& v : r->screen) {
        v.diffuse = diffuse;
        v.specular = specular;
    }
}

void RectCorners(float x, float y, float w, float h, float corners[4][3])
{
    const float c[4][3] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
    std::copy(&c[0][0], &c[0][0] + 12, &corners[0][0]);
}

// A record of a command (a device state, a transform, a callback): no texture, not yet linked.
DRAW_PRIM* AllocCommandPrim(CDrawList* list, uint8_t kind)
{
    DRAW_PRIM* r = AllocDrawPrim(list);
    if (r) {
        // Clearing next makes a reused record acceptable to LinkDrawPrim. Unlike AllocShapePrim
        // this adds nothing to the counter of the kind; commands show up only in the total in slot
        // 0.
        r->kind = kind;
        r->next = nullptr;
        r->texture = nullptr;
    }
    return r;
}

int QueueStateCommand(CDrawList* list, uint8_t kind, uint32_t a, uint32_t b, uint32_t c, int32_t layer)
{
    DRAW_PRIM* r = AllocCommandPrim(list, kind);
    if (!r) return 0;
    // The three values are stage, type and value in the order the flush reads them. Render states
    // have no stage, so QueueRenderState passes 0 for it.
    r->state = {a, b, c};
    return InsertDrawPrim(list, layer, r);
}

int QueueLine(float x0, float y0, float x1, float y1, uint32_t c0, uint32_t c1, int32_t layer, bool scaled)
{
    if (ScalingOn(scaled)) {
        // Scaled end points are cut to whole pixels: 139 at scale 1.5 is 208.5 and becomes 208.
        // Unscaled ones keep their fraction.
        x0 = float(int32_t(x0 * g_drawState.scaleX));
        x1 = float(int32_t(x1 * g_drawState.scaleX));
        y0 = float(int32_t(y0 * g_drawState.scaleY));
        y1 = float(int32_t(y1 * g_drawState.scaleY));
    }
    DRAW_PRIM* r = AllocScreenLinePrim(nullptr);
    if (!r) return 0;
    r->screen[0] = {x0, y0, 0, 1, c0, 0, 0, 0};
    r->screen[1] = {x1, y1, 0, 1, c1, 0, 0, 0};
    return InsertDrawPrim(nullptr, layer, r);
}

}  // namespace

CDrawList::~CDrawList() { DestroyDrawList(this); }

// The setters built on std::exchange return the previous value, so a caller can change the state
// for a few shapes and then put it back.
uint8_t SetDrawBlendMode(uint8_t mode) { return std::exchange(g_drawState.blend, mode); }
uint8_t GetDrawBlendMode() { return g_drawState.blend; }
uint8_t SetDrawFilterMode(uint8_t mode) { return std::exchange(g_drawState.filter, mode); }
uint8_t GetDrawFilterMode() { return g_drawState.filter; }
void SetDrawEffectTagIndex(uint16_t index) { g_drawState.effectTag = index; }
uint16_t GetDrawEffectTagIndex() { return g_drawState.effectTag; }
uint8_t SetReplaceWordSwitch(uint8_t on) { return std::exchange(g_drawState.replaceWordSwitch, on); }
uint8_t GetReplaceWordSwitch() { return g_drawState.replaceWordSwitch; }
void SetScreenScale(float x, float y)
{
    g_drawState.scaleX = x;
    g_drawState.scaleY = y;
    // Setting new factors switches scaling off; SetScreenScaleSwitch(true) has to follow for them
    // to take effect.
    g_drawState.screenScale = false;
}
void SetScreenScaleSwitch(bool on) { g_drawState.screenScale = on; }

// Reset and flush take this lock themselves, allocation and insertion do not; a caller that shares
// a list between threads holds it around its queueing. Being recursive, it lets such a caller, or
// a callback run by the flush, call the locking functions on the same thread.
std::recursive_mutex& DrawListLock() { return g_drawListLock; }

CDrawList* GetDefaultDrawList() { return &g_defaultList; }

void InitDefaultDrawList()
{
    if (g_defaultListSetUp) return;
    // Allows layers 0 to 1599. The record count is only a start, as AllocDrawPrim enlarges the
    // pool on demand.
    InitDrawList(&g_defaultList, 1600, 12000);
    g_defaultListSetUp = true;
}

void ShutdownDefaultDrawList()
{
    if (!g_defaultListSetUp) return;
    ReleaseDrawList(&g_defaultList);
    g_defaultListSetUp = false;
}

// Only grows the pool. The vector holds pointers, so records keep their addresses and the links
// between queued ones stay valid. If memory runs out, the records made so far remain in the pool
// and false is returned.
bool ResizeDrawPrimPool(std::vector<DRAW_PRIM*>& pool, size_t count)
{
    try {
        // With the space reserved first, push_back cannot fail after a record was created, so none
        // is leaked.
        pool.reserve(count);
        while (pool.size() < count) pool.push_back(new DRAW_PRIM());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void InitDrawList(CDrawList* list, int32_t layerCount, int32_t recordCount)
{
    list = ListOrDefault(list);
    // A list that already has heads is left alone; to change its layer count it must be released
    // first.
    if (list->heads || layerCount <= 0) return;
    list->heads = new (std::nothrow) DRAW_PRIM[size_t(layerCount)];
    if (!list->heads) return;  // the list stays without heads: nothing is queued into it
    // Set before the reset at the end, which chains exactly this many heads.
    list->layerCount = layerCount;
    FreeDrawListPool(list);
    ResizeDrawPrimPool(list->pool, size_t(std::max(recordCount, 0)));
    ResetDrawList(list);
}

// Gives back what the queued records hold: the texture references taken by LinkDrawPrim, and the
// callbacks' user data through a call with 0 as first argument. It acts only while the flush count
// is 0, so the flush has to call it before raising the count, and a reset after a flush does not
// release twice.
void DropDrawListRefs(DRAW_PRIM* head0)
{
    if (!head0 || head0->flushCount != 0) return;
    for (DRAW_PRIM* n = head0; n; n = n->next) {
        if (n->kind >= 1 && n->kind <= 7) {
            if (n->texture) n->texture->Release();
            // Cleared so that the record does not keep a pointer to a texture it no longer holds.
            n->texture = nullptr;
        } else if (n->kind == DPK_CALLBACK && n->callback.function) {
            n->callback.function(0, n->callback.user);
        }
    }
}

void ChainDrawListHeads(DRAW_PRIM* heads, int32_t count)
{
    if (!heads || count <= 0) return;
    // Must come before the loop, which cuts the queued records off the chain; afterwards their
    // references could no longer be found.
    DropDrawListRefs(heads);
    for (int32_t i = 0; i < count; ++i) {
        heads[i].kind = DPK_HEAD;
        // Each empty head points at the next one, so the walk passes through empty layers without
        // a special case.
        heads[i].next = i + 1 < count ? &heads[i + 1] : nullptr;
        heads[i].back = i > 0 ? &heads[i - 1] : nullptr;
    }
    // Marks the list as not yet flushed, which allows the next flush to draw and the next drop to
    // release.
    heads[0].flushCount = 0;
}

void ResetDrawList(CDrawList* list)
{
    std::lock_guard<std::recursive_mutex> lock(DrawListLock());
    list = ListOrDefault(list);
    if (list->heads) ChainDrawListHeads(list->heads, list->layerCount);
    std::fill(std::begin(list->kindCounters), std::end(list->kindCounters), 0);
    // Hands the whole pool out again from the start. The records are not freed, and pointers to
    // them from before the reset will soon describe other shapes.
    list->nextFree = 0;
}

// Deletes the records without touching their texture references or callbacks, so a list with
// queued records must be reset first, as ReleaseDrawListIfPooled does.
void FreeDrawListPool(CDrawList* list)
{
    list = ListOrDefault(list);
    for (DRAW_PRIM* r : list->pool) delete r;
    list->pool.clear();
    std::fill(std::begin(list->kindCounters), std::end(list->kindCounters), 0);
    list->nextFree = 0;
}

void ReleaseDrawListIfPooled(CDrawList* list)
{
    list = ListOrDefault(list);
    if (list->pool.empty()) return;
    // The reset walks the heads and the records to give references back, so it has to run before
    // either is deleted.
    ResetDrawList(list);
    delete[] list->heads;
    list->heads = nullptr;
    FreeDrawListPool(list);
}

void ReleaseDrawList(CDrawList* list)
{
    list = ListOrDefault(list);
    if (!list->pool.empty()) {
        ReleaseDrawListIfPooled(list);
    } else if (list->heads) {
        // A list set up without records still holds its heads and the references of nothing.
        delete[] list->heads;
    }
    list->heads = nullptr;
    list->layerCount = 0;
    std::fill(std::begin(list->kindCounters), std::end(list->kindCounters), 0);
    list->nextFree = 0;
}

// ReleaseDrawList empties the vector but keeps its capacity; the swap with an empty vector frees
// that too.
void DestroyDrawList(CDrawList* list)
{
    ReleaseDrawList(list);
    list = ListOrDefault(list);
    std::vector<DRAW_PRIM*>().swap(list->pool);
}

// Returns the queued records in the order the flush would visit them, without the heads. The
// pointers still belong to the pool and are good only until the list is reset or released.
std::vector<const DRAW_PRIM*> CollectDrawPrims(const CDrawList* list)
{
    const CDrawList* l = list ? list : &g_defaultList;
    std::vector<const DRAW_PRIM*> out;
    if (!l->heads) return out;
    for (const DRAW_PRIM* n = l->heads; n; n = n->next)
        if (n->kind != DPK_HEAD) out.push_back(n);
    return out;
}

DRAW_PRIM* AllocDrawPrim(CDrawList* list)
{
    list = ListOrDefault(list);
    if (size_t(list->nextFree) >= list->pool.size()) {
        // Grows by half plus one: 12000 records become 18001. The added one lets an empty pool
        // grow as well, since half of 0 or 1 is 0.
        if (!ResizeDrawPrimPool(list->pool, list->pool.size() + list->pool.size() / 2 + 1)) return nullptr;
    }
    DRAW_PRIM* r = list->pool[size_t(list->nextFree++)];
    // Slot 0 counts each record handed out, whatever its kind.
    CountKind(list, 0);
    return r;
}

DRAW_PRIM* AllocShapePrim(CDrawList* list, uint8_t kind)
{
    DRAW_PRIM* r = AllocDrawPrim(list);
    if (r) {
        InitShape(r, kind);
        // Uses the resolved list because CountKind does not accept null.
        CountKind(ListOrDefault(list), kind);
    }
    return r;
}

DRAW_PRIM* AllocScreenQuadPrim(CDrawList* list) { return AllocShapePrim(list, DPK_SCREEN_QUAD); }
DRAW_PRIM* AllocWorldQuadPrim(CDrawList* list) { return AllocShapePrim(list, DPK_WORLD_QUAD); }
DRAW_PRIM* AllocScreenLinePrim(CDrawList* list) { return AllocShapePrim(list, DPK_SCREEN_LINE); }

DRAW_PRIM* AllocRenderStatePrim(CDrawList* list) { return AllocCommandPrim(list, DPK_RENDER_STATE); }

DRAW_PRIM* AllocCallbackPrim(CDrawList* list)
{
    DRAW_PRIM* r = AllocCommandPrim(list, DPK_CALLBACK);
    // A reused record still holds the data of its last use, so the function is cleared; the flush
    // and the drop both skip a null function.
    if (r) r->callback = {nullptr, nullptr};
    return r;
}

int LinkDrawPrim(DRAW_PRIM* heads, int32_t layerCount, int32_t layer, DRAW_PRIM* record)
{
    // A next that is set means the record is already linked or was not prepared by one of the
    // Alloc functions.
    if (!heads || !record || record->next) return 0;
    // Layers outside the list are refused rather than written past the head array.
    if (layer < 0 || layer >= layerCount) return 0;
    // The reference keeps the texture alive until the flush or reset, even if its owner releases
    // it meanwhile. It is taken after all refusals, so a record that was turned away holds
    // nothing.
    if (record->kind >= 1 && record->kind <= 7 && record->texture) record->texture->AddRef();
    DRAW_PRIM* head = &heads[layer];
    // New records go directly behind the head, so a layer is walked from the newest to the oldest:
    // A, B, C queued into one layer are visited as C, B, A. A state command meant to act before a
    // shape therefore needs a lower layer, or must be queued after that shape.
    record->next = head->next;
    head->next = record;
    record->back = head->back;
    head->back = record;
    return 1;
}

int InsertDrawPrim(CDrawList* list, int32_t layer, DRAW_PRIM* record)
{
    list = ListOrDefault(list);
    return LinkDrawPrim(list->heads, list->layerCount, layer, record);
}

// Plays a chain to the device once. The flush count of the first head tells whether that has
// happened: a second flush without a reset between opens and closes a scene but draws nothing.
// False means there was no chain or no usable device.
bool FlushDrawChain(DRAW_PRIM* head0)
{
    if (!head0) return false;
    CDxGraphicsDevice* holder = GetGraphicsDevice();
    IDirect3DDevice9* device = GetD3DDevice();
    CPrimList* batcher = GetPrimList();
    if (!device || !batcher || IsDeviceLost()) {
        // Nothing can be drawn, but the references are still given back and the chain is marked as
        // flushed, so textures are not held while the device is lost.
        DropDrawListRefs(head0);
        head0->flushCount++;
        return false;
    }
    (void)holder;
    // Blend mode 1, filter mode 2 and no shaders form the known state set before the scene and
    // again after it, so neither earlier drawing nor queued commands leak through.
    auto prepare = [] {
        ApplyBlendMode(1);
        ApplyFilterMode(2);
        ClearVertexShader();
        ClearPixelShader();
    };
    prepare();
    if (!Succeeded(device->BeginScene())) {
        prepare();
        return true;
    }
    if (head0->flushCount == 0) {
        batcher->BeginPrimBatch();
        for (DRAW_PRIM* n = head0; n; n = n->next) {
            switch (n->kind) {
            case DPK_SCREEN_QUAD: case DPK_WORLD_QUAD: case DPK_SCREEN_TRIANGLE:
            case DPK_SCREEN_LINE: case DPK_WORLD_LINE:
                // Shapes are only handed to the batcher here; FlushPrimBatch after the loop sends
                // out what is still collected, and so must come before EndScene.
                batcher->AddShape(*n);
                break;
            case DPK_TEXTURE_STAGE_STATE:
                // Each command announces itself to the batcher before it changes the device behind
                // the batcher's back.
                batcher->BeginStateCommand();
                device->SetTextureStageState(n->state.stage, n->state.type, n->state.value);
                break;
            case DPK_SAMPLER_STATE:
                batcher->BeginStateCommand();
                device->SetSamplerState(n->state.stage, n->state.type, n->state.value);
                break;
            case DPK_RENDER_STATE:
                batcher->BeginStateCommand();
                device->SetRenderState(n->state.type, n->state.value);
                break;
            case DPK_TRANSFORM:
                batcher->BeginStateCommand();
                device->SetTransform(n->transform.type, n->transform.matrix);
                break;
            case DPK_CALLBACK:
                batcher->BeginStateCommand();
                // The first argument 1 means draw. Bit 0 of the result reports that the callback
                // disturbed the device state, and the batcher then sends its own state again.
                if (n->callback.function && (n->callback.function(1, n->callback.user) & 1))
                    batcher->ResendState();
                break;
            default:
                break;  // heads, kinds never drawn
            }
        }
        batcher->FlushPrimBatch();
        device->EndScene();
        prepare();
        // Callbacks get their second call here, with 0, after the one with 1. The count is raised
        // afterwards because the drop does nothing once it is above 0.
        DropDrawListRefs(head0);
        head0->flushCount++;
    } else {
        device->EndScene();
        prepare();
    }
    return true;
}

bool FlushDrawList(CDrawList* list)
{
    std::lock_guard<std::recursive_mutex> lock(DrawListLock());
    list = ListOrDefault(list);
    if (!list->heads) {
        list->nextFree = 0;
        std::fill(std::begin(list->kindCounters), std::end(list->kindCounters), 0);
        return false;
    }
    const bool drawn = FlushDrawChain(list->heads);
    if (!drawn) {
        // After a flush without a device the pool is handed out again at once. After a drawn one
        // the records and counters stay until ResetDrawList, so they can still be inspected.
        list->nextFree = 0;
        std::fill(std::begin(list->kindCounters), std::end(list->kindCounters), 0);
    }
    return drawn;
}

void SetQuadCorners(DRAW_PRIM* r, const float corners[4][3])
{
    for (int i = 0; i < 4; ++i) {
        r->screen[i].x = corners[i][0];
        r->screen[i].y = corners[i][1];
        r->screen[i].z = corners[i][2];
        r->screen[i].rhw = 1.0f;
    }
}

void ProjectQuadCorners(DRAW_PRIM* r, const float points[4][4])
{
    for (int i = 0; i < 4; ++i) {
        // A w of 0 is treated as 1 to avoid the division. The point (200, 100, 0, 2) becomes (100,
        // 50, 0) with rhw 0.5.
        const float w = points[i][3] == 0.0f ? 1.0f : points[i][3];
        r->screen[i].x = points[i][0] / w;
        r->screen[i].y = points[i][1] / w;
        r->screen[i].z = points[i][2] / w;
        r->screen[i].rhw = 1.0f / w;
    }
}

int AddQuadPrim(CDrawList* list, const QuadRequest& q)
{
    DRAW_PRIM* r = AllocScreenQuadPrim(list);
    if (!r) return 0;
    SetQuadCorners(r, q.corners);
    float uv[4];
    SourceUV(q.texture, q.srcX, q.srcY, q.srcWidth, q.srcHeight, uv);
    SetQuadUV(r, uv);
    // Stored without a reference; InsertDrawPrim takes one if the record is accepted.
    r->texture = GetTextureD3D(q.texture);
    for (int i = 0; i < 4; ++i) {
        r->screen[i].diffuse = q.diffuse[i];
        r->screen[i].specular = q.specular[0];
    }
    return InsertDrawPrim(list, q.layer, r);
}

// Copies only the vertices and the texture. Blend, filter and effect tag come from the current
// draw state, not from the prepared record.
static int QueueQuadCopy(CDrawList* list, const DRAW_PRIM& prepared, int32_t layer, uint8_t kind)
{
    DRAW_PRIM* r = AllocShapePrim(list, kind);
    if (!r) return 0;
    std::copy(std::begin(prepared.screen), std::end(prepared.screen), std::begin(r->screen));
    r->texture = prepared.texture;
    return InsertDrawPrim(list, layer, r);
}

int QueueScreenQuadCopy(CDrawList* list, const DRAW_PRIM& prepared, int32_t layer)
{
    return QueueQuadCopy(list, prepared, layer, DPK_SCREEN_QUAD);
}

int QueueWorldQuadCopy(CDrawList* list, const DRAW_PRIM& prepared, int32_t layer)
{
    return QueueQuadCopy(list, prepared, layer, DPK_WORLD_QUAD);
}

int QueueAlphaTestEnable(CDrawList* list, uint32_t value, int32_t layer)
{
    return QueueRenderState(list, D3DRS_ALPHATESTENABLE, value, layer);
}

int QueueRenderState(CDrawList* list, uint32_t state, uint32_t value, int32_t layer)
{
    return QueueStateCommand(list, DPK_RENDER_STATE, 0, state, value, layer);
}

int QueueSamplerState(CDrawList* list, uint32_t sampler, uint32_t type, uint32_t value, int32_t layer)
{
    return QueueStateCommand(list, DPK_SAMPLER_STATE, sampler, type, value, layer);
}

int QueueTextureStageState(CDrawList* list, uint32_t stage, uint32_t type, uint32_t value, int32_t layer)
{
    return QueueStateCommand(list, DPK_TEXTURE_STAGE_STATE, stage, type, value, layer);
}

int QueueTransform(CDrawList* list, uint32_t type, const D3DXMATRIX& matrix, int32_t layer)
{
    DRAW_PRIM* r = AllocCommandPrim(list, DPK_TRANSFORM);
    if (!r) return 0;
    r->transform.type = type;
    r->transform.matrix = matrix;
    return InsertDrawPrim(list, layer, r);
}

// Goes into the default list. On success the function is called with 0 when the list lets go of
// it, after a call with 1 if it was drawn; that is the place to free the user data. If 0 is
// returned the record was not linked, and the data stays with the caller.
int QueueDrawCallback(DrawPrimCallback function, void* user, int32_t layer)
{
    DRAW_PRIM* r = AllocCallbackPrim(nullptr);
    if (!r) return 0;
    r->callback = {function, user};
    return InsertDrawPrim(nullptr, layer, r);
}

int DrawTextureRect(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                    uint32_t diffuse, uint32_t specular, int32_t layer, bool scaled)
{
    ScaleRect(scaled, x, y, width, height);
    QuadRequest q;
    q.texture = texture;
    RectCorners(float(x), float(y), float(width), float(height), q.corners);
    q.srcX = srcX;
    q.srcY = srcY;
    q.srcWidth = srcWidth;
    q.srcHeight = srcHeight;
    std::fill(std::begin(q.diffuse), std::end(q.diffuse), diffuse);
    std::fill(std::begin(q.specular), std::end(q.specular), specular);
    q.layer = layer;
    return AddQuadPrim(list, q);
}

int DrawTextureRectUnscaled(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth,
                            int32_t srcHeight, uint32_t diffuse, uint32_t specular, int32_t layer)
{
    return DrawTextureRect(list, texture, x, y, width, height, srcX, srcY, srcWidth, srcHeight, diffuse,
                           specular, layer, false);
}

namespace {

// A screen quad over the rectangle (scaled to the screen first when `scaled`), or null when the
// list has no record left.
DRAW_PRIM* AllocRectQuad(CDrawList* list, bool scaled, int32_t x, int32_t y, int32_t width, int32_t height)
{
    ScaleRect(scaled, x, y, width, height);
    DRAW_PRIM* r = AllocScreenQuadPrim(list);
    if (!r) return nullptr;
    float corners[4][3];
    RectCorners(float(x), float(y), float(width), float(height), corners);
    SetQuadCorners(r, corners);
    return r;
}

// The quad shows `uv` of the texture in one colour and goes into the list at `layer`.
int InsertTexturedQuad(CDrawList* list, DRAW_PRIM* r, D3DTEX_ST* texture, const float uv[4], uint32_t diffuse,
                       int32_t layer)
{
    SetQuadUV(r, uv);
    SetQuadColors(r, diffuse, 0);
    r->texture = GetTextureD3D(texture);
    return InsertDrawPrim(list, layer, r);
}

} // namespace

int DrawTextureRectUV(CDrawList* list, D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      uint32_t diffuse, uint32_t specular, int32_t layer, bool scaled,
                      const float* uvOffsets)
{
    if (!uvOffsets)
        return DrawTextureRect(list, texture, x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                               diffuse, 0, layer, scaled);
    DRAW_PRIM* r = AllocRectQuad(list, scaled, x, y, width, height);
    if (!r) return 0;
    float uv[4];
    SourceUV(texture, srcX, srcY, srcWidth, srcHeight, uv);
    // The offsets are shift u, shift v, growth u, growth v. With {0.1, 0, 0.2, 0} the left edge
    // moves by 0.1 and the right edge by 0.3, so the shown part slides and widens.
    uv[0] += uvOffsets[0];
    uv[1] += uvOffsets[0] + uvOffsets[2];
    uv[2] += uvOffsets[1];
    uv[3] += uvOffsets[1] + uvOffsets[3];
    return InsertTexturedQuad(list, r, texture, uv, diffuse, layer);
}

namespace {

// Cuts one axis of a destination span and its source span to [low, high): what is cut from the
// start moves the source start by the same amount.
void ClipSpan(int32_t& pos, int32_t& size, int32_t& srcPos, int32_t& srcSize, int32_t low, int32_t high)
{
    if (pos < low) {
        // Texels are cut one for one with pixels, which suits sources drawn at their own size. A
        // span at 5 of size 20 with source start 0, clipped to [10, 20), first becomes 10, 15, 5
        // and then loses 5 at the end, leaving size 10.
        const int32_t d = low - pos;
        pos = low;
        size -= d;
        srcSize -= d;
        srcPos += d;
    }
    if (pos + size > high) {
        const int32_t d = pos + size - high;
        size -= d;
        srcSize -= d;
    }
}

} // namespace

int DrawTextureRectClipped(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                           uint32_t diffuse, int32_t layer, int32_t left, int32_t top, int32_t right,
                           int32_t bottom)
{
    ClipSpan(x, width, srcX, srcWidth, left, right);
    ClipSpan(y, height, srcY, srcHeight, top, bottom);
    // A rectangle wholly outside ends with a negative size and counts as success with nothing
    // queued. The clip bounds are in unscaled coordinates, because scaling follows in
    // DrawTextureRect.
    if (width < 0 || height < 0) return 1;
    return DrawTextureRect(nullptr, texture, x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                           diffuse, 0, layer, true);
}

int DrawTextureRectTransformed(D3DTEX_ST* texture, const D3DXMATRIX& matrix, float width, float height,
                               float pivotX, float pivotY, int32_t srcX, int32_t srcWidth,
                               int32_t srcHeight, uint32_t diffuse, int32_t layer)
{
    D3DXMATRIX m = matrix;
    // Points are row vectors, so scaling the first two columns, translation row included, scales
    // the resulting x and y. Here the global switch alone decides, as there is no scaled argument.
    if (g_drawState.screenScale) {
        for (int row = 0; row < 4; ++row) {
            m.m[row][0] *= g_drawState.scaleX;
            m.m[row][1] *= g_drawState.scaleY;
        }
    }
    // The pivot becomes the origin, so the matrix turns and scales about it. A 100 x 40 rectangle
    // with pivot (50, 20) runs from (-50, -20) to (50, 20).
    const float local[4][2] = {{-pivotX, -pivotY}, {width - pivotX, -pivotY},
                               {-pivotX, height - pivotY}, {width - pivotX, height - pivotY}};
    float points[4][4];
    for (int i = 0; i < 4; ++i) {
        const float v[4] = {local[i][0], local[i][1], 0.0f, 1.0f};
        for (int c = 0; c < 4; ++c)
            points[i][c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
    }
    DRAW_PRIM* r = AllocScreenQuadPrim(nullptr);
    if (!r) return 0;
    ProjectQuadCorners(r, points);
    // Depth is flattened after the projection; rhw keeps the perspective of the texture mapping.
    for (auto& v : r->screen) v.z = 0.0f;
    float uv[4];
    SourceUV(texture, srcX, 0, srcWidth, srcHeight, uv);
    return InsertTexturedQuad(nullptr, r, texture, uv, diffuse, layer);
}

int DrawTextureImage(D3DTEX_ST* texture, int32_t x, uint32_t diffuse, int32_t layer)
{
    DRAW_PRIM* r = AllocRectQuad(nullptr, true, x, 0, GetTextureWidth(texture), GetTextureHeight(texture));
    if (!r) return 0;
    // The whole surface from edge to edge, without the half texel that SourceUV adds.
    const float uv[4] = {0, 1, 0, 1};
    return InsertTexturedQuad(nullptr, r, texture, uv, diffuse, layer);
}

int DrawColorRect(CDrawList* list, int32_t x, int32_t y, int32_t width, int32_t height,
                  const uint32_t colors[4], int32_t layer, bool scaled)
{
    DRAW_PRIM* r = AllocRectQuad(list, scaled, x, y, width, height);
    if (!r) return 0;
    for (int i = 0; i < 4; ++i) {
        r->screen[i].diffuse = colors[i];
        r->screen[i].specular = 0;
        r->screen[i].u = 0;
        r->screen[i].v = 0;
    }
    return InsertDrawPrim(list, layer, r);
}

int DrawColorRectSolid(CDrawList* list, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t color, int32_t layer, bool scaled)
{
    const uint32_t colors[4] = {color, color, color, color};
    return DrawColorRect(list, x, y, width, height, colors, layer, scaled);
}

// Covers a fixed 1280 x 720 area and ignores the screen scale.
int DrawScreenBlack(int32_t layer) { return DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, layer, false); }

int DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, int32_t layer, bool scaled)
{
    return QueueLine(float(x0), float(y0), float(x1), float(y1), color, color, layer, scaled);
}

int DrawLineGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color0, uint32_t color1,
                     int32_t layer, bool scaled)
{
    return QueueLine(float(x0), float(y0), float(x1), float(y1), color0, color1, layer, scaled);
}

int DrawLineLayer100(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color)
{
    return DrawLine(x0, y0, x1, y1, color, 100, false);
}

int DrawBarOutline(int32_t right, uint32_t color)
{
    int ok = DrawLine(139, 549, right, 549, color, 1025, true);
    // Using &= queues the remaining lines even if one fails, and the result is 1 only when all
    // four were accepted.
    ok &= DrawLine(139, 549, 139, 556, color, 1025, true);
    ok &= DrawLine(right, 549, right, 556, color, 1025, true);
    ok &= DrawLine(139, 556, right, 556, color, 1025, true);
    return ok;
}

int DrawSheetCell32x16(CDrawList* list, D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t cell)
{
    // Cells are numbered along rows of eight, and the first row lies 6 rows down the sheet. Cell
    // 10 is column 2, row 7, so its source starts at (64, 112).
    const int32_t column = cell % 8, row = cell / 8 + 6;
    return DrawTextureRect(list, sheet, x, y, 32, 16, 32 * column, 16 * row, 32, 16, 0xFFFFFFFFu, 0, 0, true);
}

// Uses the first four vertices and ignores further ones. The quad has no texture and lies flat at
// z 0 with rhw 1, so positions are taken as screen pixels without scaling.
int QueueQuadFromVertices(const QuadVertexInput* vertices, size_t count)
{
    if (!vertices || count < 4) return 0;
    DRAW_PRIM* r = AllocScreenQuadPrim(nullptr);
    if (!r) return 0;
    for (int i = 0; i < 4; ++i)
        r->screen[i] = {vertices[i].x, vertices[i].y, 0, 1, vertices[i].diffuse, vertices[i].specular,
                        vertices[i].u, vertices[i].v};
    return InsertDrawPrim(nullptr, 42, r);
}
