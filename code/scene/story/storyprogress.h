// The local side's story progress: the story state, the continue word, the talk flag and the
// special stage that the talk scenes and the battle read between the story's talks and battles.
#pragma once

#include <cstdint>

struct StoryProgress {
    int32_t storyState = 0;
    int32_t continueWord = 0;
    int32_t talkFlag = 0;
    // 100: the ending follows.
    int32_t specialStage = 0;
};
StoryProgress& GetStoryProgress();
