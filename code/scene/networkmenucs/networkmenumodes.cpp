#include "code/scene/networkmenucs/networkmenumodes.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "network/transport/netframe.h"

namespace {

// The pad button byte that opens the BGM select window.
constexpr int kBgmWindowButton = 8;
// The question whether to leave the online service, and its draw layer.
constexpr int32_t kLeaveDialog = 105;
constexpr int32_t kLeaveDialogLayer = 500;

}  // namespace

void CLobbyMatchModeWrapper::Open(int32_t argument)
{
    (void)argument;
    result = 1;
    running = 1;
    modeWord = 1;
    frames = 0;
    CNetworkMenuHeader::Get().OpenSubMenu();
}

bool CLobbyMatchModeWrapper::Update()
{
    if (running == 0) return false;
    ++frames;
    // A lost connection leaves with its reason: storefront error, first and second loss.
    switch (GetNetworkProblemKindShort()) {
    case 3: result = 15; break;
    case 1: result = 16; break;
    case 2: result = 17; break;
    default: break;
    }
    if (result == 1 && leaveAsked != 0) {
        StepLeaveQuestion();
    } else if (result == 1 && !bgmWindow.IsBusy()) {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (pad.IsCancelPressed()) {
            PlayCancelSe();
            AskLeave();
        } else if ((pad.Button(kBgmWindowButton) & kPadButtonPressed) != 0) {
            PlayDecideSe();
            bgmWindow.Open(0);
        }
    }
    if (leaveAsked != 0 && result != 1) {
        // A connection problem ends the question unanswered.
        CloseNetworkDialog();
        leaveAsked = 0;
    }
    if (bgmWindow.IsBusy()) {
        // A menu that must end closes the window first.
        if (result != 1) bgmWindow.RequestClose();
        bgmWindow.Update();
        if (bgmWindow.IsBusy()) return true;
        bgmWindow.Reset();
    }
    if (result == 1) return true;
    running = 0;
    CNetworkMenuHeader::Get().RequestClose();
    return false;
}

void CLobbyMatchModeWrapper::AskLeave()
{
    ShowNetworkDialog(kLeaveDialog, kLeaveDialogLayer, 0);
    leaveAsked = 1;
}

void CLobbyMatchModeWrapper::StepLeaveQuestion()
{
    if (UpdateNetworkDialog()) return;
    // The window's answer 2 is its first choice, yes: leave the online service.
    const bool leave = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    leaveAsked = 0;
    if (leave) result = 13;
}

void CLobbyMatchModeWrapper::Draw() const
{
    if (bgmWindow.IsBusy()) bgmWindow.Draw();
    if (leaveAsked != 0) DrawNetworkDialog();
}

void CLobbyMatchModeWrapper::Reset()
{
    result = 0;
    modeWord = 0;
    running = 0;
    frames = 0;
    leaveAsked = 0;
    bgmWindow.Reset();
}

void CNetworkMatchingMode::Open(int32_t matchKind)
{
    kind = matchKind;
    running = 1;
    result = -1;
}

bool CNetworkMatchingMode::Update()
{
    if (running == 0) return false;
    running = 0;
    result = 6;
    return false;
}

void CNetworkMatchingMode::Reset()
{
    kind = 0;
    result = -1;
    running = 0;
}

void CNetworkRankingMode::Open(int32_t listGroup)
{
    group = listGroup;
    state = 1;
    backByte = 0;
}

bool CNetworkRankingMode::Update()
{
    if (state == 0) return false;
    state = 0;
    backByte = 1;
    return false;
}

void CNetworkRankingMode::Reset()
{
    group = 0;
    state = 0;
    backByte = 0;
}
