// Effects and effect tags. Every shader technique has a number in the process-wide technique
// table; drawing code creates an effect tag for a technique (by number or name), records the
// shader parameters of the following draw commands on it, and the tag's index in the frame's
// tag list becomes the effect-tag index each queued command carries. The batcher sets the tag's
// parameters on the effect before drawing a batch with that index. Tags and their parameter
// values live for one frame.
//
// Effect files are not compiled here: each file name maps to programs of our own registered
// with plx::RegisterEffectSource under the same technique and parameter names.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <cstdint>
#include <string>
#include <vector>

class CDxTex;

// Holder of one effect (first member), owned by a technique entry.
struct EffectHolder {
    ID3DXEffect* effect = nullptr;
};

class CEffectTechniqueEntry {
public:
    CEffectTechniqueEntry();
    ~CEffectTechniqueEntry();
    CEffectTechniqueEntry(const CEffectTechniqueEntry&) = delete;
    CEffectTechniqueEntry& operator=(const CEffectTechniqueEntry&) = delete;

    int32_t number = 0;
    EffectHolder* holder = nullptr;
    plx::GfxHandle technique = 0;
    std::string techniqueName;
    std::string fileName;
};

// One recorded parameter of the frame's parameter store (24 bytes in the store's accounting).
struct EffectParamRecord {
    int32_t kind;         // 0 value, 1 texture
    int32_t elementSize;  // 4 (float or texture) or 64 (matrix)
    int32_t elementCount;
    int32_t byteCount;
    plx::GfxHandle parameter;
    int32_t valueOffset;
};

constexpr uint32_t kEffectRecordStoreBytes = 131072;
constexpr uint32_t kEffectRecordBytes = 24;
constexpr uint32_t kEffectValueStoreBytes = 200000;
constexpr uint32_t kEffectTagValueCap = 180000;

class CDxEffTag {
public:
    CDxEffTag(EffectHolder* holder, plx::GfxHandle technique);
    virtual ~CDxEffTag();
    CDxEffTag(const CDxEffTag&) = delete;
    CDxEffTag& operator=(const CDxEffTag&) = delete;

    static CDxEffTag* CreateById(int32_t number);
    static CDxEffTag* CreateByName(const char* name);
    static CDxEffTag* CreateByNameOnly(const char* name);

    void SetTexture(const char* parameter, CDxTex* texture);
    void SetTextureD3D(const char* parameter, IDirect3DTexture9* texture);
    void SetValue(const char* parameter, const void* data, int32_t count);
    void SetMatrix(const char* parameter, const D3DXMATRIX& matrix);
    void ApplyParams();
    void ClearParams();
    void ClearParams2() { ClearParams(); }

    EffectHolder* holder;
    plx::GfxHandle technique;
    std::vector<int32_t> records;  // byte offsets into the record store

private:
    bool Record(const char* parameter, int32_t kind, int32_t elementSize, int32_t count, const void* data);
};

// Technique table.
int32_t CreateEffectEntry(const char* fileName, int32_t number, const char* techniqueName);
void InitEffectTechniqueTable();
void FreeEffectTechniques();
void EffectsOnLostDevice();
void EffectsOnResetDevice();
int32_t GetTechniqueCount();
CEffectTechniqueEntry* GetEffectTechniqueEntry(int32_t number);

// Tags of the frame.
CDxEffTag* ClearCurrentEffectTag();
void SetCurrentEffectTag(CDxEffTag* tag);
CDxEffTag* ApplyEffectTagByIndex(int32_t index);
CDxEffTag* GetEffectTagByIndex(int32_t index);
void EndFrameEffectTags();
int32_t GetEffectTagCount();
// OnResetDevice of the effect of every live tag (index 1 on), during a device reset.
void ResetLiveEffectTags();

// Parameter store.
const EffectParamRecord* GetEffectParamRecord(int32_t offset);
const uint8_t* GetEffectParamValue(int32_t offset);
uint32_t GetEffectRecordStoreOffset();
uint32_t GetEffectValueStoreOffset();
// For tests of the store's limits: moves the value store's write offset.
void SetEffectValueStoreOffsetForTest(uint32_t offset);

// Effect handle wrappers.
struct EffectRunner {
    ID3DXEffect* effect = nullptr;
    uint32_t passes = 0;
    uint32_t currentPass = 0;
};
int EffectOnResetDevice(EffectRunner* e);
int EffectOnLostDevice(EffectRunner* e);
plx::GfxHandle EffectGetParameter(EffectRunner* e, const char* name);
plx::GfxHandle EffectGetTechnique(EffectRunner* e, const char* name);
int EffectSetMatrix(EffectRunner* e, plx::GfxHandle h, const D3DXMATRIX& m);
int EffectSetTexture(EffectRunner* e, plx::GfxHandle h, IDirect3DTexture9* t);
int EffectSetValue(EffectRunner* e, plx::GfxHandle h, const void* data, uint32_t bytes);
int EffectSetTechnique(EffectRunner* e, plx::GfxHandle h);
uint32_t EffectBegin(EffectRunner* e);
int EffectBeginPass(EffectRunner* e, uint32_t pass);
int EffectEndPass(EffectRunner* e);
int EffectEnd(EffectRunner* e);
void EffectRelease(EffectRunner* e);
// "Compiles" an effect file: the programs registered for `fileName`; 0 when none is registered.
int CompileEffect(IDirect3DDevice9* device, const void* data, size_t size, const char* fileName,
                  ID3DXEffect** out);
