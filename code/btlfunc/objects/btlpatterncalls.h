// What the pattern playback and its move events (btlscriptevent.h) call in the modules above
// them: the entered frame's motion, the knock-back's landing, ground recovery and end, the frame's
// commands, and the cancel tests the move change records. Declarations only: the movement,
// knock-back, effect and skill modules define them and include this header, so the playback
// builds below those modules.
#pragma once

#include <array>
#include <cstdint>

class CHARA_DATA;

namespace chara {

// The entered frame's motion record (with its velocity limit and sine record), when it has one.
void ApplyFrameMotion(CHARA_DATA& o);
bool AdvanceVectorOnLanding(CHARA_DATA& o);
bool CheckGroundRecover(CHARA_DATA& o);
void EndKnockBackState(CHARA_DATA& o);

} // namespace chara

// One object's pending frame commands, at the moment its frame changes.
void RunObjectFrameCommands(CHARA_DATA& o);
// CheckCancel for the kinds 1, 2, 4, 8 and 6, in that order (the move-change and last-skill
// snapshots).
std::array<uint8_t, 5> CancelResults(const CHARA_DATA& o);
