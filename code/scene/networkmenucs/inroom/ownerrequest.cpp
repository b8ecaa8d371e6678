/*
 * Takes a member through a window to acknowledge and then a yes/no question, and keeps the answer
 * in accepted. Update runs each frame after Open until it returns false; accepted is to be read
 * then, before the next Open or Reset clears it.
 */
#include "code/scene/networkmenucs/inroom/ownerrequest.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kGrantTitleText = 51;
constexpr int32_t kGrantBodyKeyText = 83;
constexpr int kGrantAcknowledgeButton = 8;

}

void CPlayerMatchGrantOwnerRequest::Reset()
{
    window.Reset();
    state = kIdle;
    requester = 0;
    layer = 0;
    active = dialogOpen = accepted = 0;
}

void CPlayerMatchGrantOwnerRequest::Open(int32_t requesterIndex)
{
    Reset();
    requester = requesterIndex;
    layer = kLayer;
    active = 1;
    const CNetworkMenuTexts& texts = GetNetworkMenuResourceData().texts;
    window.Open(MatchWindowClose::kWhenAsked, texts.Table(NetworkTextTableId::PlayerMatch).Text(kGrantTitleText),
                texts.Table(NetworkTextTableId::Key).Text(kGrantBodyKeyText), layer);
    state = kWindow;
}

bool CPlayerMatchGrantOwnerRequest::Update(bool inputAllowed)
{
    switch (state) {
    case kWindow: {
        CPadState pad;
        ReadMenuPadInput(pad);
        const uint32_t direction = pad.Direction() & 0xFF;
        const bool pressed = (pad.Button(kGrantAcknowledgeButton) & kPadButtonPressed) != 0;
        // The press counts only on a fully shown window, and closeRequest keeps further presses
        // from repeating the request and its sound during the closing.
        if (inputAllowed && window.fullyShown && !window.closeRequest && (direction == 2 || direction == 8) && pressed) {
            window.RequestClose();
            PlayDecideSe();
        }
        // The question waits until the window has finished closing, so the two are not up
        // together.
        if (window.Update()) return true;
        window.Reset();
        ShowNetworkDialog(kQuestionDialog, 0, layer);
        dialogOpen = 1;
        state = kQuestion;
        return true;
    }
    case kQuestion: {
        const int32_t answer = StepInRoomDialog();
        if (answer < 0) return true;
        // Answer 2 is the first choice; other answers finish the request with accepted still 0.
        if (answer == 2) accepted = 1;
        CloseNetworkDialog();
        dialogOpen = 0;
        // active stays 1 after the finish, until Reset.
        state = kFinished;
        return false;
    }
    default: return false;
    }
}

void CPlayerMatchGrantOwnerRequest::Draw()
{
    if (state == kWindow && window.active && IsNetworkPanelOnScreen(window.state)) window.Draw();
    if (state == kQuestion) DrawNetworkDialog();
}
