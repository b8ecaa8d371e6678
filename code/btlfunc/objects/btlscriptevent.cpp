/*
 * Drives the script side of a battle object's move: it sends events to the current move, ends the
 * move when it asks to end, and replaces it with the pending request. The finalize word inside
 * currentMove links the steps: RunMoveEvent reads it to hold back "FrameUpdate", RunFinalize
 * advances it, and ApplyMoveRequest sets it back to 0 for the new move. RunMoveEvent only reports
 * that a request is waiting; the caller makes the change through ApplyMoveRequest. The round-start
 * call at the end is separate and works directly on the Squirrel stack.
 */
#include "code/btlfunc/objects/btlscriptevent.h"

#include <algorithm>
#include <array>

#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlpatterncalls.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "code/btlfunc/objects/btlmovestatusnow.h"

namespace {

// Process flag of an effect that ends when its parent changes move.
constexpr uint32_t kProcFlagEraseParentMoveChange = 2;

// Returns a reference into the move record, so assigning to the result changes the move's state.
int32_t& FinalizeState(CHARA_DATA& o) { return o.currentMove.words[kMoveFinalizeWord]; }

// The move frame counter and the move's hit counter: the two counters a move start zeroes.
int32_t& MoveFrameCounter(CHARA_DATA& o) { return o.updateCounters[1]; }

bool CallEvent(CHARA_DATA& o, const char* event)
{
    CBtlStatusStack_Auto guard(o);
    return Battle().Scripts().CallMoveEvent(o, event);
}

} // namespace

namespace chara {

int32_t NextMoveSerial(int32_t serial)
{
    // The addition wraps, so serials run through the negative numbers too: after -1 comes 0, which
    // is replaced by 1.
    const int32_t next = AddWrap32(serial, 1);
    return next == 0 ? 1 : next;
}

bool CanStartPendingMove(const CHARA_DATA& o) { return o.hitStop == 0 || o.hitStopDelay != 0; }

int RunFinalize(CHARA_DATA& o)
{
    if (FinalizeState(o) != kFinalizeRequested) return 1;
    if (!o.currentMove.name.empty()) {
        CallEvent(o, "Finalize");
        // Leaving the requested state makes "Finalize" run once per move; the next call returns at
        // the first test.
        FinalizeState(o) = kFinalized;
    } else if (o.IsEffect()) {
        Erase(o);
    }
    return 1;
}

bool RunMoveEvent(CHARA_DATA& o, std::string_view event)
{
    return RunMoveEvent(Battle(), o, event);
}

bool RunMoveEvent(CBattleWorld& w, CHARA_DATA& o, std::string_view event)
{
    // An object that is not live answers false even if a request is still stored on it.
    if (!IsLive(o)) return false;
    if (!o.currentMove.IsErase() && !o.scriptSuppressed) {
        CBtlStatusStack_Auto guard(o);
        if (event != "FrameUpdate") {
            // Other events still reach a move that has asked to end; only "FrameUpdate" is held
            // back.
            w.Scripts().CallMoveEvent(o, event);
        } else if (FinalizeState(o) == 0) {
            w.Scripts().CallMoveEvent(o, event);
            o.frameUpdateCalls = uint8_t(o.frameUpdateCalls + 1);
        }
        // Runs right after the event, so an end requested by that very script call is finalized in
        // the same step.
        RunFinalize(o);
    }
    return !o.pendingMove.name.empty();
}

void ApplyStartCorrection(CHARA_DATA& o, COMBO_SUMMARY& side)
{
    int16_t& mode = o.startCorrectTiming[0];
    int16_t& value = o.startCorrectTiming[1];
    // The correction takes two move starts. {-3, 20} becomes {-2, 20} at the first; the second
    // passes 20 to ApplyRate and clears both words. Any other mode, or a value of 0 or less, is
    // cleared without effect.
    if (mode == -3 && value > 0) {
        mode = -2;  // armed: the next move start applies it
        return;
    }
    if (mode == -2 && value > 0) side.ApplyRate(value, 0, 0, 1);
    mode = 0;
    value = 0;
}

bool ApplyMoveRequest(CHARA_DATA& o, bool run)
{
    if (!run || o.pendingMove.name.empty()) return !o.pendingMove.name.empty();
    CBtlStatusStack_Auto guard(o);
    PLAYER_DATA* player = o.GetRootPlayer();

    // Must come before the counters are zeroed and the name is replaced below. A fighter's move
    // counts as used only after more than 3 frames, an effect's at once, and both need a hit and
    // an active combo on their side.
    if (o.attackHitCounter > 0 && (o.IsEffect() || MoveFrameCounter(o) > 3) && SideComboSummary(o).active != 0 &&
        player) {
        player->usedMoves.Add(o.currentMove.name);
    }
    CallEvent(o, "LastUpdate");
    // A fighter's owner player keeps the move and hit status of the move being left.
    if (!o.IsEffect() && player) {
        player->lastMoveStatus = ReadMoveStatus(o);
        player->lastHitStatus = ReadHitStatus(o);
    }
    // Children that end with their parent's move, each after its own "LastUpdate".
    EraseChildren(o, 0, kProcFlagEraseParentMoveChange);

    // The cancel snapshot of the move being left, then the move itself becomes the previous one.
    o.cancelSnapshot[0] = IsMoveAble(o) ? 255 : 0;
    const std::array<uint8_t, 5> cancels = CancelResults(o);
    std::copy(cancels.begin(), cancels.end(), o.cancelSnapshot.begin() + 1);
    o.previousMove.TakeFrom(o.currentMove);

    o.currentMove.words[kMoveLocalWord] = 0;
    o.perMoveFlags[kMoveLocalFlag] = 0;
    o.currentMove.kind1 = o.pendingMove.kind1;
    o.currentMove.kind2 = o.pendingMove.kind2;
    o.currentMove.name = o.pendingMove.name;
    o.currentMove.words = o.pendingMove.words;
    // The copy above brings the request's own finalize word along. Without this reset a non-zero
    // value would keep the new move from getting "FrameUpdate".
    FinalizeState(o) = 0;

    if (o.currentMove.IsErase()) {
        Erase(o);  // effects only
    } else {
        ClearOverrides(o, kClearFlagChangeMv);
        o.moveWord = o.currentMove.words[kMoveStartValueWord];
        ApplyStartCorrection(o, SideComboSummary(o));
        MoveFrameCounter(o) = 0;
        o.attackHitCounter = 0;
        CBattleWorld& w = Battle();
        // The counters and the new serial are set before "Init", so that script already sees the
        // state of the new move.
        w.moveSerial = NextMoveSerial(w.moveSerial);
        o.moveUniqueId = w.moveSerial;
        CallEvent(o, "Init");
    }
    // Cleared after "Init", so a request written during that script is dropped as well.
    o.pendingMove.Clear();
    return true;
}

} // namespace chara

bool CallInitRoundScript() { return CallInitRoundScript(GetBattleScriptVM()); }

bool CallInitRoundScript(CSquirrel* script)
{
    if (!script || !script->GetVM()) return false;
    HSQUIRRELVM vm = script->GetVM();
    const SQInteger top = sq_gettop(vm);
    bool called = false;
    sq_pushroottable(vm);
    sq_pushstring(vm, "stage_bgm", -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) != OT_NULL) {
        sq_pushstring(vm, "initround", -1);
        if (SQ_SUCCEEDED(sq_get(vm, -2))) {
            const SQObjectType type = sq_gettype(vm, -1);
            if (type == OT_CLOSURE || type == OT_NATIVECLOSURE) {
                // The stack holds root, table and function; the copied table becomes the single
                // argument, which Squirrel takes as "this".
                sq_push(vm, -2);  // the table is the function's environment
                // Set before the call, so a script error inside the function still counts as
                // called.
                called = true;
                sq_call(vm, 1, SQFalse, SQTrue);
            }
        }
    }
    // Drops whatever the lookups left behind, on each path that reaches this point.
    sq_settop(vm, top);
    return called;
}
