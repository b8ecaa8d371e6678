/*
 * Keeps the ring of points behind an object's ribbon, moves them each frame and turns them into
 * textured quads. SetLinePrim comes first, since the other two entry points do nothing without a
 * ribbon; SetLinePrimTypeParam may then change the kind and its parameters. StepLinePrim puts the
 * object's position in the head, and Step moves the stored points, stores the head for the
 * trailing kinds and measures the result. BuildStrip relies on those measurements, so it describes
 * the ribbon as the last Step left it.
 */
#include "code/btlfunc/effects/btllineprim.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "code/btlfunc/world/btlglobals.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A range of zero or less gives 0 and takes nothing from the generator.
int32_t Rand(int32_t n)
{
    return n > 0 ? Battle().visualRandom.NextBelow(n) : 0;
}

// A random point at radius r (pixels) around pt, in 1/128 pixel.
void OffsetAtRandomAngle(LINE_POINT& out, const LINE_POINT& pt, int32_t r)
{
    // The circle is cut into 1000 steps. The offset is truncated to whole pixels before scaling:
    // with r 10 and a draw of 125 (an eighth turn), 7.07 becomes 7, so x moves by 896 units. Only
    // x and y are written, so the caller fills the other fields.
    const double a = kTwoPi * Rand(1000) / 1000.0;
    out.x = pt.x + 128 * int32_t(std::sin(a) * r);
    out.y = pt.y + 128 * int32_t(-std::cos(a) * r);
}

// The bolt's step: (0, L, 0) turned about the screen normal by t turns, then tilted about the x
// axis; in 1/128 pixel.
void BoltStep(double t, double length, double tiltDegrees, int32_t& dx, int32_t& dy)
{
    // One turn is 1.0, counted from +y: length 10 at t 0.25 gives dx -1280 and dy 0. The tilt
    // scales the vertical part alone.
    const double a = t * kTwoPi;
    const double x = -length * std::sin(a);
    const double y = length * std::cos(a);
    const double tilt = tiltDegrees * std::numbers::pi / 180.0;
    dx = int32_t(128.0 * x);
    dy = int32_t(128.0 * y * std::cos(tilt));
}

} // namespace

namespace {

// One segment of a ribbon: from the point `back` slots behind the newest to the next older one,
// its extent in pixels. False when either slot is empty (the ribbon ends there).
struct LINE_SEGMENT {
    // Both point into the list's ring, so a segment must not be kept across a Resize or Release.
    const LINE_POINT* a = nullptr;
    const LINE_POINT* b = nullptr;
    float dx = 0.0f, dy = 0.0f, len = 0.0f;
};
bool ReadSegment(const LINE_PRIM_LIST& list, int32_t back, LINE_SEGMENT& seg)
{
    seg.a = list.Point(back);
    seg.b = list.Point(back + 1);
    if (!seg.a || !seg.b) return false;
    seg.dx = float(seg.b->x - seg.a->x) / 128.0f;
    seg.dy = float(seg.b->y - seg.a->y) / 128.0f;
    seg.len = std::sqrt(seg.dx * seg.dx + seg.dy * seg.dy);
    return true;
}

}  // namespace

// The ring keeps its size and old contents; clearing the present flags is what makes Point answer
// null for every slot.
void LINE_PRIM_LIST::Clear()
{
    std::fill(present.begin(), present.end(), uint8_t(0));
    player = CJudraAnimPlayer{};
    head = LINE_POINT{};
    headIndex = pointCount = 0;
    totalLength = 0.0f;
    segmentCount = 0;
    shaped = 0;
    width = 0.0f;
    kind = 0;
    params.fill(0);
    drawType = pattern = parts = drawLayer = uv = wrap = 0;
    data = nullptr;
    textureKind = 0;
    sourceImage = -1;
    blend = 1;
}

// The untextured state is set first, so each early return leaves the strip without a picture.
// Additive blending can come only from the animation frame's first layer; a fixed image keeps
// blend 1.
void LINE_PRIM_LIST::ResolveTexture()
{
    textureKind = 0;
    sourceImage = -1;
    blend = 1;
    if (!data) return;
    if (drawType != 0) {
        if (parts < 0) return;
        sourceImage = parts;
    } else {
        const CJudraFrame* frame = player.GetFrame();
        if (!frame) return;
        const CJudraLayer& first = frame->layers[0];
        if (first.kind != 0 || first.sprite < 0) return;
        sourceImage = first.sprite;
        if (first.blend == 2) blend = 2;
    }
    textureKind = 1;
}

void LINE_PRIM_LIST::Release()
{
    Clear();
    ring.clear();
    present.clear();
}

// Drops all stored points. A request of 0 gives one slot and 300 gives 256, both answering false.
// A ring of one slot never forms a segment, so it draws nothing.
bool LINE_PRIM_LIST::Resize(int32_t delay)
{
    const int32_t n = std::clamp(delay, 1, kMaxDelay);
    ring.assign(size_t(n), LINE_POINT{});
    present.assign(size_t(n), 0);
    headIndex = pointCount = 0;
    return n == delay;
}

void LINE_PRIM_LIST::Push()
{
    const int32_t n = int32_t(ring.size());
    if (n == 0) return;
    // Once the ring is full, the next slot is the oldest point, which is overwritten while the
    // count stays at n.
    headIndex = (headIndex + 1) % n;
    if (!present[size_t(headIndex)]) {
        present[size_t(headIndex)] = 1;
        ++pointCount;
    }
    ring[size_t(headIndex)] = head;
}

const LINE_POINT* LINE_PRIM_LIST::Point(int32_t back) const
{
    const int32_t n = int32_t(ring.size());
    if (n == 0 || back < 0 || back >= n) return nullptr;
    // The remainder of a negative number is negative in C++, hence the second wrap: head index 1,
    // 3 back in a ring of 4 gives -2, then slot 2.
    const size_t i = size_t(((headIndex - back) % n + n) % n);
    return present[i] ? &ring[i] : nullptr;
}

void LINE_PRIM_LIST::SetHead(const LINE_POINT& pt)
{
    const int32_t n = int32_t(ring.size());
    switch (kind) {
    case 1:
        head = pt;
        OffsetAtRandomAngle(head, pt, params[0]);
        // The stored point starts off to the side, and its target is the true position that Step
        // pulls it back to.
        head.tx = pt.x;
        head.ty = pt.y;
        break;
    case 2: {
        head = pt;
        const double a = kTwoPi * Rand(1000) / 1000.0;
        // Here the target fields hold a velocity in 1/128 pixel per step, so a first parameter of
        // 128 drifts one pixel a frame.
        head.tx = int32_t(std::sin(a) * params[0]);
        head.ty = int32_t(-std::cos(a) * params[0]);
        break;
    }
    case 3:
    case 4:
        head = pt;
        // The shape is built at the first feed under kind 3 or 4, from the parameters held at that
        // moment. Afterwards it stays where it was built, and parameters 0 to 2 no longer affect
        // it.
        if (shaped || n == 0) break;
        std::fill(ring.begin(), ring.end(), pt);
        std::fill(present.begin(), present.end(), uint8_t(1));
        pointCount = n;
        headIndex = 0;
        if (kind == 3) {
            // Directions are given in 1/10000 turn, so 2500 is a quarter turn; a negative value
            // picks one at random.
            const double first = params[1] < 0 ? Rand(10000) / 10000.0 : params[1] / 10000.0;
            const double tilt = Rand(2500) - 0.125;
            const int32_t jitter = params[2];
            const double length = params[0];
            // Each point aims at the next one; the two halves leave pt in opposite directions.
            auto build = [&](int32_t from, int32_t to, int32_t dir, double t) {
                LINE_POINT at = pt;
                for (int32_t i = from;; i += dir) {
                    // The change adds up from point to point, so the bolt wanders. A jitter of
                    // 1000 turns each step by -500 to 499 parts, about 18 degrees either way.
                    if (jitter > 0) t += (Rand(jitter) - jitter / 2) / 10000.0;
                    int32_t dx = 0, dy = 0;
                    BoltStep(t, length, tilt, dx, dy);
                    LINE_POINT& p = ring[size_t(i)];
                    p = at;
                    p.tx = at.x + dx;
                    p.ty = at.y + dy;
                    at.x += dx;
                    at.y += dy;
                    if (i == to) break;
                }
            };
            // With 8 slots, the first half fills slots 4 to 7 starting at pt itself, and the
            // second fills 3 down to 0. The ring order therefore runs through the bolt from end to
            // end.
            const int32_t m = n / 2;
            build(m, n - 1, 1, first);
            if (m > 0) {
                // The lower half starts one step out from pt.
                double t = first - 0.5;
                LINE_POINT at = pt;
                for (int32_t i = m - 1; i >= 0; --i) {
                    if (jitter > 0) t += (Rand(jitter) - jitter / 2) / 10000.0;
                    int32_t dx = 0, dy = 0;
                    BoltStep(t, length, tilt, dx, dy);
                    at.x += dx;
                    at.y += dy;
                    LINE_POINT& p = ring[size_t(i)];
                    p = at;
                    p.tx = at.x + dx;
                    p.ty = at.y + dy;
                }
            }
        } else {
            const double t = params[1] < 0 ? Rand(10000) / 10000.0 : params[1] / 10000.0;
            const double sx = std::sin(t * kTwoPi) * params[0] * 128.0;
            const double sy = -std::cos(t * kTwoPi) * params[0] * 128.0;
            // The points are spaced params[0] pixels apart around pt: 5 slots at 10 pixels lie at
            // -20, -10, 0, 10 and 20. The target is taken before the random offset, so it stays on
            // the line.
            for (int32_t i = 0; i < n; ++i) {
                LINE_POINT& p = ring[size_t(i)];
                p = pt;
                p.x += int32_t((i - n / 2) * sx);
                p.y += int32_t((i - n / 2) * sy);
                p.tx = p.x;
                p.ty = p.y;
                const LINE_POINT on = p;
                OffsetAtRandomAngle(p, on, params[0]);
            }
        }
        shaped = 1;
        // Makes the last slot the newest, so walking back visits the slots in descending order
        // down to 0.
        headIndex = n - 1;
        break;
    default:
        head = pt;
        break;
    }
}

void LINE_PRIM_LIST::Step()
{
    if (data && drawType == 0) {
        CJudraAnimStep step;
        player.Step(step);
    }
    ResolveTexture();
    // Every point in use except the oldest moves by its kind.
    for (int32_t back = 0; back < pointCount - 1; ++back) {
        // Point is a const lookup, but the ring belongs to this non-const list, so writing through
        // the result is allowed.
        LINE_POINT* p = const_cast<LINE_POINT*>(Point(back));
        if (!p) continue;
        switch (kind) {
        case 1:
            if (params[1] >= 2) {
                // Integer division closes a fixed share of the gap: 1280 units with a divisor of 4
                // becomes 960, then 720. It stops once the gap is smaller than the divisor.
                p->x += (p->tx - p->x) / params[1];
                p->y += (p->ty - p->y) / params[1];
            }
            break;
        case 2:
            p->x += p->tx;
            p->y += p->ty;
            break;
        case 3:
        case 4: {
            // A missing or small divisor counts as 2, which halves the gap each frame.
            const int32_t d = std::max(params[3], 2);
            p->x += (p->tx - p->x) / d;
            p->y += (p->ty - p->y) / d;
            break;
        }
        default:
            break;
        }
    }
    // Pushed after the movement, so a new point is first drawn exactly where the head was. The
    // built shapes already fill their ring, and a push would overwrite their points.
    if (kind != 3 && kind != 4) Push();
    totalLength = 0.0f;
    segmentCount = 0;
    for (int32_t back = 0; back + 1 < pointCount; ++back) {
        LINE_SEGMENT seg;
        if (!ReadSegment(*this, back, seg)) break;
        totalLength += seg.len;
        // Shorter segments add to the length but are not counted, matching BuildStrip, which makes
        // no quad for them.
        if (seg.len >= 1.0f) ++segmentCount;
    }
}

std::vector<LINE_QUAD> LINE_PRIM_LIST::BuildStrip(float zoom, float span) const
{
    std::vector<LINE_QUAD> quads;
    if (segmentCount == 0 || totalLength < 1.0f) return quads;
    float u = 0.0f;
    bool haveSide = false;
    float lastSx = 0.0f, lastSy = 0.0f;
    for (int32_t back = 0; back + 1 < pointCount; ++back) {
        LINE_SEGMENT seg;
        if (!ReadSegment(*this, back, seg)) break;
        const LINE_POINT* a = seg.a;
        const LINE_POINT* b = seg.b;
        const float dx = seg.dx, dy = seg.dy, len = seg.len;
        float advance = 0.0f;
        // Wrap 2 gives every segment the same step, short ones included: 5 points and a span of
        // 100 advance 20 each and end at 80. Wrap 1 advances by length. Otherwise the counted
        // segments share the whole span equally.
        if (wrap == 2) advance = span / float(pointCount);
        else if (wrap == 1) advance = len * span / totalLength;
        else advance = span / float(segmentCount);
        if (len < 1.0f) {
            if (wrap == 2) u += advance;
            continue;
        }
        // The side vector: the unit perpendicular times the width, in 1/128 pixel. A segment's
        // start edge is the previous segment's end edge, so the joints are shared.
        const float sx = dy / len * width * zoom * 128.0f, sy = -dx / len * width * zoom * 128.0f;
        const float startSx = haveSide ? lastSx : sx, startSy = haveSide ? lastSy : sy;
        LINE_QUAD q;
        q.corners = {float(a->x) - startSx, float(a->y) - startSy, float(a->x) + startSx, float(a->y) + startSy,
                     float(b->x) - sx,      float(b->y) - sy,      float(b->x) + sx,      float(b->y) + sy};
        q.u0 = u;
        u += advance;
        q.u1 = u;
        quads.push_back(q);
        lastSx = sx;
        lastSy = sy;
        haveSide = true;
    }
    return quads;
}

// Order matters here: the ring must be sized and the kind set before SetHead, which may fill the
// ring, and the player must have stepped before ResolveTexture reads its frame.
void SetLinePrim(CHARA_DATA& o, const LINE_PRIM_SETTINGS& s)
{
    if (o.ribbon) o.ribbon->Release();
    else o.ribbon = std::make_unique<LINE_PRIM_LIST>();
    LINE_PRIM_LIST& l = *o.ribbon;
    l.Clear();
    if (!l.Resize(s.delay)) {
        // An empty ring would be indexed, and a huge one costs memory every frame.
        Battle().Services().core->WriteBattleLogLine(
            "ribbon delay " + std::to_string(s.delay) + " out of range: held at " + std::to_string(l.ring.size()), false);
    }
    l.wrap = s.wrap;
    l.uv = s.uv;
    l.kind = s.type;
    l.drawType = s.drawType;
    l.width = s.width;
    l.pattern = s.pattern;
    l.parts = s.parts;
    l.data = o.patternTable ? o.patternTable : o.player.data;
    if (l.data && s.drawType == 0) {
        l.player.data = l.data;
        l.player.pattern = s.pattern;
        l.player.frame = 0;
        CJudraAnimStep step;
        l.player.Step(step);
    }
    l.ResolveTexture();
    LINE_POINT pt;
    pt.x = chara::WorldX(o);
    pt.y = chara::WorldY(o);
    // For the trailing kinds this sets the head but stores no point, so a first quad needs at
    // least two calls of StepLinePrim.
    l.SetHead(pt);
}

// Keeps the points already stored; values past the fifth are ignored. A kind without a case of its
// own behaves as a plain trail.
int SetLinePrimTypeParam(CHARA_DATA& o, int32_t type, const std::vector<int32_t>& params)
{
    if (!o.ribbon) return 0;
    if (type >= 0) o.ribbon->kind = type;
    for (size_t i = 0; i < params.size() && i < o.ribbon->params.size(); ++i) o.ribbon->params[i] = params[i];
    return 1;
}

void StepLinePrim(CHARA_DATA& o)
{
    if (!o.ribbon) return;
    LINE_POINT pt;
    pt.x = chara::WorldX(o);
    pt.y = chara::WorldY(o);
    // The head must be set before the step, because Step is what pushes it into the ring.
    o.ribbon->SetHead(pt);
    o.ribbon->Step();
}
