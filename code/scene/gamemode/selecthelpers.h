// Small input and display helpers of the front end's selection screens: the decide test of the
// character select's controller record, the colour a side's animated colour window shows (with
// the changed flag that makes the window step its arrows), and the decide-or-listed test of a pad
// snapshot.
#pragma once

#include <cstdint>

class CPadState;
struct CSelPadInput;
struct CSelSideAnimState;

// The snapshot's confirm test (swap honoured), or a button of its pad input's own confirm list
// pressed this frame: with the confirm/cancel swap on, both menu buttons count.
bool IsDecideOrListedPressed(const CPadState& state);

// Stores the colour the side's colour window shows and always raises its changed flag.
void SetElementValue(CSelSideAnimState& element, int32_t value);

// Decide: any of bits 0-28 of the controller record's buttons word (29 is the settings request,
// 30 cancel, 31 a flagged pad button).
bool HasAnyStatusBit(const CSelPadInput& record);
