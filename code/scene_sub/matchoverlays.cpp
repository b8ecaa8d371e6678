/*
 * Draws what an online match lays over the battle: the quit prompt, the sliding opponent-left
 * window, the match notice and the connection line. ConnectBattleMatchOverlays hands these
 * functions to the battle as callbacks and gives the match notice its input and fade hooks and its
 * texts. The window's animation is kept in g_window between frames; it is built when the slide
 * asks for it or none exists, and lasts until ReleaseBattleMatchWindow or the next build.
 */
#include "code/scene_sub/matchoverlays.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmatchnoticeview.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/battle/battleonline.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "network/match/matchnotice.h"
#include "network/match/onlinematching.h"
#include "network/match/matchseries.h"
#include "network/match/matchsession.h"
#include "network/transport/netframe.h"
#include "network/transport/rttprobe.h"

namespace {

constexpr int kQuitPromptFont = 3;
constexpr int kQuitPromptLayer = 800;
constexpr int kMatchWindowLayer = 1106;
constexpr int32_t kMatchNoticeFadeSteps = 12;
constexpr int32_t kMatchNoticeLayer = 1034;
// The frame pieces of the prompt on the system sheet: left cap, middle, right cap (32 x 32 each).
constexpr int kPromptPieceY = 224;
constexpr int kPromptLeftX = 128, kPromptMiddleX = 160, kPromptRightX = 192;

// The manager owns the two animes, so first and second are valid only while it lives. The data is
// declared before the manager and is therefore destroyed after it, as the manager was given a
// plain pointer to it.
struct MATCH_WINDOW_ANIMATION {
    std::unique_ptr<CPaniData> data;
    std::unique_ptr<CPaniData_AnimeManager> manager;
    CPaniData_Anime* first = nullptr;
    CPaniData_Anime* second = nullptr;
};
MATCH_WINDOW_ANIMATION g_window;

// Releases the old window first, so a rebuild leaves no pointer into a deleted manager. If Add
// returns null, the matching pointer stays null and the update skips that anime.
void BuildMatchWindow()
{
    ReleaseBattleMatchWindow();
    g_window.data = std::make_unique<CPaniData>();
    g_window.data->Load(kMatchWindowAnimationPath);
    g_window.manager = std::make_unique<CPaniData_AnimeManager>();
    for (int32_t frame = 0; frame < 2; ++frame) {
        CPaniData_Anime* anime = g_window.manager->Add(g_window.data.get(), "Window");
        if (anime != nullptr) AddNumberedFrames(kMatchWindowFramePattern, *anime, frame, 1, 1);
        (frame == 0 ? g_window.first : g_window.second) = anime;
    }
}

}  // namespace

// Shown while the quit choice is open and until quitting has been requested. The frame is fitted
// to the measured text: a text 400 wide starts at 640 - 200 = 440, with the caps at 408 and 840.
void DrawSeriesQuitPrompt()
{
    if (!IsSeriesQuitOpen() || GetMatchSession().quitRequested) return;
    const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
    char text[512];
    // The text goes through "%s" because its button tags contain percent signs, which must not be
    // read as format codes. Anything past 511 bytes is cut off.
    std::snprintf(text, sizeof text, "%s", texts.hasQuitPrompt ? texts.quitPrompt.c_str() : "");
    CBMFont* font = GetBMFont(kQuitPromptFont);
    if (font == nullptr || !font->loaded()) return;
    // The font is shared, so both scales are saved and put back at the end; an early return added
    // in between would leave other texts at 100.
    const int savedScale = font->scaleA, savedScaleC = font->scaleC;
    font->scaleA = font->scaleC = 100;
    const int width = MeasureKeyGuideText(100, text, 100, kQuitPromptFont);
    // Centring reaches x 40 at width 1201 (640 - 600). Wider texts stay at 40 and run on to the
    // right.
    const int x = width > 1201 ? 40 : 640 - width / 2;
    const int lineHeight = font->GetScaledLineHeight();
    DrawKeyGuideText(x, 685 + (22 - lineHeight) / 2, text, GetKeyGuideButtonSheet(), 0xFFFFFFFF, kQuitPromptLayer,
                     font, nullptr, 0, 100, 100, kQuitPromptFont);
    D3DTEX_ST* sheet = GetSystemSheet(kSheetWindowB);
    IBMGlyphSink& sink = GetWindowSink();
    QueueSheetRect(sink, sheet, x - 32, 684, 32, 32, kPromptLeftX, kPromptPieceY, 32, 32, 0xFFFFFFFF,
                   kQuitPromptLayer);
    // The 32-pixel middle piece is stretched to the text's width. For an empty text it is left out
    // and the two caps meet at x 640.
    if (width > 0) {
        QueueSheetRect(sink, sheet, x, 684, width, 32, kPromptMiddleX, kPromptPieceY, 32, 32, 0xFFFFFFFF,
                       kQuitPromptLayer);
    }
    QueueSheetRect(sink, sheet, x + width, 684, 32, 32, kPromptRightX, kPromptPieceY, 32, 32, 0xFFFFFFFF,
                   kQuitPromptLayer);
    font->scaleA = savedScale;
    font->scaleC = savedScaleC;
}

// Nothing is drawn unless the slide step returns true. The same offset is added to text and
// window, so the text keeps its place 24 pixels right of and 16 below the window's position.
void UpdateBattleMatchWindow()
{
    bool load = false;
    int32_t offset = 0;
    if (!StepMatchWindowSlide(load, offset)) return;
    // The second condition covers a window released while the slide is still running; without it
    // the manager calls below would use a null pointer.
    if (load || !g_window.manager) BuildMatchWindow();
    const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr && font->loaded()) {
        font->DrawText(GetWindowSink(), 884 + offset, 512, texts.hasOpponentLeft ? texts.opponentLeft.c_str() : "",
                       0xFFFFFFFF, kMatchWindowLayer);
    }
    // Only the second anime is visible; the first is kept hidden.
    if (g_window.first != nullptr) g_window.first->SetView(0);
    if (g_window.second != nullptr) {
        g_window.second->SetPosition(860 + offset, 496);
        g_window.second->SetPrio(kMatchWindowLayer);
        g_window.second->SetView(1);
    }
    g_window.manager->Update();
    g_window.manager->Render();
}

// Clears the borrowed pointers, then deletes the manager before the data it refers to. Calling it
// with nothing built does no harm.
void ReleaseBattleMatchWindow()
{
    g_window.first = g_window.second = nullptr;
    g_window.manager.reset();
    g_window.data.reset();
}

// Gives -1 while no window is built.
int32_t BattleMatchWindowX() { return g_window.second ? g_window.second->GetX() : -1; }

// The notice window is drawn in every state but kOff; the state then decides what is added. During
// the fade the dialog is drawn before the fade, and once faded only the fade remains.
void DrawMatchNotice()
{
    const MatchNotice& notice = GetMatchNotice();
    if (notice.state == MatchNotice::kOff) return;
    GetNetworkMatchNoticeView().Draw(notice.window, notice.textChoice);
    switch (notice.state) {
    case MatchNotice::kStarted: RefreshNetworkProblemCode(); break;
    // A found opponent's matching dialog shows over the scene while the search runs and while the
    // screen fades to the match.
    case MatchNotice::kSearching: DrawMatchingDialog(kMatchNoticeLayer); break;
    case MatchNotice::kFadingToMatch:
        DrawMatchingDialog(kMatchNoticeLayer);
        DrawScreenFade();
        break;
    case MatchNotice::kFaded: DrawScreenFade(); break;
    default: break;
    }
}

// The banner is updated before it is drawn, so it shows this frame's state.
void DrawBackgroundSearchOverlays()
{
    UpdateSearchingBanner();
    DrawSearchingBanner();
    DrawMatchNotice();
}

void DrawBattleStatusLine(int show)
{
    // The probe itself runs in the match layer's frame; the line shows its latest statistics.
    if (!show) return;
    const RttProbeStatistics stats = GetRttStatistics();
    DrawConnectionQualityOverlay(stats.mean, uint32_t(stats.jitter), uint32_t(stats.lossPercent));
}

// Has to run after the online menu texts are loaded, because the notice takes its strings from the
// table during this call.
void ConnectBattleMatchOverlays()
{
    BATTLE_MATCH_OVERLAYS overlays;
    overlays.drawStatusLine = DrawBattleStatusLine;
    overlays.drawQuitPrompt = DrawSeriesQuitPrompt;
    overlays.updateMatchWindow = UpdateBattleMatchWindow;
    overlays.drawMatchNotice = DrawBackgroundSearchOverlays;
    SetBattleMatchOverlays(overlays);

    MATCH_NOTICE_HOOKS hooks;
    hooks.confirmPressed = [] {
        CSceneDlgInput input;
        ReadSceneDlgPads(input);
        return input.confirm != 0;
    };
    hooks.startFade = [] { StartScreenFade(kMatchNoticeFadeSteps); };
    // Steps first and asks afterwards, so the result, true while the fade is running, already
    // includes this step.
    hooks.stepFade = [] {
        StepScreenFade();
        return IsScreenFading();
    };
    SetMatchNoticeHooks(hooks);
    const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
    MatchNoticeTexts notice;
    notice.title = texts.noticeTitle.c_str();
    notice.textA = texts.noticeKeyGuideA.c_str();
    notice.textB = texts.noticeKeyGuideB.c_str();
    for (int i = 0; i < 3; ++i) notice.ended[i] = texts.searchEnded[size_t(i)].c_str();
    SetMatchNoticeTexts(notice);
}
