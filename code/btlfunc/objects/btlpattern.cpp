#include "code/btlfunc/objects/btlpattern.h"

#include <algorithm>
#include <cstring>

#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlpatterncalls.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace chara {

int FrameSpeedOverride(const CJudraFrame& f)
{
    return f.afid;
}

int FramePriorityKind(const CJudraFrame& f)
{
    return f.afpr;
}

namespace {

int32_t& Finalize(CHARA_DATA& o)
{
    return o.currentMove.words[kMoveFinalizeWord];
}

const CJudraData* PatternData(const CHARA_DATA& o)
{
    return o.patternTable ? o.patternTable : o.player.data;
}

// A pattern or frame number outside the table goes back to pattern 0 / frame 0. `pattern` is the
// record of the player's pattern in `data` (the object's pattern data; null without one). Answers
// the record of the pattern the player stands in then (null without one), which the frame start
// resolves its frame in rather than looking the pattern up again.
const CJudraPattern* ValidatePositionIn(CHARA_DATA& o, const CJudraData* data, const CJudraPattern* pattern)
{
    CJudraAnimPlayer& p = o.player;
    if (!pattern || pattern->FrameCount() == 0) {
        p.pattern = 0;
        p.frame = 0;
        p.pendingPattern = -1;
        p.pendingFrame = -1;
        return data ? data->Pattern(0) : nullptr;
    }
    if (p.frame < 0 || p.frame >= pattern->FrameCount()) {
        p.frame = 0;
        p.pendingFrame = -1;
    }
    return pattern;
}

const CJudraPattern* ValidatePosition(CHARA_DATA& o)
{
    const CJudraData* data = PatternData(o);
    return ValidatePositionIn(o, data, data ? data->Pattern(o.player.pattern) : nullptr);
}

void ApplySpeedOverride(CHARA_DATA& o)
{
    if (const CJudraFrame* f = o.player.GetFrame(); f && FrameSpeedOverride(*f) != 0) {
        o.player.speed = FrameSpeedOverride(*f);
    }
}

void EraseChildren(CHARA_DATA& o, uint32_t mask)
{
    ::EraseChildren(o, mask, 0);
}

void PatternStartBody(CHARA_DATA& o)
{
    CBattleWorld& w = Battle();
    o.player.reserved = w.patternSerial;
    w.patternSerial = AddWrap32(w.patternSerial, 1);
    o.changeKind = 2;
    o.PositionState() = 0;
    ResolveFrame(o);
    o.landed = 0;
    ClearOverrides(o, kClearFlagChangePattern);
    EraseChildren(o, kObjFlagEraseParentPatChange);
}

} // namespace

int ValidatePatternPosition(CHARA_DATA& o)
{
    const CJudraPattern* pattern = ValidatePosition(o);
    return pattern ? pattern->FrameCount() : 0;
}

int PositionStatus(const CHARA_DATA& o)
{
    if (o.overrides.posStatus.Active()) return o.overrides.posStatus.value;
    return o.currentFrame && o.currentFrame->state ? o.currentFrame->state->asss : -1;
}

bool IsMoveAble(const CHARA_DATA& o)
{
    if (!o.currentFrame) return false;
    if (o.overrides.moveable1.Active()) return o.overrides.moveable1.value != 0;
    if (o.overrides.moveable2.Active()) return o.overrides.moveable2.value != 0;
    return o.currentFrame->state && o.currentFrame->state->asmv != 0;
}

void ResolveFrame(CHARA_DATA& o)
{
    const CJudraData* data = PatternData(o);
    ResolveFrameIn(o, data ? data->Pattern(o.player.pattern) : nullptr);
}

void ResolveFrameIn(CHARA_DATA& o, const CJudraPattern* pattern)
{
    o.currentPattern = pattern;
    o.currentFrame = pattern ? pattern->Frame(o.player.frame) : nullptr;
    o.frameExtra = 0;
    o.attackBoxMark = 0;
    o.hurtBoxMark = 0;
    if (!o.currentFrame) return;
    o.attackBoxMark = HasAttackFlags(o) ? 1 : 0;
    const auto& body = o.currentFrame->bodySlots;
    for (size_t i = 1; i < body.size() && i <= 8; ++i) {
        if (body[i]) {
            o.hurtBoxMark = 1;
            break;
        }
    }
}

namespace {

// The passes over every timed record, for the objects whose summary (AnyTimedFrames,
// TimedClearMasks) says that one may act. Out of line, so that the summary of the usual case reads
// each word once and keeps nothing for a pass that does not follow.
[[gnu::noinline]] void TickEachOverride(CHARA_OVERRIDES& overrides)
{
    overrides.ForEachTimed([](auto& record) { record.Tick(); });
}

[[gnu::noinline]] void ClearEachOverride(CHARA_OVERRIDES& overrides, unsigned mask)
{
    overrides.ForEachTimed([mask](auto& record) {
        if (record.clearMask & mask) record.Clear();
    });
}

} // namespace

void TickOverrides(CHARA_DATA& o)
{
    // Runs for every object every frame; most run no timed override, and one look at all the
    // frame counts together tells.
    if (o.overrides.AnyTimedFrames()) TickEachOverride(o.overrides);
    ATK_CATCH_REQUEST& c = o.overrides.catchRequest;
    if (c.frames > 0 && --c.frames == 0) c = ATK_CATCH_REQUEST{};
}

void ClearOverrides(CHARA_DATA& o, unsigned mask)
{
    // Runs at every frame start; one look at all the clear masks together tells whether any
    // record is cleared (the position status is one of them).
    if (o.overrides.TimedClearMasks() & mask) {
        if (o.overrides.posStatus.clearMask & mask) o.PositionState() = 0;
        ClearEachOverride(o.overrides, mask);
    }
    ATK_CATCH_REQUEST& c = o.overrides.catchRequest;
    if (c.clearMask & mask) {
        c.boxIndex = 0;
        c.extra = 0;
        c.clearMask = 0;
        c.frames = 0;
    }
}

void UpdatePosStateFromFrame(CHARA_DATA& o)
{
    if (o.overrides.posStatus.Active()) {
        o.PositionState() = o.overrides.posStatus.value;
        return;
    }
    if (!o.currentFrame || !o.currentFrame->state) return;
    switch (o.currentFrame->state->asct) {
    case 1: o.PositionState() = 1; break;
    case 2: o.PositionState() = 2; break;
    case 3: o.PositionState() = 0; break;
    default: break;
    }
}

namespace {

// The frame start in `pattern`, the record of the player's pattern once its position is valid.
void ApplyFrameStartIn(CHARA_DATA& o, const CJudraPattern* pattern)
{
    ResolveFrameIn(o, pattern);
    if (o.changeKind != 2) o.changeKind = 1;
    const CJudraFrame* f = o.currentFrame;
    if (f && FramePriorityKind(*f) != 0) SetPrio(o, FramePriorityKind(*f), 0);
    if (f && f->state) {
        if (const uint8_t hits = f->state->asaa) {
            StartAttack(o, hits);
            if (!(f->state->asf0 & 0x10)) o.contactFlags = 0;
        }
        UpdatePosStateFromFrame(o);
    }
    ClearOverrides(o, kClearFlagChangeFrame);
    // Most frames carry no motion record; the test here spares them the call.
    if (const CJudraFrame* m = o.currentFrame; m && m->state && m->state->move) ApplyFrameMotion(o);
    RunObjectFrameCommands(o);
}

// A new frame of the same pattern, as the playback reaches it: the frame's speed, the position
// check and the frame start. The pattern's record is looked up once for the three when the
// player's data set is the object's pattern data (as the playback makes it), instead of once each.
void StartChangedFrame(CHARA_DATA& o)
{
    CJudraAnimPlayer& p = o.player;
    const CJudraData* data = PatternData(o);
    if (data != p.data) {
        ApplySpeedOverride(o);
        ApplyFrameStartIn(o, ValidatePosition(o));
        return;
    }
    const CJudraPattern* pattern = data ? data->Pattern(p.pattern) : nullptr;
    // The speed is read before the check, from the frame the player stands on (none when it is
    // out of range).
    if (const CJudraFrame* f = pattern ? pattern->Frame(p.frame) : nullptr; f && FrameSpeedOverride(*f) != 0) {
        p.speed = FrameSpeedOverride(*f);
    }
    ApplyFrameStartIn(o, ValidatePositionIn(o, data, pattern));
}

} // namespace

void ApplyFrameStart(CHARA_DATA& o)
{
    ApplyFrameStartIn(o, ValidatePosition(o));
}

void ApplyPatternStart(CHARA_DATA& o)
{
    ValidatePosition(o);
    PatternStartBody(o);
}

void ChangePattern(CHARA_DATA& o, int pattern, int frame)
{
    CJudraAnimPlayer& p = o.player;
    if (pattern != -1) {
        p.pattern = pattern;
        p.pendingPattern = -1;
        p.pendingFrame = -1;
        p.frame = 0;
    }
    if (frame != -1) {
        p.frame = frame;
        p.pendingFrame = -1;
    }
    p.ticks = 0;
    p.subStep = 0;
    ApplySpeedOverride(o);
    if (pattern != -1) ApplyPatternStart(o);
    if (pattern != -1 || frame != -1) ApplyFrameStart(o);
}

bool StartPendingMove(CHARA_DATA& o)
{
    return ApplyMoveRequest(o, true);
}

// Every object's "Update" event, every frame.
bool RunUpdateEvent(CHARA_DATA& o, bool starting)
{
    return RunUpdateEvent(Battle(), o, starting);
}

namespace {

// The passes of the Update event from `firstPass` on, for an object with a move request waiting:
// each pass starts the requested move, then runs the event again while it requests another.
// Flattened like the playback step below; out of line, since most objects request no move.
[[gnu::noinline, gnu::flatten]] bool RunUpdatePasses(CBattleWorld& w, CHARA_DATA& o, bool starting, int firstPass)
{
    bool m = false;
    // An Update event that requests a new move every time would keep this loop going forever:
    // it ends after the same number of passes as the playback's loop guards.
    for (int pass = firstPass; pass < kLoopGuardPasses; ++pass) {
        m = false;
        const bool allowed = CanStartPendingMove(o);
        if (allowed) {
            const bool wasKnockedBack = IsInKnockBack(o);
            m = StartPendingMove(o);
            if (m && starting) o.updateCounters.fill(0);
            // The new move left the knock-back vector: the combo against this object is over.
            if (m && wasKnockedBack && !IsInKnockBack(o)) EndKnockBackState(o);
        }
        if (!starting) {
            if (allowed && !o.pendingMove.name.empty()) {
                starting = true;
                continue;
            }
            return m;
        }
        if (!IsLive(o)) return m;
        RunMoveEvent(w, o, "Update");
        if (o.pendingMove.name.empty() || !CanStartPendingMove(o)) return m;
    }
    return m;
}

} // namespace

// Flattened, so that the event call of the usual case is made in place.
__attribute__((flatten)) bool RunUpdateEvent(CBattleWorld& w, CHARA_DATA& o, bool starting)
{
    if (!o.pendingMove.name.empty()) return RunUpdatePasses(w, o, starting, 0);
    // No move request: the first pass starts no move, so it only runs the event (when starting),
    // and the passes go on only if the event requested a move that may start now.
    if (!starting || !IsLive(o)) return false;
    RunMoveEvent(w, o, "Update");
    if (o.pendingMove.name.empty() || !CanStartPendingMove(o)) return false;
    return RunUpdatePasses(w, o, true, 1);
}

bool RequestMove(CHARA_DATA& o, const char* name, int priority)
{
    CMvRequest request;
    request.name = name ? name : "";
    request.SetPriority(priority);
    return o.pendingMove.AssignIfPriority(request, false) != 0;
}

void AfterFrameUpdate(CHARA_DATA& o)
{
    if (!o.currentFrame) return;
    if (IsMoveAble(o)) {
        o.contactFlags = 0;
        o.wallCount = 0;
        o.hitsLeft = o.attackHits = o.hitCountCopy = 0;
        o.counterHitByte = 0;
        o.minScaling = 0;
        o.boundFlag = 0;
        if (o.IsFighter()) {
            if (PLAYER_DATA* p = o.GetRootPlayer()) {
                p->perCombo.fill(0);
                p->lastHitIndex = -1;
            }
            // A fighter free to act again takes the low-life mark once its life is low, also
            // when no knock-back brought it there (guard damage, a script's damage).
            UpdateLowLifeMark(o, false);
        }
    }
    const int status = PositionStatus(o);
    if (status == 1) {
        if (CHARA_INPUT::Direction(o.input.current) <= 3) o.airJump = 1;
        o.AirFrames() += 1;
    } else if (status == 0 || status == 2) {
        // Every per-move flag but the last, as one store of a constant size.
        std::memset(o.perMoveFlags.data(), 0, kPerMoveFlagCount - 1);
        o.airJump = 0;
        o.AirFrames() = 0;
    }
}

void RecoverFromLoop(CHARA_DATA& o, const char* message)
{
    CBattleWorld& w = Battle();
    w.Services().core->RecoverFromLoopTrace(o, message);
    if (o.landed) {
        o.ownMotion.vy = o.ownMotion.ay = o.ownMotion.curY = 0;
        o.sineY = WAVE_RECORD{};
        o.decayMotion[0].vy = o.decayMotion[0].ay = 0;
        o.knockMotion.vy = o.knockMotion.ay = o.knockMotion.curY = 0;
    } else if (!o.IsFighter()) {
        Erase(o);
        EraseChildren(o, kObjFlagEraseParentPatChange);
    } else {
        RequestMove(o, "Mv_Neutral", 0);
    }
}

} // namespace chara

using namespace chara;

bool Chara_FrameUpdate_CountPlus(CBattleWorld& w, CHARA_DATA& o, CJudraAnimStep& step, bool& stable)
{
    if (!IsLive(o)) return false;
    const bool r = o.player.Step(step) != 0;
    const int32_t pattern = o.player.pattern;
    const int32_t frame = o.player.frame;
    stable = false;
    RunMoveEvent(w, o, "FrameUpdate");
    if (r) {
        stable = o.currentMove.words[kMoveFinalizeWord] == kFinalized && o.player.pattern == pattern &&
                 o.player.frame == frame && o.player.ticks >= 0;
    }
    return r;
}

// Every object plays its pattern through here every frame, in a loop of small steps (the player's
// step, the move events, the frame start, the after-frame bookkeeping): flattened, so that the
// steps the compiler can see are made in place rather than called one by one.
__attribute__((flatten)) bool Chara_FrameUpdate(CHARA_DATA& o)
{
    CBattleWorld& w = Battle();
    if (o.player.data) o.patternTable = o.player.data;
    o.frameUpdatePasses = 0;
    int outer = 0;
    int inner = 0;
    bool started = false;
    for (;;) {
        CJudraAnimStep step{};
        if (o.landed && o.landingPending) {
            step.mode = CheckGroundRecover(o) ? 0 : 1;
            EraseChildren(o, kObjFlagEraseParentPatChange | kObjFlagPatChangeNoLanding);
            o.landingPending = 0;
        }
        const int mode = step.mode;
        bool stable = false;
        inner = 0;
        bool r = Chara_FrameUpdate_CountPlus(w, o, step, stable);
        o.frameUpdatePasses = uint8_t(std::min(200, o.frameUpdatePasses + 1));
        while (r) {
            if (o.OnPatternStep(step)) EraseChildren(o, kObjFlagEraseParentPatChange);
            if (step.stopped) {
                // End code 3: the pattern has ended; the script's Finalize event follows.
                o.currentMove.words[kMoveFinalizeWord] = kFinalizeRequested;
                EraseChildren(o, kObjFlagEraseParentPatChange);
            } else if (step.patternChanged || step.frameChanged) {
                o.player.ticks = 0;
                o.player.subStep = 0;
                if (step.patternChanged) {
                    ApplySpeedOverride(o);
                    EraseChildren(o, kObjFlagEraseParentPatChange);
                    ValidatePosition(o);
                    PatternStartBody(o);
                    ApplyFrameStart(o);
                } else {
                    StartChangedFrame(o);
                }
                if (mode == 1) o.landed = 0;
            }
            // A landing inside a knock-back vector runs the vector's next step, changed frame or not.
            if (mode == 1) AdvanceVectorOnLanding(o);
            ++inner;
            step = CJudraAnimStep{};
            if (inner > kLoopGuardPasses - 1 || stable) break;
            r = Chara_FrameUpdate_CountPlus(w, o, step, stable);
        }
        if (!IsLive(o)) break;
        AfterFrameUpdate(o);
        started = !o.pendingMove.name.empty() ? RunUpdateEvent(w, o, true) : false;
        ++outer;
        if (outer > kLoopGuardPasses - 1 || inner > kLoopGuardPasses - 1) {
            if (inner > kLoopGuardPasses - 1) RecoverFromLoop(o, "Chara_FrameUpdate_CountPlus() が無限ループしてそうです");
            if (outer > kLoopGuardPasses - 1) RecoverFromLoop(o, "Chara_FrameUpdate() が無限ループしてそうです");
            break;
        }
        if (!started) break;
    }
    o.updateCounters[0] = AddWrap32(o.updateCounters[0], 1);
    return started;
}

void ResolveAllFighterFrames()
{
    CBattleWorld& w = Battle();
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.inUse) ResolveFrame(p);
    }
}

namespace chara {

int32_t FindPatternByName(const CHARA_DATA& o, const std::string& name)
{
    if (name.empty()) return -1;
    const CJudraData* data = o.patternTable ? o.patternTable : o.player.data;
    if (!data) return -1;
    for (int n = 0; n < kJudraPatternSlots; ++n) {
        const CJudraPattern* p = data->Pattern(n);
        if (p && std::strncmp(p->name, name.c_str(), sizeof p->name) == 0) return n;
    }
    return -1;
}

} // namespace chara
