// What the talk player takes from the front end: the play's script set, the local side's
// character and route position, the local pad, and the scene changes a talk makes.
#pragma once

#include "code/talk/talkplayer.h"

// The route of the running play: the mode's script set, the local side's character, its current
// battle and that battle's opponent (-1 outside the route).
TalkRouteContext FrontEndTalkRoute();
// The talk input pairs of the local side's pad this frame.
uint32_t FrontEndTalkInput();
// Gives the talk player the hooks above and the versus and title entries.
void RegisterTalkHostHooks();
