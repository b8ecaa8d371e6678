// The talk player as the talk scenes use it: starting a character's talk script, its per-frame
// step and drawing, and the story progress words the scenes read. No talk scripts are played yet:
// no talk player exists, every start answers that no talk started, and the scenes take their
// no-talk branches.
#pragma once

#include <cstdint>

class CTalkManager {
public:
    static constexpr int32_t kEnded = 24, kEndRequested = 25;

    void Update() {}
    void StopAllSounds(int32_t) {}

    int32_t state = 0;
    // The variant a replayed memory episode hands to its script.
    int32_t talkVariant = -1;
};
// The one talk player; null while no talk exists.
CTalkManager* GetTalkManager();

// The talk mode of a scene: 1 for scenes 43, 47, 48 and above 55; -1 for scene 20; else 0.
int32_t TalkModeFromScene(int32_t sceneId);
// Each answers 0 when no talk was started.
int32_t StartTalk00(int32_t mode);
int32_t StartTalk40(int32_t mode);
int32_t StartTalk60(int32_t mode, int32_t offset);
void DrawTalkScene();
// 0 when the talk script made no exit request.
int32_t ApplyTalkExitRequest();
void EndTalk();

// The local side's story progress.
struct StoryProgress {
    int32_t storyState = 0;
    int32_t continueWord = 0;
    int32_t talkFlag = 0;
    // 100: the ending follows.
    int32_t specialStage = 0;
};
StoryProgress& GetStoryProgress();
