/*
 * Drives the background search notice one frame at a time: the window and the key wait move first,
 * then the notice's own state decides what is polled. While searching, a found match leads through
 * a fade, and an ended search leads either to an error close or to a wait from which the search
 * resumes. The window, the opening and the key wait each keep a state of their own inside the
 * context's one record. An error close holds against resuming and mode changes until the record is
 * reset.
 */
#include "network/match/matchnotice.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/transport/networkstatus.h"
#include "network/match/onlineflags.h"
#include "network/match/matchsession.h"
#include "network/match/onlinematching.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"

// The notice itself is the match session context's (GetMatchNotice, matchcontextrecords.cpp).
namespace {
// The online menus' text table and the scene's hooks: set once by the program for every notice.
MatchNoticeTexts g_texts;
MATCH_NOTICE_HOOKS g_hooks;

constexpr int32_t kEndedNoticeFrames = 300;

bool Confirm() { return g_hooks.confirmPressed != nullptr && g_hooks.confirmPressed(); }
void Sound(int32_t number) { CSoundEffect_Manager::PlaySystemSe(number); }

// The lock byte belongs to whoever passed it to Start, so it must live as long as the wait.
// OpenMatchNotice passes none, and then nothing happens here.
void StepPadLock(MatchNoticeKeyWait& k)
{
    if (k.padLock != nullptr && g_hooks.padBusy != nullptr && g_hooks.padBusy()) *k.padLock = 0;
}

// Without a confirm or a notice, 60 steps in the first state and 600 in the second lead to
// kAwaitingConfirm on step 660. The idle and done states only refresh confirmSeen.
void StepKeyWait(MatchNoticeKeyWait& k)
{
    k.confirmSeen = Confirm() ? 1 : 0;
    switch (k.state) {
    case MatchNoticeKeyWait::kFirstSecond:
        if (k.confirmSeen) {
            k.state = MatchNoticeKeyWait::kDone;
        } else if (++k.frames >= 60) {
            k.state = MatchNoticeKeyWait::kWaiting;
        }
        break;
    case MatchNoticeKeyWait::kWaiting:
        if (k.confirmSeen || k.noticeShown) {
            k.state = MatchNoticeKeyWait::kDone;
        } else if (k.longCounter < 600 && ++k.longCounter >= 600) {
            k.state = MatchNoticeKeyWait::kAwaitingConfirm;
        }
        break;
    case MatchNoticeKeyWait::kAwaitingConfirm:
        if (k.confirmSeen) {
            k.state = MatchNoticeKeyWait::kDone;
        } else if (k.noticeShown) {
            if (g_hooks.setNoticeRequest) g_hooks.setNoticeRequest(true);
            k.state = MatchNoticeKeyWait::kHandingRequest;
        }
        break;
    case MatchNoticeKeyWait::kHandingRequest:
        // The raised request is lowered on the first step where confirm is not pressed or the
        // scene has taken it.
        if (!k.confirmSeen || (g_hooks.noticeRequestTaken && g_hooks.noticeRequestTaken())) {
            if (g_hooks.setNoticeRequest) g_hooks.setNoticeRequest(false);
            k.state = MatchNoticeKeyWait::kDone;
        }
        break;
    default: break;
    }
}

// The search ended: a notice for the ended search, or the notice closes with the menu's error.
void OnSearchEnded()
{
    // Result 3 keeps the notice alive: the window shows the message and the notice waits to
    // resume. Other results close it.
    MatchNotice& notice = GetMatchNotice();
    // Read before SetMatchNoticeMode, which resets the session and hands the matching over.
    const int32_t dialog = GetMatchingErrorDialog();
    if (GetNetworkMatching().result != 3) {
        CloseMatchNoticeWithError(dialog);
        return;
    }
    notice.window.OpenMessage(dialog);
    // StepKeyWait already ran in this frame, so it acts on this in the next one.
    notice.keyWait.noticeShown = 1;
    notice.subState = MatchNotice::kNotOpened;
    SetMatchNoticeMode(1);
    if (dialog == 20) Sound(143);
}
}  // namespace

// The struct is copied but its strings are not; they must stay alive while a notice can show them.
void SetMatchNoticeTexts(const MatchNoticeTexts& texts) { g_texts = texts; }
void SetMatchNoticeHooks(const MATCH_NOTICE_HOOKS& hooks) { g_hooks = hooks; }

void CNetworkMatchNotice::Open(const char* newTitle, const char* first, const char* second, int32_t frames)
{
    title = newTitle;
    textA = first;
    textB = second;
    // Four frames of slide-in come on top of the time shown; a negative count stays until closed.
    countdown = frames < 0 ? -1 : frames + 4;
    // Each open starts fully off screen, even when the window was already shown.
    slide = 8;
    state = kShown;
    ++opens;
}

void CNetworkMatchNotice::OpenWaiting()
{
    Open(g_texts.title, g_texts.textA, g_texts.textB, -1);
}

void CNetworkMatchNotice::OpenMessage(int32_t id)
{
    // Dialog 19 picks text 0, dialog 20 text 1, and any other number text 2.
    Open(g_texts.ended[id == 19 ? 0 : id == 20 ? 1 : 2], nullptr, nullptr, kEndedNoticeFrames);
}

void CNetworkMatchNotice::Hide()
{
    if (state == kShown) state = kHiding;
}

void CNetworkMatchNotice::Step()
{
    // The slide runs 8, 6, 4, 2, 0 in four steps. With 300 frames the countdown starts at 304 and
    // begins the hiding when it reaches 0; -1 never counts down.
    if (state == kShown) {
        slide = slide > 2 ? slide - 2 : 0;
        if (countdown > 0 && --countdown == 0) state = kHiding;
    } else if (state == kHiding) {
        // Hiding takes three steps from a full view: 3, 6, then 9, which is cut to 8 and ends
        // hidden.
        slide += 3;
        if (slide >= 8) {
            slide = 8;
            state = kHidden;
        }
    }
}


void RefreshNetworkProblemCode()
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // The first code stays: later problems do not replace it.
    if (status.battleEndCode != 0) return;
    const int32_t kind = GetNetworkProblemKindShort();
    if (kind != ProblemCode(NetworkProblem::kNone)) status.battleEndCode = kind;
}

void StepMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kOff) return;
    notice.window.Step();
    StepPadLock(notice.keyWait);
    StepKeyWait(notice.keyWait);
    switch (notice.state) {
    case MatchNotice::kStarted: RefreshNetworkProblemCode(); break;
    case MatchNotice::kSearching: {
        RefreshNetworkProblemCode();
        const int32_t report = PollBackgroundMatching();
        // 1 is a match found and -1 an ended search; another report keeps the search going.
        if (report == 1) {
            if (g_hooks.startFade) g_hooks.startFade();
            notice.state = MatchNotice::kFadingToMatch;
        } else if (report == -1) {
            OnSearchEnded();
        }
        break;
    }
    case MatchNotice::kFadingToMatch:
        // An unset hook counts as a finished fade, so the notice cannot hang here.
        if (g_hooks.stepFade == nullptr || !g_hooks.stepFade()) {
            ResetMatchingDialogState();
            notice.state = MatchNotice::kFaded;
        }
        break;
    case MatchNotice::kWaitingToResume:
        RefreshNetworkProblemCode();
        // Nothing else runs the online menu's matching while another scene plays, so the wait
        // steps it until it has stopped; without that the notice would wait for ever.
        if (!IsMatchingSearchFinished()) PollMatchingSearch();
        // Asked again after the poll, so a search that stops in this frame also resumes in it.
        if (IsMatchingSearchFinished()) ResumeMatchNotice();
        break;
    case MatchNotice::kWaitingPolled:
        RefreshNetworkProblemCode();
        PollMatchingSearch();
        break;
    default: break;
    }
}

// Called repeatedly until true, with the progress kept in subState. It leaves `state` alone, and
// StepMatchNotice skips a notice that is kOff, so the window slides only in another state.
bool OpenMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    switch (notice.subState) {
    case MatchNotice::kNotOpened:
        notice.window.OpenWaiting();
        Sound(153);
        Sound(275);
        notice.keyWait.Start();
        notice.subState = MatchNotice::kAwaitingConfirm;
        return false;
    case MatchNotice::kAwaitingConfirm:
        if (!Confirm()) return false;
        notice.window.Hide();
        Sound(151);
        notice.subState = MatchNotice::kOpened;
        return true;
    default: return true;
    }
}

void ResumeMatchNotice()
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kClosedWithError) return;
    // From searching, for example, this winds the transport down and gives state 6; the next line
    // turns that into kStarted, and the check below ends in searching or in the error close.
    if (notice.state != MatchNotice::kStarted && notice.state != MatchNotice::kWaitingToResume) SetMatchNoticeMode(1);
    if (notice.state == MatchNotice::kWaitingToResume) notice.state = MatchNotice::kStarted;
    NetworkMatchingState& matching = GetNetworkMatching();
    if (matching.screen == 22 && matching.result == 2) {
        // Cleared before resuming, so the old result is not taken for the new search's.
        matching.result = 0;
        ResumeMatching();
    } else {
        CloseMatchNoticeWithError(23);
        return;
    }
    notice.state = MatchNotice::kSearching;
    notice.subState = MatchNotice::kNotOpened;
}

void SetMatchNoticeMode(int32_t mode)
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kClosedWithError) return;
    // Changing between the two waiting modes only switches the state, as the transport was already
    // wound down on entering the first.
    if (notice.state != MatchNotice::kWaitingToResume && notice.state != MatchNotice::kWaitingPolled) {
        OnlineReturnFlags& flags = GetOnlineReturnFlags();
        flags.noticeRequestCount = 0;
        ResetMatchTransport();
        ResetNetworkRoom();
        ResetMatchSession();
        EndOnlineSession();
        HandOverMatching();
    }
    notice.state = mode == 1 ? MatchNotice::kWaitingToResume : MatchNotice::kWaitingPolled;
}

void SetMatchNoticeWaiting(uint8_t textChoice, int32_t mode)
{
    MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kClosedWithError) return;
    notice.textChoice = textChoice;
    // Searching and waiting to resume count as mode 1, all else as 0. Asking for mode 1 while
    // searching therefore changes only the text choice and does not disturb the search.
    const int32_t current = notice.state == MatchNotice::kSearching || notice.state == MatchNotice::kWaitingToResume ? 1 : 0;
    if (current != mode) SetMatchNoticeMode(mode);
}

void CloseMatchNoticeWithError(int32_t dialogNumber)
{
    MatchNotice& notice = GetMatchNotice();
    notice.state = MatchNotice::kClosedWithError;
    notice.errorNumber = dialogNumber;
    // Drops a key wait in progress together with its lock pointer; the window is not hidden here.
    notice.keyWait = MatchNoticeKeyWait{};
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // A code that is already set names an earlier cause and is kept.
    if (status.battleEndCode == 0) status.battleEndCode = ProblemCode(NetworkProblem::kMatchNoticeError);
}

// Also hides the window at once, without a slide, and takes its count of opens back to 0.
void ResetMatchNotice() { GetMatchNotice() = MatchNotice{}; }
