#include "code/scene/networkmenucs/matching/matchingconditionstep.h"

#include "code/scene/networkmenucs/matching/matchconditions.h"
#include "network/match/onlineflags.h"
#include "network/profile/networkprofile.h"
#include "network/transport/netframe.h"

void CMatchingConditionMenu::Reset()
{
    kindApplied = false;
    kind = -1;
    menu.Reset();
    root.Reset();
    stage = kStageSettings;
    chosenItem = 0;
    selection = -1;
    state = kIdle;
    answer = -1;
}

void CMatchingConditionMenu::Open(int32_t initialItem)
{
    Reset();
    kind = OwnClassValue(GetLocalProfile());
    kindApplied = true;
    selection = initialItem;
    // The first form keeps its options in saved set B, the second in set A.
    menu.Open(initialItem == 0 ? 0 : 1, kind, false);
    if (initialItem != 0) {
        root.Open(false);
        stage = kStageRoot;
    }
    answer = -1;
    state = kRunning;
}

bool CMatchingConditionMenu::Poll(bool acceptInput)
{
    if (state != kRunning) return false;
    menu.Update();
    root.Update();
    switch (stage) {
    case kStageRoot:
        // The root menu takes input once both menus are shown.
        if (acceptInput && root.state == CNetworkRankMatchRootMenu::kShown && menu.state == CNetworkConfigMenu::kOpen) {
            root.StartInput();
        }
        if (root.state == CNetworkRankMatchRootMenu::kDecided) TakeRootChoice();
        return true;
    case kStageSettings:
        if (menu.state == CNetworkConfigMenu::kOpen && acceptInput) menu.StartInput();
        if (root.state != CNetworkRankMatchRootMenu::kIdle && menu.state == CNetworkConfigMenu::kFinished &&
            menu.decision == CNetworkConfigMenu::kDecisionCancel) {
            BackToRootMenu();
            return true;
        }
        break;
    default: break;
    }
    switch (menu.Answer()) {
    case CNetworkConfigMenu::kAnswerDecided: answer = 0; state = kAnswered; break;
    case CNetworkConfigMenu::kAnswerSecond: answer = 1; state = kAnswered; break;
    case CNetworkConfigMenu::kAnswerCancel: answer = -1; state = kAnswered; break;
    default: break;
    }
    return true;
}

void CMatchingConditionMenu::RequestClose()
{
    menu.RequestClose();
    root.Close();
    stage = kStageClosing;
}

void CMatchingConditionMenu::TakeRootChoice()
{
    if (root.result == CNetworkRankMatchRootMenu::kResultCancel) {
        RequestClose();
        return;
    }
    // The chosen way stays lit while the setting menu in front sets its conditions.
    chosenItem = root.result - 1;
    root.LockAllBut(chosenItem);
    menu.StartInput();
    stage = kStageSettings;
}

void CMatchingConditionMenu::BackToRootMenu()
{
    // The setting menu stays behind with its rows greyed (its options already stored); the root
    // menu's input comes back with every way selectable.
    menu.list.SetItemsLocked(true);
    menu.Open(menu.mode, kind, true);
    root.LockAllBut(-1);
    root.Open(true);
    stage = kStageRoot;
}

int32_t InitialConditionSelection(int32_t conditionWord)
{
    return (conditionWord >= 0 && conditionWord <= 7) || conditionWord == 9 ? conditionWord : 8;
}

void CMatchingConditionStep::Reset()
{
    value = -1;
    state = kIdle;
    result = 0;
    pendingResult = 0;
    forced = 0;
    holder.Reset();
}

void CMatchingConditionStep::Enter(int32_t ownerValue)
{
    value = ownerValue;
    result = 1;
    forced = 0;
    holder.Open(ownerValue != 0 ? 1 : 0);
    state = kRunning;
}

void CMatchingConditionStep::EndWith(int32_t pending, int32_t nextState)
{
    pendingResult = pending;
    holder.RequestClose();
    state = nextState;
}

bool CMatchingConditionStep::Update()
{
    switch (state) {
    case kRunning:
        if (forced != 0) {
            EndWith(kResultForced, kEndingForced);
        } else if (IsLobbyJoinRequestPending()) {
            // An invitation while already in a match is dropped; the menu keeps running.
            const OnlineMatchState& match = GetOnlineMatchState();
            if ((match.networkMatch != 0 && match.localMember >= 0) || OnlineModeWord() == 1) {
                DropLobbyJoinRequest();
            } else {
                EndWith(kResultInvitation, kEndingInvitation);
            }
        } else {
            StepAnswer(true);
        }
        return true;
    case kEndingInvitation:
    case kEndingForced:
        StepAnswer(false);
        return true;
    default: return false;
    }
}

void CMatchingConditionStep::StepAnswer(bool mapping)
{
    if (holder.state == CMatchingConditionMenu::kRunning) {
        holder.Poll(mapping);
        return;
    }
    if (mapping) {
        result = holder.answer == 0 ? kResultFirst : (holder.answer == 1 ? kResultSecond : kResultCancelled);
        pendingResult = result;
    } else {
        result = pendingResult;
    }
    state = kDone;
}
