// Cut-in blackout requests: when a character starts a super move the screen darkens behind it
// (fade in, hold, fade out) and a cut-in effect may start when the hold begins. The blackout object
// (btlcutinblackout.h) keeps the list of requests and three fade records of the same kind, updates
// them each battle frame and draws the one in front.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/effects/btlcutinblackout.h"
#include "base/bytestream.h"
#include "code/btlfunc/effects/btlcutinstate.h"

// The current battle's blackout.
CBtlCutInBlackOut& CutInBlackOut();

void FinishCutInRequestsOfPlayer(int32_t player);
size_t SaveCutInRequest(bytes::ByteWriter& out, const CUTIN_REQUEST& r);
// Bytes consumed; 0 for a short or corrupt record.
size_t LoadCutInRequest(CUTIN_REQUEST& r, bytes::ByteReader& in);
// The blackout's state block: its active index, the request count, the fade-in counter, base
// layer, which fade records exist, render and loaded flags, background-on counter, fill alpha and
// the three background-priority words; then the requests and the existing fade records. The
// animations are not in it (they are per-battle graphics).
size_t SaveCutInState(bytes::ByteWriter& out, const CBtlCutInBlackOut& b);
// Bytes consumed; 0 for a short or corrupt block, which leaves the blackout as it was. The loaded
// flag stays the blackout's own (whether its graphics are in memory).
size_t LoadCutInState(CBtlCutInBlackOut& b, bytes::ByteReader& in);
