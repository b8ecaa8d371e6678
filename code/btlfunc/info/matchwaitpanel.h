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
// What the training menu chose to show after the time: 0 nothing, 1 the owner's player name, 2-4
// the character table's three waiting messages.
int32_t& MatchWaitMessageKind();

// Where the clock's lines go. The default draws with the current bitmap font into the default
// draw list; a test may record instead.
class IMatchWaitSink {
public:
    virtual ~IMatchWaitSink() = default;
    virtual void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t layer) = 0;
    virtual int32_t TextWidth(const std::string& text) = 0;
    // A solid band under a line.
    virtual void Band(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer) = 0;
};
// Null puts the draw list back.
void SetMatchWaitSink(IMatchWaitSink* sink);

// The scene switch's step before each scene: in training with arcade rules the local side's clock
// steps with its owner's pad, then draws its waiting-character lines and its time.
void UpdateAcTrainingClock();
