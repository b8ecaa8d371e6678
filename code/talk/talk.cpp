#include "code/talk/talk.h"

#include "code/talk/talkconfig.h"

void CTalkMessageConfig::UnloadAll()
{
    UnloadTalkMessageConfigs();
}
void FreeTalkResourceRecorder() {}
void RestoreTalkSceneAfterReset() {}
