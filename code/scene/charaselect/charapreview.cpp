#include "code/scene/charaselect/charapreview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"

namespace {

std::atomic<int32_t> g_pairDistance{100};

}  // namespace

int32_t LoadPreviewDataSet(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind)
{
    if (chara < 0 || !IsCharaEntryValid(uint32_t(chara))) return 0;
    const char* name = GetCharaShortName(uint32_t(chara));
    if (name == nullptr || *name == '\0') return 0;
    char path[160];
    switch (kind) {
    case 0: std::snprintf(path, sizeof path, "./data/_csel/csel_%s.txt", name); break;
    case 1: std::snprintf(path, sizeof path, "./data/_coloredit/edit_%s.txt", name); break;
    default: std::snprintf(path, sizeof path, "./data/%s/%s.txt", name, name); break;
    }
    half.chara = chara;
    half.data.LoadData(path, false);
    return 1;
}

uint32_t SetPreviewChara(CHARA_PREVIEW& preview, int32_t chara, int32_t color)
{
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
    if (preview.state != CHARA_PREVIEW::kReady || (preview.flags & 3u) == 0) return 0;
    const uint32_t flags = preview.flags;
    preview.flags = 0;
    if ((flags & CHARA_PREVIEW::kCharaChanged) != 0) {
        preview.fadeInFrames = 0;
        preview.steps = 0;
        preview.countedSteps = 0;
    }
    preview.shownFrames = 0;
    preview.frames = 0;
    return flags;
}

int32_t StepPreview(CHARA_PREVIEW& preview, bool counted)
{
    ++preview.frames;
    if (preview.brightnessCount > 0) --preview.brightnessCount;
    if (preview.state != CHARA_PREVIEW::kReady || preview.shownFrames == 0) return 0;
    ++preview.shownFrames;
    for (CHARA_PREVIEW::Half& half : preview.halves) {
        if (!half.HasData()) break;
        ++half.patternFrame;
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
    if (!force && h.pattern == pattern && h.patternFrame == 0) return 0;
    h.pattern = pattern;
    h.patternFrame = 1;
    return 1;
}

void RequestPreviewRelease(CHARA_PREVIEW& preview)
{
    if (preview.releaseRequest == 0) preview.releaseRequest = 1;
}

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
        const int32_t alpha = n > 15 ? 255 : std::min(n * 8, 128);
        out.colour = uint32_t(alpha) << 24;
        out.brightness = 0xC8C8C8u;
    } else {
        const int32_t alpha = n > 7 ? 255 : std::min(n * 255 / 8, 255);
        out.colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
        const uint32_t g = preview.brightnessCount > 0 && preview.brightnessTotal > 0
                               ? uint32_t(preview.brightnessCount * 255 / preview.brightnessTotal)
                               : 0u;
        out.brightness = g | g << 8 | g << 16;
    }
    if (preview.pair != 0) {
        const int32_t d = GetPreviewPairDistance();
        const int32_t first = side == 0 ? x + d / 2 : x - d / 2;
        out.x = {first, side == 0 ? first - d : first + d};
        out.drawn = {true, true};
    } else {
        out.x = {x, 0};
        out.drawn = {true, false};
    }
    return true;
}

// ---- the pair and its loader ----------------------------------------------------------------

CSelPreviewPair::CSelPreviewPair()
{
    for (int32_t s = 0; s < 2; ++s) {
        records_[size_t(s)].side = s;
        records_[size_t(s)].preview.chara = -1;
        records_[size_t(s)].preview.color = -1;
        records_[size_t(s)].preview.state = CHARA_PREVIEW::kReady;
    }
}

CSelPreviewPair::~CSelPreviewPair()
{
    Stop();
}

void CSelPreviewPair::StartLoader()
{
    if (thread_.joinable()) return;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void CSelPreviewPair::Stop()
{
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void CSelPreviewPair::Request(int32_t side, int32_t chara)
{
    CSelPreviewLoad& r = Record(side);
    // The loader holds the record while it loads; a new request waits for the hand-over.
    if (r.loadState.load(std::memory_order_acquire) != 0) return;
    std::lock_guard guard(r.lock);
    if (r.requestChara == chara && r.dataReady.load() != 0) return;
    for (CHARA_PREVIEW::Half& half : r.preview.halves) {
        half.data.Clear();
        half.chara = -1;
    }
    r.preview.shownFrames = 0;
    r.requestChara = chara;
    r.dataReady.store(chara >= 0 ? 0 : 1, std::memory_order_release);
}

bool CSelPreviewPair::TakeLoaded(int32_t side)
{
    CSelPreviewLoad& r = Record(side);
    if (r.dataReady.load(std::memory_order_acquire) != 0 || r.loadState.load(std::memory_order_acquire) != 2) return false;
    ++r.loadCount;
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
            if (r.loadState.load(std::memory_order_acquire) != 0 || r.requestChara < 0) continue;
            r.loadState.store(1, std::memory_order_release);
            const int32_t c = r.requestChara;
            r.preview.pair = 0;
            const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(uint32_t(c));
            std::array<int32_t, 2> members = {c, -1};
            if (entry != nullptr && entry->tag == 1) {
                r.preview.pair = 1;
                members = {GetTagCharaNo(uint32_t(c), 0), GetTagCharaNo(uint32_t(c), 1)};
            }
            for (size_t h = 0; h < 2; ++h) {
                if (members[h] < 0) continue;
                // A character that cannot be chosen leaves its half without data.
                if (IsCharaSelectable(uint32_t(c))) LoadPreviewDataSet(r.preview.halves[h], members[h], 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            r.preview.state = CHARA_PREVIEW::kReady;
            r.loadCount = 0;
            r.loadState.store(2, std::memory_order_release);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++heartbeat_;
    }
}
