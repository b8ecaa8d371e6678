// The match layer as the frame drives it: wait frames of an online match, the netplay clock under
// the layer's mutex, the per-frame network update, the web-API job poll, the network notice
// and the tables released at exit. No match runs until the layer exists.
#pragma once

#include <cstdint>

#include "network/transport/netframe.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/rttprobe.h"

// Wait frames of a rollback match: the session's recommendation is spread over the following
// frames as single wait frames (the kit's spreader); the battle frame asks once a frame whether
// this one is a wait frame and then runs neither its input update nor its scene step.
bool TakeRollbackWaitFrame();

// From the network layer's start to its shut-down (while the match layer's receive thread runs).
bool IsMatchLayerRunning();
void LockMatchLayer();
void UnlockMatchLayer();
void AdvanceNetplayClock();

void UpdateNetworkNotice();


void ReleaseNetworkTables();
