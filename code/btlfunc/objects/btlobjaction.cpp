/*
 * Carries out the numbered actions that effect data attaches to an object: turning, motion,
 * placement, healing, camera work and flags. ExecObjectAction picks a helper by the action number
 * and hands it the raw parameter array, whose meaning differs from action to action. Many helpers
 * work on the object's root, found through RootOrSelf, instead of on the object itself. State
 * outside the object is reached through Battle(), including the random source, the camera and the
 * object lists. The angle, health and push-box functions after the helpers are also open to other
 * code.
 */
#include "code/btlfunc/objects/btlobjaction.h"

#include <cmath>
#include <cstdlib>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kPiApprox = 3.1415f;

// Takes the next number of the battle's shared random source, so adding, dropping or reordering
// draws changes what later callers get.
int32_t Draw()
{
    return Battle().random.Next();
}

// Keeps the low sixteen bits with their sign, so 40000 becomes -25536. The accelerations cut this
// way wrap instead of saturating.
int32_t Cut16(int32_t v)
{
    return int32_t(int16_t(uint16_t(uint32_t(v))));
}

// Flips the facing unconditionally and mirrors both input records with it. Callers that also need
// the speed limit and owned effects turned must run FacingFollowUp themselves.
void TurnAround(CHARA_DATA& o)
{
    o.facing = o.requestedFacing = o.facing ? 0 : 1;
    o.input.MirrorDirections();
    o.rawInput.MirrorDirections();
    o.framesSinceTurn = 0;
}

// Negates the limit rather than deriving it from the facing, so it must run exactly once per real
// turn; a second run would undo the first.
void FacingFollowUp(CHARA_DATA& o)
{
    o.vxLimit = int16_t(-o.vxLimit);
    SetOwnedEffectsFacing(o);
}

void SetFacingWithFollowUp(CHARA_DATA& o, int facing)
{
    // The follow-up depends on SetFacing's result, which keeps the limit's sign unchanged when
    // SetFacing returns false.
    if (chara::SetFacing(o, facing, true)) FacingFollowUp(o);
}

void Facing(CHARA_DATA& o, const int32_t* op)
{
    switch (op[0]) {
    case 0: TurnAround(o); FacingFollowUp(o); break;
    case 1: {
        if (CHARA_DATA* e = FindNearestEnemy(o, 0, 0)) {
            // The point compared against lies op[2] * 256 from the enemy, on the side the enemy
            // faces. Facing 1 looks toward smaller X, hence the minus sign and the test x > p
            // below.
            const int32_t p = chara::WorldX(*e) + (e->facing == 1 ? -op[2] : op[2]) * 256;
            const int32_t x = chara::WorldX(o);
            if (x > p) o.requestedFacing = 1;
            else if (x < p) o.requestedFacing = 0;
            else o.requestedFacing = o.facing;
        }
        // Reached without an enemy too; the request already stored in the object is then the one
        // applied.
        o.enemyFacing = o.requestedFacing;
        SetFacingWithFollowUp(o, o.requestedFacing);
        break;
    }
    case 2:
    case 3: {
        // Turns the object only while the current input holds a direction from the matching group:
        // 1, 4 or 7 for action 2, and 3, 6 or 9 for action 3.
        const uint32_t d = CHARA_INPUT::Direction(o.input.current);
        const bool match = op[0] == 2 ? (d == 1 || d == 4 || d == 7) : (d == 3 || d == 6 || d == 9);
        if (!match) break;
        TurnAround(o);
        // With op[1] at 0 the linked object turns as well, but FacingFollowUp runs for this object
        // alone.
        if (op[1] == 0) {
            if (CHARA_DATA* held = ResolveObject(o.linked)) TurnAround(*held);
        }
        FacingFollowUp(o);
        break;
    }
    case 4: SetFacingWithFollowUp(o, 0); break;
    case 5: SetFacingWithFollowUp(o, 1); break;
    case 6: SetFacingWithFollowUp(o, Draw() % 2); break;
    // Copies the root's facing directly, without FacingFollowUp, so vxLimit keeps its sign here.
    case 7: chara::SetFacing(o, RootOrSelf(o).facing, true); break;
    default: break;
    }
}

void MotionSetup(CHARA_DATA& o, const int32_t* op)
{
    BTLVECTOR& m = o.ownMotion;
    switch (op[11]) {
    case 0: {
        int32_t v = op[0];
        // Equal bounds skip the draw, which would otherwise divide by zero. With op[1] the larger,
        // the remainder stays below the difference, so op[1] itself is not reached.
        if (op[1] != op[0]) v = op[0] + Draw() % (op[1] - op[0]);
        int32_t a = op[2];
        if (op[3] != op[2]) a = Cut16(op[2] + Draw() % (op[3] - op[2]));
        // Sets one axis and leaves the other as it was. X values are written for facing 0 and
        // negated for facing 1; Y values are not mirrored.
        if (op[4] != 0) {
            m.vy = v;
            m.ay = a;
        } else {
            m.vx = v;
            m.ax = a;
            if (o.facing == 1) {
                m.vx = -m.vx;
                m.ax = -m.ax;
            }
        }
        break;
    }
    case 1: {
        int32_t a = op[3];
        if (op[4] != 0) a += Draw() % op[4];
        // Angles are ten-thousandths of a turn, with 0 toward negative Y and 2500 toward positive
        // X. Facing 1 mirrors them: 2500 becomes 7500, so a speed of 1000 gives vx -1000 instead
        // of 1000.
        if (o.facing == 1 && a != 0) a = 10000 - a;
        int32_t s = op[0];
        if (op[1] != 0) s += Draw() % op[1];
        const double t = 2 * 3.14159265 * a / 10000;
        m.vx = int32_t(float(std::sin(t) * s));
        m.vy = int32_t(float(-std::cos(t) * s));
        int32_t k = op[2];
        // Mode 1 derives a braking acceleration from the speed: s = 1000 and op[2] = 10 give k =
        // -100, against the motion. A zero op[2] takes s itself, which avoids the division.
        if (op[5] == 1) k = op[2] != 0 ? -(s / op[2]) : s;
        m.ax = Cut16(int32_t(float(std::sin(t) * k)));
        m.ay = Cut16(int32_t(float(-std::cos(t) * k)));
        break;
    }
    case 2: {
        const int32_t n = op[0], g = op[1];
        // Fewer than two steps or a non-positive acceleration leaves the motion untouched.
        if (n < 2 || g <= 0) break;
        // For an even n this is 1 + 2 + ... + n, the multiples of g gathered over n steps: n = 4
        // gives 5 * 2 = 10. The 64-bit type keeps the products below from overflowing.
        const int64_t S = (n % 2 == 0) ? int64_t(n + 1) * (n / 2) : int64_t(n / 2) * (n + 2);
        CHARA_DATA& root = RootOrSelf(o);
        m.vy = int32_t((int64_t(op[2]) * 128 + root.posY - S * g - o.posY) / n);
        m.vx = int32_t((int64_t(root.posX) - o.posX) / n);
        m.ax = 0;
        m.ay = g;
        break;
    }
    default: break;
    }
}

void Homing(CHARA_DATA& o, const int32_t* op)
{
    CHARA_DATA& root = RootOrSelf(o);
    // Prefers the object the root last hit, provided it is still its side's active player;
    // otherwise the first active enemy fighter is taken. With neither, the motion is left alone.
    CHARA_DATA* target = ResolveObject(root.lastHit);
    if (target && !IsSideActivePlayer(*target)) target = nullptr;
    if (!target) target = FirstActiveEnemyFighter(o);
    if (!target) return;
    const int32_t dx = (target->posX - o.posX) >> 2;
    // Aims 4096 position units toward smaller Y than the target's origin, which is 32 in the units
    // that Placement multiplies by 128.
    const int32_t dy = (target->posY - o.posY - 4096) >> 2;
    const float a = AngleOf(dx, dy) * kDegToRad;
    // Adds to the present velocity instead of replacing it, so repeated calls bend the path
    // gradually. The accelerations are dropped so they no longer act on it.
    o.ownMotion.vx += int32_t(float(op[1]) * std::cos(a));
    o.ownMotion.vy += int32_t(float(op[1]) * std::sin(a));
    o.ownMotion.ax = o.ownMotion.ay = 0;
    if (op[2] != 0) chara::ApplyFrameStart(o);
}

// Only push-box clipping is optional here; a zero op[10] lets the move pass through other objects'
// boxes.
int32_t Clipped(CHARA_DATA& t, int32_t m, const int32_t* op)
{
    return op[10] != 0 ? ClipMoveByPushBoxes(t, m) : m;
}

void Placement(CHARA_DATA& o, const int32_t* op)
{
    CBattleWorld& w = Battle();
    CHARA_DATA& root = RootOrSelf(o);
    switch (op[11]) {
    case 0: {
        // Bit 0x2 moves the root to this object and ends the action. Bits 0x4 and 0x8 keep X and Y
        // respectively, 0x10 ignores the facing, and 0x1 measures from the spawn target.
        const int32_t f = op[4];
        if (f & 0x2) {
            if (!(f & 0x4)) root.posX = o.posX;
            if (!(f & 0x8)) root.posY = o.posY;
            break;
        }
        CHARA_DATA& T = op[3] == 1 ? o : root;
        const int32_t d = ((f & 0x10) || T.facing == 0) ? 1 : -1;
        const int32_t dx = op[0] * 128, dy = op[1] * 128;
        if (f & 0x1) {
            int32_t distance = 0;
            // If no target is found, the offsets below are applied to the present position
            // instead.
            if (CHARA_DATA* E = GetSpawnTarget(T, distance)) {
                if (!(f & 0x4)) T.posX = chara::WorldX(*E);
                if (!(f & 0x8)) T.posY = 0;
            }
            if (!(f & 0x4)) T.posX += Clipped(T, d * dx, op);
            if (!(f & 0x8)) T.posY += dy;
        } else if (op[2] == 0) {
            if (!(f & 0x4)) T.posX += Clipped(T, d * dx, op);
            if (!(f & 0x8)) T.posY += dy;
        } else {
            if (!(f & 0x4)) {
                // X is a camera-relative goal here, turned into a distance so that it can be
                // clipped like the other moves. With view.x at 1000, op[0] at 10 and facing 0,
                // targetX is 1000 - 1280 = -280.
                const int32_t targetX = w.camera.view.x - d * dx;
                T.posX += Clipped(T, targetX - T.posX, op);
            }
            if (!(f & 0x8)) T.posY = dy;
        }
        break;
    }
    case 1:
        w.camera.Reset();
        o.posX = op[0] * 128;
        o.posY = op[1] * 128;
        if ((op[2] & 1) && root.facing == 1) o.posX = -op[0] * 128;
        break;
    case 2: {
        CHARA_DATA* P = ResolveObject(o.parent);
        // An object whose parent is gone is placed relative to its root.
        if (!P) P = &root;
        o.posX = chara::WorldX(*P) + (P->facing == 1 ? -op[0] : op[0]) * 128;
        o.posY = chara::WorldY(*P) + op[1] * 128;
        break;
    }
    case 3: {
        const int32_t L = w.camera.StageLimit();
        const int32_t x = chara::WorldX(o);
        if (x >= L) o.posX = L;
        else if (x < -L) o.posX = -L;
        break;
    }
    default: break;
    }
}

// Changes the health and gauge of the object found touching this one, not of this one. A negative
// op[1] takes health away; the 64-bit sum is clamped to 0 and that object's maximum.
void HealTouching(CHARA_DATA& o, const int32_t* op)
{
    if (Battle().roundFlow.DamageLocked()) return;
    CHARA_DATA* q = FindTouchingObject(o, 3, 2, op[0], 1, 0);
    if (!q) return;
    if (op[1] != 0) q->health = std::clamp<int64_t>(int64_t(q->health) + op[1], 0, GetMaxHp(*q));
    if (op[2] != 0) AddSpGauge(*q, op[2], true);
}

void Regain(CHARA_DATA& o, const int32_t* op)
{
    const CBattleWorld& w = Battle();
    if (!IsFightInProgress() || w.roundFlow.koDelay) return;
    CHARA_DATA& root = RootOrSelf(o);
    if (root.held) return;
    if (op[0] != 0) {
        // Health climbs no further than the recoverable amount: 900 plus 300 with 1000 recoverable
        // gives 1000. At or above that amount nothing is added, but the maximum below still
        // applies.
        if (root.health < root.recoverableHealth)
            root.health = int32_t(std::clamp<int64_t>(int64_t(root.health) + op[0], 0, root.recoverableHealth));
        root.health = std::min(root.health, GetMaxHp(root));
    }
    if (op[1] != 0) AddSpGauge(root, op[1], true);
}

void MotionByDegrees(CHARA_DATA& o, const int32_t* op)
{
    CBattleWorld& w = Battle();
    BTLVECTOR& m = o.ownMotion;
    if (op[11] == 0) {
        int32_t a = op[0];
        if (op[1] != 0) a = (op[0] + Draw() % op[1]) % 360;
        if (o.facing == 1) {
            // Mirrors about the vertical axis: 30 becomes 150, while 270 becomes -90 and is
            // wrapped back to 270. Here 0 degrees points along X, unlike the turn fractions used
            // in MotionSetup.
            a = 180 - a;
            if (a < 0) a += 360;
        }
        int32_t s = op[2];
        // A range of -1 would divide by zero: such a speed range makes no draw.
        if (op[3] != 0 && op[3] != -1) s = op[2] + Draw() % (op[3] + 1);
        const float r = float(a) * kDegToRad;
        m.vy = int32_t(std::sin(r) * float(s));
        m.vx = int32_t(std::cos(r) * float(s));
    } else if (op[11] == 1) {
        // Sets the velocity to the whole distance to a point given relative to the camera view,
        // then splits it over op[2] steps. The integer division drops the remainder: 1000 over 3
        // gives 333.
        m.vx = op[0] * 128 + w.camera.view.x - o.posX;
        m.vy = op[1] * 128 + w.camera.view.y - o.posY;
        m.ax = m.ay = 0;
        if (op[2] > 1) {
            m.vx /= op[2];
            m.vy /= op[2];
        }
    }
}

void StartCorrection(CHARA_DATA& o, const int32_t* op, bool ownSide)
{
    const CHARA_DATA& sideOf = ownSide ? o : RootOrSelf(o);
    SideComboSummary(sideOf).ApplyRate(op[0], op[1], 0, 1);
}

void PatternVariable(CHARA_DATA& o, const int32_t* op)
{
    // The tens digit of op[2] chooses whose side to look up, the root's for 0 and the object's own
    // otherwise. The units digit chooses set or add, so 11 adds through the object's own side.
    CHARA_DATA* F = GetSideActivePlayer(op[2] / 10 == 0 ? &RootOrSelf(o) : &o);
    if (!F) return;
    // Variable numbers come from data: one outside 0..19 changes nothing.
    switch (op[2] % 10) {
    case 0: F->SetPatternVariable(op[0], op[1]); break;
    case 1: F->SetPatternVariable(op[0], F->GetPatternVariable(op[0]) + op[1]); break;
    default: break;
    }
}

// Parks the current motion in decayMotion[1] or brings it back. Restoring leaves the parked copy
// in place, so it can be restored again.
void SavedMotion(CHARA_DATA& o, const int32_t* op)
{
    BTLVECTOR& saved = o.decayMotion[1];
    BTLVECTOR& m = o.ownMotion;
    if (op[0] == 0) {
        saved = m;
        if (op[1] != 0) m = BTLVECTOR{};
        if (op[2] != 0 && m.vx <= 0 && m.ay <= 0) saved.ay = op[2];
    } else if (op[0] == 1) {
        m = saved;
    }
}

void HandOverX(CHARA_DATA& o, const int32_t* op)
{
    // A zero divisor counts as 1. With vx = 1000 and op[0] = 10 the handed-over motion slows by
    // 100.
    const int32_t d = op[0] != 0 ? op[0] : 1;
    BTLVECTOR& m = o.ownMotion;
    BTLVECTOR& decay = o.decayMotion[0];
    decay = BTLVECTOR{};
    decay.vx = m.vx;
    decay.ax = -(m.vx / d);
    decay.curX = m.curX;
    // Cleared after the copy, so the same horizontal motion is not held in both records.
    m.vx = m.ax = m.curX = 0;
}

void VelocityFromAngle(CHARA_DATA& o, const int32_t* op)
{
    const float s = float(op[0]) / 128.0f;
    double a = double(o.angle[2]) / 10000.0;
    // Facing 1 mirrors the turn fraction. For facing 0, angle 2500 and op[0] = 1280 give vx = 1280
    // and vy = 0.
    if (o.facing == 1) a = 1 - a;
    const double t = 2 * 3.14159265 * a;
    o.ownMotion.vx = int32_t(float(std::sin(t) * s) * 128.0f);
    o.ownMotion.vy = int32_t(float(-std::cos(t) * s) * 128.0f);
}

void SteerToSiblingBox(CHARA_DATA& o, const int32_t* op)
{
    CBattleWorld& w = Battle();
    CHARA_DATA& root = RootOrSelf(o);
    const int slot = op[0] + 9;
    int cursor = 0;
    const CJudraBox* box = nullptr;
    PL_EFFECT* found = nullptr;
    while (PL_EFFECT* e = w.effectList.NextEffect(cursor)) {
        CHARA_DATA* eRoot = ResolveObject(e->owner);
        // Siblings are effects whose root is the same as this object's; an effect without a live
        // owner counts as its own root. The search stops at the first one with a box in the wanted
        // slot.
        if ((eRoot ? eRoot : e) != &root || !e->currentFrame) continue;
        if (slot < 0 || slot >= e->currentFrame->BodyBoxCount()) continue;
        if ((box = e->currentFrame->bodySlots[size_t(slot)])) {
            found = e;
            break;
        }
    }
    if (!found) return;
    const WORLD_RECT r = BoxToWorldRect(*found, box->x1, box->y1, box->x2, box->y2);
    const int32_t d = op[1] != 0 ? op[1] : 1;
    // Velocity and current step are set together to the distance to the box's left or top edge
    // divided by d. Bits 1 and 2 of op[4] leave X or Y alone.
    if (!(op[4] & 1)) o.ownMotion.vx = o.ownMotion.curX = (r.left - o.posX) / d;
    if (!(op[4] & 2)) o.ownMotion.vy = o.ownMotion.curY = (r.top - o.posY) / d;
    // TurnFractionOf measures angles the way VelocityFromAngle reads them, so the stored angle
    // points at the box corner.
    if (op[4] & 4) o.angle[2] = int32_t(TurnFractionOf(r.left - o.posX, r.top - o.posY) * 10000.0f);
}

void CameraShift(CHARA_DATA& o, const int32_t* op)
{
    // In op[10], bit 1 enables X, bit 2 enables Y and bit 4 keeps X from being mirrored by facing.
    // op[11] chooses between replacing the shift (0) and adding to it (1).
    if (op[10] & 1) {
        int32_t v = op[0];
        if (o.facing == 1 && !(op[10] & 4)) v = -v;
        if (op[11] == 0) o.cameraShiftX = v;
        else if (op[11] == 1) o.cameraShiftX += v;
    }
    if (op[10] & 2) {
        if (op[11] == 0) o.cameraShiftY = op[1];
        else if (op[11] == 1) o.cameraShiftY += op[1];
    }
}

void CameraFocus(CHARA_DATA& o, const int32_t* op)
{
    CAMERA_FOCUS_REQUEST r;
    r.inFrames = op[2];
    r.holdFrames = op[3];
    r.outFrames = op[4];
    // A zero op[6] focuses on a point offset from the object, with zoom in ten-thousandths: 15000
    // is 1.5. Otherwise X and Y carry the keep value and the zoom is 0.
    if (op[6] == 0) {
        r.x = o.posX + op[0] * 128;
        r.y = o.posY + op[1] * 128;
        r.zoom = float(op[5]) / 10000.0f;
    } else {
        r.x = r.y = kCameraKeepValue;
        r.zoom = 0.0f;
    }
    Battle().camera.SetFocus(r);
}

} // namespace

// Falls back to the object itself when its owner does not resolve, so callers need no null check.
CHARA_DATA& RootOrSelf(CHARA_DATA& o)
{
    CHARA_DATA* r = ResolveObject(o.owner);
    return r ? *r : o;
}

// The lowest slot wins when several enemies qualify; null means there is none, and callers must
// test for it.
CHARA_DATA* FirstActiveEnemyFighter(const CHARA_DATA& o)
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& f = w.Player(slot);
        if (f.IsActive() && IsSideActivePlayer(f) && f.side != o.side) return &f;
    }
    return nullptr;
}

// Returns a reference to one shared flag, so a value written by action 302 stays until something
// writes it again.
int32_t& FadeLayerRenderFlag()
{
    static int32_t flag = 0;
    return flag;
}

float AngleOf(int32_t dx, int32_t dy)
{
    if (dy == 0) return dx >= 0 ? 0.0f : 180.0f;
    if (dx == 0) return dy > 0 ? 90.0f : 270.0f;
    const float fx = float(dx), fy = float(dy);
    const float len = std::sqrt(fx * fx + fy * fy);
    // The arctangent covers only half a turn, so the signs of h and dy pick the quadrant below.
    // For (1, 1), h is about 0.125, giving 45 degrees; for (-1, 1) it is -0.125, and adding 0.5
    // gives 135.
    const float h = std::atan((fy / len) / (fx / len)) / kPiApprox * 0.5f;
    if (h >= 0 && dy >= 0) return 360.0f * h;
    if ((h >= 0 && dy < 0) || (h < 0 && dy >= 0)) return 360.0f * (h + 0.5f);
    return 360.0f * (h + 1.0f);
}

float TurnFractionOf(int32_t dx, int32_t dy)
{
    if (dx == 0) return dy <= 0 ? 0.0f : 0.5f;
    if (dy == 0) return dx > 0 ? 0.25f : 0.75f;
    const float fx = float(dx), fy = float(dy);
    const float len = std::sqrt(fx * fx + fy * fy);
    // The arccosine cannot tell the sign of dy, so a negative dy is reflected. The quarter turn
    // then moves zero from positive X to negative Y: (1, -1) gives 0.125, 0.875, 1.125 and finally
    // 0.125.
    const float c = std::acos(fx / len) / kPiApprox * 0.5f;
    const float t = (dy < 0 ? 1.0f - c : c) + 0.25f;
    return t >= 1.0f ? t - 1.0f : t;
}

int32_t GetMaxHp(const CHARA_DATA& o)
{
    const CHARA_DEFINITION* def = o.GetCharaDef();
    // An object without a definition is given a maximum of 10000.
    if (!def) return 10000;
    int64_t sum = 0;
    for (int32_t part : HealthGaugeOf(*def).parts) sum += part;
    return int32_t(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

void ClampHealth(CHARA_DATA& o)
{
    o.health = std::max(o.health, 0);
    o.recoverableHealth = std::max(o.recoverableHealth, 0);
    if (!o.GetCharaDef()) return;
    const int32_t T = GetMaxHp(o);
    // Caps come before the last line so that raising the recoverable amount to the health cannot
    // exceed the maximum. The result keeps health <= recoverableHealth <= T; without a definition
    // only the lower bounds are enforced.
    o.health = std::min(o.health, T);
    o.recoverableHealth = std::min(o.recoverableHealth, T);
    o.recoverableHealth = std::max(o.recoverableHealth, o.health);
}

void StartRegenDelay(CHARA_DATA& o)
{
    if (const CHARA_DEFINITION* def = o.GetCharaDef()) o.regenDelay = def->regenDelay;
}

int32_t ClipMoveByPushBoxes(CHARA_DATA& o, int32_t dx)
{
    const int32_t b = dx / 1280;
    // Moves shorter than 1280 units are returned unclipped.
    if (b == 0) return dx;
    // Keeps each step below 1280 units until the cap of 64 makes them longer. For dx = 2560, n is
    // 3 and the overlap tests fall at 853 and 1706.
    const int32_t n = std::min(std::abs(b) + 1, 64);
    const CJudraFrame* f = o.currentFrame;
    if (!f || !IsPushSolid(o) || f->BodyBoxCount() < 1 || !f->bodySlots[0]) return dx;
    const CJudraBox& pb = *f->bodySlots[0];
    const WORLD_RECT A = BoxToWorldRect(o, pb.x1, pb.y1, pb.x2, pb.y2);
    const float step = float(dx) / float(n);
    auto refX = [](const CHARA_DATA& c) { return c.posX + c.baseX + c.ownMotion.vx + c.decayMotion[2].vx; };
    CBattleWorld& w = Battle();
    float sum = 0.0f;
    for (int32_t i = 1; i < n; ++i) {
        sum += step;
        int32_t s = int32_t(sum);
        for (int k = 0; k < w.charaList.count; ++k) {
            CHARA_DATA* r = w.charaList.Valid(k);
            if (!r || r == &o || !r->currentFrame || !CanPushAgainst(o, *r)) continue;
            if (r->currentFrame->BodyBoxCount() < 1 || !r->currentFrame->bodySlots[0]) continue;
            const CJudraBox& rb = *r->currentFrame->bodySlots[0];
            const WORLD_RECT B = BoxToWorldRect(*r, rb.x1, rb.y1, rb.x2, rb.y2);
            if (!(A.top < B.bottom && A.bottom > B.top && A.right + s > B.left && A.left + s < B.right)) continue;
            // The first overlap does not end the move at once: it advances step by step while this
            // object's reference X has not passed the other's, and returns the last distance that
            // fits.
            float more = sum;
            for (int32_t j = i + 1; j < n; ++j) {
                more += step;
                const int32_t t = int32_t(more);
                if (dx > 0 ? refX(o) + t > refX(*r) : refX(o) + t < refX(*r)) break;
                s = t;
            }
            return s;
        }
    }
    return dx;
}

// Unknown action numbers do nothing, and the result is 1 in every case.
int ExecObjectAction(CHARA_DATA& o, const CJudraEffect& c)
{
    CBattleWorld& w = Battle();
    const int32_t* op = c.params;
    CHARA_DATA& root = RootOrSelf(o);
    switch (c.number) {
    case 1:
        if (op[0] != 0) w.camera.SetQuake(op[0], 0, 0);
        if (op[3] & 0xffff) w.slowMotion.Add({-1, int32_t(op[3] & 0xffff), 4000, 0, 0, 0}, 0);
        if (op[4] != 0) w.camera.SetQuake(op[0], 1, 0);
        break;
    case 2:
        o.invincibility[0] = uint8_t(op[0]);
        o.invincibility[1] = uint8_t(op[1]);
        break;
    case 4: Regain(o, op); break;
    case 5: Facing(o, op); break;
    case 6: MotionSetup(o, op); break;
    case 8: Homing(o, op); break;
    case 9: root.inputLock = op[0] != 0 ? 1 : 0; break;
    case 11:
        // The stop is added only for a fighter root, with op[1] as the on switch and op[0] as the
        // value passed on.
        if (root.IsFighter() && op[1] != 0) w.stopList.AddFullStop(op[0]);
        break;
    case 12: Placement(o, op); break;
    case 14: HealTouching(o, op); break;
    case 15: w.Services().sound->SetMusicStreamVolume(op[0] != 0); break;
    case 16: MotionByDegrees(o, op); break;
    case 19: StartCorrection(o, op, false); break;
    case 112: StartCorrection(o, op, true); break;
    case 21: w.camera.current.CopyFrom(w.camera.goal); break;
    case 22: {
        int32_t v = op[0];
        // The random part is drawn only for a non-zero range. Scales divide the result by 10000,
        // while selector 10 stores it undivided as the angle.
        if (op[1] != 0) v += w.random.NextBelow(op[1]);
        const float f = float(v) / 10000.0f;
        switch (op[5]) {
        case 0: o.scaleX = f; break;
        case 1: o.scaleY = f; break;
        case 2: o.scaleX = o.scaleY = f; break;
        case 10: o.angle[2] = v; break;
        default: break;
        }
        break;
    }
    // Adding wraps within a byte, so 250 plus 10 gives 4, whereas the subtraction in 103 stops at
    // 0.
    case 102: o.perMoveFlags[18] = uint8_t(o.perMoveFlags[18] + uint8_t(op[0])); break;
    case 103: o.perMoveFlags[18] = uint8_t(std::max(0, int(o.perMoveFlags[18]) - int(uint8_t(op[0])))); break;
    case 105: PatternVariable(o, op); break;
    case 106:
        if (op[0] != 0) {
            // A 1 sets the given bits, 0 or 2 clears them, and other values change nothing.
            if (op[1] == 1) o.objectFlags |= uint32_t(op[0]);
            else if (op[1] == 0 || op[1] == 2) o.objectFlags &= ~uint32_t(op[0]);
        }
        break;
    case 111: SavedMotion(o, op); break;
    case 115: HandOverX(o, op); break;
    case 116: VelocityFromAngle(o, op); break;
    case 117: SteerToSiblingBox(o, op); break;
    case 153: o.drawPriority = 66; break;
    case 252: root.offStage = uint8_t(op[0]); break;
    case 254:
    case 255:
        if (PLAYER_DATA* p = o.GetRootPlayer()) p->roundEndFlags |= c.number == 254 ? 1 : 2;
        break;
    case 300: CameraShift(o, op); break;
    case 301: CameraFocus(o, op); break;
    case 302: FadeLayerRenderFlag() = op[0] != 0 ? 1 : 0; break;
    case 310:
        // Builds one mask from two parameters, op[3] as the upper half: 1 and 2 make 0x00010002.
        // Objects that are not effects are skipped.
        if (o.IsEffect()) SetObjectFlags(o, (uint32_t(op[3]) << 16) | uint32_t(op[2]));
        break;
    case 311:
        if (o.IsEffect()) ClearObjectFlags(o, (uint32_t(op[3]) << 16) | uint32_t(op[2]));
        break;
    case 1100:
        if (op[0] == 0) {
            // Speed and acceleration flip together, so a motion that was slowing down still slows
            // down after the reversal.
            o.ownMotion.vx = -o.ownMotion.vx;
            o.ownMotion.ax = -o.ownMotion.ax;
        } else if (op[0] == 1) {
            o.ownMotion.vy = -o.ownMotion.vy;
            o.ownMotion.ay = -o.ownMotion.ay;
        }
        break;
    default: break;
    }
    return 1;
}
