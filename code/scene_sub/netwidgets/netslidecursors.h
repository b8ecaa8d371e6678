// The list cursors of the online screens that slide between rows and fade in and out instead of
// playing phase animations: the ranking cursor of the ranking lists, the replay cursor (with ten
// small marks for a list's entries) and the member cursor of the room member list, which leaves a
// fading trail on the row it leaves. Their animations live in one manager per kind, shared by all
// cursors of that kind; the online menu resources fill the managers on their loader thread and mark
// them ready, and a cursor neither moves nor draws before that.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/posmover.h"

// One shared manager of a cursor kind. The ready flag is written by the resource loader thread and
// read by the game thread, so it publishes the filled manager (release) to the reader (acquire).
class CNetworkCursorAnimeSet {
public:
    CPaniData_AnimeManager manager;

    [[nodiscard]] bool IsReady() const { return ready_.load(std::memory_order_acquire); }
    void SetReady(bool value) { ready_.store(value, std::memory_order_release); }
    // Empties the manager; every animation pointer taken from it before is stale from now on.
    void Empty()
    {
        manager.Finalize();
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    [[nodiscard]] uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> ready_{false};
    std::atomic<uint32_t> generation_{0};
};

CNetworkCursorAnimeSet& RankingCursorAnime();
CNetworkCursorAnimeSet& ReplayCursorAnime();
CNetworkCursorAnimeSet& MemberCursorAnime();
// The cursor animation data the member rows are built from (null until stored).
CPaniData* MemberCursorAnimeData();

// "Cursor" (frames 100-103 of the ranking cursor, 15 frames each, endless); ready.
void LoadRankingCursorAnime(CPaniData* data);
void ReleaseRankingCursorAnime();
// "Cursor" and the ten marks "Cursor_Na_0" ... "Cursor_Na_9"; ready.
void LoadReplayCursorAnime(CPaniData* data);
void ReleaseReplayCursorAnime();
// The member rows are made per row when a cursor shows one; here only the data is kept.
void SetMemberCursorAnimeData(CPaniData* data);
void ReleaseMemberCursorAnime();

// The life shared by the three cursors.
enum class SlideCursorState : int32_t { kUnset, kOpening, kShown, kClosing, kClosed };

class CNetworkSlideCursorBase {
public:
    using enum SlideCursorState;
    SlideCursorState state = kUnset;
    int32_t layer = 0;
    bool closeRequest = false;
    CPosMover xMover;
    CPosMover yMover;
    CPosMover alphaMover;

    void RequestClose() { closeRequest = true; }
    // Drawn from the start of its fade-in to the end of its fade-out.
    [[nodiscard]] bool IsShown() const { return state == kOpening || state == kShown || state == kClosing; }
    [[nodiscard]] int32_t X() const { return int32_t(xMover.position); }
    [[nodiscard]] int32_t Y() const { return int32_t(yMover.position); }
    [[nodiscard]] uint32_t AlphaColour() const;

protected:
    // State, layer and request cleared, the movers at rest at (x, y), the alpha starting its 7-frame
    // fade in.
    void OpenAt(int32_t x, int32_t y);
    // One frame of the life cycle, stepping the kind's manager; nothing while it is not ready.
    void StepLife(CNetworkCursorAnimeSet& set);
};

class CNetworkRankingCursor : public CNetworkSlideCursorBase {
public:
    static constexpr int32_t kX = 640;
    static constexpr int32_t kLayer = 108;

    // At (640, y) on layer 108, fading in.
    void Open(int32_t y);
    // Slides to the row in 5 frames.
    void MoveTo(int32_t y);
    void Update() { StepLife(RankingCursorAnime()); }
    void Draw();
};

class CNetworkReplayCursor : public CNetworkSlideCursorBase {
public:
    static constexpr int32_t kMarks = 10;
    int32_t markCount = 0;

    // At (640, y), no marks; the layer is given at draw time.
    void Open(int32_t y);
    void MoveTo(int32_t y);
    void SetMarkCount(int32_t n) { markCount = n; }
    void Update() { StepLife(ReplayCursorAnime()); }
    // The cursor on the layer, the first `markCount` marks one layer below it.
    void Draw(int32_t drawLayer);
};

// Marks i at (640, 147 + 60 i); one mark at (640, y).
void PlaceReplayMarks();
void PlaceReplayMark(int32_t index, int32_t y);

class CNetworkMemberCursorRow {
public:
    bool used = false;
    int32_t y = 0;
    CPaniData_Anime* anime = nullptr;

    void Clear() { *this = CNetworkMemberCursorRow{}; }
};

class CNetworkMemberCursor : public CNetworkSlideCursorBase {
public:
    static constexpr int32_t kRows = 9;
    int32_t x = 0;
    int32_t y = 0;
    std::array<CNetworkMemberCursorRow, kRows> rows;

    // Rows and the shared member manager emptied, then the row at y shown; fading in at (x, y).
    void Open(int32_t atX, int32_t atY);
    // The old row plays its leave animation while the new row's highlight appears at once.
    void MoveToRow(int32_t rowY);
    void MoveToX(int32_t atX);
    // A used row with that y replays its appear animation; otherwise the last free row takes it.
    // With all nine rows used the row gets no highlight until the cursor is opened again.
    void ShowRow(int32_t rowY);
    void Update() { StepLife(MemberCursorAnime()); }
    void Draw(int32_t xOffset);

private:
    // The rows point into the shared manager: once it was emptied (a release, a reload or another
    // member cursor's Open) they are forgotten instead of used.
    void DropStaleRows();
    void SetRowAnimes(int32_t atX, int32_t drawLayer, int32_t alpha);
    void BuildAppear(CNetworkMemberCursorRow& row);

    uint32_t rowsGeneration_ = 0;
};
