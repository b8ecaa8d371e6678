// What moves or fades on the talk screen, one step per game frame when its owner calls it: an
// eased value (alpha), an eased point (position), the picture state every talk picture embeds,
// the alpha fade of the animated overlay parts, a character's hop or wiggle, and the screen shake.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct D3DTEX_ST;

// The easing curves, in the order of the shared easing table; any other value jumps to the end.
enum class TalkEasing : int32_t { kLinear = 1, kQuadraticOut = 2, kQuadraticIn = 3, kInOut = 4, kOutIn = 5 };
float TalkEasingFactor(TalkEasing easing, int32_t frame, int32_t count);

// How a tween runs: not at all, along its easing, or evenly by frames whatever the easing.
enum class TalkTweenRun : int32_t { kIdle = 0, kEased = 1, kLinear = 2 };

// The frame clock both tweens run on: how it runs, the easing, the frame within the count and the
// eased factor of that frame.
class CTalkTweenClock {
public:
    TalkTweenRun mode = TalkTweenRun::kIdle;
    TalkEasing easing = TalkEasing(0);
    int32_t frame = 1;
    int32_t count = 1;
    float factor = 1.0f;

protected:
    // A count of 0 or less starts on its last frame.
    void Begin(TalkTweenRun runMode, TalkEasing easingType, int32_t frames);
    // The next frame, held at the last, and its factor.
    void Advance();
    // Idle once the last frame is reached.
    void StopAtEnd()
    {
        if (frame >= count) mode = TalkTweenRun::kIdle;
    }
};

class CTalkValueTween : public CTalkTweenClock {
public:
    // Quadratic in or out; the current value after the start. A count of 0 or less completes at
    // once.
    int32_t StartEaseIn(int32_t from, int32_t to, int32_t frames) { return Start(TalkEasing::kQuadraticIn, from, to, frames); }
    int32_t StartEaseOut(int32_t from, int32_t to, int32_t frames) { return Start(TalkEasing::kQuadraticOut, from, to, frames); }
    int32_t Start(TalkEasing easing, int32_t from, int32_t to, int32_t frames);
    void Step();
    void Evaluate();
    void Clear();
    [[nodiscard]] bool IsRunning() const { return mode != TalkTweenRun::kIdle; }

    int32_t start = 0;
    int32_t end = 0;
    int32_t current = 0;
};

class CTalkPointTween : public CTalkTweenClock {
public:
    void StartEaseIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t frames)
    {
        Start(TalkTweenRun::kEased, TalkEasing::kQuadraticIn, x0, y0, x1, y1, frames);
    }
    void StartEaseOut(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t frames)
    {
        Start(TalkTweenRun::kEased, TalkEasing::kQuadraticOut, x0, y0, x1, y1, frames);
    }
    void StartLinear(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t frames)
    {
        Start(TalkTweenRun::kLinear, TalkEasing::kQuadraticOut, x0, y0, x1, y1, frames);
    }
    void Start(TalkTweenRun runMode, TalkEasing easingType, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t frames);
    void Step();
    void Evaluate();
    // Idle at (0, 0).
    void Clear();
    [[nodiscard]] bool IsRunning() const { return mode != TalkTweenRun::kIdle; }

    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t x = 0, y = 0;
};

// The point of a talk picture: its bottom centre or its top-left corner.
enum class TalkPictureAnchor : int32_t { kBottomCentre = 0, kTopLeft = 1 };
// Shifts of a drawn picture from its point by half its size.
enum class TalkPictureShiftH : int32_t { kNone = 0, kRight = 1, kLeft = 2 };
enum class TalkPictureShiftV : int32_t { kNone = 0, kDown = 3 };

// A talk picture: its texture (owned), where it is and how it is drawn.
class CTalkPicture {
public:
    CTalkPicture() = default;
    ~CTalkPicture();
    CTalkPicture(const CTalkPicture&) = delete;
    CTalkPicture& operator=(const CTalkPicture&) = delete;

    // Frees the texture; tweens idle at (0, 0) with alpha 0, anchored at the bottom centre, scale
    // 100, no shift, no flip, colours 255 and multipliers 256.
    void Init();
    // The tweens back to their constructed state, then Init.
    void Reset();
    // 1 when the file loaded (the size taken from it); 0 and no texture otherwise.
    int32_t LoadTexture(const char* path);
    void ReleaseTexture();
    void Update();
    // Queues the picture shifted by (ox, oy), with linear filtering.
    void Draw(int32_t ox, int32_t oy) const;
    // The colour drawn: the alpha, then each channel base x multiplier / 256.
    [[nodiscard]] uint32_t DrawColour() const;
    [[nodiscard]] bool HasTexture() const { return texture != nullptr; }

    CTalkPointTween position;
    CTalkValueTween alpha;
    TalkPictureAnchor anchor = TalkPictureAnchor::kBottomCentre;
    D3DTEX_ST* texture = nullptr;
    int32_t width = 0, height = 0;
    int32_t priority = 0;
    int32_t flip = 0;
    int32_t scale = 100;
    TalkPictureShiftH alignH = TalkPictureShiftH::kNone;
    TalkPictureShiftV alignV = TalkPictureShiftV::kNone;
    std::array<int32_t, 3> colour{255, 255, 255};
    std::array<int32_t, 3> multiplier{256, 256, 256};
};

// A value stepping towards a limit: direction 1 adds the step, 0 subtracts it; the value stops at
// the limit.
struct CTalkStepCounter {
    void Set(int32_t newDirection, int32_t newValue, int32_t newLimit, int32_t newStep);
    // 1 while the value is short of the limit after the step, 0 once it has reached it.
    int32_t StepUp();
    int32_t StepDown();
    int32_t Step() { return direction != 0 ? StepUp() : StepDown(); }

    int32_t direction = 0;
    int32_t value = 0;
    int32_t limit = 0;
    int32_t step = 0;
};

// The alpha fade of an animated overlay part: 8 a frame towards 0 or 255.
struct CTalkAlphaFade {
    enum class Mode : int32_t { kNone = 0, kOut = 1, kIn = 2 };
    static constexpr Mode kNone = Mode::kNone, kOut = Mode::kOut, kIn = Mode::kIn;
    // Nothing when the change is immediate.
    void StartOut(bool immediate);
    void StartIn(bool immediate);
    int32_t Step();
    void Reset();

    Mode mode = kNone;
    int32_t alpha = 255;
    int32_t step = 0;
};

// A character's hop or wiggle, by the talk script's numbers: a swing of 40 pixels out and back
// over 24 frames, or a full wave the same way.
enum class TalkTurnKind : int32_t {
    kNone = 0,
    kSwingUp = 1,
    kSwingDown = 2,
    kSwingLeft = 3,
    kSwingRight = 4,
    kWaveUp = 11,
    kWaveDown = 12,
    kWaveLeft = 13,
    kWaveRight = 14,
};

struct CTalkTurnMotion {
    // Offsets cleared, then the script's kind started. On side 1 left and right swap and any
    // unlisted number but 0 swings up; on side 0 an unlisted number gives no motion.
    void Start(int32_t side, int32_t requested);
    void Update();
    [[nodiscard]] bool IsRunning() const { return kind != TalkTurnKind::kNone; }

    TalkTurnKind kind = TalkTurnKind::kNone;
    int32_t offsetX = 0, offsetY = 0;
    int32_t frame = 0;
    int32_t period = 0;
    int32_t endFrame = 0;
    int32_t amplitude = 0;
    int32_t direction = 0;
};

// The screen shake: requests rank by time, then by strength; each frame's offsets shift the whole
// talk screen (and the battle stage behind it).
class CTalkShake {
public:
    using RandomSource = int32_t (*)(int32_t bound);
    static constexpr int32_t kParams = 22;
    using Params = std::array<int32_t, kParams>;

    // What a shake does each frame.
    enum class Type : int32_t {
        None = 0,
        // Offsets back to zero; the state an ended shake rests in.
        Still = 1,
        // Random offsets in a box on both axes, until replaced.
        Box = 2,
        // The box for a count of frames.
        TimedBox = 3,
        // Random offsets whose amplitudes (in 1/256 pixels) shrink by a step each frame.
        Decaying = 4,
        // Offsets that fade out along a quarter sine: with a sign that turns over each drawn frame
        // (SwingFade), a sign that toggles between 0 and 1 (BlinkFade), or random within the fading
        // amplitude with a turning sign (RandomFade).
        SwingFade = 5,
        BlinkFade = 6,
        RandomFade = 7,
        // Random offsets on one axis, until replaced.
        Vertical = 8,
        Horizontal = 9,
    };
    // Where each type keeps its values in `p`.
    enum BoxParam : size_t { BoxBaseX = 0, BoxRangeX = 1, BoxBaseY = 2, BoxRangeY = 3, BoxFramesLeft = 4 };
    enum DecayParam : size_t { DecayAmplitudeX = 0, DecayAmplitudeY = 1, DecayStepX = 2, DecayStepY = 3 };
    enum FadeParam : size_t { FadeAmplitudeX = 0, FadeAmplitudeY = 1, FadeFrames = 2, FadeFrame = 3, FadeSign = 4 };
    enum AxisParam : size_t { AxisBase = 0, AxisRange = 1 };

    [[nodiscard]] static int32_t Strength(Type type, const Params& p);
    void Request(Type type, int32_t time, const Params& p);
    [[nodiscard]] bool IsWeaker(Type type, int32_t time, const Params& p) const;
    void Update();
    // Once per drawn frame: the swing and random fades turn their sign over, the blink fade toggles it.
    void Reverse();
    void Clear();
    // The kinds of the talk commands' quake: a random shake on both axes, a random shake that dies
    // away over a count, vertical, horizontal. Any other kind ends the shake.
    enum QuakeKind : int32_t { QuakeBox = 1, QuakeFading = 2, QuakeVertical = 3, QuakeHorizontal = 4 };
    // The script's kind; ignored under a shake above time 65535.
    void RequestQuake(int32_t kind, int32_t strength, int32_t frames);
    void SetRandomSource(RandomSource source) { random_ = source; }

    Type type = Type::None;
    int32_t time = 0;
    Params p{};
    int32_t offsetX = 0, offsetY = 0;

private:
    [[nodiscard]] int32_t Random(int32_t bound) const;
    void End();
    // The fading types' sine for the frame: 0 at the start, 1 at the last frame.
    [[nodiscard]] double FadeSine() const;

    RandomSource random_ = nullptr;
};
// The shake's default random source: the application's shared generator.
int32_t TalkShakeRandom(int32_t bound);
