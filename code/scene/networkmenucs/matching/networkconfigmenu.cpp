#include "code/scene/networkmenucs/matching/networkconfigmenu.h"

#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kHighestClass = 9;

}  // namespace

void CNetworkConfigMenu::Reset()
{
    state = 0;
    answer = kAnswerNone;
    choice = 0;
    settingKind = -1;
    infoWindowState = 4;
    fade = 0;
    closeRequest = 0;
    values = MatchConditionValues{};
    lastDirection_ = 0;
}

void CNetworkConfigMenu::Setup(int32_t initialChoice, int32_t kind)
{
    Reset();
    choice = initialChoice >= 0 && initialChoice < kChoices ? initialChoice : 0;
    settingKind = kind;
    // Every class from 0 to the highest, any connection.
    values.items[2] = kHighestClass;
    state = 1;
    infoWindowState = 1;
    // The input of the frame that opened the menu is not taken as its answer.
    lastDirection_ = 0xFFFFFFFFu;
}

void CNetworkConfigMenu::Answer(int32_t word)
{
    answer = word;
    state = kClosed;
    infoWindowState = 4;
    fade = 0;
}

int32_t CNetworkConfigMenu::Update(bool acceptInput)
{
    if (state == 0 || state == kClosed) return answer;
    if (closeRequest != 0) {
        Answer(kAnswerCancel);
        return answer;
    }
    if (state < 4) {
        fade = fade + 64 > 255 ? 255 : fade + 64;
        if (fade == 255) state = 4;
        if (infoWindowState < 2) ++infoWindowState;
    }
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const uint32_t direction = pad.Direction() & 0xFF;
    const bool firstFrame = lastDirection_ == 0xFFFFFFFFu;
    const bool newDirection = direction != lastDirection_;
    lastDirection_ = direction;
    if (!acceptInput || firstFrame) return answer;
    if (newDirection && direction == 2) {
        choice = (choice + 1) % kChoices;
        PlayCursorSe();
    } else if (newDirection && direction == 8) {
        choice = (choice + kChoices - 1) % kChoices;
        PlayCursorSe();
    } else if (pad.IsConfirm(1) || (pad.Button(kMatchingStartButton) & kPadButtonPressed) != 0) {
        PlayDecideSe();
        Answer(kAnswerDecided);
    } else if (pad.IsCancelPressed()) {
        PlayCancelSe();
        Answer(kAnswerCancel);
    }
    return answer;
}

void CNetworkConfigMenu::Draw(int32_t alpha) const
{
    (void)alpha;
}
