// The talk scenes (26 to 30): a story talk before or after a battle, then the versus load, the
// ending or the title, as the talk's follow-up kind says. A talk scene whose talk does not start
// goes straight on to the versus load.
#pragma once

#include <cstdint>

// The talk scenes' ids: the route's opening talk (talk 00), the talk after a battle (talk 40), the
// talk before this battle and the one before the next (talk 60 of this or the next battle index),
// and a scene without a talk of its own.
constexpr int32_t kSceneTalkOpening = 26, kSceneTalkAfterBattle = 27, kSceneTalkBeforeBattle = 28,
                  kSceneTalkBeforeNextBattle = 29, kSceneTalkPlain = 30;

// Follow-up kinds: 0 none, 1 keep the scene running, 2 no follow-up action, 255 and 256 versus
// load, 257 versus load or ending, 258 ending.
constexpr int32_t kTalkFollowNone = 0, kTalkFollowKeep = 1, kTalkFollowNothing = 2, kTalkFollowVersus = 255,
                  kTalkFollowVersusQuick = 256, kTalkFollowVersusOrEnding = 257, kTalkFollowEnding = 258;

// The follow-up kind itself is the talk player's follow-up code (TalkFollowUpCode) and the talk-done
// byte its pending mark (TalkPending), read and written there.
struct TalkFollowUpState {
    int32_t wordA = 0;
    int32_t wordB = 0;
    int32_t wordC = 0;
    // Per visit: the talk's end level (255 once the talk asked to end) and whether the scene ended.
    int32_t endLevel = 0;
    bool ended = false;
    int64_t doneSince = -1;
};

void SetTalkWordA(int32_t value);
[[nodiscard]] int32_t GetTalkWordA();
void SetTalkWordB(int32_t value);
[[nodiscard]] int32_t GetTalkWordB();
// The third talk word: the reflection setting. The battle flow sets it when a battle's stage is
// loaded and the ending clears it; the battle draws floor reflections only while it is set.
void SetTalkWordC(int32_t value);
[[nodiscard]] int32_t GetTalkWordC();
// The third talk word is set and a stage is selected.
[[nodiscard]] bool IsStageTalkReady(int32_t selectedStage);

// Talk scene frame: 0 when the talk asks to leave the frame loop, else 1.
int32_t TalkSceneProc();
// Gives the scene switch the frame of the talk scenes 26 to 30.
void RegisterTalkScenes();
// Goes where the follow-up kind leads (ending, versus load); returns 0.
int32_t GotoAfterTalk();
int32_t StartTalkForFollowUp();
// Stops the talk's sounds, frees the battle's stage when asked to and the talk has a follow-up, and
// ends the talk.
void EndTalkScene(int32_t releaseBattle);
