#include "code/talk/talkplayer.h"

namespace {
StoryProgress g_story;
}  // namespace

CTalkManager* GetTalkManager()
{
    return nullptr;
}

int32_t TalkModeFromScene(int32_t sceneId)
{
    if (sceneId == 43 || sceneId == 47 || sceneId == 48 || sceneId > 55) return 1;
    return sceneId == 20 ? -1 : 0;
}

int32_t StartTalk00(int32_t)
{
    return 0;
}

int32_t StartTalk40(int32_t)
{
    return 0;
}

int32_t StartTalk60(int32_t, int32_t)
{
    return 0;
}

void DrawTalkScene() {}

int32_t ApplyTalkExitRequest()
{
    return 0;
}

void EndTalk() {}

StoryProgress& GetStoryProgress()
{
    return g_story;
}
