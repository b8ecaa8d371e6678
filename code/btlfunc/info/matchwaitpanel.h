// The arcade-training clock's per-frame step: in training with arcade rules the local side's
// clock counts down in every scene of the play except the win demo, holds on the first versus
// screen after a start or a bonus, runs faster while start and the four buttons are held, and
// stops at 0. Its words beyond the three times: [0] hold count, [1] speed level (0-3), [2..7] the
// start character and colour, opponent, its stage, waiting character and colour.
#pragma once

#include <cstdint>
#include <string>

struct MATCH_WAIT_PANEL;

// The frames to count this frame from the fast-forward hold (all five buttons held or not):
// 1 for the first 60 frames of a hold, then 20, 60 and from frame 301 on 180.
int32_t StepMatchWaitFastForward(MATCH_WAIT_PANEL& panel, bool allHeld);
// One step in a scene: true on the frame the clock runs out (the fighters in play are then to be
// stopped). Scene 12 does nothing; scene 15 holds a started clock once (run flag 255).
bool StepMatchWaitPanel(MATCH_WAIT_PANEL& panel, int32_t sceneId, bool challengerJoined, bool allHeld);
// "Time %02d:%02d", rounded up to whole seconds.
std::string MatchWaitTimeText(int32_t remainFrames);
// The scene switch's step before each scene: in training with arcade rules the local side's clock
// steps with its owner's pad.
void UpdateAcTrainingClock();
