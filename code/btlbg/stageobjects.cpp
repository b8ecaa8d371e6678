/*
 * Builds a stage's animated 2-D objects from its script and draws them. A load runs object.txt in
 * a short-lived script machine, loads the one sprite file named there and turns each data array
 * into an animation held by the manager; updates tick these animations, and a draw colours, dims
 * and sorts them. The manager and the sprite data are single shared instances, so only one stage's
 * objects are meant to exist at a time. Colour, specular and mono settings are file-wide and take
 * effect at the next draw.
 */
#include "code/btlbg/stageobjects.h"

#include <cstdio>
#include <string>

#include "code/btlbg/stagelist.h"
#include "code/panimanager/pani_frame.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "code/btlfunc/camera/btlcamera.h"

namespace {

constexpr int kMaxObjects = 100;

// Alpha sits in the top byte, then red, green and blue. A reload resets this and the specular
// colour, but not the mono flag or the dim source.
uint32_t ObjectColor = 0xFFFFFFFFu;
uint32_t ObjectSpecular = 0;
bool ObjectMono = false;
StageObjectDimSource DimSource = nullptr;
constexpr float kObjectPlacement = 640.0f;

// Script times count frames at 60 per second, so 30 becomes 0.5 seconds.
float FramesToSeconds(int frames) { return static_cast<float>(frames) / 60.0f; }

// Folds the words into bits: "zenable" gives 1 and "alpha" 2, so both together give 3. Other words
// and non-string elements are skipped, and a missing or non-array "flag" gives 0.
uint8_t ReadFlags(const Sqrat::Object& tag)
{
    SQ_ObjectArray flags(tag.GetSlot("flag"));
    if (flags.GetType() != OT_ARRAY) return 0;
    uint8_t bits = 0;
    for (int i = 0; i < flags.GetSize(); ++i) {
        Sqrat::Object element;
        if (!flags.GetAt(element, i) || element.GetType() != OT_STRING) continue;
        const std::string text = element.Cast<std::string>();
        if (text == "zenable") bits |= 1;
        else if (text == "alpha") bits |= 2;
    }
    return bits;
}

// Applies one tag table to an object; unknown tags and tables without "tag" change nothing.
void ApplyTag(CPaniData_Anime& anime, const Sqrat::Object& tag)
{
    // Names are compared exactly, so "FRM" is an unknown tag.
    const auto name = SqGetStringSlot(tag, "tag");
    if (!name) return;
    if (*name == "frm") {
        const auto pattern = SqGetStringSlot(tag, "name");
        // Without "wait" a frame lasts 3 frames, 0.05 seconds; without "name" it is not added.
        if (pattern) anime.AddFrame(pattern->c_str(), FramesToSeconds(SqGetIntSlot(tag, "wait", 3)));
    } else if (*name == "prio") {
        anime.priority = SqGetIntSlot(tag, "val", 0);
    } else if (*name == "prio_ex") {
        anime.overridePriority = SqGetIntSlot(tag, "val", 0);
    } else if (*name == "jmp") {
        // The jump joins the same list as the frames, so its place in the script array matters.
        anime.AddModeJump(SqGetIntSlot(tag, "val", 0), 0, 0);
    } else if (*name == "startpos") {
        // The translation sits in the fourth row. Starting from identity makes a second "startpos"
        // replace the first instead of adding to it.
        D3DXMATRIX m = IdentityMatrix();
        m.m[3][0] = static_cast<float>(SqGetIntSlot(tag, "x", 0));
        m.m[3][1] = static_cast<float>(SqGetIntSlot(tag, "y", 0));
        m.m[3][2] = static_cast<float>(SqGetIntSlot(tag, "z", 0));
        anime.localMatrix = m;
    } else if (*name == "startdelay") {
        anime.startWait = FramesToSeconds(SqGetIntSlot(tag, "val", 0));
    } else if (*name == "flag") {
        anime.flags = ReadFlags(tag);
    }
}

}  // namespace

CPaniData_AnimeManager& GetStageObjectManager()
{
    static CPaniData_AnimeManager manager;
    return manager;
}

CPaniData& GetStageObjectData()
{
    static CPaniData data;
    return data;
}

int LoadStageObjects()
{
    const int32_t current = GetCurrentStageIndex();
    const STAGE_LIST_ENTRY* entry = current >= 0 ? GetStageListEntry(current) : nullptr;
    if (entry == nullptr) return 0;
    const std::string path = std::string(GetStageRootFolder()) + "/" + entry->dataFile + "/object.txt";
    if (!FileExists(path.c_str())) return 0;
    // Declared ahead of the script objects below, so they are destroyed first, while the machine
    // still exists.
    CSquirrel vm(1024);
    if (!vm.LoadFile(path.c_str(), "object")) return 1;
    const Sqrat::Object objects = Sqrat::RootTable(vm.GetVM()).GetSlot("BgObject");
    const auto pat = SqGetStringSlot(objects, "panidata");
    CPaniData& data = GetStageObjectData();
    // The sprite file is loaded last, only once the table and its name are known to be there; on
    // failure no object is added.
    if (objects.GetType() != OT_TABLE || !pat || !data.Load(pat->c_str())) return 1;
    data.SetPosition(640, 640);
    // Tries data000 to data099 in turn, so gaps are allowed: a script with only data000 and
    // data007 gives two animations, in that order.
    for (int i = 0; i < kMaxObjects; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "data%03d", i);
        SQ_ObjectArray tags(objects.GetSlot(key));
        if (tags.GetType() != OT_ARRAY) continue;
        CPaniData_Anime* anime = GetStageObjectManager().Add(&data, key);
        // Tags apply in script order: a later "prio" overwrites an earlier one, while frames and
        // jumps accumulate.
        for (int t = 0; t < tags.GetSize(); ++t) {
            Sqrat::Object tag;
            if (tags.GetAt(tag, t) && tag.GetType() == OT_TABLE) ApplyTag(*anime, tag);
        }
    }
    return 1;
}

int ReleaseStageObjects()
{
    // The animations were added with a pointer to the shared sprite data, so they go before that
    // data is freed.
    GetStageObjectManager().Finalize();
    GetStageObjectData().Free();
    return 1;
}

int ReloadStageObjects()
{
    // Loading only adds to the manager; without this release the old objects would stay beside the
    // new ones.
    ReleaseStageObjects();
    ObjectColor = 0xFFFFFFFFu;
    ObjectSpecular = 0;
    CPaniData_AnimeManager& manager = GetStageObjectManager();
    manager.dimThreshold = 0;
    manager.dimLevel = 0;
    manager.overrideFlag = false;
    return LoadStageObjects();
}

int UpdateStageObjects()
{
    GetStageObjectManager().Update();
    return 1;
}

void SetStageObjectMono(bool mono) { ObjectMono = mono; }
void SetStageObjectSpecular(uint32_t rgb) { ObjectSpecular = rgb; }
void SetStageObjectColor(uint32_t argb) { ObjectColor = argb; }
uint32_t GetStageObjectColor() { return ObjectColor; }
uint32_t GetStageObjectSpecular() { return ObjectSpecular; }

void SetStageObjectDimSource(StageObjectDimSource source) { DimSource = source; }

D3DXMATRIX StageObjectViewMatrix(const D3DXMATRIX& view, const D3DXMATRIX& projection, const D3DXMATRIX& screen,
                                 float invHalfWidth, float invHalfHeight)
{
    using namespace pani;
    const D3DXMATRIX flip = Scaling(1.0f, -1.0f, 1.0f / 720.0f);
    const D3DXMATRIX half = Scaling(invHalfWidth, invHalfHeight, 1.0f);
    // The leftmost matrix applies first. With half factors 1/640 and 1/360, the point (320, 180,
    // 720) is (0.5, -0.5, 1) when it reaches the view matrix.
    return Mul(Mul(Mul(Mul(flip, half), view), projection), screen);
}

void SetStageObjectViewMatrix(const D3DXMATRIX& m)
{
    // The placement at 640, 640 stays the first step; the view matrix follows it.
    GetStageObjectData().placementMatrix = pani::Mul(pani::Translation(kObjectPlacement, kObjectPlacement, 0), m);
}

// Uses the camera matrices as they stand at the call; a later camera change needs another call to
// show.
void UpdateStageObjectViewMatrix()
{
    const CBtlCamera& camera = GetBattleCamera();
    SetStageObjectViewMatrix(StageObjectViewMatrix(camera.matView, camera.matProj, camera.matScreen,
                                                   camera.invHalfWidth, camera.invHalfHeight));
}

int DrawStageObjects(float scale, int32_t layer)
{
    CPaniData_AnimeManager& manager = GetStageObjectManager();
    manager.ClearDrawLists();
    // Reset on every draw so that a fixed-layer pass does not inherit the dimming of an earlier
    // battle pass.
    manager.dimThreshold = 0;
    manager.overrideFlag = false;
    if (layer == -1) {
        const StageObjectDim dim = DimSource ? DimSource() : StageObjectDim{};
        // The fraction is dropped: level 0.5 gives 127 and a factor of 128, level 1 gives a factor
        // of 0. Levels under 1/255 give 0 and dim nothing.
        const int32_t d = static_cast<int32_t>(dim.level * 255.0f);
        if (d > 0) {
            manager.dimThreshold = dim.baseLayer;
            manager.dimLevel = 255 - d;
        }
        manager.overrideFlag = dim.bgPriority;
    }
    // Written again for each draw because a dimmed draw leaves the darkened colour in the object,
    // which would otherwise darken further every time.
    for (auto& anime : manager.animes)
        if (anime) anime->colour = ObjectColor;
    // Mono wins over specular. This stays false if the technique cannot be created, so the objects
    // are still drawn and no effect is cleared afterwards.
    bool technique = false;
    if (ObjectMono) {
        technique = CDxEffTag::CreateByName("TecBgObjectMono") != nullptr;
    } else if (ObjectSpecular != 0) {
        CDxEffTag* tag = CDxEffTag::CreateByName("TecBgPaniSpecular");
        if (tag) {
            // Each colour byte becomes 0..1, so 0xFF8000 gives about 1, 0.502 and 0; the top byte
            // is ignored.
            const float rgb[3] = {static_cast<float>((ObjectSpecular >> 16) & 0xFF) / 255.0f,
                                  static_cast<float>((ObjectSpecular >> 8) & 0xFF) / 255.0f,
                                  static_cast<float>(ObjectSpecular & 0xFF) / 255.0f};
            tag->SetValue("g_fBgSpecular", rgb, 3);
            technique = true;
        }
    }
    manager.RenderSorted(scale, layer);
    if (technique) ClearCurrentEffectTag();
    manager.ClearDrawLists();
    return 1;
}
