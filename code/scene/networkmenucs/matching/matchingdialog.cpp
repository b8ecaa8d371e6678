#include "code/scene/networkmenucs/matching/matchingdialog.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sceneproc/nowloading.h"

namespace {

constexpr int32_t kPartFrames = 7;
constexpr int32_t kLastBannerCell = 31;
constexpr int32_t kWideBannerValue = 90;

}  // namespace

void CNetworkMatchingChoiceWindow::Open(int32_t dialogKind)
{
    Reset();
    kind = dialogKind;
    published = pending = kNone;
    cursor = 0;
    state = kOpening;
}

void CNetworkMatchingChoiceWindow::StartClosing()
{
    moveFrames = 0;
    state = kClosing;
}

bool CNetworkMatchingChoiceWindow::Update(bool secondChoiceEnabled)
{
    switch (state) {
    case kOpening:
        ++moveFrames;
        dim = dim + kDimStep > kDimMax ? kDimMax : dim + kDimStep;
        if (moveFrames >= kMoveFrames) state = kInput;
        return true;
    case kInput: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (!secondChoiceEnabled) cursor = 0;
        const uint32_t direction = pad.Direction() & 0xFF;
        if (secondChoiceEnabled && (direction == 2 || direction == 8) && (pad.Direction() & 0xFF) != 0) {
            // Two items: either direction moves to the other one.
            const int32_t next = direction == 2 ? 1 : 0;
            if (next != cursor) {
                cursor = next;
                PlayCursorSe();
            }
        }
        if (pad.IsConfirm(1)) {
            if (cursor == 0) {
                pending = kFirst;
                PlayMenuSe151();
                closeAfterDecision = 1;
            } else {
                pending = kSecond;
                PlayCancelSe();
                closeAfterDecision = 0;
            }
            state = kDecided;
        } else if (pad.IsCancelPressed()) {
            PlayCancelSe();
            pending = kCancel;
            if (kind == 1) {
                published = pending;
                state = kWaiting;
            } else {
                cursor = 1;
                closeAfterDecision = 0;
                state = kDecided;
            }
        }
        return true;
    }
    case kDecided:
        if (closeAfterDecision != 0) {
            StartClosing();
        } else {
            published = pending;
            state = kWaiting;
        }
        return true;
    case kWaiting:
        if (closeRequest != 0) StartClosing();
        return false;
    case kClosing:
        ++moveFrames;
        if (closeRequest != 0) dim = dim - kDimStep < 0 ? 0 : dim - kDimStep;
        if (moveFrames >= kMoveFrames) {
            published = pending;
            state = kClosed;
        }
        return true;
    default: return false;
    }
}

int32_t CNetworkMatchingDialog::BannerCell(int32_t value)
{
    // The value comes from the peer: anything beyond the sheet shows its last cell.
    if (value < 0) return 0;
    if (value == kWideBannerValue || value > kLastBannerCell) return kLastBannerCell;
    return value;
}

void CNetworkMatchingDialog::Reset()
{
    *this = CNetworkMatchingDialog{};
}

void CNetworkMatchingDialog::StartForRankMatch(int32_t bannerValue)
{
    Reset();
    kind = 0;
    status[4] = bannerValue;
    state = kStarting;
}

void CNetworkMatchingDialog::StartForPlayerMatch(int32_t members)
{
    Reset();
    kind = 1;
    roomMembers = members;
    state = kStarting;
}

void CNetworkMatchingDialog::OpenParts()
{
    panelState = 1;
    panelFrames = 0;
    panelCloseRequest = 0;
    choice.Open(kind);
}

bool CNetworkMatchingDialog::StepPanel()
{
    switch (panelState) {
    case 1:
        if (++panelFrames >= kPartFrames) panelState = 2;
        return true;
    case 2:
        if (panelCloseRequest != 0) {
            panelFrames = 0;
            panelState = 3;
        }
        return true;
    case 3:
        if (++panelFrames >= kPartFrames) panelState = 4;
        return panelState != 4;
    default: return false;
    }
}

bool CNetworkMatchingDialog::StepNotice()
{
    switch (noticeState) {
    case 1:
        if (++noticeFrames >= kPartFrames) noticeState = 2;
        return true;
    case 2:
        if (noticeCloseRequest != 0) {
            noticeFrames = 0;
            noticeState = 3;
        }
        return true;
    case 3:
        if (++noticeFrames >= kPartFrames) noticeState = 4;
        return noticeState != 4;
    default: return false;
    }
}

void CNetworkMatchingDialog::Update()
{
    const bool secondChoice = IsSecondChoiceEnabled();
    switch (state) {
    case kStarting:
        GetNowLoading().Update();
        OpenParts();
        state = kFirstStep;
        return;
    case kFirstStep:
        choice.Update(secondChoice);
        StepPanel();
        state = kChoosing;
        return;
    case kChoosing:
        StepPanel();
        if (choice.Update(secondChoice)) return;
        if (choice.published == CNetworkMatchingChoiceWindow::kFirst) {
            noticeState = 1;
            noticeFrames = 0;
            noticeCloseRequest = 0;
            pending = result = kResultFirst;
            state = kWaiting;
            return;
        }
        if (choice.published == CNetworkMatchingChoiceWindow::kSecond) pending = kResultSecond;
        else if (choice.published == CNetworkMatchingChoiceWindow::kCancel) pending = kind == 0 ? kResultSecond : kResultCancel;
        else return;
        panelCloseRequest = 1;
        choice.closeRequest = 1;
        state = kClosing;
        return;
    case kWaiting:
        choice.Update(secondChoice);
        StepPanel();
        StepNotice();
        return;
    case kBackToChoice:
        StepPanel();
        if (StepNotice()) return;
        choice.Open(kind);
        state = kChoosing;
        return;
    case kClosing:
        choice.Update(secondChoice);
        if (StepPanel()) return;
        result = pending;
        state = kFinished;
        return;
    default: return;
    }
}

void CNetworkMatchingDialog::ReturnToChoice()
{
    if (state != kWaiting) return;
    result = pending = kResultNone;
    PlayCancelSe();
    counters[0] = counters[1] = 0;
    noticeCloseRequest = 1;
    state = kBackToChoice;
}

int32_t CNetworkMatchingDialog::TakeSnapshot()
{
    if (localSide != 0 && localSide != 1) return 0;
    const uint8_t opponentReady = ready[1 - localSide];
    if (opponentReady == lastOpponentReady) return 0;
    lastOpponentReady = opponentReady;
    const int32_t sound = opponentReady != 0 ? 151 : 143;
    PlayMatchingSe(sound);
    return sound;
}

CNetworkMatchingDialog& GetMatchingDialog()
{
    static CNetworkMatchingDialog dialog;
    return dialog;
}
