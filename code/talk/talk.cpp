/*
 * Supplies the after-reset entry point with an empty body, so calling it changes nothing.
 */
#include "code/talk/talk.h"

void RestoreTalkSceneAfterReset() {}
