// The header band of the online menu screens: a list background that unfolds, stays and folds
// away, with a title strip on top for most screens. One instance plays every kind; its 28
// animation sets are built from the online menu animation file when the menu's resources load.
#pragma once

#include <cstdint>
#include <iosfwd>

class CPaniData;

// The screens the header band serves, in the order of their animation sets.
enum class NetworkMenuHeaderKind : int32_t {
    kNone = 0,
    kSubMenu,
    kCasualMatch,
    kRankMatch,
    kPlayerMatchCreate,
    kPlayerMatchSearch,
    kPlayerMatchMenu,
    kRanking,
    kReplay,
    kReplayBoard,
    // Active with nothing shown until a close request.
    kHold,
};

// Each kind unfolds, stays and folds with an animation set of its own.
enum class NetworkMenuHeaderStep : int32_t { kOpening = 0, kShown = 1, kClosing = 2 };

struct NetworkMenuHeaderState {
    NetworkMenuHeaderKind kind = NetworkMenuHeaderKind::kNone;
    NetworkMenuHeaderStep step = NetworkMenuHeaderStep::kOpening;

    bool operator==(const NetworkMenuHeaderState&) const = default;
};

// Writes the kind and step (test and log messages).
std::ostream& operator<<(std::ostream& out, const NetworkMenuHeaderState& state);

class CNetworkMenuHeader {
public:
    NetworkMenuHeaderState state;
    bool active = false;
    bool closeRequest = false;

    static CNetworkMenuHeader& Get();

    // Builds the 28 sets from the animation file's data (earlier sets released first).
    void Build(CPaniData* data);
    void Release();
    [[nodiscard]] bool IsBuilt() const;

    void Update();
    void Draw();

    // Each open is ignored while its kind is already opening, shown or closing, and before Build.
    void OpenSubMenu();
    void OpenCasualMatch();
    void OpenRankMatch();
    void OpenPlayerMatchCreate();
    void OpenPlayerMatchSearch();
    void OpenPlayerMatchMenu();
    void OpenRanking();
    void OpenReplay();
    void OpenReplayBoard();

    // A close request is kept only while active and taken once the header is shown.
    void RequestClose();
    // The sub-menu band, opening or shown, starts folding at once; a close request that was
    // waiting for it is taken with it. Other kinds are left as they are.
    void FoldSubMenu();
    // Active with nothing shown until a close request.
    void Hold();
    void Reset();
    void Hide();

    // The kind is opening, shown or closing.
    [[nodiscard]] bool Shows(NetworkMenuHeaderKind kind) const { return state.kind == kind; }
    [[nodiscard]] bool Is(NetworkMenuHeaderKind kind, NetworkMenuHeaderStep step) const
    {
        return state == NetworkMenuHeaderState{kind, step};
    }
    [[nodiscard]] bool IsPlayerMatchCreateShown() const { return Shows(NetworkMenuHeaderKind::kPlayerMatchCreate); }
    [[nodiscard]] bool IsPlayerMatchSearchShown() const { return Shows(NetworkMenuHeaderKind::kPlayerMatchSearch); }
    [[nodiscard]] bool IsPlayerMatchMenuShown() const { return Shows(NetworkMenuHeaderKind::kPlayerMatchMenu); }

private:
    void Open(NetworkMenuHeaderKind kind);
    // Starts the fold of the current kind when a close request waits.
    void TakeCloseRequest();
    void UpdateKind();
    void UpdateTitledKind();
    void Finish();
};

// False while the header is in one of its transitions (unfolding or folding), true otherwise.
[[nodiscard]] bool IsNetworkMenuHeaderSettled();
