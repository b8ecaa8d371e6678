// Script events of a battle object's move and the move change: the per-frame events ("Update",
// "FrameUpdate", "HitInterrupt") with the finalize step that follows them, and the change from the
// current move to the pending request ("LastUpdate" of the old move, "Init" of the new one). Every
// script call runs with the object on the battle status stack.
#pragma once

#include <cstdint>
#include <string_view>

#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/objects/btlobject.h"

// Words of the move request record this code uses.
constexpr int kMoveStartValueWord = 12;
constexpr int kMoveLocalWord = 13;
constexpr int kMoveLocalFlag = kPerMoveFlagCount - 1;

namespace chara {

// Runs an event of the current move: nothing for an inactive object or a move marked for erasure;
// "FrameUpdate" only while the move has not asked to end (and then counts the call). The finalize
// step follows. True when a move request is pending.
bool RunMoveEvent(CHARA_DATA& o, std::string_view event);
// The same for a step that holds the running battle (`w` is Battle()): the playback steps run it
// for every object every frame.
bool RunMoveEvent(CBattleWorld& w, CHARA_DATA& o, std::string_view event);
// When the move asked to end: "Finalize" of a named move (state 255), or an unnamed effect erased.
int RunFinalize(CHARA_DATA& o);
// run false: whether a request is pending. run true: the move change; true when one happened.
bool ApplyMoveRequest(CHARA_DATA& o, bool run);
// A pending move starts only while the object is not in hit stop or its hit stop is delayed.
bool CanStartPendingMove(const CHARA_DATA& o);
// The start correction word pair {mode, value} of the object applied at a move start: it lowers
// the correction rate of the side's combo.
void ApplyStartCorrection(CHARA_DATA& o, COMBO_SUMMARY& side);
// The next move serial number after `serial`: counts up and skips 0.
int32_t NextMoveSerial(int32_t serial);

} // namespace chara

class CSquirrel;
// At a round start: when the root table of the battle script VM holds a non-null "stage_bgm",
// calls its function "initround" with that table as environment. False when nothing was called
// (no VM, no table, no function).
bool CallInitRoundScript();
bool CallInitRoundScript(CSquirrel* vm);
