#include "code/talk/talk.h"

void CTalkMessageConfig::UnloadAll() {}
void FreeTalkResourceRecorder() {}
void RestoreTalkSceneAfterReset() {}
