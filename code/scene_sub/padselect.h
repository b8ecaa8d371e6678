// The pad select screen before a mode starts: every present pad (0-3) shows as a controller
// picture in the middle; a pad moves its picture to the left (first player) or right (second
// player) and confirms. The same global object holds the side-to-pad table the game reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "librariesandsdks/dxtools/system/threadobject.h"

struct D3DTEX_ST;

class CPadSelect {
public:
    enum State : int32_t { kIdle = 0, kOpening = 2, kSelecting = 3, kConfirmed = 4, kClosingDone = 5, kClosingCancel = 6, kFailed = 7 };
    struct Point {
        int32_t x = 0, y = 0;
    };

    static CPadSelect& Instance();
    CPadSelect();
    virtual ~CPadSelect();
    CPadSelect(const CPadSelect&) = delete;
    CPadSelect& operator=(const CPadSelect&) = delete;

    void Reset(int32_t newMode);
    int32_t Start();
    void Update();
    void Draw();
    void Close();
    void ApplyAssignment();
    int32_t IsSideFree(int32_t side) const;
    int32_t IsSelectionValid() const;
    int32_t GetChosenSide(int32_t pad) const { return pad >= 0 && pad < 4 ? chosenSide[pad] : -1; }
    void RefreshPresence();
    void Unchoose(int32_t pad);
    void SetPadTarget(int32_t pad, int32_t side, bool snap);
    // Where a pad's picture stands in the middle column.
    Point MiddleSlot(int32_t pad) const;
    static Point SideSlot(int32_t side);

    int32_t padOfSide[2] = {0, 1};
    int32_t sideFlag[2] = {0, 0};
    int32_t sideDecided[2] = {0, 0};
    int32_t chosenSide[4] = {-1, -1, -1, -1};
    int32_t present[4] = {0, 0, 0, 0};
    Point position[4];
    Point target[4];
    std::atomic<int32_t> loaded{0};
    int32_t threadDone = 0;
    int32_t mode = 0;
    int32_t result = 0;
    int32_t lastDecidedSide = 0;
    int32_t alpha = 0;
    int32_t layer = 100;
    int32_t presentCount = 0;
    int32_t state = kIdle;
    int32_t frames = 0;
    D3DTEX_ST* panelTexture = nullptr;
    D3DTEX_ST* padTexture = nullptr;
    CThreadObject thread;

private:
    void SetState(int32_t s);
    void Select();
    void CloseWith(int32_t closingState);
    int32_t CountChosen() const;
    void DecideSide(int32_t pad, int32_t side);
    static uint32_t LoaderThread(void* self);
};

// The sides take the pads of the selection's side table in the input layer's player-to-pad table,
// where the game reads them: a side no pad chose plays with none (-1), so the computer's side asks
// for no pad and a free pad may still join on it. The pad connection check keeps its mode.
void AssignPlayersFromPadSelection();
// The lowest present pad that plays neither side and pressed start this frame; -1 when none.
int32_t FindJoiningPad();
// Whether a pad (0-3) is present: a device or a keyboard-backed pad.
bool IsPadPresent(int32_t pad);
