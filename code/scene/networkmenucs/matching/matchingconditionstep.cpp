/*
 * Runs the match setting menu as a step polled once per frame and turns its answer into a result
 * number. Enter opens the holder, which drives either the setting menu alone or the rank process,
 * told apart by whether the process is idle. Update polls the holder until it has answered and
 * takes the result on a later call. A forced end or an invitation fixes the result first, asks the
 * menu to close and still waits for its answer before the step is done.
 */
#include "code/scene/networkmenucs/matching/matchingconditionstep.h"

#include "code/scene/networkmenucs/matching/matchconditions.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "network/match/netmatchwords.h"
#include "network/match/onlineflags.h"
#include "network/profile/networkprofile.h"
#include "network/transport/netframe.h"

void CMatchingConditionMenu::Reset()
{
    kindApplied = false;
    kind = -1;
    process.Reset();
    chosenItem = 0;
    selection = -1;
    state = kIdle;
    answer = -1;
}

void CMatchingConditionMenu::Open(int32_t initialItem)
{
    // Reset comes first because it also clears the process state, which IsRankForm reads to choose
    // the form.
    Reset();
    kind = OwnClassValue(GetLocalProfile());
    kindApplied = true;
    selection = initialItem;
    // The transition scene goes back to its idle layer: the searching notice of an earlier search
    // has gone.
    GetNetworkMenuLoadingScene().Request(CNetworkMenuLoadingScene::kRequestIdle);
    // The first form keeps its options in saved set B, the second in set A.
    if (initialItem != 0) {
        process.Open(1, CNetworkRankMatchProcess::kEntryRootMenu, nullptr, nullptr);
    } else {
        process.menu.Open(0, kind, false);
    }
    answer = -1;
    state = kRunning;
}

void CMatchingConditionMenu::Draw()
{
    if (IsRankForm()) process.Draw();
    else process.menu.Draw();
}

bool CMatchingConditionMenu::Poll(bool acceptInput)
{
    if (state != kRunning) return false;
    GetNetworkMenuLoadingScene().Update();
    if (IsRankForm()) PollRankForm();
    else PollSettingMenu(acceptInput);
    return true;
}

void CMatchingConditionMenu::PollSettingMenu(bool acceptInput)
{
    CNetworkConfigMenu& menu = process.menu;
    menu.Update();
    // Without acceptInput an open menu is not started for input, as while the step is ending.
    if (menu.state == CNetworkConfigMenu::kOpen && acceptInput) menu.StartInput();
    switch (menu.Answer()) {
    case CNetworkConfigMenu::kAnswerDecided: answer = 0; state = kAnswered; break;
    case CNetworkConfigMenu::kAnswerSecond: answer = 1; state = kAnswered; break;
    case CNetworkConfigMenu::kAnswerCancel: answer = -1; state = kAnswered; break;
    default: break;
    }
}

void CMatchingConditionMenu::PollRankForm()
{
    // A root.result of 2, for example, becomes chosenItem 1, the room list.
    process.Update();
    // The way chosen in the root menu while the setting menu is in front of it.
    if (process.state == CNetworkRankMatchProcess::kSettingInFront) chosenItem = process.root.result - 1;
    if (process.IsStarted()) {
        answer = 0;
        state = kAnswered;
    } else if (process.state == CNetworkRankMatchProcess::kFinished) {
        answer = -1;
        state = kAnswered;
    }
}

// Only asks for the close; state stays kRunning until a later Poll sees the answer.
void CMatchingConditionMenu::RequestClose()
{
    if (IsRankForm()) process.RequestClose();
    else process.menu.RequestClose();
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
    // result stays 1 until StepAnswer replaces it; any nonzero owner value opens the rank form.
    value = ownerValue;
    result = 1;
    forced = 0;
    // The shown illustrations start their second expression again behind the setting menu.
    RestartIllustAnims();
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
        // A forced end is tested before an invitation, so it wins when both are pending.
        if (forced != 0) {
            EndWith(kResultForced, kEndingForced);
        } else if (IsLobbyJoinRequestPending()) {
            // An invitation while already in a match is dropped; the menu keeps running.
            if ((IsNetworkMatchSet() && LocalOnlineSide() >= 0) || OnlineModeWord() == kOnlineModeRankMatch) {
                // The menu is not polled in this frame; its answer is looked at again in the next.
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
        // The menu's own answer no longer counts here: after a forced end, even answer 0 gives 5,
        // not 2.
        StepAnswer(false);
        return true;
    default: return false;
    }
}

void CMatchingConditionStep::StepAnswer(bool mapping)
{
    if (holder.state == CMatchingConditionMenu::kRunning) {
        holder.Poll(mapping);
        // An answer that arrived in this Poll is read on the next Update, so state is still
        // unfinished here.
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
