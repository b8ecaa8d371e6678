// The header captions of the ranking, replay-board and player information screens: a caption
// names the current category or sort order and, when its owner asks for another, slides 20
// pixels aside while fading out, then slides the new caption in from the other side. Captions that
// may show no text fade to an empty header on id -1. A caption may carry a fading window part.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

class CPaniData;

// The window pieces behind the captions: a fade-in and fade-out panel.
using CNetworkFadePart = CNetworkFadePanel;

// The shared window pictures of the ranking and replay lists, each a one-frame animation that stays
// on screen at its own place and layer: the category window and the two sort windows come from the
// online menu's animation set, the replay list's background and filter strip from the replay set.
// They are built when the menu's resources load and released with them; a window not built (its
// set missing) draws nothing.
enum class NetworkCaptionWindow : int32_t { kRankingIndex, kRankingSort, kReplayBoardSort, kReplayHeader, kReplayFilter };
void BuildNetworkCaptionWindows(CPaniData* menuSet);
void ReleaseNetworkCaptionWindows();
void BuildNetworkReplayListWindows(CPaniData* replaySet);
void ReleaseNetworkReplayListWindows();
[[nodiscard]] bool IsNetworkCaptionWindowLoaded(NetworkCaptionWindow window);
// Draws the window with the alpha (the top byte of its colour).
void DrawNetworkCaptionWindow(NetworkCaptionWindow window, int32_t alpha);

class CNetworkCaptionSwitcher {
public:
    // The phases; the state numbers the screens see depend on whether the caption can be empty.
    enum class Phase : int32_t { kOpening, kIdle, kSwitchingOut, kEmpty, kSwitchingIn, kClosing, kClosed };

    CNetworkCaptionSwitcher(bool canBeEmpty, bool hasWindow) : canBeEmpty_(canBeEmpty), hasWindow_(hasWindow) {}
    virtual ~CNetworkCaptionSwitcher() = default;

    void Reset();
    void Open(int32_t mode, int32_t firstId);
    // A different id switches on the next update; the direction says which way the old one leaves.
    void Request(int32_t id, bool towardsLeft);
    void RequestClose() { closeRequest_ = true; }
    void Update();
    void Draw() const;

    // 1 opening, 2 idle, 3 switching out, then (captions that can be empty) 4 empty, 5 switching
    // in, 6 closing, 7 closed; or (the others) 4 switching in, 5 closing, 6 closed.
    [[nodiscard]] int32_t State() const;
    [[nodiscard]] Phase GetPhase() const { return phase_; }
    [[nodiscard]] int32_t CurrentId() const { return currentId_; }
    [[nodiscard]] int32_t SlideOffset() const { return int32_t(slide_.position); }
    [[nodiscard]] int32_t TextAlpha() const { return int32_t(textFade_.position); }
    [[nodiscard]] int32_t Mode() const { return mode_; }
    [[nodiscard]] CNetworkFadePart& Window() { return window_; }

protected:
    // The caption's text of an id (null: nothing), centred on x at y with the alpha and offset.
    virtual const char* TextOf(int32_t id) const = 0;
    virtual void DrawText(const char* text, int32_t alpha, int32_t offset) const = 0;
    // The window part and whatever goes with it, with its alpha.
    virtual void DrawWindow(int32_t alpha) const {}

private:
    void StartSwitchOut();
    void StartSwitchIn(bool fromEmpty);
    void StartClose();
    [[nodiscard]] bool MoversDone() const;
    void StepMovers();

    bool canBeEmpty_;
    bool hasWindow_;
    int32_t mode_ = 0;
    Phase phase_ = Phase::kClosed;
    bool closeRequest_ = false;
    bool switchRequest_ = false;
    int32_t requestedId_ = -1;
    int32_t currentId_ = -1;
    bool requestedLeft_ = false;
    bool activeLeft_ = false;
    bool closeAfterOneUpdate_ = false;
    CPowPosMover slide_;
    CPowPosMover textFade_;
    CPowPosMover emptyFade_;
    CNetworkFadePart window_;
};

// The category caption of the ranking lists (mode 0 rankings, 1 replay lists) with its arrows.
class CNetworkRankingCategoryCaption : public CNetworkCaptionSwitcher {
public:
    CNetworkRankingCategoryCaption() : CNetworkCaptionSwitcher(false, true) {}

protected:
    const char* TextOf(int32_t id) const override;
    void DrawText(const char* text, int32_t alpha, int32_t offset) const override;
    void DrawWindow(int32_t alpha) const override;
};

// The sort caption of the ranking lists: the overall sort, the rank-match sort or a character.
class CNetworkRankingSortCaption : public CNetworkCaptionSwitcher {
public:
    CNetworkRankingSortCaption() : CNetworkCaptionSwitcher(true, true) {}

protected:
    explicit CNetworkRankingSortCaption(bool hasWindow) : CNetworkCaptionSwitcher(true, hasWindow) {}
    const char* TextOf(int32_t id) const override;
    void DrawText(const char* text, int32_t alpha, int32_t offset) const override;
    void DrawWindow(int32_t alpha) const override;
};

// The sort caption of the replay lists: the id is the number of the replay-board sort icon shown,
// with the L1/R1 hints and the sort window.
class CNetworkReplayBoardSortCaption : public CNetworkCaptionSwitcher {
public:
    CNetworkReplayBoardSortCaption() : CNetworkCaptionSwitcher(false, true) {}

protected:
    const char* TextOf(int32_t id) const override;
    void DrawText(const char* text, int32_t alpha, int32_t offset) const override;
    void DrawWindow(int32_t alpha) const override;
};

// The character caption of the player information screens: the sort caption's texts, no window.
class CNetworkCharacterCaption : public CNetworkRankingSortCaption {
public:
    CNetworkCharacterCaption() : CNetworkRankingSortCaption(false) {}

protected:
    void DrawText(const char* text, int32_t alpha, int32_t offset) const override;
    void DrawWindow(int32_t) const override {}
};
