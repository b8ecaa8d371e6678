/*
 * Keeps a table of shader techniques and, for each frame, a list of effect tags with the
 * parameters recorded on them. Table entries made from the same file share one reference-counted
 * effect, and a tag borrows the holder of its entry. Setting a parameter copies the value into a
 * fixed store and remembers the offset of its record; ApplyParams later replays those records onto
 * the effect. EndFrameEffectTags deletes the tags and rewinds both stores, so tags, indices and
 * offsets are good for one frame only.
 */
#include "librariesandsdks/dxtools/graphics/dxeffect.h"

#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

#include <cstring>
#include <memory>

namespace {

// Indexed by technique number and owning its entries. Unused numbers are null, so each loop has to
// test for that.
std::vector<CEffectTechniqueEntry*> g_techniques;
// Owns the tags made current during the frame. Slot 0 is null, because index 0 means no tag.
std::vector<CDxEffTag*> g_tags;

// The frame's parameter store: fixed areas with a write offset each.
alignas(8) uint8_t g_recordStore[kEffectRecordStoreBytes];
alignas(8) uint8_t g_valueStore[kEffectValueStoreBytes];
// Next free byte of each store. Recording only moves them forward; EndFrameEffectTags sets them
// back to 0.
uint32_t g_recordOffset = 0;
uint32_t g_valueOffset = 0;

EffectParamRecord* RecordAt(int32_t offset)
{
    return reinterpret_cast<EffectParamRecord*>(g_recordStore + offset);
}

// Counterpart of the AddRef in Record: texture records hold one reference for each non-null
// element, plain values hold none.
void ReleaseRecord(const EffectParamRecord& r)
{
    if (r.kind != 1) return;
    for (int32_t i = 0; i < r.elementCount; ++i) {
        IDirect3DTexture9* t = nullptr;
        // Copied out rather than read through a pointer, because a texture may follow a 4-byte
        // value and then lie at an offset not aligned for a pointer.
        std::memcpy(&t, g_valueStore + r.valueOffset + i * sizeof(t), sizeof(t));
        if (t) t->Release();
    }
}

// The lowest number with the name wins. 0 means not found, which CreateById turns into no tag.
int32_t FindTechniqueByName(const char* name)
{
    if (!name) return 0;
    for (size_t i = 1; i < g_techniques.size(); ++i)
        if (g_techniques[i] && g_techniques[i]->techniqueName == name) return int32_t(i);
    return 0;
}

}  // namespace

CEffectTechniqueEntry::CEffectTechniqueEntry()
{
    techniqueName.reserve(64);
    fileName.reserve(64);
}

CEffectTechniqueEntry::~CEffectTechniqueEntry()
{
    // Gives back this entry's own reference; other entries sharing the effect keep theirs.
    if (holder) {
        if (holder->effect) holder->effect->Release();
        delete holder;
    }
}

int CompileEffect(IDirect3DDevice9* device, const void*, size_t, const char* fileName, ID3DXEffect** out)
{
    if (!out) return 0;
    *out = nullptr;
    // The lookup goes by file name alone; the data and its size play no part.
    const plx::GfxEffectDesc* desc = fileName ? plx::FindEffectSource(fileName) : nullptr;
    if (!device || !desc) return 0;
    *out = plx::GfxEffect::Create(device, *desc);
    return *out ? 1 : 0;
}

// Returns -1 only for a negative number or a failed holder allocation. If the file cannot be read
// or has no registered effect, the number is still returned and the entry takes its slot with
// technique 0, so CreateById makes no tag for it.
int32_t CreateEffectEntry(const char* fileName, int32_t number, const char* techniqueName)
{
    if (number < 0) return -1;
    auto entry = std::make_unique<CEffectTechniqueEntry>();
    entry->holder = new (std::nothrow) EffectHolder();
    if (!entry->holder) return -1;
    entry->number = number;
    if (techniqueName && fileName) {
        CEffectTechniqueEntry* shared = nullptr;
        // Looks for an entry that already has an effect from exactly this file name, so that one
        // file is compiled once for all its techniques.
        for (CEffectTechniqueEntry* e : g_techniques)
            if (e && e->holder && e->holder->effect && e->fileName == fileName) {
                shared = e;
                break;
            }
        if (shared) {
            entry->holder->effect = shared->holder->effect;
            // Each entry releases the effect when it is destroyed, so each needs a reference of
            // its own.
            entry->holder->effect->AddRef();
            entry->technique = entry->holder->effect->GetTechniqueByName(techniqueName);
            entry->techniqueName = techniqueName;
            entry->fileName = fileName;
        } else {
            CDxFile file;
            // The file must open and read before the registered effect is created.
            if (file.OpenRead(fileName) && file.Read(nullptr, 0, 0)) {
                ID3DXEffect* effect = nullptr;
                if (CompileEffect(GetD3DDevice(), file.GetBuffer(), file.GetBytesDone(), fileName, &effect)) {
                    entry->holder->effect = effect;
                    entry->technique = effect->GetTechniqueByName(techniqueName);
                    entry->techniqueName = techniqueName;
                    entry->fileName = fileName;
                }
            }
            file.Close();
        }
    }
    // Numbers may leave gaps: adding 3 to a table of two entries makes it four long, with slot 2
    // null.
    if (size_t(number) >= g_techniques.size()) g_techniques.resize(size_t(number) + 1, nullptr);
    // Must come after the shared lookup and its AddRef: when the replaced entry was the last user
    // of the same file, the new reference keeps the effect alive. Tags made from the old entry
    // point at its holder and must not be used after this.
    delete g_techniques[size_t(number)];
    g_techniques[size_t(number)] = entry.release();
    return number;
}

void InitEffectTechniqueTable()
{
    g_techniques.reserve(32);
    // The placeholder takes slot 0, so real techniques start at 1. Calling this again keeps the
    // existing entries but ends the frame's tags.
    if (g_techniques.empty()) {
        auto* placeholder = new CEffectTechniqueEntry();
        g_techniques.push_back(placeholder);
    }
    g_tags.reserve(1024);
    EndFrameEffectTags();
}

void FreeEffectTechniques()
{
    // The entries may go before the tags, because a tag's destructor touches only the parameter
    // stores and not its holder.
    for (CEffectTechniqueEntry* e : g_techniques) delete e;
    g_techniques.clear();
    EndFrameEffectTags();
}

// An effect shared by several entries gets the call once for each of them.
void EffectsOnLostDevice()
{
    for (CEffectTechniqueEntry* e : g_techniques)
        if (e && e->holder && e->holder->effect) e->holder->effect->OnLostDevice();
}

void EffectsOnResetDevice()
{
    for (CEffectTechniqueEntry* e : g_techniques)
        if (e && e->holder && e->holder->effect) e->holder->effect->OnResetDevice();
}

int32_t GetTechniqueCount() { return int32_t(g_techniques.size()); }

CEffectTechniqueEntry* GetEffectTechniqueEntry(int32_t number)
{
    return number >= 0 && size_t(number) < g_techniques.size() ? g_techniques[size_t(number)] : nullptr;
}

CDxEffTag::CDxEffTag(EffectHolder* h, plx::GfxHandle t) : holder(h), technique(t) { records.reserve(4); }

// Reads the tag's records to release their textures, so a tag has to be deleted before the stores
// are rewound and overwritten.
CDxEffTag::~CDxEffTag() { ClearParams(); }

// The caller owns the new tag until it is passed to SetCurrentEffectTag.
CDxEffTag* CDxEffTag::CreateById(int32_t number)
{
    CEffectTechniqueEntry* e = GetEffectTechniqueEntry(number);
    if (number == 0 || !e || !e->technique) return nullptr;
    return new CDxEffTag(e->holder, e->technique);
}

CDxEffTag* CDxEffTag::CreateByNameOnly(const char* name)
{
    // New tags stop once more than 180,000 bytes are in use, which leaves the last 20,000 for tags
    // that already exist.
    if (g_valueOffset > kEffectTagValueCap) return nullptr;
    return CreateById(FindTechniqueByName(name));
}

CDxEffTag* CDxEffTag::CreateByName(const char* name)
{
    if (g_valueOffset > kEffectTagValueCap) {
        SetCurrentEffectTag(nullptr);
        return nullptr;
    }
    CDxEffTag* tag = CreateById(FindTechniqueByName(name));
    // A null tag is passed on too: after an unknown name the following commands carry index 0
    // instead of the previous tag's.
    SetCurrentEffectTag(tag);
    return tag;
}

bool CDxEffTag::Record(const char* parameter, int32_t kind, int32_t elementSize, int32_t count, const void* data)
{
    const int32_t bytes = elementSize * count;
    // Both stores are checked: a record or value that does not fit is dropped, never written
    // past the store.
    if (count <= 0 || g_recordOffset + kEffectRecordBytes > kEffectRecordStoreBytes ||
        g_valueOffset + uint32_t(bytes) > kEffectValueStoreBytes)
        return false;
    const int32_t offset = int32_t(g_recordOffset);
    g_recordOffset += kEffectRecordBytes;
    EffectParamRecord* r = RecordAt(offset);
    // With no effect the handle is 0; the record still takes up space, and ApplyParams passes over
    // it.
    ID3DXEffect* effect = holder ? holder->effect : nullptr;
    *r = {kind, elementSize, count, bytes, effect ? effect->GetParameterByName(parameter) : 0,
          int32_t(g_valueOffset)};
    g_valueOffset += uint32_t(bytes);
    std::memcpy(g_valueStore + r->valueOffset, data, size_t(bytes));
    // The store now holds the pointer as well, so the texture must outlive the caller's own
    // reference until ClearParams.
    if (kind == 1) {
        for (int32_t i = 0; i < count; ++i) {
            IDirect3DTexture9* t = nullptr;
            std::memcpy(&t, g_valueStore + r->valueOffset + i * sizeof(t), sizeof(t));
            if (t) t->AddRef();
        }
    }
    records.push_back(offset);
    return true;
}

void CDxEffTag::SetTexture(const char* parameter, CDxTex* texture)
{
    if (!texture) return;
    SetTextureD3D(parameter, texture->texture);
}

// The stored value is the pointer itself, hence its address as data. A null texture is recorded
// here, unlike in SetTexture, and ApplyParams then sets null on the effect.
void CDxEffTag::SetTextureD3D(const char* parameter, IDirect3DTexture9* texture)
{
    Record(parameter, 1, int32_t(sizeof(IDirect3DTexture9*)), 1, &texture);
}

// The count is in 4-byte elements, not bytes: four floats take 16 bytes of the store.
void CDxEffTag::SetValue(const char* parameter, const void* data, int32_t count)
{
    if (data) Record(parameter, 0, 4, count, data);
}

void CDxEffTag::SetMatrix(const char* parameter, const D3DXMATRIX& matrix)
{
    Record(parameter, 0, 64, 1, &matrix);
}

void CDxEffTag::ApplyParams()
{
    ID3DXEffect* effect = holder ? holder->effect : nullptr;
    if (!effect) return;
    // Replayed in recording order, so the last record for a parameter wins.
    for (int32_t offset : records) {
        const EffectParamRecord& r = *RecordAt(offset);
        if (!r.parameter) continue;
        if (r.kind == 1) {
            IDirect3DTexture9* t = nullptr;
            std::memcpy(&t, g_valueStore + r.valueOffset, sizeof(t));
            effect->SetTexture(r.parameter, t);
        } else {
            effect->SetValue(r.parameter, g_valueStore + r.valueOffset, uint32_t(r.byteCount));
        }
    }
}

// Releases the textures but does not give back store space; that happens at the end of the frame.
void CDxEffTag::ClearParams()
{
    for (int32_t offset : records) ReleaseRecord(*RecordAt(offset));
    records.clear();
}

CDxEffTag* ClearCurrentEffectTag()
{
    SetCurrentEffectTag(nullptr);
    return nullptr;
}

// The list takes ownership of the tag. Null only sets the current index to 0 and leaves earlier
// tags in place for commands that already carry their index.
void SetCurrentEffectTag(CDxEffTag* tag)
{
    if (!tag) {
        SetDrawEffectTagIndex(0);
        return;
    }
    if (g_tags.empty()) g_tags.push_back(nullptr);
    // The index travels as 16 bits in every command: a tag past that range is not kept.
    if (g_tags.size() > 0xFFFF) {
        delete tag;
        SetDrawEffectTagIndex(0);
        return;
    }
    // Read before the push, the size is the slot the tag is about to get: 1 for the first tag,
    // after the null in slot 0.
    SetDrawEffectTagIndex(uint16_t(g_tags.size()));
    g_tags.push_back(tag);
}

CDxEffTag* GetEffectTagByIndex(int32_t index)
{
    if (index <= 0 || size_t(index) >= g_tags.size()) return nullptr;
    return g_tags[size_t(index)];
}

CDxEffTag* ApplyEffectTagByIndex(int32_t index)
{
    CDxEffTag* tag = GetEffectTagByIndex(index);
    if (tag) tag->ApplyParams();
    return tag;
}

// Tags go first, since their destructors still read the stores; only then may the offsets return
// to 0. Commands that carry a tag index have to be drawn before this call.
void EndFrameEffectTags()
{
    for (CDxEffTag* t : g_tags) delete t;
    g_tags.clear();
    SetDrawEffectTagIndex(0);
    g_recordOffset = 0;
    g_valueOffset = 0;
}

int32_t GetEffectTagCount() { return int32_t(g_tags.size()); }

void ResetLiveEffectTags()
{
    for (size_t i = 1; i < g_tags.size(); ++i)
        if (g_tags[i] && g_tags[i]->holder && g_tags[i]->holder->effect) g_tags[i]->holder->effect->OnResetDevice();
}

// Checks that a whole 24-byte record fits at the offset, not that one has been written there.
const EffectParamRecord* GetEffectParamRecord(int32_t offset)
{
    if (offset < 0 || uint32_t(offset) + kEffectRecordBytes > kEffectRecordStoreBytes) return nullptr;
    return RecordAt(offset);
}

// Only the start is checked; the record's byteCount tells how far the value reaches.
const uint8_t* GetEffectParamValue(int32_t offset)
{
    return offset >= 0 && uint32_t(offset) < kEffectValueStoreBytes ? g_valueStore + offset : nullptr;
}

uint32_t GetEffectRecordStoreOffset() { return g_recordOffset; }
uint32_t GetEffectValueStoreOffset() { return g_valueOffset; }
void SetEffectValueStoreOffsetForTest(uint32_t offset) { g_valueOffset = offset; }

int EffectOnResetDevice(EffectRunner* e) { return e && e->effect && Succeeded(e->effect->OnResetDevice()) ? 1 : 0; }
int EffectOnLostDevice(EffectRunner* e) { return e && e->effect && Succeeded(e->effect->OnLostDevice()) ? 1 : 0; }
plx::GfxHandle EffectGetParameter(EffectRunner* e, const char* name)
{
    return e && e->effect ? e->effect->GetParameterByName(name) : 0;
}
plx::GfxHandle EffectGetTechnique(EffectRunner* e, const char* name)
{
    return e && e->effect ? e->effect->GetTechniqueByName(name) : 0;
}
int EffectSetMatrix(EffectRunner* e, plx::GfxHandle h, const D3DXMATRIX& m)
{
    return e && e->effect && Succeeded(e->effect->SetMatrix(h, m)) ? 1 : 0;
}
int EffectSetTexture(EffectRunner* e, plx::GfxHandle h, IDirect3DTexture9* t)
{
    return e && e->effect && Succeeded(e->effect->SetTexture(h, t)) ? 1 : 0;
}
int EffectSetValue(EffectRunner* e, plx::GfxHandle h, const void* data, uint32_t bytes)
{
    return e && e->effect && Succeeded(e->effect->SetValue(h, data, bytes)) ? 1 : 0;
}
int EffectSetTechnique(EffectRunner* e, plx::GfxHandle h)
{
    return e && e->effect && Succeeded(e->effect->SetTechnique(h)) ? 1 : 0;
}
uint32_t EffectBegin(EffectRunner* e)
{
    if (!e || !e->effect) return 0;
    e->currentPass = 0;
    // A failed Begin leaves 0 passes, so a loop over them does nothing and EffectBeginPass refuses
    // each pass.
    if (!Succeeded(e->effect->Begin(&e->passes, 0))) e->passes = 0;
    return e->passes;
}
int EffectBeginPass(EffectRunner* e, uint32_t pass)
{
    if (!e || !e->effect || pass >= e->passes) return 0;
    e->currentPass = pass;
    return Succeeded(e->effect->BeginPass(pass)) ? 1 : 0;
}
int EffectEndPass(EffectRunner* e) { return e && e->effect && Succeeded(e->effect->EndPass()) ? 1 : 0; }
int EffectEnd(EffectRunner* e) { return e && e->effect && Succeeded(e->effect->End()) ? 1 : 0; }
// Clearing the pointer makes a second call harmless and the other wrappers return 0. The runner
// itself stays with the caller.
void EffectRelease(EffectRunner* e)
{
    if (e && e->effect) {
        e->effect->Release();
        e->effect = nullptr;
    }
}
