/*
 * Runs the player match for the online menu and leaves the menu's next step in result. A start
 * method sets link_, lends the help bar and panel to the controller and sets the mode running.
 * Update then drives the controller until it exits or the link reports an error, takes the lent
 * parts back, and finishes on the following frame. Open can go straight to handing back when the
 * choice leads nowhere.
 */
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"

#include "code/scene/networkmenucs/playermatch/playermatchlink.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"

CPlayerMatchMode::Step CPlayerMatchMode::StepOfExitCode(CPlayerMatchController::Exit exit)
{
    using Exit = CPlayerMatchController::Exit;
    // There is no default case, so a compiler that checks enum switches can point out an exit
    // added without a step. kNone becomes kNoStep, which keeps Update running.
    switch (exit) {
    case Exit::kNone: return kNoStep;
    case Exit::kBackToTopMenu: return kBackToTopMenu;
    case Exit::kEndedAfterError: return kEndedAfterError;
    case Exit::kRoomBattle: return kRoomBattle;
    case Exit::kRoomBattleAgain: return kRoomBattleAgain;
    case Exit::kRoomResume: return kRoomResume;
    case Exit::kRoomRestart: return kRoomRestart;
    case Exit::kTrainingSelect: return kTrainingSelect;
    case Exit::kCharacterSelect: return kCharacterSelect;
    case Exit::kTrainingSelectAgain: return kTrainingSelectAgain;
    }
    return kNoStep;
}

void CPlayerMatchMode::BeginStart(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                  CPlayerMatchLink* link)
{
    // Sets link_ before the state turns to running, because Update uses the pointer unchecked in
    // that state.
    link_ = link != nullptr ? link : &GamePlayerMatchLink();
    result = pendingStep = kStepRunning;
    state = kModeRunning;
    // The controller holds the parts from here on; HandBack fills these pointers again.
    helpBar = nullptr;
    panel = nullptr;
    controller_.Lend(bar, characterPanel);
}

void CPlayerMatchMode::StartPlayerMatch(PlayerMatchEntry entry, PlayerMatchRootChoice rootChoice,
                                        CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                        CPlayerMatchLink* link)
{
    // This start clears the controller before lending to it. The starts that return into the room
    // skip the Reset, so the controller goes on with what it already has.
    Reset();
    BeginStart(bar, characterPanel, link);
    link_->CloseDialog();
    controller_.Start(*link_, entry, rootChoice);
}

void CPlayerMatchMode::Open(PlayerMatchRootChoice rootChoice, CNetworkMenuHelpBar* bar,
                            CNetworkMyCharacterPanel* characterPanel)
{
    CPlayerMatchLink& link = GamePlayerMatchLink();
    // The comparison relies on kSearch being the lowest and kStorefrontOverlay the highest root
    // choice; a choice added outside them would be sent back to the top menu.
    if (rootChoice < PlayerMatchRootChoice::kSearch || rootChoice > PlayerMatchRootChoice::kStorefrontOverlay) {
        // No way into the player match from this choice: back to the online menu's top.
        Reset();
        link_ = &link;
        // The controller gets nothing here, so the mode keeps the parts itself and the next Update
        // gives them their frame before it returns false.
        helpBar = bar;
        panel = characterPanel;
        result = pendingStep = kBackToTopMenu;
        state = kModeHandingBack;
        return;
    }
    const PlayerMatchEntry entry =
        link.IsLobbyJoinRequestPending() ? PlayerMatchEntry::kPendingLobbyJoin : PlayerMatchEntry::kRootChoice;
    StartPlayerMatch(entry, rootChoice, bar, characterPanel, &link);
}

void CPlayerMatchMode::StartInRoom(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                   CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.StartInRoom(*link_);
}

void CPlayerMatchMode::ResumeInRoom(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                    CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.ResumeInRoom(*link_);
}

void CPlayerMatchMode::StartAfterRoomBattle(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                            CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.StartAfterRoomBattle(*link_);
}

void CPlayerMatchMode::ResumeAfterRoomBattle(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                             CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.ResumeAfterRoomBattle(*link_);
}

void CPlayerMatchMode::StartLeaving(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel,
                                    CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.StartLeaving(*link_);
}

void CPlayerMatchMode::ResumeWithProblem(int32_t problem, CNetworkMenuHelpBar* bar,
                                         CNetworkMyCharacterPanel* characterPanel, CPlayerMatchLink* link)
{
    BeginStart(bar, characterPanel, link);
    controller_.ResumeWithProblem(*link_, static_cast<NetworkProblem>(problem));
}

void CPlayerMatchMode::HandBack(Step step)
{
    // The step waits in pendingStep, and result goes on reading kStepRunning until the
    // handing-back frame.
    pendingStep = step;
    // The mode keeps what it had where the controller held nothing.
    if (CNetworkMenuHelpBar* bar = controller_.TakeHelpBar()) helpBar = bar;
    if (CNetworkMyCharacterPanel* characterPanel = controller_.TakePanel()) panel = characterPanel;
    state = kModeHandingBack;
}

bool CPlayerMatchMode::Update()
{
    switch (state) {
    case kModeRunning: {
        // Asked before the controller runs, so an error ends the match on this frame even if the
        // controller would have exited too. The link's numbers are those of Step: 12 is
        // kConnectionLost.
        const int32_t errorStep = link_->ErrorStep();
        if (errorStep != kNoStep) {
            HandBack(Step(errorStep));
            return true;
        }
        if (controller_.Update()) return true;
        const Step step = StepOfExitCode(controller_.ExitCode());
        // A controller that has stopped without an exit code leaves the mode running, and it is
        // updated again next frame.
        if (step != kNoStep) HandBack(step);
        return true;
    }
    case kModeHandingBack:
        // The controller no longer updates the lent parts, so the mode gives them this one frame
        // itself. Either may be null.
        if (helpBar != nullptr) helpBar->Update();
        if (panel != nullptr) panel->Update();
        result = pendingStep;
        state = kModeFinished;
        return false;
    // Idle and finished both return false and leave result alone, so it can still be read after
    // the end.
    default: return false;
    }
}

void CPlayerMatchMode::Reset()
{
    state = kModeIdle;
    result = kNoStep;
    pendingStep = kNoStep;
    helpBar = nullptr;
    panel = nullptr;
    controller_.Reset();
}
