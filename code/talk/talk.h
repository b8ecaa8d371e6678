// Story mode as the application core reaches it: the talk configurations released at exit, the
// talk resource recorder, and the talk scene restored after a device reset.
#pragma once

#include "code/talk/talkconfig.h"
#include "code/talk/talkcompanion.h"
#include "code/talk/talkrecorder.h"

// When the talk scene exists: re-makes its font render texture and text layers.
void RestoreTalkSceneAfterReset();
