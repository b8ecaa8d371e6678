// Whether a battle is a lesson: battle modes 4 (the common tutorial) and 5 (a character's
// missions) run under the lesson manager.
#pragma once

#include <cstdint>

bool IsLessonBattleMode(int32_t battleMode);
// The running battle is a lesson.
bool IsTutorialOrSkillTraining();
