/*
 * Runs the notice's state and its sliding window from one process-wide record that is stepped once
 * a frame. The waiting modes and the error close act on that record and on the shared network
 * status, where the first battle end code set is kept. State 8 holds against both mode setters
 * until the record is reset.
 */
#include "network/matchnotice.h"

#include "network/netframe.h"
#include "network/onlineflags.h"

namespace {
MatchNotice g_notice;
}

// Keeps the pointers, not copies, so the texts must outlive the window. The slide is left as it
// is, so reopening during hiding continues from the current position.
void CNetworkMatchNotice::Open(const char* newTitle, const char* first, const char* second, int32_t frames)
{
    title = newTitle;
    textA = first;
    textB = second;
    countdown = frames;
    state = 1;
}

void CNetworkMatchNotice::Hide()
{
    if (state == 1) state = 2;
}

void CNetworkMatchNotice::Step()
{
    if (state == 1) {
        // In by 2 from 8 takes four steps, out by 3 takes three, with the overshoot to 9 clamped
        // to 8. The countdown already runs while the window slides in.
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

MatchNotice& GetMatchNotice() { return g_notice; }

void RefreshNetworkProblemCode()
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (status.battleEndCode != 0) return;
    const int32_t kind = GetNetworkProblemKindShort();
    if (kind == 3 || kind == 1 || kind == 2) status.battleEndCode = kind;
}

void StepMatchNotice()
{
    if (g_notice.state == 0) return;
    g_notice.window.Step();
    switch (g_notice.state) {
    case 1:
    case 2:
    case 6:
    case 7: RefreshNetworkProblemCode(); break;
    default: break;
    }
}

void SetMatchNoticeMode(int32_t mode)
{
    if (g_notice.state == 8) return;
    // Switching between 6 and 7 skips this, so a mode change during the wait keeps the request
    // count and the transport.
    if (g_notice.state != 6 && g_notice.state != 7) {
        OnlineReturnFlags& flags = GetOnlineReturnFlags();
        flags.noticeMode = 0;
        flags.noticeRequestCount = 0;
        ResetMatchTransport();
    }
    g_notice.state = mode == 1 ? 6 : 7;
}

void SetMatchNoticeWaiting(uint8_t textChoice, int32_t mode)
{
    if (g_notice.state == 8) return;
    g_notice.textChoice = textChoice;
    // States other than 2 and 6 count as mode 0, so asking for mode 0 while off changes only the
    // text choice.
    const int32_t current = g_notice.state == 2 || g_notice.state == 6 ? 1 : 0;
    if (current != mode) SetMatchNoticeMode(mode);
}

void CloseMatchNoticeWithError(int32_t dialogNumber)
{
    g_notice.state = 8;
    g_notice.errorNumber = dialogNumber;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (status.battleEndCode == 0) status.battleEndCode = 12;
}

void ResetMatchNotice() { g_notice = MatchNotice{}; }
