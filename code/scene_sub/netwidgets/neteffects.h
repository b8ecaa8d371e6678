// Short flashes the online menus play over their panels: the ready flash, played once each time a
// player's ready signal switches on; the versus flash; the slide-in and slide-out flashes of panels;
// and the endless versus loop. Each is one animation "Effect" in a manager of its own, built from
// the online menu animation data and stepped and drawn by the panel that owns it.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"

class CNetworkReadyEffect {
public:
    // Armed: loaded and waiting for the trigger to switch on.
    enum class State : int32_t { kOff = 0, kArmed = 1, kPlaying = 2 };
    State state = State::kOff;
    // Which of the two managers is stepped and drawn (-1 none).
    int32_t side = -1;
    bool lastTrigger = false;
    std::array<CPaniData_AnimeManager, 2> managers;
    bool loaded = false;

    CNetworkReadyEffect() = default;
    ~CNetworkReadyEffect() { Release(); }
    CNetworkReadyEffect(const CNetworkReadyEffect&) = delete;
    CNetworkReadyEffect& operator=(const CNetworkReadyEffect&) = delete;

    // Builds the flash (from the window animation data) in both managers and arms it for the side.
    void Load(CPaniData* windowData, int32_t forSide);
    // Plays the flash once per rising edge of the trigger; a trigger held through the play does not
    // restart it.
    void Update(bool trigger);
    // Only while playing.
    void Draw(int32_t x, int32_t y, int32_t layer);
    // The side's flash has reached its last frame (also true with nothing loaded).
    [[nodiscard]] bool IsFinished();
    void Release();

private:
    // The side names one of the two managers.
    [[nodiscard]] bool HasSide() const { return side == 0 || side == 1; }
    [[nodiscard]] CPaniData_Anime* SideAnime();
};

class CNetworkMenuEffect {
public:
    static constexpr int32_t kLayer = 45;
    bool active = false;
    int32_t x = 0;
    int32_t y = 0;
    CPaniData_AnimeManager manager;
    bool loaded = false;

    CNetworkMenuEffect() = default;
    ~CNetworkMenuEffect() { Release(); }
    CNetworkMenuEffect(const CNetworkMenuEffect&) = delete;
    CNetworkMenuEffect& operator=(const CNetworkMenuEffect&) = delete;

    // The versus flash at the screen centre; the slide flashes at a given place. Each plays once.
    void LoadVersus(CPaniData* menuData);
    void LoadOut(CPaniData* menuData, int32_t atX, int32_t atY);
    void LoadIn(CPaniData* menuData, int32_t atX, int32_t atY);
    // Steps the flash; false once it has stopped (then it goes inactive) or with nothing playing.
    bool Update();
    void Draw(int32_t layer = kLayer);
    void Release();

private:
    void Build(CPaniData* data, const char* pattern, int32_t first, int32_t count, int32_t frames, int32_t atX, int32_t atY);
};

class CNetworkLoopEffect {
public:
    CPaniData_AnimeManager manager;
    bool loaded = false;
    // Set by the owner while the loop should play.
    bool active = false;

    CNetworkLoopEffect() = default;
    ~CNetworkLoopEffect() { Release(); }
    CNetworkLoopEffect(const CNetworkLoopEffect&) = delete;
    CNetworkLoopEffect& operator=(const CNetworkLoopEffect&) = delete;

    void Load(CPaniData* menuData);
    void Update();
    void Draw();
    void Release();
};
