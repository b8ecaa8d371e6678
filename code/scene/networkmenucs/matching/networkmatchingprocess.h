// One online matching from the setting menu to a joined session: the player sets the conditions,
// then lets the matching search and join a session by itself, browses the found rooms to join one
// or host one, or starts a waiting battle while the search goes on. When a peer has connected,
// both players confirm in the matching dialog and the process ends with a result its wrapper turns
// into the online menu's next step. Errors end in a network dialog or in the error sequence.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/matchingconditionstep.h"
#include "code/scene/networkmenucs/matching/networkerrorsequence.h"
#include "code/scene/networkmenucs/matching/networkroomsearchprocess.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

// The join step's reasons for a failed join or search.
enum : int32_t {
    kJoinReasonConnectionError = -997,
    kJoinReasonOtherError = -996,
    kJoinReasonRefusedFirst = -995,
    kJoinReasonNoMatchWhileWaiting = -991,
};

// The join state and reason the match layer's failure kind leads to (Part of the join step):
// `waiting` says whether a waiting battle runs.
struct JoinFailure {
    int32_t joinState = 0;
    int32_t joinReason = 0;
    bool decided = false;
};
[[nodiscard]] JoinFailure JoinFailureForKind(int32_t failureKind, bool waiting);
// The search answer written for the match layer from a finished search: 1000 sessions found, 1001
// none, 1003 the room list takes them, 1004 connection error, 1005 other error or result.
[[nodiscard]] int32_t SearchAnswerFor(int32_t error, int32_t foundKind, bool roomListTakes, int32_t& roomStatus);
// The end dialog for an end reason, a join reason and the match kind (0 or 1).
[[nodiscard]] int32_t EndDialogNumber(int32_t endReason, int32_t joinReason, int32_t kind);

class CNetworkMatchingProcess {
public:
    enum : int32_t { kModeAuto = 0, kModeRoomList = 1, kModeWaitingBattle = 2 };
    enum : int32_t { kResultLeft = 0, kResultJoined = 1, kResultWaitingBattle = 2, kResultError = 3 };

    void Reset();
    void Open(int32_t matchKind, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    // One frame; false once the process has finished (state 22, and the last frame of state 18).
    bool Update();
    void Draw();
    void RequestExit();
    bool ResumeAfterWaitingBattle();
    [[nodiscard]] bool MustWaitBeforeHandOver() const;
    // The help bar and panel, taken from the first place that holds them.
    CNetworkMenuHelpBar* TakeHelpBar();
    CNetworkMyCharacterPanel* TakePanel();
    // The error sequence at the end of a failed matching (state 19).
    void ShowEndSequence(int32_t errorKind, bool roomNotice, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    [[nodiscard]] int32_t GetEndDialogNumber() const { return EndDialogNumber(endReason, joinReason, kind); }

    int32_t state = 0;
    int32_t kind = -1;
    int32_t frameCounter = 0;
    uint8_t exitRequest = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    int32_t mode = kModeAuto;
    int32_t endReason = 0;
    int32_t result = 0;
    int32_t resultSub = 0;
    int32_t searchEnd = 0;
    CMatchingConditionStep conditionStep;
    CNetworkRoomSearchProcess roomProcess;
    uint8_t ownerFlag = 0;
    int32_t joinState = 0;
    int32_t joinCounter = 0;
    int32_t joinReason = 0;
    int32_t joinError = 0;
    CNetworkErrorSequence errorSequence;
    MatchConditionValues conditions;
    // The opponent's account id remembered when the matching dialog opened.
    uint64_t opponentAccount = 0;

private:
    void SetupConfigMenu();
    void UpdateConfigMenu();
    void RestartSearch();
    void StartRoomSearch();
    void StartWaitingBattle(bool askedByUser);
    void StartSessionSequence();
    void StartSessionCreate();
    void StartSessionJoin();
    void BeginSearch(bool asOwner);
    void EndSearch(int32_t endKind);
    void UpdateAfterSearch();
    void EnterRoomCreate(bool resumeRoom);
    void EnterRoomHosting();
    void SetMatchKind();
    void MakeOwnerRequest();
    bool CheckMatchingCancel();
    bool CheckRoomStatus();
    void ReturnToConfigMenu();
    void EndWithReason(int32_t reason);
    void UpdateEndDialog();
    void ApplyErrorSequenceResult(int32_t action);
    void UpdateJoinStep();
    void UpdateOpponentFound();
    void StepSearch();
    void FinishJoinState();
    void StepParts();
    void StepSessionSequence(bool created);
    void StepAfterJoin();
    void ResetMatchingDialog();
    void ReopenHelpBar();
    bool StepState();
    void PublishMatchingWords() const;
};
