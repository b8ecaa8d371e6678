/*
 * Drives the now-loading animation and the full-screen colour fade. Start builds the animation
 * once; after that, Update counts frames and works out the alpha, and Draw shows the result over
 * an optional black rectangle. The fade is a separate global record: a start function sets its end
 * points, StepScreenFade moves it one frame and DrawScreenFade paints the colour last computed.
 * Save and load copy that record to and from a fixed byte layout, so a restored fade continues
 * from the same frame.
 */
#include "code/sceneproc/loading/nowloading.h"

#include <cmath>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr const char* kAnimationPath = "./grpdat/System/nowloading.pat";
constexpr const char* kTrack = "data";

CPaniData_Anime* Track(CNowLoading& loading)
{
    return loading.animations.GetCAnime(kTrack);
}

void SetTrackAlpha(CNowLoading& loading, int32_t alpha)
{
    // Replaces only the top byte, keeping the track's red, green and blue.
    if (CPaniData_Anime* track = Track(loading))
        track->colour = (track->colour & 0x00FFFFFFu) | uint32_t(alpha & 0xFF) << 24;
}

ScreenFade g_fade;

void PutWord(std::span<uint8_t> out, std::size_t at, uint32_t value)
{
    // Highest byte first: 0x11223344 is stored as 11 22 33 44, which GetWord reverses by shifting
    // left 8 bits per byte.
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetWord(std::span<const uint8_t> in, std::size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | in[at + std::size_t(i)];
    return value;
}

}  // namespace

CNowLoading::~CNowLoading() = default;

CNowLoading& GetNowLoading()
{
    static CNowLoading loading;
    return loading;
}

int CNowLoading::Start()
{
    if (!built) {
        auto loaded = std::make_unique<CPaniData>();
        if (loaded->Load(kAnimationPath)) {
            loaded->SetPosition(0, 0);
            data = std::move(loaded);
            if (CPaniData_Anime* track = animations.Add(data.get(), kTrack)) {
                track->ReserveTags(8);
                track->AddTag("Loop");
                for (int i = 0; i < 8; ++i) {
                    // Index 8 is the last digit, so the eight frames are named loading00 to
                    // loading07.
                    char name[16] = "loading00";
                    name[8] = char('0' + i);
                    track->AddFrame(name, 1.0f / 3.0f);
                }
                track->AddTagJump("Loop");
                track->SetPrio(animationLayer);
                track->SetView(1);
            }
        }
        // Set even when the load failed, so a missing file is not tried again until Release clears
        // the flag. data is then null, which Draw checks.
        built = 1;
    }
    frameCounter = 0;
    blackScreen = 1;
    shown = 0;
    Reset();
    return 1;
}

void CNowLoading::Restart(int32_t layer, int32_t black)
{
    // Before the first Start this does nothing, and the given layer is not stored either.
    if (!built) return;
    animationLayer = layer;
    frameCounter = 0;
    blackScreen = black;
    shown = 0;
    Reset();
}

void CNowLoading::Reset()
{
    animations.Reset();
    if (CPaniData_Anime* track = Track(*this)) track->SetPrio(animationLayer);
    SetTrackAlpha(*this, 0);
}

void CNowLoading::Update()
{
    if (built) animations.Update();
    const int32_t n = frameCounter;
    // The delay ends at n = 21 with alpha 1 * 255 / 16 = 15, and n = 35 gives 239. From n = 36 the
    // other branch returns 255, because shown stays set until a restart or release.
    if (n > kDelayFrames && n < kDelayFrames + 16) {
        shown = 1;
        alpha = (n - kDelayFrames) * 255 / 16;
    } else {
        alpha = shown ? 255 : 0;
    }
    SetTrackAlpha(*this, alpha);
    ++frameCounter;
}

void CNowLoading::Draw()
{
    if (shown && built && data) {
        data->SetPosition(1140, 626);
        animations.Render();
    }
    if (blackScreen) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, blackLayer, true);
}

void CNowLoading::Release()
{
    // The manager was given a raw pointer to data, so it is finalized before data is destroyed.
    animations.Finalize();
    data.reset();
    built = 0;
    shown = 0;
}

// ---- screen fade ------------------------------------------------------------------------------

ScreenFade& GetScreenFade()
{
    return g_fade;
}

namespace {
uint32_t FadeColour(uint8_t alpha)
{
    // Each channel is widened to 32 bits unsigned first; an alpha of 255 shifted by 24 as a plain
    // int would run into the sign bit.
    return uint32_t(alpha) << 24 | uint32_t(g_fade.red) << 16 | uint32_t(g_fade.green) << 8 | g_fade.blue;
}
}  // namespace

void StartScreenFade(int32_t frames)
{
    g_fade.fromAlpha = 0;
    g_fade.toAlpha = frames != 0 ? 255 : 0;
    g_fade.frameCounter = 0;
    g_fade.duration = frames;
    // Set even for zero frames, so IsScreenFading answers true until the next StepScreenFade
    // clears it.
    g_fade.active = 1;
    g_fade.colour = FadeColour(0);
}

void StartScreenFadeIn(int32_t frames)
{
    g_fade.fromAlpha = frames != 0 ? 255 : 0;
    g_fade.toAlpha = 0;
    g_fade.frameCounter = 0;
    g_fade.duration = frames;
    g_fade.active = 1;
    g_fade.colour = FadeColour(g_fade.fromAlpha);
}

void StepScreenFade()
{
    if (!g_fade.active) return;
    ++g_fade.frameCounter;
    // The step that reaches the duration also ends the fade: with a duration of 4, steps 1 to 3
    // stay active and step 4 lands on toAlpha.
    g_fade.active = g_fade.frameCounter < g_fade.duration ? 1 : 0;
    uint8_t alpha = g_fade.toAlpha;
    // A duration of 0 or less (a zero-frame start, a loaded state) ends at the target instead of
    // dividing by it.
    if (g_fade.duration > 0 && g_fade.frameCounter < g_fade.duration) {
        const float t = float(g_fade.frameCounter) / float(g_fade.duration);
        // Truncation is towards zero in both directions. One step of a 4-frame fade moves 63.75,
        // cut to 63: fading out gives alpha 63, fading in gives 255 - 63 = 192.
        alpha = uint8_t(int32_t(g_fade.fromAlpha) + int32_t(std::trunc(t * float(int32_t(g_fade.toAlpha) - g_fade.fromAlpha))));
    }
    g_fade.colour = FadeColour(alpha);
}

void DrawScreenFade()
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, g_fade.colour, g_fade.layer, true);
}

bool IsScreenFading()
{
    return g_fade.active != 0;
}

void SetScreenFadeLayer(int32_t layer)
{
    g_fade.layer = layer;
}

std::size_t SaveScreenFade(std::span<uint8_t> out)
{
    if (out.size() < kScreenFadeStateSize) return 0;
    // The layout has no padding: 1 flag byte, 4 colour, 3 channels, 4 layer, 2 alphas, 4 counter
    // and 4 duration make 22. LoadScreenFade must use the same offsets.
    out[0] = g_fade.active ? 1 : 0;
    PutWord(out, 1, g_fade.colour);
    out[5] = g_fade.red;
    out[6] = g_fade.green;
    out[7] = g_fade.blue;
    PutWord(out, 8, uint32_t(g_fade.layer));
    out[12] = g_fade.fromAlpha;
    out[13] = g_fade.toAlpha;
    PutWord(out, 14, uint32_t(g_fade.frameCounter));
    PutWord(out, 18, uint32_t(g_fade.duration));
    return kScreenFadeStateSize;
}

std::size_t LoadScreenFade(std::span<const uint8_t> in)
{
    // Checked before any field is written, so a short buffer leaves the current fade as it was.
    if (in.size() < kScreenFadeStateSize) return 0;
    g_fade.active = in[0];
    g_fade.colour = GetWord(in, 1);
    g_fade.red = in[5];
    g_fade.green = in[6];
    g_fade.blue = in[7];
    g_fade.layer = int32_t(GetWord(in, 8));
    g_fade.fromAlpha = in[12];
    g_fade.toAlpha = in[13];
    g_fade.frameCounter = int32_t(GetWord(in, 14));
    g_fade.duration = int32_t(GetWord(in, 18));
    return kScreenFadeStateSize;
}
