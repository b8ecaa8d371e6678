// What the computer opponent reads of training and lessons: the dummy settings of a training
// battle and the current lesson of a tutorial battle. Until the training and lesson screens
// connect their own link, the link says: dummy off, no lesson.
#pragma once

#include <array>
#include <cstdint>

struct COM_DUMMY_SETTINGS;

// The lesson fields the computer opponent follows.
struct COM_LESSON {
    int32_t dummyAction = 0;
    int32_t dummyGuard = 0;  // non-zero: the dummy guards
    int32_t guardMode = 0;
    std::array<int32_t, 3> recoverySel{};  // air, getting up, ground
};

class IComTrainingLink {
public:
    virtual ~IComTrainingLink() = default;
    // Fills the dummy block's words after `enabled` from the training settings; false when there
    // are none.
    virtual bool ReadDummySettings(COM_DUMMY_SETTINGS&) { return false; }
    // The current lesson, null when there is none.
    virtual const COM_LESSON* CurrentLesson() { return nullptr; }
    // The lesson's current skill position (BCom.Tutorial_GetSkillPos).
    virtual int32_t TutorialSkillPos() { return 0; }
};
IComTrainingLink& ComTrainingLink();
// Null puts the least form back.
void SetComTrainingLink(IComTrainingLink* link);

// The lesson override record: spSkill, stick, buttons, guard. The tutorial set-up writes
// -1, 0, 0, 0.
struct COM_TUTORIAL_OVERRIDE {
    int32_t spSkill = -1, stick = 0, buttons = 0, guard = 0;
};
COM_TUTORIAL_OVERRIDE& ComTutorialOverride();
