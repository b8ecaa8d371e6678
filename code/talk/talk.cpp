#include "code/talk/talk.h"

void FreeTalkResourceRecorder() {}
void RestoreTalkSceneAfterReset() {}
