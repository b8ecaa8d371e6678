// The animated highlight the online menus lay over a selected row: seven animation slots (idle,
// appear, active loop, disappear, and the three phases of an inactive look shown while the row
// stays selected but greyed out) played in order as its two requests change.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"

// Places the manager's "Cursor" animation at (x, y) on the layer, visible, and renders the manager.
void DrawCursorAnime(int32_t x, int32_t y, CPaniData_AnimeManager& manager, int32_t layer);

// What the highlight plays; each state but off plays one of the animation slots.
enum class RowHighlightState : int32_t {
    kOff,
    kIdle,
    kAppearing,
    kActive,
    kTurningInactive,
    kInactive,
    kTurningActive,
    kDisappearing,
};

class CNetworkAnimSet7 {
public:
    enum Slot : int32_t { kIdle, kAppear, kActive, kDisappear, kToInactive, kInactive, kFromInactive, kSlotCount };

    RowHighlightState state = RowHighlightState::kOff;
    bool activeRequest = false;
    bool inactiveRequest = false;

    CNetworkAnimSet7() = default;
    ~CNetworkAnimSet7() { ReleaseAll(); }
    CNetworkAnimSet7(const CNetworkAnimSet7&) = delete;
    CNetworkAnimSet7& operator=(const CNetworkAnimSet7&) = delete;

    // Each load finalises the slot first; the frames come from the cursor animation data.
    void LoadIdle(CPaniData* data);
    void LoadAppear(CPaniData* data, const char* pattern);
    void LoadActive(CPaniData* data, const char* pattern);
    void LoadDisappear(CPaniData* data, const char* pattern);
    // The three inactive slots.
    void LoadInactive(CPaniData* data);
    void ReleaseIdle() { ReleaseSlot(kIdle); }
    void ReleaseAppear() { ReleaseSlot(kAppear); }
    void ReleaseActive() { ReleaseSlot(kActive); }
    void ReleaseDisappear() { ReleaseSlot(kDisappear); }
    void ReleaseInactive();
    void ReleaseAll();
    // Off, nothing loaded, no requests (nothing released).
    void Clear();

    void SetActive() { activeRequest = true; }
    void ClearActive() { activeRequest = false; }
    void SetInactive() { inactiveRequest = true; }
    void ClearInactive() { inactiveRequest = false; }
    // No requests, the idle phase rewound, idle.
    void Reset();
    void Update();
    void Draw(int32_t x, int32_t y, int32_t layer);

    [[nodiscard]] bool IsLoaded(Slot slot) const { return loaded_[size_t(slot)]; }

private:
    void LoadSlot(Slot slot, CPaniData* data, const char* pattern, int32_t first, int32_t count, int32_t frames, bool loop);
    void ReleaseSlot(Slot slot);
    void Rewind(Slot slot);
    // Rewinds the slot and enters the state.
    void Enter(Slot slot, RowHighlightState toState);
    void Step(Slot slot);
    [[nodiscard]] bool Finished(Slot slot);
    [[nodiscard]] static Slot SlotOfState(RowHighlightState ofState);

    std::array<CPaniData_AnimeManager, kSlotCount> managers_;
    // The three inactive slots share one flag, set and cleared together.
    std::array<bool, kSlotCount> loaded_{};
};

// The row highlight of the lobby menu list: the seven-slot cursor with its position and layer.
class CNetworkRowCursor : public CNetworkAnimSet7 {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;

    void Load(CPaniData* data);
    // At (x, y) on layer 202, idle.
    void Open(int32_t atX, int32_t atY);
    void Draw() { CNetworkAnimSet7::Draw(x, y, layer); }
    void SetX(int32_t value) { x = value; }
    void SetY(int32_t value) { y = value; }
    void Release();
};
