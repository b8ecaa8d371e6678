/*
 * Shows a fighter in a chosen colour and builds the animations of the pages around it. A preview
 * object holds just a character, start colours and an alpha; loading and palettes belong to one
 * colour-edit worker that every preview shares, so a request from one replaces that of another. A
 * page picks a character, calls StepFade each frame to poll the worker and raise the alpha, then
 * draws. The free functions keep the default colour per character and fill animation managers with
 * the icon grid, its cursor and the backdrops.
 */
#include "code/scene/customize/colorpreview.h"

#include <algorithm>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/panimanager/pani_frame.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/scene/charaselect/charapreview.h"
#include "code/scene/charaselect/colorlistpanel.h"
#include "code/scene_sub/coloreditpreview.h"
#include "code/scene_sub/scenehelpers.h"
#include "librariesandsdks/dxtools/graphics/dxcamera.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

namespace {

constexpr int32_t kPreviewWorker = 0;
// Colours below 42 are plain; 42 to 46 pick custom records 0 to 4, so 45 is record 3.
constexpr int32_t kFirstCustomColour = 42, kLastColour = 46;

int32_t g_defaultColorChara = 0;
uint8_t g_colorPageReturn = 0;
DefaultColorCursorState g_defaultColorCursor;

// The worker's loader with a drawer: the fighter drawn as the select screens draw theirs.
class CustomizePreviewLoader : public IColorEditCharaLoader {
public:
    void DrawChara(CCharaDataSet& set, const CJudraAnimPlayer& player, int32_t /*chara*/, int32_t x, int32_t y, uint32_t colour,
                   int32_t priority) override
    {
        PreviewDrawRecord record;
        record.x = x;
        record.y = y;
        record.layer = priority;
        record.colour = colour;
        DrawCharaSelectSprite(set, player, 0, record, player.pattern, 0, 0, 0);
    }
};

CColorEditPreview& PreviewWorker()
{
    // The loader is static because the colour-edit code is handed its address and uses it after
    // this call. It is installed again on each call, so the worker draws through it whichever
    // preview function runs first.
    static CustomizePreviewLoader loader;
    SetColorEditCharaLoader(&loader);
    return GetColorEditPreview(kPreviewWorker);
}

// Frames first, first + step, ... of an icon, 5/60 s each. The icon name comes from the layout
// file, so it is copied into the frame name, never used as a format.
void AddIconFrames(CPaniData_Anime& icon, const char* name, bool hidden, int32_t first, int32_t count, int32_t step)
{
    // A negative step plays the frames backwards: first 3, count 4, step -1 gives 003, 002, 001,
    // 000.
    for (int32_t i = 0; i < count; ++i) {
        char frame[64];
        std::snprintf(frame, sizeof frame, hidden ? "%s_%03dh" : "%s_%03d", name, int(first + step * i));
        icon.AddFrame(frame, 5.0f / 60.0f);
    }
}

void SetWorkerColours(CColorEditPreview& worker, int32_t h, const std::array<int32_t, 8>& colours)
{
    std::copy(colours.begin(), colours.end(), worker.GetBuilder(h).partColours.begin());
}

}  // namespace

int32_t& DefaultColorChara() { return g_defaultColorChara; }
uint8_t& ColorPageReturnFlag() { return g_colorPageReturn; }
DefaultColorCursorState& DefaultColorCursor() { return g_defaultColorCursor; }

int32_t GetCharaDefaultColor(int32_t chara)
{
    // The range check keeps the index inside this field of the record block, which holds one byte
    // per character.
    if (chara < 0 || chara >= CPlayerResult::kCharaCount) return 0;
    return GetLocalPlayerResult().block[record_block::kDefaultColour + size_t(chara)];
}

void SetCharaDefaultColor(int32_t chara, int32_t colour)
{
    if (chara < 0 || chara >= CPlayerResult::kCharaCount || colour < 0 || colour > kLastColour) return;
    uint8_t& stored = GetLocalPlayerResult().block[record_block::kDefaultColour + size_t(chara)];
    // Storing the same colour again returns here, so the record is not marked changed for nothing.
    if (stored == uint8_t(colour)) return;
    stored = uint8_t(colour);
    RecordChangedFlag() = 1;
}

bool IsCharaInUse(int32_t chara)
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    return chara >= 0 && GetBtlCharaTable().GetLiving(uint32_t(chara)) != nullptr;
}

const char* CharaColorName(int32_t chara, int32_t colour)
{
    const auto* names = GetColourBarSlot(chara);
    if (names == nullptr || colour < 0 || size_t(colour) >= names->size()) return "";
    return (*names)[size_t(colour)].name;
}

// ---- the preview ------------------------------------------------------------------------------

void CharaColorPreview::Clear()
{
    // Zero is a real character index, so a cleared preview still passes the character test in
    // Draw; it is the zero alpha that starts it unfaded.
    character = 0;
    startColors.fill(0);
    alpha = 0;
}

void CharaColorPreview::Reset()
{
    ClearSpriteTextureCache();
    PreviewWorker().Stop();
    Clear();
}

bool CharaColorPreview::WorkerReady()
{
    // Reads the worker directly instead of through PreviewWorker, so asking for the state does not
    // install the loader. Idle counts as ready too.
    const int32_t state = GetColorEditPreview(kPreviewWorker).GetState();
    return state == CColorEditPreview::kReady || state == CColorEditPreview::kIdle;
}

// Both halves first get the start colours, then the character's own records replace them: record 0
// for half 0 and, when the worker's tag is set, record 1 for half 1. A negative character is
// remembered but not requested, which makes Draw and StepFade skip the fighter.
void CharaColorPreview::SetCharacter(int32_t chara)
{
    CColorEditPreview& worker = PreviewWorker();
    ClearSpriteTextureCache();
    worker.ColorEdit_StartLoad();
    SetWorkerColours(worker, 0, startColors);
    SetWorkerColours(worker, 1, startColors);
    CustomColorRecords& records = GetCustomColorRecords();
    SetWorkerColours(worker, 0, records.At(chara, 0));
    if (worker.tag != 0) SetWorkerColours(worker, 1, records.At(chara, 1));
    character = chara;
    if (chara >= 0) {
        worker.request = chara;
        alpha = 0;
    }
}

void CharaColorPreview::RequestCharacter(int32_t chara)
{
    // Unlike SetCharacter, this neither empties the texture cache, restarts the worker nor touches
    // the part colours, so it relies on a worker that is already started.
    character = chara;
    PreviewWorker().request = chara;
    alpha = 0;
}

void CharaColorPreview::SetColor(int32_t colour)
{
    // A plain colour such as 7 fills all eight parts with 7, while a custom colour brings its own
    // value for each part.
    std::array<int32_t, 8> record{};
    if (colour < kFirstCustomColour) record.fill(colour);
    else record = GetCustomColorRecords().At(character, colour - kFirstCustomColour);
    // A colour set while the worker is busy is dropped, not queued; the caller has to set it again
    // once the worker is ready.
    if (!WorkerReady()) return;
    CColorEditPreview& worker = PreviewWorker();
    // Both halves of a pair take the same record, and the palettes are applied only after both
    // builders hold it.
    SetWorkerColours(worker, 0, record);
    SetWorkerColours(worker, 1, record);
    worker.ApplyPalettes(-1);
}

void CharaColorPreview::Draw() const
{
    if (character < 0 || !WorkerReady()) return;
    CColorEditPreview& worker = PreviewWorker();
    // A single fighter stands at x 986; a pair stands 64 to either side of that, at 1050 and 922.
    if (worker.tag == 0) {
        worker.Draw(0, 986, alpha, 10);
    } else {
        worker.Draw(0, 1050, alpha, 50);
        worker.Draw(1, 922, alpha, 50);
    }
}

void CharaColorPreview::StepFade()
{
    // The poll comes first, so the fade can begin in the same frame the worker turns ready. From 0
    // the alpha reaches 224 after seven steps, and the eighth is capped at 255.
    PreviewWorker().Update();
    if (WorkerReady() && character >= 0) alpha = std::min(alpha + 32, 255);
}

CharaColorPreview& SharedCharaColorPreview()
{
    static CharaColorPreview preview;
    return preview;
}

// ---- the icon grid ------------------------------------------------------------------------------

void BuildCharaIconAnimes(CPaniData_AnimeManager& icons, CPaniData* iconData, const std::vector<SELECT_ICON>& entries,
                          bool skipIntro)
{
    for (size_t n = 0; n < entries.size(); ++n) {
        const SELECT_ICON& entry = entries[n];
        char name[32];
        std::snprintf(name, sizeof name, "CharaIcon_%d", int(n));
        CPaniData_Anime* icon = AddNamedAnime(icons, iconData, name, 0);
        // The secret character's icon shows its hidden form while it is not in use.
        const bool hidden = n == 23 && !IsCharaInUse(23);
        // Three sequences share one animation: the intro over all patterns, then "out" running 3
        // to 0 and "in" running 0 to 4. Each closes with its own end, which keeps it from running
        // on into the next, and a tag must be added before the frames it names.
        AddIconFrames(*icon, entry.icon, hidden, 0, entry.icon_animation_allpattern, 1);
        icon->AddEnd(true);
        icon->AddTag("out");
        AddIconFrames(*icon, entry.icon, hidden, 3, 4, -1);
        icon->AddEnd(true);
        icon->AddTag("in");
        AddIconFrames(*icon, entry.icon, hidden, 0, 5, 1);
        icon->AddEnd(true);
        // Entry positions are relative to the screen centre: an entry at (-200, 100) lands at
        // (440, 460).
        icon->SetPosition(entry.position_x + 640, entry.position_y + 360);
        icon->SetPrio(121);
        if (skipIntro) {
            // Runs the intro ahead by 30 updates; no start wait is set on this path, so none of
            // them is spent waiting.
            for (int32_t tick = 0; tick < 30; ++tick) icon->Update();
        } else {
            // The delay is counted in frames and the wait in seconds: 30 becomes 0.5.
            icon->SetStartWait(float(entry.delay) / 60.0f);
        }
    }
}

CPaniData_Anime* AddCharaGridCursor(CPaniData_AnimeManager& manager, CPaniData* cursorData, int32_t layer)
{
    CPaniData_Anime* cursor = AddNamedAnime(manager, cursorData, "charasel_cursor", 0);
    AddNumberedFrames("csel_cursor_ac_%03d", *cursor, 100, 4, 20);
    cursor->AddJump(0);
    cursor->SetPrio(layer);
    return cursor;
}

int32_t CharaGridCursorAlpha(int32_t frameCount)
{
    if (frameCount < 55) return -1;
    // The step of 51 makes the ramp meet full opacity exactly: frame 57 gives 102, frame 59 gives
    // 204, and a fifth step would be 255.
    return frameCount >= 60 ? 255 : 51 * (frameCount - 55);
}

void PlaceCharaGridCursor(CPaniData_Anime* cursor, int32_t x, int32_t y, int32_t frameCount)
{
    if (cursor == nullptr) return;
    const int32_t alpha = CharaGridCursorAlpha(frameCount);
    cursor->SetPosition(x, y);
    cursor->SetView(alpha >= 0 ? 1 : 0);
    // The hidden value -1 is raised to 0 before the shift, otherwise it would become alpha 255.
    // The alpha fills the top byte over white: 102 gives 0x66FFFFFF.
    cursor->colour = uint32_t(std::max(alpha, 0)) << 24 | 0xFFFFFFu;
}

void AddCharaGridBackdrops(CPaniData_AnimeManager& manager, CPaniData* pageData, const char* helpName,
                           const char* helpFrame, const char* headerFrame)
{
    struct Still {
        const char* name;
        const char* frame;
        int32_t layer;
    };
    // The help box takes its animation name from the caller, while the other three names are
    // fixed.
    const Still stills[] = {{"CustomizeMenu_Bg", "cus_bg000", 3},
                            {helpName, helpFrame, 4},
                            {"CustomizeMenu_Header", headerFrame, 5},
                            {"CustomizeMenu_IP", "cus_ip000", 6}};
    for (const Still& still : stills) {
        CPaniData_Anime* a = AddNamedAnime(manager, pageData, still.name, 0);
        a->AddFrame(still.frame, 1.0f / 60.0f);
        a->AddEnd(true);
        a->SetPosition(640, 360);
        a->SetPrio(still.layer);
    }
}

void AddColourPageBackdrops(CPaniData_AnimeManager& manager, CPaniData* pageData, const char* helpName,
                            const char* helpFrame, const char* headerFrame)
{
    AddCharaGridBackdrops(manager, pageData, helpName, helpFrame, headerFrame);
    CPaniData_Anime* shadow = AddNamedAnime(manager, pageData, "CharaShadow", 0);
    AddNumberedFrames("cus_shadow_%03d", *shadow, 0, 5, 20);
    shadow->AddJump(0);
    shadow->SetPosition(640, 360);
    shadow->SetPrio(5);
}

bool PatternDataLoaded(std::initializer_list<const CPaniData*> data)
{
    // The null test comes first so that a missing entry counts as not loaded. An empty list gives
    // true.
    return std::all_of(data.begin(), data.end(), [](const CPaniData* d) { return d != nullptr && d->fileData != nullptr; });
}
