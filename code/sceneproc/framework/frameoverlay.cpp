/*
 * Draws the credit overlay and, above it in the same list, the card-service notices at the bottom
 * of the screen. The live card state, the entry lock and the hold flag are first copied into a
 * plain state record, a chooser turns that record into text lines without drawing, and the draw
 * function queues the lines and flushes them. The entry lock is one static word handed out by
 * reference.
 */
#include "code/sceneproc/framework/frameoverlay.h"

#include <cstdio>

#include "code/btlbg/screencompose.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/profiletables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr uint32_t kFrameOverlayWhite = 0xFFFFFFFFu;
constexpr uint32_t kBandColor = 0x80000000u;
constexpr int32_t kOfflineThreshold = 120;

}  // namespace

std::vector<FrameOverlayLine> ChooseFrameOverlayLines(const FrameOverlayState& state)
{
    std::vector<FrameOverlayLine> lines;
    // One blocking condition is enough to drop the closing-time notice along with the hint.
    if (state.entryLock || state.serviceOn == 0 || state.hold || state.noticesOn == 0) {
        return lines;
    }
    // At a counter of 120 text 5 is still chosen; 121 switches to text 6.
    const char* hint = GetCardServiceText(state.offlineCounter > kOfflineThreshold ? 6 : 5);
    if (hint != nullptr) {
        lines.push_back({hint, 580, 578});
    }
    if (state.minutesToClosing != 0) {
        char text[256];
        if (state.minutesToClosing < 0) {
            std::snprintf(text, sizeof text, "閉店時間になりました。以降のプレイではKardoを使用することはできません。");
        } else {
            std::snprintf(text, sizeof text, "間もなく閉店時間です。あと%ld分でKardo受付を終了します。",
                          static_cast<long>(state.minutesToClosing));
        }
        // The line's string copies the local buffer. This band covers y 614 to 642 and the hint's
        // 578 to 606, so the two do not overlap.
        lines.push_back({text, 616, 614});
    }
    return lines;
}

int32_t& PlayEntryLockFlag()
{
    static int32_t flag = 0;
    return flag;
}

FrameOverlayState CurrentFrameOverlayState(bool hold)
{
    const CardServiceState& card = GetCardServiceState();
    FrameOverlayState state;
    state.entryLock = PlayEntryLockFlag() != 0;
    state.hold = hold;
    state.serviceOn = card.serviceOn;
    state.noticesOn = card.noticesOn;
    state.offlineCounter = card.offlineCounter;
    state.minutesToClosing = card.minutesToClosing;
    return state;
}

int32_t DrawFrameOverlay(CDrawList* overlay, bool hold)
{
    SetScreenRenderTarget();
    ResetDrawList(overlay);
    GetAppCredit().Draw(overlay);
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    for (const FrameOverlayLine& line : ChooseFrameOverlayLines(CurrentFrameOverlayState(hold))) {
        // Without a font the text is skipped but its band is still drawn.
        if (font != nullptr) {
            font->DrawTextCentered(overlay, 640, line.textY, line.text.c_str(), kFrameOverlayWhite, 0);
        }
        // Queued after its text in the same layer, the band is drawn first, behind the text.
        DrawColorRectSolid(overlay, 0, line.bandY, 1280, 28, kBandColor, 0, true);
    }
    FlushDrawList(overlay);
    return 1;
}
