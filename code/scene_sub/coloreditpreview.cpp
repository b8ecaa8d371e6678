/*
 * Loads a character on a worker thread, recolours and animates it, and draws it with guide lines
 * to its parts. Update turns `request` into job_ and sets state_ to kLoadRequested; WorkerLoop
 * runs LoadJob and sets kLoaded; the next Update builds the lists, pattern and palettes. Since
 * state_ hands job_ and the holders from one thread to the other, they must be written before it
 * is stored. A tag character fills both holders with its partners, any other only holder 0.
 * ColorEdit_StartLoad must run before requests are served, and Stop ends the worker before it
 * releases the characters.
 */
#include "code/scene_sub/coloreditpreview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/coloredit.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr int32_t kGuideLayer = 42;
constexpr uint32_t kGuideColour = 0xFFFFE800u;

IColorEditCharaLoader g_defaultLoader;
IColorEditCharaLoader* g_loader = &g_defaultLoader;

// At most one worker exists for the program; it serves the preview that started it.
std::mutex g_workerLock;
std::thread g_worker;

// Waits until WorkerLoop has returned, so running_ has to be cleared before the call or the wait
// does not end. After the join the thread object is empty and can be assigned again.
void JoinWorker()
{
    std::lock_guard lock(g_workerLock);
    if (g_worker.joinable()) {
        g_worker.join();
    }
}

// Corners come in strip order, both ends of one long side and then both ends of the other, as
// DrawGuideLine and DrawColorBar pass them.
void AddFlatQuad(const float (&corners)[4][2], uint32_t colour)
{
    QuadRequest quad;
    for (int v = 0; v < 4; ++v) {
        quad.corners[v][0] = corners[v][0];
        quad.corners[v][1] = corners[v][1];
        quad.diffuse[v] = colour;
    }
    quad.layer = kGuideLayer;
    AddQuadPrim(GetDefaultDrawList(), quad);
}

}  // namespace

bool IColorEditCharaLoader::IsTagChara(int32_t chara)
{
    // The sign is tested before the cast, because a negative number would turn into a very large
    // unsigned index.
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(static_cast<uint32_t>(chara)) : nullptr;
    return entry != nullptr && entry->tag != 0;
}

// Partner 0 for i = 0 and partner 1 for any other i. An unknown character gives -1, which
// LoadChara then refuses, so the whole load fails.
int32_t IColorEditCharaLoader::TagPartner(int32_t chara, int32_t i)
{
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(static_cast<uint32_t>(chara)) : nullptr;
    if (entry == nullptr) {
        return -1;
    }
    return i == 0 ? entry->tag_chara_no0 : entry->tag_chara_no1;
}

// Both folder and file carry the short name: "ab" gives data/ab/ab.txt. An empty name is refused
// because it would build a path without a name.
bool IColorEditCharaLoader::LoadChara(int32_t chara, int32_t /*kind*/, CCharaDataSet& set)
{
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(static_cast<uint32_t>(chara)) : nullptr;
    if (entry == nullptr || entry->name_short.empty()) {
        return false;
    }
    const std::string& name = entry->name_short;
    return set.LoadData(StrFormat("data/%s/%s.txt", name.c_str(), name.c_str()).c_str(), false);
}

bool IColorEditCharaLoader::LoadPalettes(int32_t chara, CCharaDataSet& set)
{
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(static_cast<uint32_t>(chara)) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    // Set before the palettes are read, so the data set carries its character number even if that
    // read fails.
    set.charaNo = chara;
    const std::string& name = entry->name_short;
    return set.LoadPalettes(StrFormat("data/%s/%s", name.c_str(), name.c_str()).c_str());
}

// Null brings back the default loader. The pointer is kept, not owned, so the loader must outlive
// its use; change it only while no worker runs, because LoadJob reads it on that thread.
void SetColorEditCharaLoader(IColorEditCharaLoader* loader)
{
    g_loader = loader != nullptr ? loader : &g_defaultLoader;
}

// Both holders exist from here on, so the other methods can use holders_ without a null test.
CColorEditPreview::CColorEditPreview()
{
    for (auto& holder : holders_) {
        holder = std::make_unique<Holder>();
    }
}

CColorEditPreview::~CColorEditPreview()
{
    // The worker thread holds a pointer to this object and must have ended before the members go
    // away.
    Stop();
    FreeColorEditInfoFile();
}

// Only the lowest bit of n counts, so any number picks one of the two previews: 2 gives preview 0
// and 3 gives preview 1.
CColorEditPreview& GetColorEditPreview(int32_t n)
{
    static CColorEditPreview previews[2];
    return previews[n & 1];
}

bool CColorEditPreview::IsWorkerRunning() const
{
    return running_.load(std::memory_order_acquire) != 0;
}

// Does nothing while `started` is set, so it can be called repeatedly until Stop. Otherwise it
// ends an earlier worker, clears old requests and starts a new one.
void CColorEditPreview::ColorEdit_StartLoad()
{
    if (started != 0) {
        return;
    }
    running_.store(0, std::memory_order_release);
    JoinWorker();
    state_.store(kIdle, std::memory_order_release);
    request = -1;
    job_ = -1;
    // Has to be set before the thread starts: WorkerLoop tests it first and would return at once
    // on 0.
    running_.store(1, std::memory_order_release);
    dataKind = 0;
    {
        std::lock_guard lock(g_workerLock);
        g_worker = std::thread([this] { WorkerLoop(); });
    }
    started = 1;
}

void CColorEditPreview::Stop()
{
    // The worker always ends here, also when it was started by an earlier open that failed.
    running_.store(0, std::memory_order_release);
    JoinWorker();
    // Comes after the join, because until then the worker may still be writing to the holders.
    ReleaseCharacters();
    started = 0;
    // A worker that ended before it took a request leaves nothing pending.
    if (state_.load(std::memory_order_acquire) == kLoadRequested) {
        state_.store(kIdle, std::memory_order_release);
    }
}

void CColorEditPreview::WorkerLoop()
{
    while (running_.load(std::memory_order_acquire) != 0) {
        if (state_.load(std::memory_order_acquire) == kLoadRequested) {
            // The acquire load of state_ above makes the job_ that Update wrote beforehand visible
            // here.
            if (job_ >= 0) {
                LoadJob();
            }
            // Set after a failed load as well, with `character` at -1, so that Update does not
            // wait forever.
            state_.store(kLoaded, std::memory_order_release);
        }
        // The worker polls, and the short sleep keeps an idle preview from using up a processor
        // core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CColorEditPreview::ReleaseCharacters()
{
    for (auto& holder : holders_) {
        holder->set.Clear();
        holder->player = CJudraAnimPlayer{};
        holder->subChara = -1;
    }
    character = -1;
    pattern = 0;
    tag = 0;
    subCharas = {-1, -1};
}

// Runs on the worker thread, or on the caller's through LoadNow. The old characters are released
// first, and `character` is set only when every needed holder has loaded.
void CColorEditPreview::LoadJob()
{
    ReleaseCharacters();
    const int32_t chara = job_;
    // Without a tag pair only the first entry is used; with one, the partners replace both and the
    // tag character's own number is not loaded.
    std::array<int32_t, 2> charas{chara, -1};
    int32_t count = 1;
    const bool isTag = g_loader->IsTagChara(chara);
    if (isTag) {
        charas = {g_loader->TagPartner(chara, 0), g_loader->TagPartner(chara, 1)};
        count = 2;
    }
    bool ok = true;
    for (int32_t h = 0; h < count && ok; ++h) {
        Holder& holder = *holders_[h];
        ok = g_loader->LoadChara(charas[h], dataKind == 1 ? 2 : 1, holder.set);
        if (!ok) {
            break;
        }
        holder.subChara = charas[h];
        // The result is not tested, so a character whose palettes could not be read still counts
        // as loaded.
        g_loader->LoadPalettes(charas[h], holder.set);
        builders_[h].AttachPalette(&holder.set.palette);
        ApplyPalettes(h);
    }
    if (ok) {
        character = chara;
        tag = isTag ? 1 : 0;
        subCharas = {holders_[0]->subChara, holders_[1]->subChara};
    } else {
        // If the second partner fails, the first is dropped too, so half a pair is not shown.
        ReleaseCharacters();
    }
    job_ = -1;
}

// Loads on the calling thread and leaves state_ alone, so the list and pattern setup Update does
// after kLoaded is not triggered. Returns 1 even when the load failed; `character` tells whether
// it worked.
int32_t CColorEditPreview::LoadNow(int32_t chara)
{
    job_ = chara;
    if (job_ >= 0) {
        LoadJob();
    }
    job_ = -1;
    return 1;
}

// One step per call. While the worker has a request, the default case leaves holders and job_
// alone.
int32_t CColorEditPreview::Update()
{
    const int32_t state = state_.load(std::memory_order_acquire);
    switch (state) {
    case kLoaded:
        // The character is set up only if no newer request waits. Otherwise the case falls through
        // and the next load starts at once, without finishing this one.
        if (request < 0) {
            RebuildLists(0);
            RebuildLists(1);
            SetPattern(0, 0);
            SetPattern(1, 0);
            // A negative number covers both holders.
            ApplyPalettes(-1);
            state_.store(kReady, std::memory_order_release);
            break;
        }
        [[fallthrough]];
    case kReady:
    case kIdle:
        if (request >= 0) {
            job_ = request;
            request = -1;
            // Stored last, because from here on the worker may read job_ and change the holders.
            state_.store(kLoadRequested, std::memory_order_release);
            break;
        }
        StepPattern(0);
        StepPattern(1);
        // kReady lasts for a single Update, the one right after the setup; then the preview is
        // idle but goes on animating.
        if (state == kReady) {
            state_.store(kIdle, std::memory_order_release);
        }
        break;
    default:
        break;  // the worker loads, or nothing was started
    }
    return 1;
}

// Fills all four lists for the holder's own character, a partner in a tag pair. The result is true
// as soon as one part has a non-empty list, so false means there is nothing to recolour.
bool CColorEditPreview::RebuildLists(int32_t h)
{
    if (!HasChara(h)) {
        return false;
    }
    for (int32_t p = 0; p < 4; ++p) {
        builders_[h & 1].FillLists(holders_[h & 1]->subChara, p);
    }
    for (int32_t p = 0; p < 4; ++p) {
        for (const auto& list : builders_[h & 1].lists[static_cast<size_t>(p)]) {
            if (!list.empty()) {
                return true;
            }
        }
    }
    return false;
}

void CColorEditPreview::ApplyPalettes(int32_t which)
{
    for (int32_t h = 0; h < 2; ++h) {
        if ((which >= 0 && h != 0) || !HasChara(h)) {
            continue;
        }
        Holder& holder = *holders_[h];
        ColorEditPaletteBuilder& builder = builders_[h];
        builder.Compose();
        CCharaPalette::Row image[CCharaPalette::kRows];
        // ApplyPaletteImage takes all rows as one array, so the composed blocks are gathered
        // first.
        for (int b = 0; b < CCharaPalette::kRows; ++b) {
            image[b] = builder.GetBlock(b);
        }
        if (builder.GetPaletteSet() != nullptr) {
            holder.set.ApplyPaletteImage(image, true);
        }
        holder.set.ApplyPaletteImage(image, false);
        holder.colours = builder.GetBlock(0);
    }
}

bool CColorEditPreview::SetPattern(int32_t h, int32_t number)
{
    Holder& holder = *holders_[h & 1];
    if (!HasChara(h) || holder.set.data == nullptr) {
        return false;
    }
    holder.player.data = holder.set.data;
    // Tested before the numbers change, so a pattern without a first frame returns false and the
    // player stays on its current one.
    if (holder.player.GetFrame(number, 0) == nullptr) {
        return false;
    }
    holder.player.pattern = number;
    holder.player.frame = 0;
    // Cleared together with the pattern and frame, so that no jump waiting from the old pattern
    // outlives the change.
    holder.player.pendingPattern = -1;
    holder.player.pendingFrame = -1;
    holder.player.RestartFrameTimer();
    CJudraAnimStep step;
    holder.player.Step(step);
    return true;
}

bool CColorEditPreview::StepPattern(int32_t h)
{
    Holder& holder = *holders_[h & 1];
    if (!HasChara(h)) {
        return false;
    }
    // Callers choose a pattern by writing `pattern`; the difference from the player's number
    // starts it here. patternRestart starts the same pattern over, which the comparison alone
    // would not notice.
    if (pattern != holder.player.pattern || patternRestart != 0) {
        SetPattern(h, pattern);
    }
    patternRestart = 0;
    CJudraAnimStep step;
    holder.player.Step(step);
    return true;
}

bool CColorEditPreview::Draw(int32_t h, int32_t x, int32_t alpha, int32_t layer)
{
    if (!HasChara(h) || layer < 0) {
        return false;
    }
    Holder& holder = *holders_[h & 1];
    // White with the given alpha in the top byte. The clamp keeps a larger alpha from overflowing:
    // 300 gives 0xFFFFFFFF, and 0 gives 0x00FFFFFF.
    const uint32_t colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu;
    g_loader->DrawChara(holder.set, holder.player, holder.subChara, x, kBaseY, colour, layer - 256);
    return true;
}

bool CColorEditPreview::GetPoint(int32_t k, int32_t q, int32_t i, std::array<int32_t, 2>& out) const
{
    // Needed because GetRecord clamps its argument: -1 would return the points of character 0.
    if (character < 0) {
        return false;
    }
    out = GetColorEditPoint(GetColorEditInfo().GetRecord(character, k), q, i);
    return true;
}

int32_t CColorEditPreview::GetPointCount(int32_t k, int32_t q) const
{
    return character < 0 ? 0 : GetColorEditPointCount(GetColorEditInfo().GetRecord(character, k), q);
}

// Taken from the base part, element 0, alone.
int32_t CColorEditPreview::GetPositionCount() const
{
    return character < 0 ? 0 : GetColorEditInfo().GetRecord(character, 0).positionCount;
}

// Colour of segment `counter` when the light stands at `phase`: white at distance 0, fading to the
// plain guide colour. At distance 5, c is 0, which gives red 255, green 232 and blue 0, exactly
// 0xFFFFE800, so there is no jump at the edge of the light.
uint32_t GuideLineColour(int32_t phase, int32_t counter)
{
    const int32_t d = std::abs(phase - counter);
    if (d > 5) {
        return kGuideColour;
    }
    const double c = 1.0 - 0.2 * d;
    if (c >= 1.0) {
        return 0xFFFFFFFFu;
    }
    const uint32_t lit = static_cast<uint32_t>(255.0 * c);
    const uint32_t red = lit + static_cast<uint32_t>(255.0 * (1.0 - c));
    const uint32_t green = lit + static_cast<uint32_t>(232.0 * (1.0 - c));
    const uint32_t blue = lit;
    return 0xFF000000u | std::min(red, 255u) << 16 | std::min(green, 255u) << 8 | std::min(blue, 255u);
}

// Cuts the line into pieces of 8 pixels, one quad each, and raises the counter per piece, so lines
// drawn one after another with the same counter carry the light on. A line of 100 pixels gives 13
// pieces, the last 4 pixels long.
void DrawGuideLine(float x1, float y1, float x2, float y2, int32_t& counter, int32_t phase)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) {
        // Avoids a division by zero below and leaves the counter as it was.
        return;
    }
    const float ux = dx / length;
    const float uy = dy / length;
    // One pixel to either side of the line.
    const float nx = -uy;
    const float ny = ux;
    for (float start = 0.0f; start < length; start += 8.0f) {
        const float end = std::min(start + 8.0f, length);
        const float ax = x1 + ux * start, ay = y1 + uy * start;
        const float bx = x1 + ux * end, by = y1 + uy * end;
        const float corners[4][2] = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {ax - nx, ay - ny}, {bx - nx, by - ny}};
        AddFlatQuad(corners, GuideLineColour(phase, counter));
        ++counter;
    }
}

bool DrawPartGuideLines(const CColorEditPreview& preview, int32_t k, int32_t q, int32_t y, int32_t frame)
{
    const int32_t n = preview.GetPointCount(k, q);
    if (n < 1) {
        return false;
    }
    // The light moves two segments per frame and starts over every 90 frames: frame 100 gives 200
    // % 180 = 20.
    const int32_t phase = (frame * 2) % 180;
    int32_t counter = 0;
    const auto fy = static_cast<float>(y);
    DrawGuideLine(668.0f, fy, 768.0f, fy, counter, phase);
    // Each branch starts counting from the end of the stem (13 for its 100 pixels), so the light
    // enters all branches at the same moment.
    const int32_t afterStem = counter;
    for (int32_t i = 0; i < n; ++i) {
        std::array<int32_t, 2> point{};
        // The result can be ignored: a count of 1 or more means a character is loaded and i lies
        // inside the set.
        preview.GetPoint(k, q, i, point);
        const auto y2 = static_cast<float>(point[1] + CColorEditPreview::kBaseY);
        counter = afterStem;
        DrawGuideLine(768.0f, fy, 868.0f, y2, counter, phase);
        // Runs level to the point itself. Its coordinates are offsets, so the point (0, 0) lands
        // at x = 986 and y = kBaseY.
        DrawGuideLine(868.0f, y2, static_cast<float>(point[0] + 986), y2, counter, phase);
    }
    return true;
}

bool DrawPartGuideLines(int32_t k, int32_t q, int32_t y, int32_t frame)
{
    return DrawPartGuideLines(GetColorEditPreview(0), k, q, y, frame);
}

// A plain bar 18 pixels high: y = 100 fills down to 118. It shares the guide lines' layer through
// AddFlatQuad.
void DrawColorBar(int32_t x, int32_t y, int32_t width, uint32_t colour)
{
    const auto l = static_cast<float>(x), t = static_cast<float>(y);
    const auto r = static_cast<float>(x + width), b = static_cast<float>(y + 18);
    const float corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    AddFlatQuad(corners, colour);
}
