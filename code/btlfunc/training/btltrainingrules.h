// Training's per-frame rules: life refilled to the chosen level whenever a combo is over, the
// special gauge refilled, drained or grown by setting, and the KXT gauges held empty, judged at
// once or given their starting blocks. They run once per logic frame of a training battle.
#pragma once

#include <cstdint>

class PLAYER_DATA;

// The life reset request (set by the menu, a training restart, the round set-up and the life rule;
// cleared at the end of every training frame).
int32_t& TrainingLifeResetRequest();

void RunTrainingFrameRules();
void ApplyTrainingLife(PLAYER_DATA& fighter);
