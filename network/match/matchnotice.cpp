#include "network/match/matchnotice.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/transport/networkstatus.h"
#include "network/match/onlineflags.h"
#include "network/match/onlinematching.h"

// The notice itself is the match session context's (GetMatchNotice, matchcontextrecords.cpp).
namespace {
// The online menus' text table and the scene's hooks: set once by the program for every notice.
MatchNoticeTexts g_texts;
MATCH_NOTICE_HOOKS g_hooks;

constexpr int32_t kEndedNoticeFrames = 300;

bool Confirm() { return g_hooks.confirmPressed != nullptr && g_hooks.confirmPressed(); }
void Sound(int32_t number) { CSoundEffect_Manager::PlaySystemSe(number); }

void StepPadLock(MatchNoticeKeyWait& k)
{
    if (k.padLock != nullptr && g_hooks.padBusy != nullptr && g_hooks.padBusy()) *k.padLock = 0;
}

void StepKeyWait(MatchNoticeKeyWait& k)
{
    k.confirmSeen = Confirm() ? 1 : 0;
    switch (k.state) {
    case 1:
        if (k.confirmSeen) {
            k.state = 5;
        } else if (++k.frames >= 60) {
            k.state = 2;
        }
        break;
    case 2:
        if (k.confirmSeen || k.noticeShown) {
            k.state = 5;
        } else if (k.longCounter < 600 && ++k.longCounter >= 600) {
            k.state = 3;
        }
        break;
    case 3:
        if (k.confirmSeen) {
            k.state = 5;
        } else if (k.noticeShown) {
            if (g_hooks.setNoticeRequest) g_hooks.setNoticeRequest(true);
            k.state = 4;
        }
        break;
    case 4:
        if (!k.confirmSeen || (g_hooks.noticeRequestTaken && g_hooks.noticeRequestTaken())) {
            if (g_hooks.setNoticeRequest) g_hooks.setNoticeRequest(false);
            k.state = 5;
        }
        break;
    default: break;
    }
}

// The search ended: a notice for the ended search, or the notice closes with the menu's error.
void OnSearchEnded()
{
    MatchNotice& notice = GetMatchNotice();
    const int32_t dialog = GetMatchingErrorDialog();
    if (GetNetworkMatching().result != 3) {
        CloseMatchNoticeWithError(dialog);
        return;
    }
    notice.window.OpenMessage(dialog);
    notice.keyWait.noticeShown = 1;
    notice.subState = 0;
    SetMatchNoticeMode(1);
    if (dialog == 20) Sound(143);
}
}  // namespace

void SetMatchNoticeTexts(const MatchNoticeTexts& texts) { g_texts = texts; }
void SetMatchNoticeHooks(const MATCH_NOTICE_HOOKS& hooks) { g_hooks = hooks; }

void CNetworkMatchNotice::Open(const char* newTitle, const char* first, const char* second, int32_t frames)
{
    title = newTitle;
    textA = first;
    textB = second;
    // Four frames of slide-in come on top of the time shown; a negative count stays until closed.
    countdown = frames < 0 ? -1 : frames + 4;
    slide = 8;
    state = 1;
    ++opens;
}

void CNetworkMatchNotice::OpenWaiting()
{
    Open(g_texts.title, g_texts.textA, g_texts.textB, -1);
}

void CNetworkMatchNotice::OpenMessage(int32_t id)
{
    Open(g_texts.ended[id == 19 ? 0 : id == 20 ? 1 : 2], nullptr, nullptr, kEndedNoticeFrames);
}

void CNetworkMatchNotice::Hide()
{
    if (state == 1) state = 2;
}

void CNetworkMatchNotice::Step()
{
    if (state == 1) {
        slide = slide > 2 ? slide - 2 : 0;
        if (countdown > 0 && --countdown == 0) state = 2;
    } else if (state == 2) {
        slide += 3;
        if (slide >= 8) {
            slide = 8;
            state = 0;
        }
    }
}


void RefreshNetworkProblemCode()
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (status.battleEndCode != 0) return;
    const int32_t kind = GetNetworkProblemKindShort();
    if (kind != ProblemCode(NetworkProblem::kNone)) status.battleEndCode = kind;
}

void StepMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == 0) return;
    notice.window.Step();
    StepPadLock(notice.keyWait);
    StepKeyWait(notice.keyWait);
    switch (notice.state) {
    case 1: RefreshNetworkProblemCode(); break;
    case 2: {
        RefreshNetworkProblemCode();
        const int32_t report = PollBackgroundMatching();
        if (report == 1) {
            if (g_hooks.startFade) g_hooks.startFade();
            notice.state = 3;
        } else if (report == -1) {
            OnSearchEnded();
        }
        break;
    }
    case 3:
        if (g_hooks.stepFade == nullptr || !g_hooks.stepFade()) {
            ResetMatchingDialogState();
            notice.state = 4;
        }
        break;
    case 6:
        RefreshNetworkProblemCode();
        if (IsMatchingSearchFinished()) ResumeMatchNotice();
        break;
    case 7:
        RefreshNetworkProblemCode();
        PollMatchingSearch();
        break;
    default: break;
    }
}

bool OpenMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    switch (notice.subState) {
    case 0:
        notice.window.OpenWaiting();
        Sound(153);
        Sound(275);
        notice.keyWait.Start();
        notice.subState = 1;
        return false;
    case 1:
        if (!Confirm()) return false;
        notice.window.Hide();
        Sound(151);
        notice.subState = 2;
        return true;
    default: return true;
    }
}

void ResumeMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == 8) return;
    if (notice.state != 1 && notice.state != 6) SetMatchNoticeMode(1);
    if (notice.state == 6) notice.state = 1;
    NetworkMatchingState& matching = GetNetworkMatching();
    if (matching.screen == 22 && matching.result == 2) {
        matching.result = 0;
        ResumeMatching();
    } else {
        CloseMatchNoticeWithError(23);
        return;
    }
    notice.state = 2;
    notice.subState = 0;
}

void SetMatchNoticeMode(int32_t mode)
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == 8) return;
    if (notice.state != 6 && notice.state != 7) {
        OnlineReturnFlags& flags = GetOnlineReturnFlags();
        flags.noticeMode = 0;
        flags.noticeRequestCount = 0;
        ResetMatchTransport();
        GetNetworkMatching().screen = 18;
    }
    notice.state = mode == 1 ? 6 : 7;
}

void SetMatchNoticeWaiting(uint8_t textChoice, int32_t mode)
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == 8) return;
    notice.textChoice = textChoice;
    const int32_t current = notice.state == 2 || notice.state == 6 ? 1 : 0;
    if (current != mode) SetMatchNoticeMode(mode);
}

void CloseMatchNoticeWithError(int32_t dialogNumber)
{
    MatchNotice& notice = GetMatchNotice();
    notice.state = 8;
    notice.errorNumber = dialogNumber;
    notice.keyWait = MatchNoticeKeyWait{};
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (status.battleEndCode == 0) status.battleEndCode = ProblemCode(NetworkProblem::kMatchNoticeError);
}

void ResetMatchNotice() { GetMatchNotice() = MatchNotice{}; }
