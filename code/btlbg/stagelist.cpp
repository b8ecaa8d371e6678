/*
 * Holds the stage list in static storage and answers questions about it. LoadStageList runs the
 * list script, ReadList turns its tables into entries and a select order, the random-select entry
 * is put in front, and LoadStageDisplayNames then replaces the names. The queries go through
 * GetStageListEntry or test the slot for null, so an index without an entry is an ordinary case.
 * Loading does not empty the list first: a second load needs FreeStageList before it, as
 * ReloadStageList does. The battle, current and loaded-folder values are separate state that
 * freeing the list leaves alone.
 */
#include "code/btlbg/stagelist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "code/loadcharaset/stagetable.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kRootFolder = "bg";
constexpr const char* kListPath = "./bg/BgList.txt";
constexpr const char* kNamesPath = "./bg/BgList_str.txt";

// Owns the entries; a null slot means that no such stage exists. Pointers handed out by
// GetStageListEntry end with FreeStageList or a reload.
std::unique_ptr<STAGE_LIST_ENTRY> Entries[kStageListSize];
int32_t SelectOrder[kStageListSize];
int32_t SelectOrderCount = 0;
// Stands in while no stage is current. Its shadowLightType is 0, so StageHasShadows is true then.
const STAGE_LIST_ENTRY DefaultEntry{};
int32_t BattleStageIndex = 0;
int32_t CurrentStageIndex = -1;
std::string LoadedFolder;
const char* (*RandomSelectName)() = nullptr;

bool InList(int32_t index) { return index >= 0 && index < kStageListSize; }

// Copies `text` into a fixed field, cut to the field with a log line when it does not fit.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text, const char* key, int32_t index)
{
    // The terminator needs a byte as well, so a text of exactly N bytes is already too long: a
    // 40-byte name in the 32-byte dataFile keeps 31.
    if (text.size() >= N) {
        LogDataError(__func__, __LINE__, "%s: Bg_%03d %s cut to %d bytes", kListPath, index, key,
                     static_cast<int>(N - 1));
    }
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Reads up to `count` numbers of the array slot `name` into `out`; elements that are absent or
// not numbers leave their place as it is. Returns the array's element count (0 when no array).
int ReadFloatArray(const Sqrat::Object& table, const char* name, float* out, int count)
{
    SQ_ObjectArray array(table.GetSlot(name));
    if (array.GetType() != OT_ARRAY) return 0;
    const int size = array.GetSize();
    // The old value doubles as the fallback, so a short array changes just its leading places:
    // [0.5] over a white colour gives 0.5, 1, 1, 1.
    for (int i = 0; i < std::min(size, count); ++i) {
        Sqrat::Object element;
        if (array.GetAt(element, i)) out[i] = SqObjectToFloat(element, out[i]);
    }
    return std::max(size, 0);
}

void ReadShadowLights(const Sqrat::Object& table, STAGE_LIST_ENTRY& e)
{
    SQ_ObjectArray lights(table.GetSlot("ShadowLightStatus"));
    if (lights.GetType() != OT_ARRAY) return;
    // The count covers malformed elements too. They are skipped below but keep their place with
    // default values, so light i always matches element i of the script. Ten elements give a count
    // of 8.
    e.shadowLightCount = std::clamp(lights.GetSize(), 0, kStageShadowLights);
    for (int i = 0; i < e.shadowLightCount; ++i) {
        Sqrat::Object light;
        if (!lights.GetAt(light, i) || light.GetType() != OT_TABLE) continue;
        STAGE_SHADOW_LIGHT& l = e.shadowLights[i];
        l.type = SqGetIntSlot(light, "Type", 0);
        l.position = SqGetFloatSlot(light, "Position", 0.0f);
        l.power = SqGetFloatSlot(light, "PowerValue", 0.0f);
        ReadFloatArray(light, "Color", l.color, 4);
    }
}

void ReadFloorLayers(const Sqrat::Object& table, STAGE_LIST_ENTRY& e)
{
    SQ_ObjectArray layers(table.GetSlot("FloorLayer"));
    if (layers.GetType() != OT_ARRAY) return;
    // Counted like the shadow lights, with at most 4 layers. A layer without a Color stays white.
    e.floorLayerCount = std::clamp(layers.GetSize(), 0, kStageFloorLayers);
    for (int i = 0; i < e.floorLayerCount; ++i) {
        Sqrat::Object layer;
        if (!layers.GetAt(layer, i) || layer.GetType() != OT_TABLE) continue;
        STAGE_FLOOR_LAYER& l = e.floorLayers[i];
        l.cameraRelative = SqGetIntSlot(layer, "Camera", 0);
        l.centre = SqGetFloatSlot(layer, "Center", 0.0f);
        l.range = SqGetFloatSlot(layer, "Range", 0.0f);
        ReadFloatArray(layer, "Color", l.colour, 4);
        l.value = SqGetFloatSlot(layer, "Value", 1.0f);
    }
}

// The values of one "Bg_%03d" table over a fresh entry; the file's own defaults where a key is
// absent (which differ from a fresh entry's for the branch fields and the three disable flags).
void ReadEntry(const Sqrat::Object& t, STAGE_LIST_ENTRY& e)
{
    // A stage with a table of its own is open to every kind of selection unless the script
    // disables it, whereas a fresh entry has all three flags set.
    e.selectDisable = SqGetIntSlot(t, "SelectDisable", 0);
    e.randomDisable = SqGetIntSlot(t, "RandomDisable", 0);
    e.vsDisable = SqGetIntSlot(t, "VsDisable", 0);
    ReadFloatArray(t, "Scale", e.scale, 3);
    ReadFloatArray(t, "Position", e.position, 3);
    e.fov = SqGetFloatSlot(t, "FOV", 0.0f);
    e.vanishingPoint = SqGetFloatSlot(t, "VanishingPoint", 0.0f);
    e.viewRotationX = SqGetFloatSlot(t, "ViewRotationX", 0.0f);
    e.viewRotationY = SqGetFloatSlot(t, "ViewRotationY", 0.0f);
    e.isFog = SqGetIntSlot(t, "IsFog", 0);
    e.fogStart = SqGetFloatSlot(t, "FogStart", 0.0f);
    e.fogEnd = SqGetFloatSlot(t, "FogEnd", 0.0f);
    ReadFloatArray(t, "FogColor", e.fogColor, 4);
    e.isBloom = SqGetIntSlot(t, "IsBloom", 0);
    e.bloomEnable = SqGetIntSlot(t, "BGBloomEnable", 0);
    e.bloomBrightness = SqGetFloatSlot(t, "BGBloomBlightness", 1.0f);
    e.bloomPower = SqGetFloatSlot(t, "BGBloomPower", 1.0f);
    e.bloomBiasR = SqGetFloatSlot(t, "BGBloomBiassR", 1.0f);
    e.bloomBiasG = SqGetFloatSlot(t, "BGBloomBiassG", 1.0f);
    e.bloomBiasB = SqGetFloatSlot(t, "BGBloomBiassB", 1.0f);
    e.bloomBlurRadius = SqGetFloatSlot(t, "BGBloomBlurRadius", 3.0f);
    e.bloomTextureSize = SqGetIntSlot(t, "BGBloomTextureSize", 256);
    e.bloomAlpha = SqGetFloatSlot(t, "BGBloomAlpha", 0.5f);
    e.fxaaEnable = SqGetIntSlot(t, "BGTinyFXAAEnable", 0);
    // Slot names must match the scripts character for character, the digit 0 in this one included.
    // A script that spells it BGTinyFXAAThreshold gets the default 0.2.
    e.fxaaThreshold = SqGetFloatSlot(t, "BGTinyFXAAT0reshold", 0.2f);
    e.fxaaLerp = SqGetFloatSlot(t, "BGTinyFXAALerpT", 0.5f);
    e.viewGrid = SqGetIntSlot(t, "ViewGrid", 0);
    e.msaa = SqGetIntSlot(t, "MSAA", 0);
    e.targetW = SqGetIntSlot(t, "TargetW", 1280);
    e.targetH = SqGetIntSlot(t, "TargetH", 720);
    e.shadowLightType = SqGetIntSlot(t, "ShadowLightType", 0);
    ReadShadowLights(t, e);
    ReadFloatArray(t, "ShadowReflexColor", e.shadowReflexColor, 4);
    e.lightType = SqGetIntSlot(t, "LightType", 0);
    ReadFloatArray(t, "LightColor", e.lightColor, 4);
    e.stageWidth = SqGetIntSlot(t, "StageW", 2560);
    // Without branch keys the entry holds stage 0 and character -1. GetStageBranch does not take
    // stage 0 for "none", so a side playing character -1 gets 0 from it.
    e.branchStage = SqGetIntSlot(t, "BlanchStage", 0);
    e.branchChara = SqGetIntSlot(t, "BlanchChara", -1);
    ReadFloatArray(t, "CharaColor", e.charaColor, 4);
    e.shadowScale = SqGetFloatSlot(t, "ShadowScale", 0.6f);
    e.shadowAlpha = SqGetFloatSlot(t, "ShadowAlpha", 0.7f);
    e.selectTexture = SqGetIntSlot(t, "StageSelTex", -1);
    e.floorReflection = SqGetIntSlot(t, "FloorReflection", 0);
    e.reflectionLayer = SqGetIntSlot(t, "ReflectionLayer", -1);
    ReadFloatArray(t, "ReflectionAlpha", e.reflectionAlpha, 2);
    ReadFloatArray(t, "ReflectionColor", e.reflectionColor, 4);
    ReadFloorLayers(t, e);
    ReadFloatArray(t, "AfterImage", e.afterImage, 4);
}

void AppendSelectOrder(int32_t index)
{
    if (SelectOrderCount >= kStageListSize) return;
    SelectOrder[SelectOrderCount++] = index;
}

// Builds an entry that can be picked by hand but is kept out of random and versus selection. Its
// name stays empty here.
std::unique_ptr<STAGE_LIST_ENTRY> MakeMenuEntry(const char* dataFile)
{
    auto e = std::make_unique<STAGE_LIST_ENTRY>();
    InitStageListEntry(e.get());
    std::snprintf(e->dataFile, sizeof(e->dataFile), "%s", dataFile);
    e->selectDisable = 0;
    e->randomDisable = 1;
    e->vsDisable = 1;
    return e;
}

void ReadList(const Sqrat::Object& list)
{
    // Starts at 1 because LoadStageList builds entry 0 itself.
    for (int32_t n = 1; n < kStageListSize; ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "Bg_%03d", n);
        const Sqrat::Object table = list.GetSlot(key);
        if (table.GetType() != OT_TABLE) {
            // The last slot falls back to a built-in entry, with no check that its folder exists.
            // A Bg_099 table takes precedence, and if that table's folder is missing the slot
            // stays empty.
            if (n == kStageListSize - 1) Entries[n] = MakeMenuEntry("BG99");
            continue;
        }
        auto e = std::make_unique<STAGE_LIST_ENTRY>();
        InitStageListEntry(e.get());
        ReadEntry(table, *e);
        const std::string dataFile = SqGetStdStringSlot(table, "DataFile", "");
        CopyField(e->dataFile, dataFile, "DataFile", n);
        // The folder is tested under the name as cut by CopyField. An empty DataFile skips the
        // test and the entry is kept. On a missing folder the entry is dropped before it reaches
        // the list.
        if (e->dataFile[0] != '\0') {
            const std::string folder = std::string(kRootFolder) + "/" + e->dataFile;
            if (!DirectoryExists(folder.c_str())) continue;
        }
        const std::string name = SqGetStdStringSlot(table, "Name", "");
        if (name.empty()) std::snprintf(e->name, sizeof(e->name), "%02d", n);
        else CopyField(e->name, name, "Name", n);
        Entries[n] = std::move(e);
    }

    // Without an explicit order the existing entries follow by index: with Bg_001 alone that is 1,
    // 99.
    SQ_ObjectArray order(list.GetSlot("BgSelectList"));
    if (order.GetType() != OT_ARRAY) {
        for (int32_t n = 1; n < kStageListSize; ++n)
            if (Entries[n]) AppendSelectOrder(n);
        return;
    }
    const int size = order.GetSize();
    // The limit is 99 rather than 100 because entry 0 later takes the first place.
    if (size > kStageListSize - 1) {
        LogDataError(__func__, __LINE__, "%s: BgSelectList cut at %d stages", kListPath, kStageListSize);
    }
    for (int i = 0; i < size && SelectOrderCount < kStageListSize; ++i) {
        Sqrat::Object element;
        if (!order.GetAt(element, i)) continue;
        // A null element stands for the random-select entry. Numbers are taken as written, without
        // checking that the stage exists, so callers may meet a position whose entry is null.
        // Elements of other types are left out.
        if (element.IsNull()) AppendSelectOrder(0);
        else if (element.GetType() == OT_INTEGER || element.GetType() == OT_FLOAT) AppendSelectOrder(element.Cast<int>());
    }
}

// The stage tables of single-play runs ask the stage list which stages exist and may be drawn.
void InstallStageTableServices()
{
    StageTableServices services;
    // The lookups run at call time, so the services stay valid across a reload. A missing stage
    // does not count as excluded from random choice, so existence has to be asked separately.
    services.stageExists = [](int32_t stage) { return StageListEntryExists(stage); };
    services.isStageAvailable = [](int32_t stage) { return IsStageAvailable(stage); };
    services.isStageRandomExcluded = [](int32_t stage) {
        const STAGE_LIST_ENTRY* e = GetStageListEntry(stage);
        return e != nullptr && e->randomDisable != 0;
    };
    SetStageTableServices(services);
}

}  // namespace

void InitStageListEntry(STAGE_LIST_ENTRY* entry)
{
    if (entry != nullptr) *entry = STAGE_LIST_ENTRY{};
}

void FreeStageList()
{
    // Only the count of the select order is reset; GetStageSelectOrderAt checks against it, so the
    // old numbers left in the array are out of reach.
    for (auto& e : Entries) e.reset();
    SelectOrderCount = 0;
}

int ReloadStageList()
{
    // Freeing first matters: ReadList leaves the slots of vanished stages untouched and appends to
    // the order, so old stages would survive and the order would grow. The result is 1 even when a
    // file is missing.
    FreeStageList();
    LoadStageList();
    return 1;
}

int LoadStageList()
{
    InstallStageTableServices();
    if (!FileExists(kListPath)) return 0;
    {
        // The block ends the script machine before the names are read. The script objects are
        // declared after it and so are released while it still exists. When the script fails or
        // BgList is not a table, no entries are made, but the names are still tried.
        CSquirrel vm(1024);
        if (vm.LoadFile(kListPath, "BgList")) {
            const Sqrat::Object list = Sqrat::RootTable(vm.GetVM()).GetSlot("BgList");
            if (list.GetType() == OT_TABLE) {
                ReadList(list);
                Entries[0] = MakeMenuEntry("");
                Entries[0]->selectTexture = -1;
                // Entry 0 leads the select order; ReadList appended after it.
                std::copy_backward(SelectOrder, SelectOrder + std::min(SelectOrderCount, kStageListSize - 1),
                                   SelectOrder + std::min(SelectOrderCount, kStageListSize - 1) + 1);
                // The copy runs backward because source and target overlap by all but one place.
                // [4, 0, 1, 55] becomes [0, 4, 0, 1, 55]; a full order of 100 loses its last
                // element.
                SelectOrder[0] = 0;
                SelectOrderCount = std::min(SelectOrderCount + 1, kStageListSize);
            }
        }
    }
    return LoadStageDisplayNames();
}

int LoadStageDisplayNames()
{
    CExStringList names;
    // The names given by the list script stay in place when this file cannot be read.
    if (!names.Load(kNamesPath)) return 0;
    for (int32_t n = 1; n < kStageListSize; ++n) {
        if (!Entries[n]) continue;
        const char* text = names.GetAt(n);
        // An empty or absent text does not keep the script's name but replaces it with the number,
        // such as "02" for stage 2.
        if (text == nullptr || *text == '\0') std::snprintf(Entries[n]->name, sizeof(Entries[n]->name), "%02d", n);
        else std::snprintf(Entries[n]->name, sizeof(Entries[n]->name), "%s", text);
    }
    return 1;
}

STAGE_LIST_ENTRY* GetStageListEntry(int32_t index)
{
    return InList(index) ? Entries[index].get() : nullptr;
}

bool StageListEntryExists(int32_t index) { return GetStageListEntry(index) != nullptr; }
bool IsStageAvailable(int32_t index) { return GetStageListEntry(index) != nullptr; }

bool IsStageSelectable(int32_t index)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    return e != nullptr && e->selectDisable == 0;
}

bool IsStageRandomSelectable(int32_t index)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    return e != nullptr && e->randomDisable == 0;
}

bool IsStageVsSelectable(int32_t index)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    return e != nullptr && e->vsDisable == 0;
}

void SetStageRandomSelectNameSource(const char* (*source)()) { RandomSelectName = source; }

void GetStageDisplayName(char* buffer, int32_t index)
{
    if (buffer == nullptr || index < 0) return;
    if (index == 0) {
        // The source is asked on each call, so its current text is used; a null text gives an
        // empty name.
        const char* text = RandomSelectName ? RandomSelectName() : "";
        std::snprintf(buffer, sizeof(STAGE_LIST_ENTRY::name), "%s", text ? text : "");
        return;
    }
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    // An index without an entry leaves the buffer as it was, so the caller should fill it
    // beforehand.
    if (e != nullptr) std::snprintf(buffer, sizeof(e->name), "%s", e->name);
}

int32_t GetStageSelectTexture(int32_t index)
{
    // The random-select entry gives -1, while a missing entry gives 0.
    if (index == 0) return -1;
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    return e != nullptr ? e->selectTexture : 0;
}

int32_t GetStageSelectOrderCount() { return SelectOrderCount; }

int32_t GetStageSelectOrderAt(int32_t position)
{
    return position >= 0 && position < SelectOrderCount ? SelectOrder[position] : -1;
}

int32_t GetStageBranch(int32_t index, int32_t charaA, int32_t charaB)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    if (e == nullptr || e->branchStage < 0) return -1;
    const int32_t c = e->branchChara;
    // The branch applies when either side plays the branch character. A stage that cannot be
    // selected takes it whoever plays, provided a branch character is set: with character 7 and
    // stage 2, sides 0 and 7 give 2, sides 0 and 1 give -1.
    if (c == charaA || c == charaB || (e->selectDisable != 0 && c >= 0)) return e->branchStage;
    return -1;
}

int32_t FindStageIndexByNo(int32_t stage)
{
    // Entries without a branch key hold stage 0, so 0 must not be searched for; it is returned
    // unchanged, as are negative values. If several entries branch to one stage, the lowest index
    // wins.
    if (stage <= 0) return stage;
    for (int32_t i = 0; i < kStageListSize; ++i) {
        const STAGE_LIST_ENTRY* e = Entries[i].get();
        if (e != nullptr && e->branchStage >= 0 && e->branchStage == stage) return i;
    }
    return stage;
}

void FormatStageFolderPath(int32_t index, char* out, int capacity)
{
    if (out == nullptr || capacity <= 0) return;
    // Tested first because this number lies outside the list and has no entry to take a folder
    // from.
    if (index == kCommonStageNo) {
        std::snprintf(out, static_cast<size_t>(capacity), "%s\\bg%d\\", kRootFolder, kCommonStageNo);
        return;
    }
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    std::snprintf(out, static_cast<size_t>(capacity), "%s\\%s\\", kRootFolder, e ? e->dataFile : "");
}

const char* GetStageRootFolder() { return kRootFolder; }

void SetBattleStageIndex(int32_t index) { BattleStageIndex = index; }
int32_t GetBattleStageIndex() { return BattleStageIndex; }
int32_t GetCurrentStageIndex() { return CurrentStageIndex; }
void SetCurrentStageIndex(int32_t index) { CurrentStageIndex = index; }
bool HasCurrentStage() { return CurrentStageIndex >= 0; }

const STAGE_LIST_ENTRY* GetCurrentStageEntry()
{
    // Just a negative index gives the default entry. An index of 0 or more without an entry gives
    // null, which callers have to check.
    if (CurrentStageIndex < 0) return &DefaultEntry;
    return GetStageListEntry(CurrentStageIndex);
}

bool StageHasShadows()
{
    const STAGE_LIST_ENTRY* e = GetCurrentStageEntry();
    return e != nullptr && e->shadowLightType >= 0;
}

void SetLoadedStageFolder(const char* folder) { LoadedFolder = folder ? folder : ""; }

bool IsStageFolderLoaded(int32_t index)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    // Compares folder names, so two entries that share a folder both count as loaded. Entry 0 has
    // an empty folder name and matches once "" has been recorded.
    return e != nullptr && LoadedFolder == e->dataFile;
}
