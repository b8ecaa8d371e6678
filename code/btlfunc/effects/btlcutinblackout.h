// The cut-in blackout: while a super move's cut-in plays the screen darkens (fade in, hold, fade
// out), the cut-in background animation "bg00" shows behind the fill, the special-finish animation
// plays over it, and three scripted full-screen fades run beside them. The battle stops its time
// while a request is active; the stage is left out at full darkness and its objects above the
// base layer are dimmed by the same amount.
//
// The request records, their per-frame step and the choice of the front request are the battle
// engine's (btlcutin.h instantiates the blackout over CUTIN_REQUEST); the blackout is written over
// any record type that offers them (the Request and Rules parameters below). The stage connects
// to it through its hooks (code/btlbg/cutinblackout.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/panimanager/pani_frame.h"

// The animations and fills of the blackout, independent of the request record.
class CutInBlackoutGraphics {
public:
    static constexpr int32_t kDefaultBaseLayer = 261;

    // The cut-in data "./grpdat/cutinBG/cutinBG00.pat" with "bg00" (base + 1) and "spfinish_00"
    // (base + 2), both hidden.
    void LoadAnimations(int32_t baseLayer);
    void ReleaseAnimations();
    // "spfinish_00" rewound and shown / rewound and hidden.
    void ShowFinish();
    void HideFinish();
    // The finish hides the fills and the background during all but its last three tags.
    bool FinishShowing();
    // Every background anime (up to the first empty slot).
    template <class F>
    void ForEachBackground(F&& f)
    {
        for (auto& a : background.animes) {
            if (!a) break;
            f(*a);
        }
    }
    CPaniData_Anime* Background() { return Find(background, "bg00"); }
    CPaniData_Anime* Finish() { return Find(finish, "spfinish_00"); }
    // A 1280 x 720 fill at `layer` in `argb`.
    static void Fill(uint32_t argb, int32_t layer);

    CPaniData cutinData;
    CPaniData_AnimeManager background;
    CPaniData_AnimeManager finish;

private:
    static CPaniData_Anime* Find(CPaniData_AnimeManager& m, const char* name);
};

// Request: the battle's request record with the fields sequence, kind (0 blackout with the cut-in
// background, 1 half dim, 255 overriding; fades 100-102), phase (0 in, 1 hold, 2 out, 3 done),
// ended, alpha, progress (the hold factor), colour, and the operations Update() (true when a phase
// change was handled this frame) and Finish() (the hold cut to 30 frames, or skipped).
// Rules: static int Select(const std::vector<Request>&) (the front request, -1 none),
// static Request NewFade(int32_t kind) (a fresh request with the next sequence number),
// static void ResetFade(Request&) (envelope 6/60/6, phase 0 entered, finished).
template <class Request, class Rules>
class CutInBlackOutT {
public:
    static constexpr int32_t kFadeLayers[3] = {588, 101, 404};

    CutInBlackOutT() { Reset(); }
    ~CutInBlackOutT() { Release(); }

    void Load()
    {
        if (loaded) Release();
        graphics.LoadAnimations(baseLayer);
        for (int i = 0; i < 3; ++i) fades[size_t(i)] = std::make_unique<Request>(Rules::NewFade(100 + i));
        loaded = 1;
    }
    void Release()
    {
        graphics.ReleaseAnimations();
        loaded = 0;
        for (auto& f : fades) f.reset();
    }
    void Reset()
    {
        requests.clear();
        active = -1;
        backgroundOn = 0;
        fillAlpha = 0;
        baseLayer = CutInBlackoutGraphics::kDefaultBaseLayer;
        renderFlag = 1;
        graphics.HideFinish();
        for (auto& f : fades)
            if (f) Rules::ResetFade(*f);
        bgPrio = {0, 0, 0};
    }
    void AddRequest(const Request& r)
    {
        if (requests.empty()) fadeInCounter = 0;
        requests.push_back(r);
    }
    // The fade record of the request's kind (100-102) takes the request's envelope and colour.
    void SetFade(const Request& r)
    {
        Request* f = FadeOf(r.kind);
        if (!f) return;
        std::string name = std::move(f->name);
        *f = r;
        f->name = std::move(name);
    }
    void EraseFade(int32_t kind)
    {
        if (Request* f = FadeOf(kind)) f->Finish();
    }
    void ShowFinish() { graphics.ShowFinish(); }
    void HideAll() { graphics.HideFinish(); }
    // Whether a background-priority word is above 0, and the first such.
    std::pair<bool, int> FindBgPrio() const
    {
        for (int i = 0; i < 3; ++i)
            if (bgPrio[size_t(i)] > 0) return {true, i};
        return {false, -1};
    }
    float GetDimLevel() const { return DimLevel(false); }
    float GetStageDimLevel() const { return DimLevel(true); }
    bool HasSameStateRequest(const Request& r) const
    {
        return std::any_of(requests.begin(), requests.end(), [&r](const Request& o) {
            return o.sequence != r.sequence && o.kind == r.kind && o.phase == r.phase;
        });
    }
    bool HasOtherBlackoutRequest(const Request& r) const
    {
        return std::any_of(requests.begin(), requests.end(), [&r](const Request& o) {
            return o.sequence != r.sequence && (o.kind == 0 || o.kind == 255);
        });
    }
    void ShowBackgroundFor(const Request& r)
    {
        CPaniData_Anime* bg = graphics.Background();
        if (!bg) return;
        if (!HasSameStateRequest(r)) bg->Reset();
        bg->SetView(1);
    }

    void Update()
    {
        for (size_t i = 0; i < requests.size();) {
            Request& r = requests[i];
            if (r.Update() && r.phase == 1 && r.kind == 0) ShowBackgroundFor(r);
            if (r.ended)
                requests.erase(requests.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
        active = Rules::Select(requests);
        if (active < 0) {
            fadeInCounter = 0;
            fillAlpha = 0;
            backgroundOn = 0;
        } else {
            const Request& a = requests[size_t(active)];
            if (a.kind == 0) {
                const int32_t d = static_cast<int32_t>(a.progress * 255.0f);
                const int32_t previous = fillAlpha;
                fillAlpha = std::max(0, 255 - d);
                graphics.ForEachBackground([&](CPaniData_Anime& bg) {
                    if (previous == 255 && fillAlpha == 0) bg.Reset();
                    bg.colour = d > 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
                });
            }
            if (a.phase == 0) {
                ++fadeInCounter;
            } else if (a.phase == 1 && a.kind != 1) {
                ++backgroundOn;
            } else if (backgroundOn != 0) {
                if (a.kind == 0)
                    graphics.ForEachBackground([](CPaniData_Anime& bg) {
                        bg.Reset();
                        bg.SetView(0);
                    });
                if (!HasOtherBlackoutRequest(a)) backgroundOn = 0;
            }
            graphics.background.Update();
        }
        graphics.finish.Update();
        for (auto& f : fades)
            if (f) f->Update();
    }

    void Draw()
    {
        const bool finishShowing = graphics.FinishShowing();
        if (active >= 0 && size_t(active) < requests.size() && !finishShowing) {
            const Request& a = requests[size_t(active)];
            if (renderFlag != 0 || a.kind != 0) {
                FillOf(a, baseLayer);
                if (a.kind == 0) {
                    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
                        if (it->kind != 0) {
                            FillOf(*it, baseLayer);
                            break;
                        }
                }
            }
        }
        if (backgroundOn != 0 && renderFlag != 0 && !finishShowing) {
            if (fillAlpha > 0) CutInBlackoutGraphics::Fill(uint32_t(fillAlpha) << 24, baseLayer + 1);
            graphics.background.Render();
        }
        graphics.finish.Render();
        for (int i = 0; i < 3; ++i)
            if (fades[size_t(i)] && !fades[size_t(i)]->ended) FillOf(*fades[size_t(i)], kFadeLayers[i]);
    }

    int32_t active = -1;
    std::vector<Request> requests;
    int32_t fadeInCounter = 0;
    int32_t baseLayer = CutInBlackoutGraphics::kDefaultBaseLayer;
    std::array<std::unique_ptr<Request>, 3> fades;
    int32_t renderFlag = 1;
    int32_t loaded = 0;
    CutInBlackoutGraphics graphics;
    int32_t backgroundOn = 0;
    int32_t fillAlpha = 0;
    std::array<int32_t, 3> bgPrio{};

private:
    Request* FadeOf(int32_t kind)
    {
        if (kind < 100 || kind > 102) return nullptr;
        return fades[size_t(kind - 100)].get();
    }
    float DimLevel(bool stageOnly) const
    {
        float m = active >= 0 && size_t(active) < requests.size() ? requests[size_t(active)].alpha : 0.0f;
        for (int i = 0; i < 3; ++i) {
            const Request* f = fades[size_t(i)].get();
            if (!f || f->ended || (stageOnly && i != 2)) continue;
            m = std::max(m, f->alpha);
        }
        return m;
    }
    static void FillOf(const Request& r, int32_t layer)
    {
        const uint32_t a = uint32_t(static_cast<int32_t>(r.alpha * 255.0f)) & 0xFFu;
        CutInBlackoutGraphics::Fill((r.colour & 0x00FFFFFFu) | a << 24, layer);
    }
};
