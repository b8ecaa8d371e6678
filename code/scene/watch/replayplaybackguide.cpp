/*
 * Builds and draws the texts shown over a replay. DrawReplayPlaybackTexts is the entry: an active
 * takeover shows one of two notes and hides the guide; otherwise the guide's lines are built from
 * the seek control's state and drawn as two bars. Nothing is kept between calls, so the labels
 * follow the controls.
 */
#include "code/scene/watch/replayplaybackguide.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/replay/replaycontrol.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr int32_t kPlaybackGuideTextLayer = 752;
constexpr uint32_t kPlaybackGuideWhite = 0xFFFFFFFFu, kBox = 0x96000000u;

// System string ids of the playback texts.
enum : int32_t {
    kKeyGuide = 26, kKeyInput = 27, kRepForward = 29, kRepBack = 30, kRepPause = 31, kRepPlay = 32,
    kRepSlowOn = 33, kRepSlowOff = 34, kRepFastOn = 35, kRepFastOff = 36, kRepNextRound = 37,
    kRepPrevRound = 38, kRepAssistReady = 39, kRepAssistWorking = 40,
};

std::string PlaybackGuideText(int32_t id)
{
    const char* text = GetSysString(id);
    // Constructing a std::string from null is undefined, so a missing text becomes empty and only
    // the button tag remains.
    return text ? text : "";
}

// A note on a black box: centred on x 640, or ending at x 1216.
void DrawNote(const std::string& text, int32_t y, bool centred)
{
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    const int32_t width = int32_t(font->GetTextWidthAtScale(text.c_str(), 100));
    // A text 200 wide starts at 540 when centred and at 1016 when it ends at 1216. The box reaches
    // 8 pixels past it on both sides.
    const int32_t x = centred ? 640 - width / 2 : 1216 - width;
    DrawColorRectSolid(nullptr, x - 8, y - 2, width + 16, 28, kBox, kPlaybackGuideTextLayer - 1, false);
    font->DrawText(nullptr, x, y, text.c_str(), kPlaybackGuideWhite, kPlaybackGuideTextLayer);
}

}  // namespace

void BuildReplayGuideLines(std::string& first, std::string& second)
{
    const CReplaySeekControl& seek = GetReplaySeekControl();
    first = "%SQUARE%" + PlaybackGuideText(kKeyInput) + " %TRIANGLE%" + PlaybackGuideText(kKeyGuide);
    // Cleared before the pause test, so a string the caller reuses can't keep an old line.
    second.clear();
    if (Battle().g.PauseFlag) return;
    // Labels name what a press will do, not the present state: while paused the text is the one
    // for play.
    second = "%OK%" + PlaybackGuideText(seek.Paused() ? kRepPlay : kRepPause);
    second += " %DPAD_L%" + PlaybackGuideText(kRepBack);
    second += " %DPAD_R%" + PlaybackGuideText(kRepForward);
    second += " %L1%" + PlaybackGuideText(seek.slowMotion ? kRepSlowOff : kRepSlowOn);
    second += " %R1%" + PlaybackGuideText(seek.fastForward ? kRepFastOff : kRepFastOn);
    second += " %L2%" + PlaybackGuideText(kRepPrevRound);
    // Offered only when SeekRound(1, false) returns true; the entry for the previous round has no
    // such test.
    if (GetReplayControl().SeekRound(1, false)) second += " %R2%" + PlaybackGuideText(kRepNextRound);
}

void DrawReplayPlaybackTexts()
{
    const REPLAY_TAKEOVER& t = GetReplayTakeover();
    if (t.active) {
        // The ready note is centred near the top, the working note sits lower at the right.
        if (t.ready) DrawNote(PlaybackGuideText(kRepAssistReady), 200, true);
        else DrawNote(PlaybackGuideText(kRepAssistWorking), 560, false);
        return;
    }
    const CReplayControl& control = GetReplayControl();
    const CReplaySeekControl& seek = GetReplaySeekControl();
    if (!control.guideDisplay || !control.IsPlaying() || !control.IsFightRunning() || seek.IsPlaybackBlocked() == 1) return;
    std::string first, second;
    BuildReplayGuideLines(first, second);
    DrawKeyGuideBar(640, 592, 2, first.c_str(), kPlaybackGuideWhite, kPlaybackGuideTextLayer, 0);
    if (!second.empty()) DrawKeyGuideBar(640, 624, 2, second.c_str(), kPlaybackGuideWhite, kPlaybackGuideTextLayer, 0);
}
