// The header band of the online menu screens: a list background that unfolds, stays and folds
// away, with a title strip on top for most screens. One instance plays every kind; its 28
// animation sets are built from the online menu animation file when the menu's resources load.
#pragma once

#include <cstdint>

class CPaniData;

class CNetworkMenuHeader {
public:
    // 0 idle; 1-3 sub-menu; 4-6 casual match; 7-9 rank match; 10-12 player-match create; 13-15
    // player-match search; 16-18 player-match menu; 19-21 ranking; 22-24 replay; 25-27 replay
    // board (each kind opening, shown, closing); 28 hold.
    int32_t state = 0;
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

    [[nodiscard]] bool IsPlayerMatchCreateShown() const { return state >= 10 && state <= 12; }
    [[nodiscard]] bool IsPlayerMatchSearchShown() const { return state >= 13 && state <= 15; }
    [[nodiscard]] bool IsPlayerMatchMenuShown() const { return state >= 16 && state <= 18; }

private:
    void Open(int32_t openState);
    void TakeCloseRequest(int32_t closingState);
    void UpdateKind(int32_t kindOpenState);
    void UpdateTitledKind(int32_t kindOpenState);
    void Finish();
};

// False while the header is in one of its transitions (unfolding or folding), true otherwise.
[[nodiscard]] bool IsNetworkMenuHeaderSettled();
