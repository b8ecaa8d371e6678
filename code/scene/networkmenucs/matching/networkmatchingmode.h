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
    // The mode's results, which the online menu acts on: joined; a waiting battle of sub-code 0,
    // 1 or 2 (the training select, that training again, the training select of a room); left;
    // ended after an error; a connection problem. The online menu marks a matching it left for a
    // problem with kLeftForProblem.
    enum Result : int32_t {
        kLeftForProblem = -1,
        kNoResult = 0,
        kMatchRunning = 1,
        kJoined = 2,
        kWaitingTrainingSelect = 3,
        kWaitingTrainingAgain = 4,
        kWaitingRoomTrainingSelect = 5,
        kLeft = 6,
        kEndedAfterError = 7,
        kStorefrontError = 8,
        kConnectionLost = 9,
        kSecondLoss = 10,
    };

    // Starts the matching of a kind with the online menu's help bar and panel.
    void Open(MatchingKind matchKind);
    // One frame; true while running, false once finished.
    bool Update();
    void Draw();
    void Reset();
    [[nodiscard]] int32_t GetResult() const { return result; }
    // The online menu's code for a process result and sub-code: joined; a waiting battle with
    // sub-codes 0-2; left; ended after an error (also for an unknown result).
    [[nodiscard]] static Result ResultCodeFor(int32_t processResult, int32_t subCode);
    // The code for a network problem kind (storefront error, connection lost, second loss), none
    // for none.
    [[nodiscard]] static Result ProblemCodeFor(int32_t problemKind);

    MatchingKind kind = MatchingKind::kCasual;
    int32_t state = kIdle;
    Result result = kNoResult;
    Result pendingResult = kNoResult;
    CNetworkMatchingProcess process;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* characterPanel = nullptr;

private:
    void HandBack();
    // The online menu's parts with this mode's own slots.
    MatchingMenuParts MenuParts();
};
