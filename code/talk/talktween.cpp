/*
 * Moves numbers over frames for the talk screen: eased values and points, a picture that is drawn
 * with them, an alpha fade, a character's turn motion and a screen shake. These objects share no
 * state; each is started with its parameters and then advanced by one frame per call of its Step
 * or Update. Tweens compute their first value when started, so they can be drawn before the first
 * step. The turn motion and the shake leave their result in offsets that the caller adds. A shake
 * request must also outrank the running shake to be taken.
 */
#include "code/talk/talktween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "code/toolfunc/easing.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

namespace {

constexpr uint8_t kLinearFilter = 2;
// A shake whose time is above this rank never ends by itself.
constexpr int32_t kLastingShakeTime = 65535;

int32_t TruncateLerp(int32_t from, int32_t to, float factor)
{
    // The sum is cut towards zero, not rounded: from 100 to 50 at factor 0.25 gives 87.5, so 87.
    return int32_t(float(to - from) * factor + float(from));
}

double SineOfDegrees(float degrees) { return std::sin(double(degrees) * std::numbers::pi / 180.0); }

}  // namespace

float TalkEasingFactor(TalkEasing easing, int32_t frame, int32_t count)
{
    const int32_t number = int32_t(easing);
    // An unlisted easing puts the value at its end from the first frame. The count must not be 0
    // below, which Begin ensures.
    if (number < int32_t(TalkEasing::kLinear) || number > int32_t(TalkEasing::kOutIn)) return 1.0f;
    // The shared easing table starts with the linear curve.
    return EaseValue(number - int32_t(TalkEasing::kLinear), float(frame) / float(count));
}

// ---- tweens -----------------------------------------------------------------------------------------

void CTalkTweenClock::Begin(TalkTweenRun runMode, TalkEasing easingType, int32_t frames)
{
    mode = runMode;
    easing = easingType;
    // A tween without frames starts as frame 1 of 1, which is already its end, and the count of at
    // least 1 keeps the division valid.
    frame = frames <= 0 ? 1 : 0;
    count = std::max(frames, 1);
    factor = TalkEasingFactor(easing, frame, count);
}

void CTalkTweenClock::Advance()
{
    // The frame never passes the count, so further steps keep the end factor.
    if (frame < count) ++frame;
    factor = TalkEasingFactor(easing, frame, count);
}

int32_t CTalkValueTween::Start(TalkEasing easingType, int32_t from, int32_t to, int32_t frames)
{
    Begin(TalkTweenRun::kEased, easingType, frames);
    start = from;
    end = to;
    Evaluate();
    return current;
}

void CTalkValueTween::Step()
{
    if (mode != TalkTweenRun::kEased) return;
    Advance();
    Evaluate();
}

void CTalkValueTween::Evaluate()
{
    // Has to come before the mode is read: once the tween is idle the exact end value is used, not
    // the interpolated one.
    StopAtEnd();
    current = mode == TalkTweenRun::kIdle ? end : TruncateLerp(start, end, factor);
}

void CTalkValueTween::Clear()
{
    mode = TalkTweenRun::kIdle;
    current = 0;
}

void CTalkPointTween::Start(TalkTweenRun runMode, TalkEasing easingType, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            int32_t frames)
{
    Begin(runMode, easingType, frames);
    startX = x0;
    startY = y0;
    endX = x1;
    endY = y1;
    Evaluate();
}

void CTalkPointTween::Step()
{
    if (mode == TalkTweenRun::kIdle) return;
    Advance();
    Evaluate();
}

void CTalkPointTween::Evaluate()
{
    StopAtEnd();
    if (mode == TalkTweenRun::kIdle) {
        x = endX;
        y = endY;
        return;
    }
    // The linear run ignores the easing factor and uses the plain share of frames: frame 5 of 10
    // puts a move from 0 to 200 at 100.
    const float f = mode == TalkTweenRun::kLinear ? float(frame) / float(count) : factor;
    x = TruncateLerp(startX, endX, f);
    y = TruncateLerp(startY, endY, f);
}

void CTalkPointTween::Clear()
{
    mode = TalkTweenRun::kIdle;
    x = y = 0;
}

// ---- picture ----------------------------------------------------------------------------------------

void CTalkStepCounter::Set(int32_t newDirection, int32_t newValue, int32_t newLimit, int32_t newStep)
{
    // The direction is only stored; StepUp and StepDown do not look at it, so the caller picks the
    // matching one.
    direction = newDirection;
    value = newValue;
    limit = newLimit;
    step = newStep;
}

int32_t CTalkStepCounter::StepUp()
{
    // Returns 1 while there is way to go and 0 on arrival. From 0 to limit 20 by 8 the values are
    // 8 and 16 with 1, then 24 is cut to 20 with 0.
    value += step;
    if (value < limit) return 1;
    value = limit;
    return 0;
}

int32_t CTalkStepCounter::StepDown()
{
    value -= step;
    if (value > limit) return 1;
    value = limit;
    return 0;
}

CTalkPicture::~CTalkPicture() { ReleaseTexture(); }

void CTalkPicture::Init()
{
    // The old texture is released before the defaults are set. Alpha starts at 0, so the picture
    // is invisible until its alpha is set; a multiplier of 256 and a scale of 100 mean unchanged.
    ReleaseTexture();
    anchor = TalkPictureAnchor::kBottomCentre;
    priority = 0;
    flip = 0;
    alignH = TalkPictureShiftH::kNone;
    alignV = TalkPictureShiftV::kNone;
    position.mode = TalkTweenRun::kIdle;
    position.x = position.y = 0;
    alpha.mode = TalkTweenRun::kIdle;
    alpha.current = 0;
    colour = {255, 255, 255};
    multiplier = {256, 256, 256};
    scale = 100;
}

void CTalkPicture::Reset()
{
    // Init resets just the mode and current values of the tweens; replacing them also drops their
    // old end points and frame counts.
    position = CTalkPointTween{};
    alpha = CTalkValueTween{};
    Init();
}

int32_t CTalkPicture::LoadTexture(const char* path)
{
    ReleaseTexture();
    texture = LoadTextureFile(path);
    // A texture object without a loaded image counts as a failure too and is given back, which
    // leaves the size at 0.
    if (texture == nullptr || texture->tex == nullptr) {
        ReleaseTexture();
        return 0;
    }
    width = texture->tex->usedWidth;
    height = texture->tex->usedHeight;
    return 1;
}

void CTalkPicture::ReleaseTexture()
{
    // The :: is needed because this method's own name hides the global function. Clearing the
    // pointer afterwards makes a second call, such as the destructor's, do nothing.
    if (texture != nullptr) ::ReleaseTexture(texture);
    texture = nullptr;
    width = height = 0;
}

void CTalkPicture::Update()
{
    // Without a texture the tweens stand still and do not run ahead of the picture.
    if (texture == nullptr) return;
    if (position.IsRunning()) position.Step();
    if (alpha.mode == TalkTweenRun::kEased) alpha.Step();
}

uint32_t CTalkPicture::DrawColour() const
{
    uint32_t argb = uint32_t(std::clamp(alpha.current, 0, 255)) << 24;
    for (size_t i = 0; i < 3; ++i) {
        // A multiplier of 256 keeps the channel, 128 turns 255 into 127, and 512 turns 200 into
        // 400, which is limited to 255. The three channels land at bits 16, 8 and 0.
        const int32_t channel = std::clamp(multiplier[i] * colour[i] / 256, 0, 255);
        argb |= uint32_t(channel) << (16 - 8 * i);
    }
    return argb;
}

void CTalkPicture::Draw(int32_t ox, int32_t oy) const
{
    if (texture == nullptr) return;
    // The shifts use half the unscaled texture size, whatever the scale is.
    const int32_t h = alignH == TalkPictureShiftH::kRight ? width / 2 : alignH == TalkPictureShiftH::kLeft ? -width / 2 : 0;
    const int32_t v = alignV == TalkPictureShiftV::kDown ? height / 2 : 0;
    // This width is still multiplied by 100, so w / 200 below is half the drawn width. Width 300
    // at scale 50 gives 15000: 75 to the left, 150 drawn. Flipped, it starts 75 to the right and
    // draws -150, which covers the same span mirrored.
    const int32_t w = (flip != 0 ? -width : width) * scale;
    const int32_t hh = height * scale / 100;
    int32_t left = position.x + h + ox;
    int32_t top = position.y + v + oy;
    if (anchor == TalkPictureAnchor::kBottomCentre) {
        left -= w / 200;
        top -= hh;
    }
    // The filter is global drawing state, so the previous one is put back after the draw.
    const uint8_t filter = SetDrawFilterMode(kLinearFilter);
    DrawTextureRect(nullptr, texture, left, top, w / 100, hh, 0, 0, width, height, DrawColour(), 0, priority, true);
    SetDrawFilterMode(filter);
}

// ---- alpha fade -------------------------------------------------------------------------------------

void CTalkAlphaFade::StartOut(bool immediate)
{
    if (immediate) return;
    // The fade starts from the present alpha, so turning round halfway causes no jump.
    mode = kOut;
    step = 8;
}

void CTalkAlphaFade::StartIn(bool immediate)
{
    if (immediate) return;
    mode = kIn;
    step = 8;
}

int32_t CTalkAlphaFade::Step()
{
    if (mode == kOut) {
        // From 255 in steps of 8, step 31 reaches 7 and step 32 would reach -1, which is cut to 0.
        alpha -= step;
        if (alpha <= 0) {
            alpha = 0;
            mode = kNone;
        }
    } else if (mode == kIn) {
        alpha += step;
        // From 0, step 31 reaches 248 and step 32 reaches 256, which is cut to 255. Both
        // directions thus take 32 steps.
        if (alpha > 254) {
            alpha = 255;
            mode = kNone;
        }
    }
    // The result is the step size, not the alpha, and it keeps its value after the fade has ended.
    return step;
}

void CTalkAlphaFade::Reset()
{
    mode = kNone;
    alpha = 255;
    step = 0;
}

// ---- turn motion ------------------------------------------------------------------------------------

namespace {

// The script's number as a kind; unlisted numbers are no motion.
TalkTurnKind ListedTurnKind(int32_t number)
{
    // The listed numbers form two separate ranges; casting a number outside them would give a kind
    // the switches do not know.
    const bool listed = (number >= int32_t(TalkTurnKind::kSwingUp) && number <= int32_t(TalkTurnKind::kSwingRight)) ||
                        (number >= int32_t(TalkTurnKind::kWaveUp) && number <= int32_t(TalkTurnKind::kWaveRight));
    return listed ? TalkTurnKind(number) : TalkTurnKind::kNone;
}

// A character on the right side turns the other way.
TalkTurnKind Mirrored(TalkTurnKind kind)
{
    switch (kind) {
    case TalkTurnKind::kSwingLeft: return TalkTurnKind::kSwingRight;
    case TalkTurnKind::kSwingRight: return TalkTurnKind::kSwingLeft;
    case TalkTurnKind::kWaveLeft: return TalkTurnKind::kWaveRight;
    case TalkTurnKind::kWaveRight: return TalkTurnKind::kWaveLeft;
    default: return kind;
    }
}

// Relies on the wave kinds being numbered above the swing kinds.
bool IsWave(TalkTurnKind kind) { return int32_t(kind) >= int32_t(TalkTurnKind::kWaveUp); }

bool IsVertical(TalkTurnKind kind)
{
    return kind == TalkTurnKind::kSwingUp || kind == TalkTurnKind::kSwingDown || kind == TalkTurnKind::kWaveUp ||
           kind == TalkTurnKind::kWaveDown;
}

// Up and left move towards negative offsets.
bool IsTowardsNegative(TalkTurnKind kind)
{
    return kind == TalkTurnKind::kSwingUp || kind == TalkTurnKind::kSwingLeft || kind == TalkTurnKind::kWaveUp ||
           kind == TalkTurnKind::kWaveLeft;
}

}  // namespace

// Drops a running motion first, so a request that gives no motion also ends the current one.
void CTalkTurnMotion::Start(int32_t side, int32_t requested)
{
    *this = CTalkTurnMotion{};
    TalkTurnKind k = ListedTurnKind(requested);
    if (side == 1) {
        // On side 1 an unlisted number other than 0 becomes an upward swing, which the mirroring
        // leaves as it is. On other sides it means no motion.
        if (k == TalkTurnKind::kNone && requested != 0) k = TalkTurnKind::kSwingUp;
        k = Mirrored(k);
    }
    if (k == TalkTurnKind::kNone) return;
    kind = k;
    // The period is the number of frames per 90 degrees. Over 24 frames a swing covers 180
    // degrees: out to 40 at frame 12 and back. A wave covers 360: 40 at frame 6, 0 at frame 12, 40
    // the other way at frame 18, then back.
    period = IsWave(k) ? 6 : 12;
    endFrame = 24;
    amplitude = 40;
    direction = IsTowardsNegative(k) ? -1 : +1;
}

void CTalkTurnMotion::Update()
{
    if (kind == TalkTurnKind::kNone) return;
    frame = std::min(frame + 1, endFrame);
    const float degrees = float(frame) * 90.0f / float(period);
    // The sine is cut to a whole number before the direction is applied, so both directions move
    // by equal amounts: frame 6 of a swing gives 28 or -28.
    const int32_t offset = int32_t(SineOfDegrees(degrees) * amplitude) * direction;
    if (IsVertical(kind)) offsetY = offset;
    else offsetX = offset;
    // At the end the motion returns to the state of a new object, so no rest of the sine stays in
    // the offsets.
    if (frame >= endFrame) *this = CTalkTurnMotion{};
}

// ---- shake ------------------------------------------------------------------------------------------

int32_t TalkShakeRandom(int32_t bound) { return GetMasterRandom().NextBelow(bound); }

// Ranks shakes of equal time against each other; the numbers serve comparison only. A fade counts
// half its amplitudes times the frames left: amplitudes 10 and 10 at frame 10 of 30 give 20 x 20 /
// 2 = 200.
int32_t CTalkShake::Strength(Type t, const Params& q)
{
    switch (t) {
    case Type::Still: return INT_MAX;
    case Type::Box: return q[BoxRangeY] * q[BoxRangeY] + q[BoxRangeX] * q[BoxRangeX];
    case Type::TimedBox: return (q[BoxRangeY] + q[BoxRangeX]) * q[BoxFramesLeft];
    case Type::Decaying: return q[DecayAmplitudeX] * q[DecayAmplitudeX] + q[DecayAmplitudeY] * q[DecayAmplitudeY];
    case Type::SwingFade:
    case Type::BlinkFade:
    case Type::RandomFade: return (q[FadeAmplitudeY] + q[FadeAmplitudeX]) * std::abs(q[FadeFrame] - q[FadeFrames]) / 2;
    case Type::Vertical:
    case Type::Horizontal: return q[AxisRange] * q[AxisRange];
    default: return 0;
    }
}

bool CTalkShake::IsWeaker(Type newType, int32_t newTime, const Params& q) const
{
    // The time is a rank that is compared first, and strength decides between equal times. On a
    // full tie the new shake is not weaker and replaces the running one.
    if (newTime < time) return true;
    return newTime == time && Strength(newType, q) < Strength(type, p);
}

void CTalkShake::Request(Type newType, int32_t newTime, const Params& q)
{
    if (IsWeaker(newType, newTime, q)) return;
    switch (newType) {
    case Type::None:
    // Stored with time 0, so a later request with time 1 or more gets through.
    case Type::Still: newTime = 0; break;
    case Type::Box:
    case Type::Decaying: std::copy_n(q.begin(), 4, p.begin()); break;
    case Type::TimedBox: std::copy_n(q.begin(), 5, p.begin()); break;
    case Type::SwingFade:
    case Type::BlinkFade:
    case Type::RandomFade:
        std::copy_n(q.begin(), 3, p.begin());
        // The fade starts at frame 0 whatever the request holds there. A blinking fade starts with
        // sign 0, which means no offset until Reverse switches it on.
        p[FadeFrame] = 0;
        p[FadeSign] = newType == Type::BlinkFade ? 0 : 1;
        break;
    case Type::Vertical:
    case Type::Horizontal: std::copy_n(q.begin(), 2, p.begin()); break;
    default: break;
    }
    type = newType;
    time = newTime;
}

int32_t CTalkShake::Random(int32_t bound) const
{
    // Returns without a draw, so an axis without range does not advance the generator. A random_
    // function, when set, takes the place of the master generator.
    if (bound <= 0) return 0;
    return random_ != nullptr ? random_(bound) : TalkShakeRandom(bound);
}

void CTalkShake::End()
{
    // A lasting shake ignores its own end and goes on until Clear or a request that is not weaker.
    if (time > kLastingShakeTime) return;
    type = Type::Still;
    time = 0;
}

// Rises from 0 at frame 0 to 1 at the last frame count. It divides by that count, so Update
// rejects counts of 0 or less beforehand.
double CTalkShake::FadeSine() const { return SineOfDegrees(float(p[FadeFrame]) * 90.0f / float(p[FadeFrames])); }

void CTalkShake::Update()
{
    switch (type) {
    case Type::Still: offsetX = offsetY = 0; return;
    case Type::Box:
        offsetX = p[BoxBaseX] + Random(p[BoxRangeX]);
        offsetY = p[BoxBaseY] + Random(p[BoxRangeY]);
        return;
    case Type::TimedBox:
        offsetX = p[BoxBaseX] + Random(p[BoxRangeX]);
        offsetY = p[BoxBaseY] + Random(p[BoxRangeY]);
        // The count is compared before it is lowered, so 3 frames left give exactly 3 shaken
        // updates. The last offset stays until the next update, which finds Still and sets 0.
        if (p[BoxFramesLeft]-- == 1) End();
        return;
    case Type::Decaying: {
        for (int32_t axis = 0; axis < 2; ++axis) {
            // Amplitudes are in 1/256 of an offset unit: 2560 draws below 5120, subtracts 2560 and
            // divides, which stays within 10 either way.
            int32_t& amplitude = p[DecayAmplitudeX + size_t(axis)];
            if (amplitude == 0) continue;
            (axis == 0 ? offsetX : offsetY) = (Random(2 * amplitude) - amplitude) / 256;
            const int32_t next = amplitude - p[DecayStepX + size_t(axis)];
            // A change of sign means the step went past 0: amplitude 300 with step 200 gives 100,
            // then -100, which becomes 0.
            amplitude = (amplitude > 0) != (next > 0) ? 0 : next;
        }
        if (p[DecayAmplitudeX] == 0 && p[DecayAmplitudeY] == 0) End();
        return;
    }
    case Type::SwingFade:
    case Type::BlinkFade:
    case Type::RandomFade: {
        // A fading shake without a frame count would never reach its end: it ends at once.
        if (p[FadeFrames] <= 0) {
            offsetX = offsetY = 0;
            End();
            return;
        }
        const double s = FadeSine();
        // The amplitude falls quickly at first and then slowly: 20 is 20 at frame 0 and 5 halfway,
        // where the sine is about 0.707.
        const int32_t ax = int32_t(p[FadeAmplitudeX] - s * p[FadeAmplitudeX]);
        const int32_t ay = int32_t(p[FadeAmplitudeY] - s * p[FadeAmplitudeY]);
        if (type == Type::RandomFade) {
            // The draw covers one side only; the sign, turned by Reverse, chooses which.
            offsetX = ax != 0 ? Random(ax) * p[FadeSign] : 0;
            offsetY = ay != 0 ? Random(ay) * p[FadeSign] : 0;
        } else {
            offsetX = ax * p[FadeSign];
            offsetY = ay * p[FadeSign];
        }
        if (++p[FadeFrame] == p[FadeFrames]) End();
        return;
    }
    case Type::Vertical: offsetY = p[AxisBase] + Random(p[AxisRange]); return;
    case Type::Horizontal: offsetX = p[AxisBase] + Random(p[AxisRange]); return;
    default: return;
    }
}

void CTalkShake::Reverse()
{
    // Update never turns the sign itself, so the caller sets the rhythm by calling this. Swinging
    // and random fades change side, while a blinking fade switches between 0 and 1, offset off and
    // on.
    if (type == Type::SwingFade || type == Type::RandomFade) p[FadeSign] = -p[FadeSign];
    else if (type == Type::BlinkFade) p[FadeSign] ^= 1;
}

void CTalkShake::Clear()
{
    // Set directly and not through End, so this stops a lasting shake too.
    type = Type::None;
    time = 0;
    p.fill(0);
    offsetX = offsetY = 0;
}

void CTalkShake::RequestQuake(int32_t kind, int32_t s, int32_t frames)
{
    if (time > kLastingShakeTime) return;
    // Dropping the running shake first lets the quake's time of 1 outrank it, however strong it
    // was. With an unlisted kind the old shake ends and no new one starts.
    type = Type::Still;
    time = 0;
    Params q{};
    switch (kind) {
    case QuakeBox:
        // The base of minus half the range centres the shake: strength 10 gives -5 plus a draw
        // from a range of 10 on both axes.
        q[BoxBaseX] = -s / 2, q[BoxRangeX] = s, q[BoxBaseY] = -s / 2, q[BoxRangeY] = s;
        Request(Type::Box, 1, q);
        return;
    case QuakeFading:
        q[FadeAmplitudeX] = s, q[FadeAmplitudeY] = s, q[FadeFrames] = frames, q[FadeFrame] = 0, q[FadeSign] = 1;
        Request(Type::RandomFade, 1, q);
        return;
    case QuakeVertical:
        q[AxisBase] = -s / 2, q[AxisRange] = s;
        Request(Type::Vertical, 1, q);
        return;
    case QuakeHorizontal:
        q[AxisBase] = -s / 2, q[AxisRange] = s;
        Request(Type::Horizontal, 1, q);
        return;
    default: return;
    }
}
