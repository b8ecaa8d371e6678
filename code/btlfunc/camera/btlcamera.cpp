/*
 * Steers the battle camera and builds the matrices that place the battle on screen. Callers supply
 * points to keep in sight; Update turns them into goal, lets current approach it, copies current
 * to view, and then applies focus requests, shake and the vertical offset to view alone, so these
 * do not build up in current from frame to frame. World units are 128 to a pixel and y grows
 * downward, with 0 as the ground. One Visit routine gives saving and loading the same byte layout.
 */
#include "code/btlfunc/camera/btlcamera.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "code/btlfunc/world/btlmath.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"


namespace {

using pani::Mul;
using pani::Scaling;
using pani::Translation;

// Left-handed perspective with a vertical field of view. The scale terms come from our own
// maths: the library tangent may differ in the last bit between machines.
D3DXMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf)
{
    // The library fills in the depth terms; the two scale terms are then replaced by the cotangent
    // of half the angle, taken from btlmath.
    D3DXMATRIX m = pani::PerspectiveFovLH(fovY, aspect, zn, zf);
    const double half = double(fovY) / 2.0;
    const float yScale = float(btlmath::Cos(half) / btlmath::Sin(half));
    m.m[0][0] = yScale / aspect;
    m.m[1][1] = yScale;
    return m;
}

float Ease(int type, float p)
{
    // Each curve runs from 0 to 1. At p = 0.5, types 1 to 4 give 0.75, 0.25, 0.9375 and 0.0625;
    // other types are linear.
    switch (type) {
    case 1: return 1.0f - (1.0f - p) * (1.0f - p);
    case 2: return p * p;
    case 3: { const float q = 1.0f - p; return 1.0f - q * q * q * q; }
    case 4: return p * p * p * p;
    default: return p;
    }
}

void Blend(CBtlCamera_Element& v, const CBtlFocusCamera_Element& f)
{
    // Weight 0 leaves the view alone and weight 1 replaces it: from x 200 toward 1000 at weight
    // 0.25 gives 400.
    v.zoom += (f.zoom - v.zoom) * f.weight;
    v.x = int32_t(float(f.x - v.x) * f.weight + float(v.x));
    v.y = int32_t(float(f.y - v.y) * f.weight + float(v.y));
}

// The sum is taken in 64 bits so that two large coordinates cannot overflow. Odd sums round toward
// zero.
int32_t Mid(int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); }

void LimitTo(int32_t& v, int32_t lo, int32_t hi)
{
    // The order matters when lo is above hi, as with a view wider than the stage: the result is
    // then hi.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
}

} // namespace

// ---- elements ----

void CBtlCamera_Element::Follow()
{
    // If the target no longer resolves, the last position is kept.
    if (const CHARA_DATA* t = ResolveObject(target)) {
        x = chara::WorldX(*t);
        y = chara::WorldY(*t);
        third = 0;
    }
}

void CBtlCamera_Element::Init()
{
    target = 0;
    x = y = third = 0;
    zoom = 1.0f;
}

WORLD_RECT CBtlCamera_Element::GetRect() const
{
    // At zoom 1 the rectangle reaches 81920 units left, right and up but 10240 down, so y is near
    // the bottom of the picture. Zoom 2 halves these distances.
    return {int32_t(float(x) - 81920.0f / zoom), int32_t(float(y) - 81920.0f / zoom),
            int32_t(float(x) + 81920.0f / zoom), int32_t(float(y) + 10240.0f / zoom)};
}

void CBtlFocusCamera_Element::Init()
{
    CBtlCamera_Element::Init();
    easeIn = easeOut = 0;
    state = kIdle;
    timer = inFrames = holdFrames = outFrames = 0;
    progress = weight = 0.0f;
}

// Advances one focus request by a frame: requested, ease in, hold, ease out, idle. Progress drives
// the two eases and the timer ends the hold; the resulting weight is what Blend uses.
void CBtlFocusCamera_Element::Update()
{
    Follow();
    auto hold = [this] {
        timer = holdFrames;
        state = kHolding;
        progress = 1.0f;
    };
    switch (state) {
    case kRequested:
        timer = inFrames;
        if (inFrames != 0) {
            state = kEaseIn;
            progress = 0.0f;
        } else {
            hold();
        }
        break;
    case kEaseIn:
        // Keeps the division below from seeing a zero.
        if (inFrames == 0) {
            hold();
            break;
        }
        // With 4 ease-in frames, the request frame has weight 0 and each later frame adds 0.25, so
        // the hold begins on the fourth frame after it.
        progress += 1.0f / float(inFrames);
        if (progress >= 1.0f) hold();
        break;
    case kHolding:
        // A negative holdFrames is not counted down and does not equal 0, so that hold stays until
        // the timer is changed.
        if (timer == 0) {
            timer = outFrames;
            state = kEaseOut;
            progress = 1.0f;
        }
        break;
    case kEaseOut:
        if (outFrames != 0) progress -= 1.0f / float(outFrames);
        // Init returns the request to idle and clears its weight. With no ease-out frames this
        // happens on the first step of the ease-out.
        if (outFrames == 0 || progress <= 0.0f) Init();
        break;
    default:
        break;
    }
    // The hold takes the linear curve, where progress 1 gives full weight.
    const int type = state == kEaseIn ? easeIn : state == kEaseOut ? easeOut : 0;
    weight = Ease(type, progress);
    if (timer > 0) --timer;
}

// ---- camera ----

CBtlCamera::CBtlCamera()
{
    points.reserve(8);
    Reset();
}

void CBtlCamera::Reset()
{
    // Turning clamping back on arms focus3, so this has to come before focus3.Init below, which
    // cancels it.
    SetClipping(1);
    lockFlags = lockTimer = 0;
    zoomHold = zoomDirection = 0;
    random.Seed(0);
    shakeIndex = 0;
    shake.fill({});
    focus1.Init();
    focus2.Init();
    focus3.Init();
    view.Init();
    current.Init();
    goal.Init();
    offset.Init();
    savedMatrices.clear();
    shiftValue = 0.0f;
    shiftActive = false;
    RebuildMatrices();
    verticalOffset = 0.0f;
}

void CBtlCamera::ClearPoints()
{
    points.clear();
}

void CBtlCamera::AddPoint(int32_t x, int32_t y)
{
    points.push_back({x, y});
}

// Moves value toward target by the distance over divisor, held between 256 and 25600, and stops at
// the target. From 0 to 10000 with divisor 10 the step is 1000; from 100 units away the 256 step
// is cut and lands exactly. The arithmetic is 64-bit so that far-apart values do not overflow.
int32_t CameraApproach(int32_t value, int32_t target, int32_t divisor)
{
    if (value == target) return value;
    const int64_t diff = value > target ? int64_t(value) - target : int64_t(target) - value;
    const int64_t step = std::clamp<int64_t>(diff / divisor, 256, 25600);
    if (value > target) return int32_t(std::max<int64_t>(int64_t(value) - step, target));
    return int32_t(std::min<int64_t>(int64_t(value) + step, target));
}

std::pair<int32_t, int32_t> CBtlCamera::XRange(const CBtlCamera_Element& e) const
{
    // The reach is twice the half-width of the view, capped at 89600: zoom 1 gives the cap, zoom 2
    // gives 81920.
    const int32_t h = std::min(int32_t(163840.0f / e.zoom), 89600);
    const int32_t limit = StageLimit();
    return {std::max(e.x - h, -limit), std::min(e.x + h, limit)};
}

void CBtlCamera::ClampElement(CBtlCamera_Element& e) const
{
    // The view may pass each stage side by 128 pixels. For stage width 2000, s is 144384, so at
    // zoom 1 x stays within 62464 of the centre.
    const int32_t s = ((stageWidth / 2) + 128) * 128;
    const int32_t h = int32_t(81920.0f / e.zoom);
    LimitTo(e.x, h - s, s - h);
    // At zoom 1 y may go from -102400 to 0; zooming in lets it climb higher, to -143360 at zoom 2.
    LimitTo(e.y, int32_t(81920.0f / e.zoom - 81920.0f) - 102400, 0);
}

void CBtlCamera::UpdateGoal()
{
    // With no points the last goal stays, and the lock timer does not run either.
    if (points.empty()) return;
    boxMinX = boxMaxX = points[0].x;
    boxMinY = boxMaxY = points[0].y;
    for (const CAMERA_POINT& p : points) {
        boxMinX = std::min(boxMinX, p.x);
        boxMaxX = std::max(boxMaxX, p.x);
        boxMinY = std::min(boxMinY, p.y);
        boxMaxY = std::max(boxMaxY, p.y);
    }
    const int64_t width = int64_t(boxMaxX) - boxMinX;
    const int64_t height = int64_t(boxMaxY) - boxMinY;
    // Zoom is 1 up to a width of 116479 and then falls in a straight line, reaching about 0.773 at
    // 179200.
    const float zoomX = width <= 116479 ? 1.0f : 1.0f - float(width - 116479) / 62721.0f * 0.22705317f;
    // The height rule falls in the same way from 43680 and stops at its floor, reached at 67200.
    const float zoomY = height <= 43680 ? 1.0f
                                        : std::max(0.77294683f, 1.0f - float(height - 43680) / 23520.0f * 0.22705317f);
    // The smaller zoom wins, since it shows both the width and the height.
    goal.zoom = std::min(zoomX, zoomY);
    if (!(lockFlags & 1)) goal.x = Mid(boxMinX, boxMaxX);
    const int32_t e = std::min(boxMinY, 0);
    const int32_t widen = int32_t(81920.0f * (1.0f - 1.0f / goal.zoom));
    int32_t c = 0;
    // The goal rises once the highest point passes -43680: a top of -50000 at zoom 1 gives -6320.
    // Zoomed out, widen is negative and lowers the camera again, because the wider view already
    // reaches higher.
    if (e <= -43680) c = int32_t(float(e + 43680) - float(2 * widen));
    c = std::min(c, 0);
    c = std::max(c, -102400 - widen);
    if (!(lockFlags & 2)) goal.y = c;
    // The lock has already served this frame's goal. A positive timer counts down to the release,
    // 0 releases now, and a negative one keeps the lock.
    if (lockTimer > 0) {
        if (--lockTimer == 0) lockFlags = 0;
    } else if (lockTimer == 0) {
        lockFlags = 0;
    }
}

void CBtlCamera::ApplyShake()
{
    // Every slot counts down, but just the one with the most time left shakes the view; ties go to
    // the lower index.
    shakeIndex = 0;
    for (size_t i = 0; i < shake.size(); ++i) {
        if (shake[i].time > 0) --shake[i].time;
        if (shake[i].time > shake[size_t(shakeIndex)].time) shakeIndex = int32_t(i);
    }
    const CAMERA_SHAKE_SLOT& slot = shake[size_t(shakeIndex)];
    const int32_t t = slot.time;
    if (t == 0) return;
    // Dividing by the zoom keeps the shake the same size on screen. The slot's value is a
    // percentage on top: 50 makes it 1.5 times as strong.
    float a = 2.0f * 128.0f / view.zoom;
    if (slot.value != 0) a *= float(slot.value + 100) / 100.0f;
    // Kind 0 shakes vertically on a 4-step cycle, kind 1 horizontally on 8 steps, and kind 2 at
    // random on both axes, up to 8 times a.
    switch (slot.kind) {
    case 0: view.y -= int32_t(float(quakeTable[size_t(t % 4)]) * a); break;
    case 1: view.x -= int32_t(float(quakeTable[size_t(t % 8)]) * a); break;
    case 2: {
        // Two separate statements fix the order of the draws. The generator is saved with the
        // camera, so a restored state repeats the same shake.
        const int32_t r1 = random.Next();
        const int32_t r2 = random.Next();
        view.x += int32_t((float(r1) / 2147483648.0f * 2.0f - 1.0f) * 8.0f * a);
        view.y += int32_t((float(r2) / 2147483648.0f * 2.0f - 1.0f) * 8.0f * a);
        break;
    }
    default: break;
    }
}

// Runs one camera frame and should follow the filling of the point list. The order of the steps
// matters: limits come before the blends that may pass them, and the matrices come last because
// they read the finished view.
int CBtlCamera::Update()
{
    // 1-2: the goal and its clamp.
    UpdateGoal();
    const int32_t s = ((stageWidth / 2) + 128) * 128;
    const int32_t hg = int32_t(81920.0f / goal.zoom);
    if (clamping) LimitTo(goal.x, hg - s, s - hg);

    // 3: zoom state from the widths of goal and current view.
    const int32_t gl = goal.x - hg, gr = goal.x + hg;
    const int32_t hc = int32_t(81920.0f / current.zoom);
    int32_t cl = current.x - hc, cr = current.x + hc;
    const int64_t goalWidth = int64_t(gr) - gl, currentWidth = int64_t(cr) - cl;
    // Widening starts at once so that nobody leaves the picture. Narrowing first waits 40 frames,
    // and the wait begins anew whenever the direction turns to narrowing.
    if (currentWidth == goalWidth) {
        zoomDirection = 0;
    } else if (currentWidth < goalWidth) {
        zoomDirection = -1;
        zoomHold = 0;
    } else {
        if (zoomDirection != 1) zoomHold = 40;
        zoomDirection = 1;
    }

    // 4-5: the edges and the height approach the goal.
    cl = CameraApproach(cl, gl, 10);
    cr = CameraApproach(cr, gr, 10);
    current.x = Mid(cl, cr);
    // Edges 163840 apart mean zoom 1. Equal edges are skipped to avoid dividing by zero.
    if (zoomDirection != 0 && zoomHold == 0 && cr != cl) current.zoom = 163840.0f / float(cr - cl);
    current.y = CameraApproach(current.y, goal.y, 8);
    if (clamping) ClampElement(current);

    // 6-8: the view, pulled by the focus requests.
    view.CopyFrom(current);
    focus1.Update();
    // The second focus is dropped whenever the first is idle, so it works just alongside it.
    if (focus1.state == CBtlFocusCamera_Element::kIdle) focus2.Init();
    focus2.Update();
    if (clamping) {
        ClampElement(focus1);
        ClampElement(focus2);
    }
    if (focus1.state != 0) Blend(view, focus1);
    if (focus2.state != 0) Blend(view, focus2);
    focus3.Update();
    // focus3 is blended after this clamp because it may hold a view from outside the limits, which
    // must fade out rather than be cut off.
    if (clamping) ClampElement(view);
    if (focus3.state != 0) Blend(view, focus3);

    // 9-10: shake, screen offset, matrices.
    ApplyShake();
    view.y += int32_t(verticalOffset * 128.0f);
    // Counted down after the test above, so a fresh wait of 40 holds the zoom for 40 frames.
    if (zoomHold > 0) --zoomHold;
    RebuildMatrices();
    return 1;
}

void CBtlCamera::SetFocus(const CAMERA_FOCUS_REQUEST& r)
{
    // Numbers of 0 or less pick the first focus, larger ones the second. Init then drops whatever
    // request was running there.
    CBtlFocusCamera_Element& f = std::clamp(r.number, 0, 1) == 0 ? focus1 : focus2;
    f.Init();
    f.state = CBtlFocusCamera_Element::kRequested;
    f.easeIn = r.easeIn;
    f.easeOut = r.easeOut;
    f.inFrames = r.inFrames;
    f.holdFrames = r.holdFrames;
    f.outFrames = r.outFrames;
    // Zoom 0 keeps the present view zoom, a positive value is absolute, and a negative one is
    // added as an amount: -0.5 at view zoom 1 gives 1.5.
    f.zoom = r.zoom == 0.0f ? view.zoom : r.zoom < 0.0f ? view.zoom - r.zoom : r.zoom;
    if (r.target && ResolveObject(r.target)) {
        f.target = r.target;
        f.Follow();
    } else {
        f.x = r.x == kCameraKeepValue ? view.x : r.x;
        f.y = r.y == kCameraKeepValue ? view.y : r.y;
    }
}

void CBtlCamera::KeepFocus(int32_t frames)
{
    // Works on the first focus. A hold not yet begun will use the new length, and one in progress
    // restarts with it.
    focus1.holdFrames = frames;
    if (focus1.state == CBtlFocusCamera_Element::kHolding) focus1.timer = frames;
}

int32_t CBtlCamera::SetQuake(int32_t time, int32_t kind, int32_t value)
{
    // The slot holds 16 bits: a longer time is cut to the longest it can count down.
    const int16_t t = int16_t(std::clamp(time, 0, int32_t(INT16_MAX)));
    if (t != 0) {
        CAMERA_SHAKE_SLOT* slot = nullptr;
        // A shorter shake of the same kind is replaced first, then a free slot is taken; if
        // neither exists the request is dropped. The search starts at 1, so slot 0 is not filled
        // here.
        for (size_t i = 1; i < shake.size() && !slot; ++i) {
            if (shake[i].kind == int16_t(kind) && shake[i].time < t) slot = &shake[i];
        }
        for (size_t i = 1; i < shake.size() && !slot; ++i) {
            if (shake[i].time == 0) slot = &shake[i];
        }
        if (slot) *slot = {value, t, int16_t(kind)};
    }
    // This is the time left in the slot ApplyShake last chose, not necessarily the one just
    // filled.
    return shake[size_t(shakeIndex)].time;
}

void CBtlCamera::ClearQuake()
{
    shake.fill({});
    shakeIndex = 0;
}

void CBtlCamera::SetClipping(int32_t mode)
{
    const bool on = mode != 0;
    // Repeating the present setting must not restart the fade below.
    if (on == clamping) return;
    clamping = on;
    if (!on) return;
    // The unclamped view is frozen in focus3 and faded out, so the picture does not jump to the
    // limits. Mode 1 fades over 30 frames; other non-zero modes let go on the third update.
    focus3.Init();
    focus3.x = view.x;
    focus3.y = view.y;
    focus3.zoom = view.zoom;
    focus3.state = CBtlFocusCamera_Element::kRequested;
    focus3.easeIn = 0;
    focus3.easeOut = 2;
    focus3.outFrames = mode == 1 ? 30 : 0;
}

// Flag 1 holds the goal's x and flag 2 its y. Times 0 and 1 both last one goal update, 5 lasts
// five, and a negative time lasts until the lock is set again or the camera is reset.
void CBtlCamera::SetLock(int32_t flags, int32_t time)
{
    lockFlags = flags;
    lockTimer = time;
}

WORLD_RECT CBtlCamera::GetCameraRect(const CBtlCamera_Element& element) const
{
    WORLD_RECT r = element.GetRect();
    const int32_t limit = StageLimit();
    r.bottom = std::min(r.bottom, 0);
    r.left = std::max(r.left, -limit);
    r.right = std::min(r.right, limit);
    return r;
}

int32_t CBtlCamera::GetViewEdge(int kind) const
{
    // Reads current rather than view, so focus requests and shake do not move these edges.
    const CBtlCamera_Element& e = current;
    const WORLD_RECT r = e.GetRect();
    const int32_t limit = StageLimit();
    switch (kind) {
    case 0: return std::max(r.left, -limit);
    case 1: return std::min(r.right, limit);
    case 2: return r.top;
    case 3: return std::min(r.bottom, 0);
    default: return e.x;
    }
}

std::pair<int32_t, int32_t> CBtlCamera::WorldToScreen(int32_t x, int32_t y) const
{
    const float px = float(x) / 128.0f / 640.0f;
    // World y grows downward while the matrices take up as positive, hence the sign change.
    const float py = -(float(y) / 128.0f) / 360.0f;
    const D3DXVECTOR4 r = pani::Transform(matViewProjScreen, px, py, 0.0f);
    // A point in the eye's own plane cannot be divided out and answers {0, 0}.
    if (r.w == 0.0f) return {0, 0};
    return {int32_t(r.x / r.w), int32_t(r.y / r.w)};
}

void CBtlCamera::RebuildMatrices()
{
    CBtlCamera_Element v;
    v.x = view.x + offset.x;
    v.y = view.y + offset.y;
    v.third = view.third + offset.third;
    v.zoom = view.zoom * offset.zoom;
    const float g = 1.0f / (view.zoom * offset.zoom);
    const float sx = invHalfWidth;
    const float yo = verticalOffset, eh = eyeHeight;

    matProj = PerspectiveFovLH(fieldOfView * 0.017453292f, 1.0f, 0.2f, 1000.0f);
    // The shift is applied before and after the projection with opposite signs. Points at depth g
    // times p22 stay in place, while nearer and farther ones move sideways.
    if (shiftActive) matProj = Mul(Mul(Translation(-g * shiftValue, 0, 0), matProj), Translation(shiftValue, 0, 0));
    const float p22 = matProj.m[1][1];

    eye.x = float(v.x) / 128.0f * sx;
    eye.y = -((float(v.y) / 128.0f - 280.0f * g) * sx / aspect) - g * (eh - yo / 360.0f);
    // The eye stands p22 times g away from the plane z = 0, so on that plane one unit spans half
    // the screen height at zoom 1.
    eye.z = (float(v.third) / 128.0f - p22) * g;
    matView = pani::LookAtLH(eye, {eye.x, eye.y, eye.z + 1.0f}, {0, 1, 0});
    eyeWorld = {int32_t(eye.x * 81920.0f), int32_t(eye.y * 46080.0f), int32_t(eye.z * 81920.0f)};

    // Undoes the lowering of the eye for the plane z = 0, so eyeHeight alters the perspective of
    // other depths without moving that plane.
    matProj = Mul(matProj, Translation(0, -(eh - yo / 360.0f), 0));

    // The background eye leaves out the view's position and zoom, so panning does not move it.
    bgEye = {0.0f, 280.0f / 360.0f - eh + yo / 360.0f, -p22};
    matBgView = pani::LookAtLH(bgEye, {bgEye.x, bgEye.y, bgEye.z + 1.0f}, {0, 1, 0});

    // Maps -1..1 to pixels. Height is negated because screen y grows downward, so (-1, 1) lands on
    // (0, 0).
    matScreen = Mul(Scaling(halfWidth, -halfHeight, 1.0f), Translation(halfWidth, halfHeight, 0));
    matProjScreen = Mul(matProj, matScreen);
    matViewProjScreen = Mul(matView, matProjScreen);
}

void CBtlCamera::PushProjectionShift(float shift)
{
    // One shift is held at a time, so an earlier one is undone first and shifts do not add up.
    if (!savedMatrices.empty()) PopProjectionShift();
    for (const D3DXMATRIX* m : {&matView, &matBgView, &matProj, &matScreen, &matProjScreen, &matViewProjScreen})
        savedMatrices.push_back(*m);
    shiftValue = shift;
    shiftActive = true;
    RebuildMatrices();
}

void CBtlCamera::PopProjectionShift()
{
    // Without a pushed shift there is nothing to undo.
    if (savedMatrices.size() < 5) return;
    if (savedMatrices.size() >= 6) {
        const size_t base = savedMatrices.size() - 6;
        // This order must match the one PushProjectionShift saves in.
        D3DXMATRIX* targets[] = {&matView, &matBgView, &matProj, &matScreen, &matProjScreen, &matViewProjScreen};
        for (size_t i = 0; i < 6; ++i) *targets[i] = savedMatrices[base + i];
    }
    savedMatrices.clear();
    shiftValue = 0.0f;
    shiftActive = false;
    RebuildMatrices();
}

// ---- snapshot record ----

namespace {

// Has the same member names as CameraReader, so Visit can run with either. Arguments are non-const
// references because the reader fills them, and ok stays false after the first failure.
struct CameraWriter {
    bytes::ByteWriter& out;
    bool ok = true;
    void i32(int32_t& v) { ok &= out.i32be(v); }
    void i16(int16_t& v) { ok &= out.i16be(v); }
    void u8(bool& v) { ok &= out.u8(v ? 1 : 0); }
    // Floats and matrices keep the host's byte order.
    void raw(void* p, size_t n) { ok &= out.bytes(p, n); }
    void f32(float& v) { raw(&v, sizeof v); }
    void count(size_t& n) { int32_t c = int32_t(n); i32(c); }
    void rng(CRandomGenerator& r)
    {
        uint8_t buf[CRandomGenerator::kStateSize];
        r.SaveState(buf);
        raw(buf, sizeof buf);
    }
    bool reading() const { return false; }
    size_t remaining() const { return SIZE_MAX; }
};

struct CameraReader {
    bytes::ByteReader& in;
    bool ok = true;
    void i32(int32_t& v) { v = in.i32be(); ok &= in.ok(); }
    void i16(int16_t& v) { v = in.i16be(); ok &= in.ok(); }
    void u8(bool& v) { v = in.u8() != 0; ok &= in.ok(); }
    void raw(void* p, size_t n) { ok &= in.bytes(p, n); }
    void f32(float& v) { raw(&v, sizeof v); }
    // A stored count is refused when it is negative or larger than the bytes left could hold.
    void count(size_t& n)
    {
        int32_t c = 0;
        i32(c);
        if (c < 0 || size_t(c) > in.remaining()) {
            ok = false;
            in.fail();
            c = 0;
        }
        n = size_t(c);
    }
    void rng(CRandomGenerator& r)
    {
        uint8_t buf[CRandomGenerator::kStateSize];
        raw(buf, sizeof buf);
        // The generator's state is handed over when its bytes were read in full; a 0 answer counts
        // as a refused image.
        if (ok && r.LoadState(buf, sizeof buf) == 0) ok = false;
    }
    bool reading() const { return true; }
    size_t remaining() const { return in.remaining(); }
};

template <class IO>
void VisitElement(IO& io, CBtlCamera_Element& e)
{
    // The id passes through a signed word, as the streams take int32_t; when writing, the same
    // value is put back.
    int32_t target = int32_t(e.target);
    io.i32(target);
    e.target = ObjectId(target);
    io.i32(e.x);
    io.i32(e.y);
    io.i32(e.third);
    io.f32(e.zoom);
}

template <class IO>
void VisitFocus(IO& io, CBtlFocusCamera_Element& f)
{
    for (int32_t* w : {&f.easeIn, &f.easeOut, &f.state, &f.timer, &f.inFrames, &f.holdFrames, &f.outFrames}) io.i32(*w);
    io.f32(f.progress);
    io.f32(f.weight);
    VisitElement(io, f);
}

} // namespace

// The order of these calls is the image's layout, for saving and loading alike, so a field added
// or moved here changes both and makes earlier images unreadable.
template <class IO>
void CBtlCamera::Visit(IO& io)
{
    io.i32(zoomDirection);
    io.i32(zoomHold);
    int32_t clampWord = clamping ? 1 : 0;
    io.i32(clampWord);
    clamping = clampWord != 0;
    io.i32(lockFlags);
    io.i32(lockTimer);
    io.i32(stageWidth);
    for (float* f : {&fieldOfView, &eyeHeight, &verticalOffset, &halfWidth, &halfHeight, &invHalfWidth,
                     &invHalfHeight, &aspect})
        io.f32(*f);
    size_t pointCount = points.size();
    // The counts are stored here, but the lists themselves come at the very end.
    io.count(pointCount);
    io.f32(shiftValue);
    size_t matrixCount = savedMatrices.size();
    io.count(matrixCount);
    io.u8(shiftActive);
    for (int32_t& q : quakeTable) io.i32(q);
    for (CBtlCamera_Element* e : {&view, &current, &goal, &offset}) VisitElement(io, *e);
    io.rng(random);
    io.i32(shakeIndex);
    // The index is used on the slot array without a further check, so an image with one out of
    // range is refused.
    if (io.reading() && (shakeIndex < 0 || shakeIndex >= int32_t(shake.size()))) io.ok = false;
    for (CAMERA_SHAKE_SLOT& s : shake) {
        io.i32(s.value);
        io.i16(s.time);
        io.i16(s.kind);
        // A negative time never counts down: such a slot would shake for ever.
        if (io.reading() && s.time < 0) io.ok = false;
    }
    VisitFocus(io, focus1);
    VisitFocus(io, focus2);
    VisitFocus(io, focus3);
    for (D3DXMATRIX* m : {&matView, &matBgView, &matProj, &matScreen, &matProjScreen, &matViewProjScreen})
        io.raw(m, sizeof *m);
    io.raw(&eye, sizeof eye);
    for (int32_t& w : eyeWorld) io.i32(w);
    io.raw(&bgEye, sizeof bgEye);
    io.i32(boxMinX);
    io.i32(boxMinY);
    // After a failed read the counts cannot be relied on, so nothing is resized.
    if (!io.ok) return;
    if (io.reading()) {
        // Each count must fit in what is left: 8 bytes a point, 64 a matrix.
        if (pointCount * 8 + matrixCount * sizeof(D3DXMATRIX) > io.remaining()) {
            io.ok = false;
            return;
        }
        points.resize(pointCount);
        savedMatrices.resize(matrixCount);
    }
    for (CAMERA_POINT& p : points) {
        io.i32(p.x);
        io.i32(p.y);
    }
    for (D3DXMATRIX& m : savedMatrices) io.raw(&m, sizeof m);
}

void CBtlCamera::SaveState(bytes::ByteWriter& out) const
{
    CameraWriter io{out};
    // Visit takes the camera as non-const for the reader's sake; with the writer, fields at most
    // get their own values back.
    const_cast<CBtlCamera*>(this)->Visit(io);
}

bool CBtlCamera::LoadState(bytes::ByteReader& in)
{
    // Reading into a copy leaves the camera unchanged when the image is refused, and members
    // outside the image keep their present values.
    CBtlCamera loaded = *this;
    CameraReader io{in};
    loaded.Visit(io);
    if (!io.ok || !in.ok()) return false;
    *this = loaded;
    return true;
}

// ---- the battle's camera ----

void SetTalkCameraOffset(int32_t x, int32_t y)
{
    // The arguments are pixels, turned into world units here. The offset's zoom is left alone, and
    // the change shows at the next matrix rebuild.
    CBtlCamera_Element& offset = GetBattleCamera().offset;
    offset.x = x * 128;
    offset.y = y * 128;
    offset.third = 0;
}
