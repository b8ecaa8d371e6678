// The lesson as the computer opponent sees it: the enemy's dummy action, guard and recovery
// selectors follow the current item; the enemy plays the item's own computer script, else the
// course's common one (the enemy character's ordinary script).
#pragma once

#include <cstdint>
#include <vector>

#include "code/btlfunc/training/btltrainingcomlink.h"

struct CTutorialInfo_Item;

// The item's enemy fields as the computer opponent reads them: the dummy action is `enemytype`,
// the guard flag and guard mode `enemyguard`, the recovery selectors air, getting up and ground
// `recover_air`, `recover_emergency` and `recover_ground`.
COM_LESSON LessonForComputer(const CTutorialInfo_Item& item);

// The training dummy settings in training, the current item in a lesson battle.
class CLessonComLink : public CTrainingComLink {
public:
    const COM_LESSON* CurrentLesson() override;
    int32_t TutorialSkillPos() override;

private:
    COM_LESSON lesson_;
};
IComTrainingLink& LessonComLink();

// Reads the enemy character's ordinary computer script into the bound course once, as the course's
// common script (nothing when the file is missing).
void LoadCourseCpuScript();
// The computer script the lesson's enemy plays: the current item's, else the course's; null when
// there is neither.
const std::vector<char>* LessonComData();
// Loads the item's own script (itemScript) or the course's common script into the controller of a
// side; false when there is no such script.
bool LoadLessonComData(int32_t side, bool itemScript);
