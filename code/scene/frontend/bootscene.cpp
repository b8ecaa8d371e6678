/*
 * Runs the boot scene as a state machine: a caution frame, the logo sequence, the opening movie,
 * then the hand-over to the title. A separate splash scene shows one picture under a fading black
 * overlay. BootSceneFrame takes up a pending entry, runs the current state, then checks for an
 * interrupt and for a scene change, on which it marks the boot completed and frees picture and
 * movie. movieRequest doubles as the start signal of the logos and of the movie: the state before
 * raises it and the next one clears it on its first frame.
 */
#include "code/scene/frontend/bootscene.h"

#include <cstdio>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/creditdisplay.h"
#include "code/scene/frontend/bootlogo.h"
#include "code/savedata/systemsaveimage.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/scene/title/titlescene.h"
#include "code/scene_sub/bootonline.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sceneproc/system/appmovie.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
// Logos cover the whole screen; the black overlay that fades them lies on top of them.
constexpr int32_t kLogoLayer = 9;
constexpr int32_t kLogoOverlayLayer = 10;
constexpr int32_t kCautionLayer = 10;
constexpr int32_t kWaitLayer = 1;
constexpr int32_t kStateWaitTitle = -1, kStateCaution = 0, kStateLogos = 1, kStateLogos2 = 2, kStateMovie = 5,
                  kStateAnswer240 = 101;
constexpr int32_t kOpeningMovie = 0;
constexpr int32_t kEntryShowCautionAgain = 0x80;
constexpr int32_t kEntryIgnoredBits = 0xF0;

BootScene g_bootWords;
BootLogoSequence g_logos;
// Shared by the boot screen and the splash, so a load releases the old picture first; null while
// nothing is loaded.
D3DTEX_ST* g_logoPicture = nullptr;

// state is 0 for the fade-in, 10 for the hold, 100 for the fade-out and 255 at the end; counter
// counts the frames within it.
struct SplashScene {
    int32_t state = 0;
    int32_t counter = 0;
};
SplashScene g_splash;

void ReleaseLogoPicture()
{
    ReleaseTexture(g_logoPicture);
    g_logoPicture = nullptr;
}

// The movie is closed whole: stopped, its prepared, playing and finished flags cleared and no
// movie current, so nothing of the opening movie is left for the next screen that plays one.
void StopMovie()
{
    CloseAppMovie();
}

// The whole picture stretched over the screen, whatever its own size.
void DrawFullScreenPicture(D3DTEX_ST* picture, int32_t layer)
{
    if (picture == nullptr) return;
    const CDxTex* tex = picture->tex;
    // Without a texture object or a positive used size, the source rectangle falls back to 1280 by
    // 720.
    const int32_t srcWidth = tex != nullptr && tex->usedWidth > 0 ? tex->usedWidth : kScreenWidth;
    const int32_t srcHeight = tex != nullptr && tex->usedHeight > 0 ? tex->usedHeight : kScreenHeight;
    DrawTextureRect(nullptr, picture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, srcWidth, srcHeight, 0xFFFFFFFF, 0,
                    layer, true);
}

void DrawBlackOverlay(int32_t alpha, int32_t layer)
{
    // Only the low byte counts: 128 gives the colour 0x80000000, half-transparent black, and 0
    // draws nothing.
    const uint32_t a = uint32_t(alpha) & 0xFF;
    if (a != 0) DrawColorRectSolid(nullptr, 0, 0, kScreenWidth, kScreenHeight, a << 24, layer, true);
}

// Confirm or any of the 32 buttons newly pressed on the merged pads.
bool AnyNewPress(const CPadState& pad)
{
    if (pad.IsConfirm(1)) return true;
    for (int button = 0; button < 32; ++button)
        if ((pad.Button(button) & 2) != 0) return true;
    return false;
}

void EnterTitleFromBoot()
{
    SceneState& scene = GetSceneState();
    scene.sceneId = kSceneTitle;
    scene.entryParameter = 1;
    scene.titleEntryMode = 0;
}

void EnterBoot(int32_t entry)
{
    ApplyMenuMusicVolume();
    if ((entry & kEntryShowCautionAgain) != 0) g_bootWords.cautionShown = 0;
    // The flag bits are dropped: 0x81 has cleared cautionShown above and leaves 1 here.
    g_bootWords.movieRequest = entry & ~kEntryIgnoredBits;
    Battle().g.PauseRequest = 0;
    Battle().g.PauseFlag = 0;
    g_bootWords.state = g_bootWords.cautionShown != 0 ? kStateLogos : kStateCaution;
    StopBgm();
    ReleaseBattleCharacters();
    // Cleared so that the next frame does not enter again. This must precede EnterTitleFromBoot,
    // which sets it to 1 for the title.
    GetSceneState().entryParameter = 0;
    if (GetSceneState().menuRequest != 0) {
        EnterTitleFromBoot();
        g_bootWords.state = kStateWaitTitle;
    }
}

void RunOpeningMovie()
{
    bool skipped = false;
    // A movie that cannot be selected counts as skipped, so the title follows in this same frame.
    if (g_bootWords.movieRequest != 0) {
        if (SelectAppMovie(kOpeningMovie) == 1) UpdateAppMovieVolume();
        else skipped = true;
        g_bootWords.movieRequest = 0;
    }
    CPadState pad;
    pad.ReadAll();
    if (pad.IsConfirm(1) || pad.TestStart(1)) skipped = true;
    UpdateAppMovieFrame();
    DrawAppMovie();
    if (skipped || GetAppMovieManager() == nullptr || IsAppMovieFinished() != 0) {
        Battle().g.PauseRequest = 0;
        Battle().g.PauseFlag = 0;
        // BootSceneFrame sees the new scene id after its switch and marks the boot completed
        // within the same frame.
        EnterTitleFromBoot();
        StopMovie();
    }
}

}  // namespace

BootScene& GetBootScene()
{
    return g_bootWords;
}

bool IsBootCompleted()
{
    return IsBootLogoSkippable();
}

void MarkBootCompleted()
{
    SetBootLogoSkippable();
}

void SetBootMovieRequest()
{
    // Raises the word alone; the current state decides what it starts: the logos from the first
    // one, or the opening movie.
    g_bootWords.movieRequest = 1;
}

bool CanCutBootLogoShort()
{
    const BootLogoTable& table = GetBootLogoTable();
    if (IsBootCompleted()) return true;
    if (g_logos.logoIndex < 0 || g_logos.logoIndex >= kBootLogoCount) return false;
    // The comparison is strict: with skipAfter 60 a first boot may cut the logo from frame 61.
    return g_logos.frameCount > table[size_t(g_logos.logoIndex)].skipAfter;
}

int32_t ShowCautionScreen()
{
    g_bootWords.cautionShown = 1;
    // The count is raised further down, so the first showing tests 0, the second 1 and the third
    // 2, which brings the texts.
    if (g_bootWords.cautionCount >= 2) {
        char version[64];
        char build[64];
        std::snprintf(version, sizeof version, "%s : %s", "Ver.0.10.0", "WINDOWS PC");
        std::snprintf(build, sizeof build, "[ %s : %s ]", "Mar 19 2024", "21:27:25");
        struct Line {
            int32_t y;
            const char* text;
            uint32_t colour;
        };
        const Line lines[] = {{52, "CAUTION", 0xFFFF0000}, {124, "UNRELEASED EXE !!!!!", 0xFFFF0000},
                              {196, "RELEASE BUILD", 0xFFFFFFFF}, {244, version, 0xFFFFFFFF},
                              {292, build, 0xFFFFFFFF}};
        for (const Line& line : lines)
            DrawFontTextCentred(640, line.y, line.text, nullptr, line.colour, kCautionLayer, 0, 200, 200, -1);
    }
    DrawColorRectSolid(nullptr, 0, 0, kScreenWidth, kScreenHeight, 0xFF000000, 0, true);
    ++g_bootWords.cautionCount;
    if (g_bootWords.cautionCount > 0) {
        ReleaseLogoPicture();
        StopMovie();
        return 1;
    }
    return 0;
}

int32_t UpdateBootLogos()
{
    if (g_bootWords.movieRequest != 0) {
        // The logos are the start of the attract loop: the idle lines show the credit line.
        GetAppCredit().ShowCreditLine();
        GetSceneState().sceneFlag = 1;
        // Taken once: left set, it would restart the sequence every frame and the first logo would
        // never advance.
        g_bootWords.movieRequest = 0;
        g_logos.Restart();
    }
    CPadState pad;
    pad.ReadAll();
    const BootLogoTable& table = GetBootLogoTable();
    // Step may move logoIndex to a later logo, so the entry whose picture it asks for is noted
    // beforehand.
    const int32_t shown = g_logos.logoIndex;
    const BootLogoStep step = g_logos.Step(table, AnyNewPress(pad), IsBootCompleted());
    if (step.loadPicture) {
        ReleaseLogoPicture();
        g_logoPicture = LoadTextureFile(table[size_t(shown)].name);
    }
    if (step.playSound >= 0) CSoundEffect_Manager::PlaySystemSe(step.playSound);
    if (step.releasePicture || step.finished) {
        ReleaseLogoPicture();
        StopMovie();
    }
    if (step.finished) return 1;
    // After a release the pointer is null and nothing is drawn, so a logo's last step shows no
    // picture.
    DrawFullScreenPicture(g_logoPicture, kLogoLayer);
    DrawBlackOverlay(step.overlayAlpha, kLogoOverlayLayer);
    return 0;
}

int32_t BootSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) EnterBoot(scene.entryParameter);
    // The developer switch's connect flow comes before the boot screens.
    if (StepBootOnlineSignIn()) {
        // Returning here skips the boot states, the interrupt check and the logo counter. An entry
        // has already been taken up above, so its state waits until the sign-in is over.
        DrawBootOnlineSignIn();
        return 1;
    }
    // While a boot screen is still to start, the credit lines are hidden on the caution screen.
    if (g_bootWords.movieRequest != 0)
        GetAppCredit().SetDisplayMode(g_bootWords.state == kStateCaution ? kCreditLinesHidden : kCreditLinesTop);
    int32_t answer = 1;
    switch (g_bootWords.state) {
    case kStateWaitTitle:
        DrawColorRectSolid(nullptr, 0, 0, kScreenWidth, kScreenHeight, 0xFF000000, kWaitLayer, true);
        break;
    case kStateCaution:
        if (ShowCautionScreen() != 0) {
            // Raised here because an entry of 0x80 alone leaves it 0, and the logos restart only
            // when it is set.
            g_bootWords.movieRequest = 1;
            g_bootWords.state = kStateLogos;
        }
        break;
    case kStateLogos:
    case kStateLogos2:
        if (UpdateBootLogos() != 0) {
            g_bootWords.movieRequest = 1;
            g_bootWords.state = kStateMovie;
        }
        break;
    case kStateMovie: RunOpeningMovie(); break;
    case kStateAnswer240: answer = 240; break;
    default: break;
    }
    // The state is read after the switch: the caution frame has already moved on to the logos, so
    // on a first boot it is still quiet, while the frame that ends the logos can already be
    // interrupted.
    const bool quiet = g_bootWords.state == kStateCaution || (g_bootWords.state == kStateLogos && !IsBootCompleted());
    ScreenInterruptibleFlag() = quiet ? 0 : 1;
    if (CheckSceneInterrupt()) LeaveSceneForInterrupt();
    if (scene.sceneId != kBootSceneId || scene.entryParameter != 0) {
        MarkBootCompleted();
        ReleaseLogoPicture();
        StopMovie();
    }
    // Step leaves the counter at 0 when it moves to the next logo; this makes it 1, the frame on
    // which that logo's picture is loaded.
    ++g_logos.frameCount;
    return answer;
}

void ReleaseBootScene()
{
    ReleaseLogoPicture();
}

int32_t SplashSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        ReleaseLogoPicture();
        g_logoPicture = LoadTextureFile("./grpdat/System/_ZIV");
        g_splash = SplashScene{};
        scene.entryParameter = 0;
    }
    SplashScene& s = g_splash;
    // The increment after drawing makes the counter 1 before the new state first runs. The hold
    // thus lasts 600 frames at most and the fade-out 60, while the fade-in, starting from 0, takes
    // 61.
    const auto change = [&s](int32_t state) {
        s.state = state;
        s.counter = 0;
    };
    int32_t alpha = 0;
    switch (s.state) {
    case 0:
        // The black thins from 255 at counter 0 through 127 at 30 to 0 at 60.
        alpha = (60 - s.counter) * 255 / 60;
        if (s.counter >= 60) change(10);
        break;
    case 10:
        if ((s.counter >= 180 && (IsStartPressedOnPad(0) || IsStartPressedOnPad(1))) || s.counter >= 600) change(100);
        break;
    case 100:
        alpha = s.counter * 255 / 60;
        if (s.counter >= 60) change(255);
        break;
    default: break;
    }
    if (s.state == 10) alpha = 0;
    if (alpha > 255) alpha = 255;
    if (alpha < 0) alpha = 0;
    if (g_logoPicture != nullptr)
        DrawTextureRect(nullptr, g_logoPicture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight,
                        0xFFFFFFFF, 0, 0, true);
    DrawBlackOverlay(alpha, 1);
    ++s.counter;
    ScreenInterruptibleFlag() = 1;
    bool interrupted = false;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        interrupted = true;
    }
    // The fade-out reaches state 255 with alpha 255, so the last frame is fully black and answers
    // -1 at once. An interrupt on that frame wins and answers 0.
    if (s.state == 255 || interrupted) {
        ReleaseLogoPicture();
        StopMovie();
        return interrupted ? 0 : -1;
    }
    return 1;
}
