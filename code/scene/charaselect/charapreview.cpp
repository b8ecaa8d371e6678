/*
 * Loads, animates and draws the fighter previews of the two sides, each made of up to two halves.
 * Request clears a side and leaves a character for the loader thread; Loop fills the halves and
 * their palettes; TakeLoaded hands the result back and makes it visible; StepFrame then advances
 * it and DrawPreviewPair places and draws it. Across one load loadState goes from 0 to 1 to 2 and
 * back to 0, and Request and StepFrame turn away while it is not 0. A preview is drawn only when
 * its state is kReady and shownFrames is not 0.
 */
#include "code/scene/charaselect/charapreview.h"

#include "code/btlbg/jud6draw_stagelit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <cmath>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/matchprep/charafilenames.h"
#include "code/scene_sub/coloredit.h"
#include "librariesandsdks/dxtools/graphics/dxcamera.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"

namespace {

// Both settings are shared by the previews of both sides and are atomic, so they may be set from
// another thread than the one drawing.
std::atomic<int32_t> g_pairDistance{100};
std::atomic<int32_t> g_drawerChoice{0};

constexpr float kPreviewFieldOfView = 1.134464f;  // 65 degrees

// The kind's base name of a character's files ("%s" is the short name).
bool PreviewBaseName(int32_t chara, int32_t kind, const char* pattern, char* out, size_t size)
{
    if (chara < 0 || !IsCharaEntryValid(uint32_t(chara))) return false;
    const char* name = GetCharaShortName(uint32_t(chara));
    if (name == nullptr || *name == '\0') return false;
    // The pattern must match the kind: kinds 0 and 1 take the name once, the others twice, so
    // "./data/%s/%s" with the name "a" becomes "./data/a/a".
    if (kind == 0 || kind == 1)
        std::snprintf(out, size, pattern, name);
    else
        std::snprintf(out, size, pattern, name, name);
    return true;
}

// Steps a half's pattern player by one frame.
void StepHalfPlayer(CHARA_PREVIEW::Half& half)
{
    if (!half.HasPatterns()) return;
    // The player only borrows the data, so it is pointed at the half's current data before each
    // use. The step result is dropped; only the advance of the player matters here.
    half.player.data = half.data.data;
    CJudraAnimStep step;
    half.player.Step(step);
}

}  // namespace

int32_t LoadPreviewDataSet(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind)
{
    char path[160];
    if (kind == 0 || kind == 1) {
        const char* pattern = kind == 0 ? "./data/_csel/csel_%s.txt" : "./data/_coloredit/edit_%s.txt";
        if (!PreviewBaseName(chara, kind, pattern, path, sizeof path)) return 0;
    } else {
        // The battle's own graphics description, named as the match loads it.
        if (chara < 0 || !IsCharaEntryValid(uint32_t(chara))) return 0;
        const std::string battle = BuildCharaDataPath(chara, 0, -1);
        if (battle.empty()) return 0;
        std::snprintf(path, sizeof path, "%s", battle.c_str());
    }
    // From here on the return value is 1: it says that a path was found and a load was tried,
    // while HasData tells whether the half has anything to show.
    half.chara = chara;
    half.data.charaNo = chara;
    half.data.LoadData(path, false);
    half.player = CJudraAnimPlayer{};
    half.player.data = half.data.data;
    return 1;
}

int32_t LoadPreviewPalettes(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind)
{
    char base[160];
    const char* pattern = kind == 0 ? "./data/_csel/%s" : kind == 1 ? "./data/_coloredit/%s" : "./data/%s/%s";
    if (!PreviewBaseName(chara, kind, pattern, base, sizeof base)) return 0;
    return half.data.LoadPalettes(base) ? 1 : 0;
}

// Colours both halves from the slot of the base character, which for a pair is the requested
// character and not the half's own member. With an invalid base the colours are left as loaded,
// but the textures are still created.
void BuildPreviewPalettes(CHARA_PREVIEW& preview, int32_t base, int32_t colour)
{
    const bool valid = base >= 0 && IsCharaEntryValid(uint32_t(base)) && IsCharaSelectable(uint32_t(base));
    for (CHARA_PREVIEW::Half& half : preview.halves) {
        if (!half.HasData() || !half.HasPatterns()) continue;
        if (valid) {
            half.data.charaNo = half.chara;
            // The range check also keeps out colour -1, the silhouette, which has no palette of
            // its own.
            if (colour >= 0 && colour < half.data.palette.GetCount()) half.data.palette.SetPalette(colour, 0);
            ColorRecord record{};
            // The player's stored slot data is read only when the first lookup gives 0.
            if (FillColorSlotRecord(base, colour, record) == 0)
                LoadPlayerColorSlotData(base, colour, record);
            half.data.customFlag = 1;
            for (size_t i = 0; i < 8 && i < record.size(); ++i) half.data.customColours[i] = record[i];
        }
        half.data.CreateTextures();
    }
}

uint32_t SetPreviewChara(CHARA_PREVIEW& preview, int32_t chara, int32_t color)
{
    // Changes collect in the flags until TakePreviewChanges takes them, so one noted while the
    // preview is not ready is not lost.
    if (chara != preview.chara) {
        preview.flags |= CHARA_PREVIEW::kCharaChanged;
        if (preview.chara < 0) preview.flags |= CHARA_PREVIEW::kSetFromNone;
        preview.chara = chara;
        preview.releaseRequest = 0;
    }
    if (color != preview.color) {
        preview.flags |= CHARA_PREVIEW::kColourChanged;
        preview.color = color;
    }
    return preview.flags;
}

uint32_t TakePreviewChanges(CHARA_PREVIEW& preview)
{
    // Nothing is cleared on this path; the flags wait for a later call with a ready preview.
    if (preview.state != CHARA_PREVIEW::kReady || (preview.flags & 3u) == 0) return 0;
    const uint32_t flags = preview.flags;
    preview.flags = 0;
    // Only a new character fades in again; a new colour leaves the fade where it was.
    if ((flags & CHARA_PREVIEW::kCharaChanged) != 0) {
        preview.fadeInFrames = 0;
        preview.steps = 0;
        preview.countedSteps = 0;
    }
    // Zero hides the preview. StepFrame brings it back after a mere colour change, TakeLoaded
    // after a load.
    preview.shownFrames = 0;
    preview.frames = 0;
    return flags;
}

int32_t StepPreview(CHARA_PREVIEW& preview, bool counted)
{
    // These two counters run on while the preview is hidden or loading; everything below the next
    // check stands still.
    ++preview.frames;
    if (preview.brightnessCount > 0) --preview.brightnessCount;
    if (preview.state != CHARA_PREVIEW::kReady || preview.shownFrames == 0) return 0;
    ++preview.shownFrames;
    for (CHARA_PREVIEW::Half& half : preview.halves) {
        // The halves fill from the first, so an empty first half ends the loop and a second one is
        // not stepped either.
        if (!half.HasData()) break;
        ++half.patternFrame;
        StepHalfPlayer(half);
    }
    ++preview.steps;
    if (counted) ++preview.countedSteps;
    ++preview.fadeInFrames;
    return 1;
}

int32_t SetPreviewPattern(CHARA_PREVIEW& preview, int32_t half, int32_t pattern, bool force)
{
    if (preview.state != CHARA_PREVIEW::kReady || half < 0 || half > 1) return 0;
    CHARA_PREVIEW::Half& h = preview.halves[size_t(half)];
    if (!h.HasData() || pattern < 0) return 0;
    // Only a half that has not yet been stepped on this pattern counts as already set; once
    // patternFrame has moved on, asking for the same pattern restarts it.
    if (!force && h.pattern == pattern && h.patternFrame == 0) return 0;
    if (h.HasPatterns()) {
        h.player.data = h.data.data;
        // Checked before the player is replaced, so a missing pattern leaves the current one
        // playing.
        if (h.player.GetFrame(pattern, 0) == nullptr) return 0;
        h.player = CJudraAnimPlayer{};
        h.player.data = h.data.data;
        h.player.pattern = pattern;
        h.player.frame = 0;
        h.player.RestartFrameTimer();
        StepHalfPlayer(h);
    }
    h.pattern = pattern;
    // The player has just taken its first step, so the count begins at 1 and not 0.
    h.patternFrame = 1;
    return 1;
}

void StartDecidedPose(CHARA_PREVIEW& preview, int32_t draw)
{
    for (int32_t h = 0; h < 2; ++h) {
        CHARA_PREVIEW::Half& half = preview.halves[size_t(h)];
        if (!half.HasPatterns()) continue;
        half.player.data = half.data.data;
        int32_t poses[9];
        int32_t count = 0;
        for (int32_t pattern = 1; pattern <= 9; ++pattern)
            if (half.player.GetFrame(pattern, 0) != nullptr) poses[count++] = pattern;
        // The draw picks among the patterns that exist: with 1, 3 and 4 present, a draw of 5 gives
        // 5 % 3 = 2, which is pattern 4. The unsigned casts keep a negative draw from giving a
        // negative index. Both halves use the same draw, each on its own list.
        const int32_t pick = count > 0 ? poses[uint32_t(draw) % uint32_t(count)] : 0;
        if (count == 0 || SetPreviewPattern(preview, h, pick, false) == 0) SetPreviewPattern(preview, h, 0, true);
    }
}

// Rises in a straight line while count is below total and is opaque from then on: with total 16
// and max 128, count 15 gives 120 and count 16 gives 255. A negative count or a total of 0 is
// opaque at once.
int32_t PreviewFadeAlpha(int32_t count, int32_t total, int32_t max)
{
    if (count < 0 || count >= total) return 255;
    const int32_t m = std::min(max, 255);
    return std::min(m, total > 0 ? m * count / total : m);
}

void SetPreviewPairDistance(int32_t pixels)
{
    g_pairDistance = pixels;
}

int32_t GetPreviewPairDistance()
{
    return g_pairDistance;
}

bool PlacePreviewPair(const CHARA_PREVIEW& preview, int32_t side, int32_t x, PreviewPlacement& out)
{
    if (preview.state != CHARA_PREVIEW::kReady || preview.shownFrames == 0) return false;
    const int32_t n = preview.fadeInFrames;
    if (preview.color == -1) {
        // The grey silhouette: alpha up by 8 a frame to 128, opaque after frame 15.
        const int32_t alpha = PreviewFadeAlpha(n, 16, 128);
        out.colour = uint32_t(alpha) << 24;
        out.brightness = 0xC8C8C8u;
    } else {
        const int32_t alpha = PreviewFadeAlpha(n, 8, 255);
        out.colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
        // The flash fades as StepPreview counts brightnessCount down: 5 of 10 gives 127, so
        // 0x7F7F7F. A total of 0 means no flash and is kept out of the division.
        const uint32_t g = preview.brightnessCount > 0 && preview.brightnessTotal > 0
                               ? uint32_t(preview.brightnessCount * 255 / preview.brightnessTotal)
                               : 0u;
        out.brightness = g | g << 8 | g << 16;
    }
    if (preview.pair != 0) {
        const int32_t d = GetPreviewPairDistance();
        // The sides mirror each other. With a distance of 100, side 0 at x 300 puts its halves at
        // 350 and 250, side 1 at x 900 at 850 and 950. The second is measured from the first, so
        // an odd distance is kept exactly.
        const int32_t first = side == 0 ? x + d / 2 : x - d / 2;
        out.x = {first, side == 0 ? first - d : first + d};
        out.drawn = {true, true};
    } else {
        out.x = {x, 0};
        out.drawn = {true, false};
    }
    return true;
}

void PreviewViewProjection(D3DXMATRIX& view, D3DXMATRIX& projection)
{
    projection = MatrixPerspectiveFovLH(kPreviewFieldOfView, 1.0f, 0.2f, 1000.0f);
    // This element is the cotangent of half the view angle, about 1.57 here. An eye that far back
    // sees exactly -1 to 1 on the plane z = 0, the range PreviewWorldMatrix maps the surface onto.
    const float m = projection.m[1][1];
    view = MatrixLookAtLH(D3DXVECTOR3{0.0f, 0.0f, -m}, D3DXVECTOR3{0.0f, 0.0f, 0.0f}, D3DXVECTOR3{0.0f, 1.0f, 0.0f});
}

void PreviewWorldMatrix(int32_t x, int32_t y, bool mirrored, D3DXMATRIX& world, const CharaSpriteSurface& surface)
{
    // Two units span the surface: one pixel is 2 / width across and 2 / height down.
    const float unitX = 2.0f / float(std::max(surface.width, 1));
    const float unitY = 2.0f / float(std::max(surface.height, 1));
    world = D3DXMATRIX{};
    // Only the scale changes sign, so a mirrored fighter turns about its own origin and stays at
    // x.
    world.m[0][0] = mirrored ? -unitX : unitX;
    world.m[1][1] = -unitY;
    world.m[2][2] = 1.0f;
    world.m[3][3] = 1.0f;
    // On a surface 1280 wide, x 640 gives 640 * 2 / 1280 - 1 = 0, the middle. Down the screen the
    // sign is reversed: y 0 is 1, the top edge.
    world.m[3][0] = float(x) * unitX - 1.0f;
    world.m[3][1] = 1.0f - float(y) * unitY;
}

void SetPreviewDrawerChoice(int32_t choice)
{
    g_drawerChoice = choice;
}

int32_t GetPreviewDrawerChoice()
{
    return g_drawerChoice;
}

bool BuildCharaSpriteRequest(CCharaDataSet& set, const CJudraAnimPlayer& player, const PreviewDrawRecord& record,
                             int32_t pattern, int32_t sortKey, int32_t kind, D3DXMATRIX& world, CJudraDrawRequest& out)
{
    if (set.data == nullptr || (set.spriteSet == nullptr && set.pani == nullptr)) return false;
    PreviewWorldMatrix(record.x, record.y, record.mirrored, world, record.surface);
    out.drawList = record.surface.list;
    out.data = set.data;
    out.spriteSet = set.spriteSet;
    out.pani = set.pani;
    out.position.pattern = pattern;
    // The player's frame belongs to its own pattern; for another pattern it could point past the
    // end, so drawing starts at frame 0.
    out.position.frame = player.pattern == pattern ? player.frame : 0;
    // The request keeps the address and not a copy, so the caller's matrix must live until the
    // request is drawn.
    out.worldMatrix = &world;
    PreviewViewProjection(out.view, out.projection);
    out.cacheKeyBits = sortKey;
    // The palette's animation time runs over ten seconds.
    out.paletteCount = float(std::max(record.frames, 0) % 600) / 600.0f;
    const int32_t layer = kind == 0 ? record.layer + 256 : record.layer;
    for (int i = 0; i < kJudraLayerCount; ++i) {
        // Kinds other than 0 and 1 keep the layers the request came with, while colour and
        // brightness are set for each kind.
        if (kind == 0 || kind == 1) out.layers[i] = layer;
        out.settings[i] = CJudraLayerSetting{0, record.colour, record.brightness};
    }
    if (record.palette != nullptr)
        record.palette->Fill(out);
    else
        set.FillDrawPalette(out);
    return true;
}

bool DrawCharaSelectSprite(CCharaDataSet& set, const CJudraAnimPlayer& player, int32_t chara,
                           const PreviewDrawRecord& record, int32_t pattern, int32_t sortKey, int32_t kind,
                           int32_t drawerChoice)
{
    D3DXMATRIX world{};
    CJudraDrawRequest request;
    if (!BuildCharaSpriteRequest(set, player, record, pattern, sortKey, kind, world, request)) return false;
    // The lit drawer shades the fighter with the stage's light colours at its screen x.
    if (drawerChoice != 0)
        DrawCharaFrameStageLit(request, nullptr, record.x, chara, 1);
    else
        request.Draw();
    return true;
}

bool DrawPreviewHalf(CHARA_PREVIEW::Half& half, const PreviewDrawRecord& record, int32_t pattern, int32_t sortKey,
                     int32_t kind, int32_t drawerChoice)
{
    if (!half.HasData()) return false;
    return DrawCharaSelectSprite(half.data, half.player, half.chara, record, pattern, sortKey, kind, drawerChoice);
}

int32_t DrawPreviewPair(CHARA_PREVIEW& preview, int32_t side, int32_t x)
{
    PreviewPlacement place;
    if (!PlacePreviewPair(preview, side, x, place)) return 0;
    PreviewDrawRecord record;
    record.fadeIn = preview.fadeInFrames;
    record.frames = preview.frames;
    record.mirrored = side != 0;
    record.colour = place.colour;
    record.brightness = place.brightness;
    if (preview.chara >= 0 && IsCharaEntryValid(uint32_t(preview.chara)))
        if (const BTL_CHARA_ENTRY* e = GetBtlCharaTable().GetLiving(uint32_t(preview.chara)); e != nullptr) record.drawType = e->drawtype;
    int32_t drawn = 0;
    for (size_t h = 0; h < 2; ++h) {
        if (!place.drawn[h]) continue;
        CHARA_PREVIEW::Half& half = preview.halves[h];
        record.x = place.x[h];
        const int32_t pattern = half.player.pattern;
        // Colour and pattern fill the upper 16 bits: colour 2 with pattern 5 gives 0x02050000.
        // Masking turns colour -1 into 0xFF, and the unsigned shift avoids signed overflow for
        // colours from 128 up.
        const int32_t sortKey = int32_t(uint32_t((preview.color & 0xFF) << 8 | (pattern & 0xFF)) << 16);
        if (DrawPreviewHalf(half, record, pattern, sortKey, 0, GetPreviewDrawerChoice())) drawn = 1;
    }
    return drawn;
}

// ---- the pair and its loader ----------------------------------------------------------------

CSelPreviewPair::CSelPreviewPair()
{
    // With no character and the state ready, the first StepFrame naming one counts as a change and
    // can be taken before anything has been loaded.
    for (int32_t s = 0; s < 2; ++s) {
        records_[size_t(s)].side = s;
        records_[size_t(s)].preview.chara = -1;
        records_[size_t(s)].preview.color = -1;
        records_[size_t(s)].preview.state = CHARA_PREVIEW::kReady;
    }
}

CSelPreviewPair::~CSelPreviewPair()
{
    // The loader thread uses this object's records, so it must be joined before they go;
    // destroying a thread that is still joinable would also end the program.
    Stop();
}

void CSelPreviewPair::StartLoader()
{
    if (thread_.joinable()) return;
    // Set before the thread starts, or Loop could find it false and leave at once.
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void CSelPreviewPair::Stop()
{
    // Loop looks at this between passes only, so a load under way is finished before the join
    // returns.
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void CSelPreviewPair::Request(int32_t side, int32_t chara, int32_t colour)
{
    CSelPreviewLoad& r = Record(side);
    // The loader holds the record while it loads; a new request waits for the hand-over.
    if (r.loadState.load(std::memory_order_acquire) != 0) return;
    std::lock_guard guard(r.lock);
    // A character still waiting for the loader does not match here and goes through the full reset
    // below, so the load uses the newest colour.
    if (r.requestChara == chara && r.dataReady.load() != 0) {
        // The same character in another colour only rebuilds its palettes.
        if (chara >= 0 && colour != r.colour) {
            r.colour = colour;
            BuildPreviewPalettes(r.preview, chara, colour);
        }
        return;
    }
    r.colour = colour;
    for (CHARA_PREVIEW::Half& half : r.preview.halves) {
        half.data.Clear();
        half.chara = -1;
        half.player = CJudraAnimPlayer{};
        half.pattern = 0;
        half.patternFrame = 0;
    }
    r.preview.shownFrames = 0;
    r.requestChara = chara;
    // Stored last, as it invites the loader in: the halves are already empty and the character
    // named. No character means nothing to load, so the side counts as ready.
    r.dataReady.store(chara >= 0 ? 0 : 1, std::memory_order_release);
}

bool CSelPreviewPair::StepFrame(int32_t side, const PreviewFrameStep& step)
{
    CSelPreviewLoad& load = Record(side);
    if (load.loadState.load(std::memory_order_acquire) != 0) return false;
    std::lock_guard guard(load.lock);
    CHARA_PREVIEW& preview = load.preview;
    if (step.brightness) {
        preview.brightnessCount = (*step.brightness)[0];
        preview.brightnessTotal = (*step.brightness)[1];
    }
    bool stepped = false;
    if (step.open)
        stepped = StepPreview(preview, step.counted) != 0;
    else
        preview.fadeInFrames = 0;
    // Read before the changes are taken, because taking them sets shownFrames to 0.
    const bool keepShown = step.keepShown.value_or(preview.shownFrames != 0);
    SetPreviewChara(preview, step.chara, step.colour);
    const uint32_t changes = TakePreviewChanges(preview);
    // Only a colour change shows the preview again here; a new character stays hidden until its
    // load is handed over.
    if (changes != 0 && (changes & CHARA_PREVIEW::kCharaChanged) == 0 && keepShown) preview.shownFrames = 1;
    // The owner's release request is answered by whatever the changes reload.
    if (changes != 0) preview.releaseRequest = 0;
    return stepped;
}

bool CSelPreviewPair::TakeLoaded(int32_t side)
{
    CSelPreviewLoad& r = Record(side);
    // Only dataReady 0 together with loadState 2 marks a finished load that has not been handed
    // over.
    if (r.dataReady.load(std::memory_order_acquire) != 0 || r.loadState.load(std::memory_order_acquire) != 2) return false;
    ++r.loadCount;
    // The loader can take a request before the first frame step has named its character; the load
    // itself is that change, so it is taken here, or the next step would hide the fighter just
    // loaded and nothing would load it again.
    if (r.preview.chara != r.requestChara) {
        SetPreviewChara(r.preview, r.requestChara, r.colour);
        TakePreviewChanges(r.preview);
    }
    r.preview.shownFrames = 1;
    r.loadState.store(0, std::memory_order_release);
    r.dataReady.store(1, std::memory_order_release);
    return true;
}

void CSelPreviewPair::Loop()
{
    while (running_) {
        for (CSelPreviewLoad& r : records_) {
            if (r.dataReady.load(std::memory_order_acquire) != 0) continue;
            std::lock_guard guard(r.lock);
            // Checked again under the lock, since the request may have changed between the first
            // look and here.
            if (r.loadState.load(std::memory_order_acquire) != 0 || r.requestChara < 0) continue;
            r.loadState.store(1, std::memory_order_release);
            const int32_t c = r.requestChara;
            r.preview.pair = 0;
            // Until the state is kReady again, stepping, pattern changes and placing all refuse
            // this preview.
            r.preview.state = 0;
            const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(uint32_t(c));
            // A single character fills the first half only; -1 skips the second. A tag entry is
            // replaced by its two members.
            std::array<int32_t, 2> members = {c, -1};
            if (entry != nullptr && entry->tag == 1) {
                r.preview.pair = 1;
                members = {GetTagCharaNo(uint32_t(c), 0), GetTagCharaNo(uint32_t(c), 1)};
            }
            // The character's select voices load with it, into the owner's cache.
            if (voiceLoader_ != nullptr) voiceLoader_(c);
            r.voiceChara = c;
            for (size_t h = 0; h < 2; ++h) {
                if (members[h] < 0) continue;
                // A character that cannot be chosen leaves its half without data.
                if (IsCharaSelectable(uint32_t(c)) && LoadPreviewDataSet(r.preview.halves[h], members[h], 0) != 0)
                    LoadPreviewPalettes(r.preview.halves[h], members[h], 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            BuildPreviewPalettes(r.preview, c, r.colour);
            // Must come before the patterns are set, as SetPreviewPattern does nothing on a
            // preview that is not ready.
            r.preview.state = CHARA_PREVIEW::kReady;
            // A new character starts on its standing pattern.
            for (int32_t h = 0; h < 2; ++h) SetPreviewPattern(r.preview, h, 0, true);
            r.loadCount = 0;
            // Stored last with release order, so whoever reads 2 with acquire also sees the
            // finished halves.
            r.loadState.store(2, std::memory_order_release);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++heartbeat_;
    }
}
