// The online menu's matching mode: runs one matching process, turns its end into one result code
// for the online menu, ends it early when the network reports a problem, and takes back the help
// bar and character panel the process borrowed.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkmatchingprocess.h"

// The online menu's parts a matching borrows.
[[nodiscard]] MatchingMenuParts OnlineMenuMatchingParts();

class CNetworkMatchingMode {
public:
    enum : int32_t { kIdle = 0, kRunning = 1, kEnding = 2, kHandingBack = 3, kFinished = 4 };

    // Starts the matching of a kind (0 or 1) with the online menu's help bar and panel.
    void Open(int32_t matchKind);
    // One frame; true while running, false once finished.
    bool Update();
    void Draw();
    void Reset();
    [[nodiscard]] int32_t GetResult() const { return result; }
    // The online menu's code for a process result and sub-code: 2 joined; 3-5 a waiting battle
    // with sub-codes 0-2; 6 left; 7 ended after an error (also for an unknown result).
    [[nodiscard]] static int32_t ResultCodeFor(int32_t processResult, int32_t subCode);
    // The code for a network problem kind (3, 1, 2 give 8, 9, 10), 0 for none.
    [[nodiscard]] static int32_t ProblemCodeFor(int32_t problemKind);

    int32_t kind = 0;
    int32_t state = kIdle;
    int32_t result = 0;
    int32_t pendingResult = 0;
    CNetworkMatchingProcess process;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* characterPanel = nullptr;

private:
    void HandBack();
};
