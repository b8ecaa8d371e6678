// One online matching from the setting menu to a joined session: the player sets the conditions,
// then lets the matching search and join a session by itself, browses the found rooms to join one
// or host one, or starts a waiting battle while the search goes on. When a peer has connected,
// both players confirm in the matching dialog and the process ends with a result its wrapper turns
// into the online menu's next step. Errors end in a network dialog or in the error sequence.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "code/scene/networkmenucs/matching/matchingconditionstep.h"
#include "code/scene/networkmenucs/matching/matchingkind.h"
#include "code/scene/networkmenucs/matching/networkerrorsequence.h"
#include "code/scene/networkmenucs/matching/networkroomsearchprocess.h"

class CNetworkMatchingDialog;
class CNetworkRankMatchNotice;
class CNetworkMenuBgmLoader;
class CNetworkMenuHelpBar;
class CNetworkMenuLoadingScene;
class CNetworkMyCharacterPanel;

// What the online menu lends a matching while it runs: its help bar and character panel (where the
// matching takes them back from when no part of its own holds them), its music loader, its
// transition scene (the automatic search's notice) and the matching dialog both players confirm in.
struct MatchingMenuParts {
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    // The matching mode's own slots, where the parts rest between a hand-back and a resumed search.
    CNetworkMenuHelpBar** modeHelpBar = nullptr;
    CNetworkMyCharacterPanel** modePanel = nullptr;
    CNetworkMenuBgmLoader* musicLoader = nullptr;
    CNetworkMenuLoadingScene* loadingScene = nullptr;
    CNetworkMatchingDialog* dialog = nullptr;
};

// The join step's reasons for a failed join or search.
enum : int32_t {
    kJoinReasonConnectionError = -997,
    kJoinReasonOtherError = -996,
    // The match layer's refusals, one for each failure kind that refuses.
    kJoinReasonTimedOut = -995,
    kJoinReasonDeclined = -994,
    kJoinReasonSessionEndedInSetup = -993,
    kJoinReasonSessionEnded = -992,
    kJoinReasonNoMatchWhileWaiting = -991,
};

// The join state and reason the match layer's failure kind leads to in the join step:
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
// The end dialog for an end reason, a join reason and the matching's kind.
[[nodiscard]] int32_t EndDialogNumber(int32_t endReason, int32_t joinReason, MatchingKind kind);

// The states of one matching. The values are the matching's screen numbers, which the match
// notice of a waiting battle reads.
enum class MatchingState : int32_t {
    kIdle = 0,
    // The online menu's music loads before the setting menu opens.
    kLoadingMusic = 1,
    kOpeningSettingMenu = 2,
    kSettingMenu = 3,
    // The room list's search, the owner request after it, and the room made or made again: each
    // exports the conditions and prepares a session of its own.
    kRoomSearch = 4,
    kRoomOwnerRequest = 5,
    kRoomCreate = 6,
    kRoomCreateAgain = 7,
    // The room's owner keeps hosting: the session sequence starts again.
    kRoomHosting = 8,
    kSessionCreate = 9,
    kSessionSequence = 10,
    kSessionJoin = 11,
    kAfterSearch = 12,
    kJoinStep = 13,
    // The room list closes, then the setting menu opens again.
    kRoomAbort = 14,
    kBackToSettingMenu = 15,
    // Leaving after an error: the session ends behind the now-loading animation.
    kLeaving = 16,
    // The error sequence asked to search again.
    kSearchAgain = 17,
    kWaitingBattleHandOver = 18,
    kErrorSequence = 19,
    kEndDialog = 20,
    kFadeToWaitingBattle = 21,
    kFinished = 22,
};
// Writes the state's screen number (for test and log messages).
std::ostream& operator<<(std::ostream& out, MatchingState state);

class CNetworkMatchingProcess {
public:
    // The join step: searching, then back to the setting menu, matched, no opponent found (the
    // search ends), a session found to join, or failed with a join reason.
    enum JoinStep : int32_t {
        kJoinIdle = 0,
        kJoinSearching = 1,
        kJoinCancelled = 2,
        kJoinMatched = 3,
        kJoinNoOpponent = 4,
        kJoinSessionFound = 5,
        kJoinFailed = 7,
    };
    // The search's end: after the session sequence, or with a session found to join.
    enum SearchEnd : int32_t { kSearchEndSequence = 1, kSearchEndFound = 2 };
    // The setting menu's items.
    enum SettingItem : int32_t { kItemSearch = 0, kItemRoomList = 1, kItemWaitingBattle = 2 };
    // Why a matching ended; each chooses its end dialog (EndDialogNumber).
    enum EndReason : int32_t {
        kEndNone = 0,
        kEndSettingMenu = 1,
        kEndSessionSequence = 2,
        kEndJoinRefused = 3,
        kEndConnectionError = 4,
        kEndJoinFailed = 5,
        kEndRoomSession = 6,
        kEndRoomJoin = 7,
        kEndServiceError = 8,
    };
    enum : int32_t { kModeAuto = 0, kModeRoomList = 1, kModeWaitingBattle = 2 };
    enum : int32_t { kResultLeft = 0, kResultJoined = 1, kResultWaitingBattle = 2, kResultError = 3 };

    void Reset();
    // Lends the menu's parts (Open does); they stay lent until lent again, a reset keeps them.
    void LendMenuParts(const MatchingMenuParts& parts) { menuParts_ = parts; }
    void Open(MatchingKind matchKind, const MatchingMenuParts& parts);
    // One frame; false once the process has finished (and in the last frame of the waiting
    // battle's hand-over).
    bool Update();
    void Draw();
    void RequestExit();
    bool ResumeAfterWaitingBattle();
    // The online session behind the waiting battle was wound down: the process forgets its result
    // and end and goes to its hand-over step, which stops it with result 2 once the session is idle.
    void HandOverToWaitingBattle();
    [[nodiscard]] bool MustWaitBeforeHandOver() const;
    // The help bar and panel, taken (and their place emptied) from the first place that holds
    // them, the menu's slot last; none when no place holds one.
    CNetworkMenuHelpBar* TakeHelpBar();
    CNetworkMyCharacterPanel* TakePanel();
    // The help bar that TakeHelpBar would hand out, left where it is.
    [[nodiscard]] CNetworkMenuHelpBar* PeekHelpBar();
    // The error sequence at the end of a failed matching.
    void ShowEndSequence(NetworkProblem problem, bool roomNotice, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    [[nodiscard]] int32_t GetEndDialogNumber() const { return EndDialogNumber(endReason, joinReason, kind); }

    MatchingState state = MatchingState::kIdle;
    MatchingKind kind = MatchingKind::kNone;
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
    // The transition scene's searching notice: shown while the automatic search runs, closed when
    // the player goes back to the setting menu, faded to black when an opponent has connected.
    [[nodiscard]] CNetworkRankMatchNotice& SearchNotice() const;
    [[nodiscard]] bool ShowsSearchNotice() const;
    void StartSearchNotice();
    // The transition scene runs behind the automatic search only.
    void StepLoadingSceneOfSearch();
    bool StepState();
    void PublishMatchingWords() const;

    std::array<CNetworkMenuHelpBar**, 5> HelpBarPlaces();
    std::array<CNetworkMyCharacterPanel**, 5> PanelPlaces();

    MatchingMenuParts menuParts_;
};
