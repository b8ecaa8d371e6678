// The local side's story progress: the story state, the continue word, the talk flag and the
// special stage that the talk scenes and the battle read between the story's talks and battles.
#pragma once

#include <cstdint>

struct StoryProgress {
    // The story state in which a talk scene that leads to the versus load or the ending plays the
    // talk after the battle once more before the versus load.
    static constexpr int32_t kStateRepeatAfterBattleTalk = 6;
    // The special stage after which the ending follows.
    static constexpr int32_t kSpecialStageEnding = 100;

    int32_t storyState = 0;
    int32_t continueWord = 0;
    int32_t talkFlag = 0;
    int32_t specialStage = 0;
};
StoryProgress& GetStoryProgress();
