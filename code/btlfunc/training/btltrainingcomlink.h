// The computer opponent's view of the training settings: each frame of a training battle the
// dummy block takes the dummy's stance, guard and recovery choices from the training menu's
// settings record.
#pragma once

#include "code/btlfunc/com/btlcomlink.h"

struct TRAINING_SETTING;

// The dummy block's words after `enabled`, read from the settings record. A recovery preset other
// than -1 stands for all three selectors; preset 3 gives 1 for the air and ground selectors.
void ReadTrainingDummySettings(const TRAINING_SETTING& settings, COM_DUMMY_SETTINGS& dummy);

class CTrainingComLink : public IComTrainingLink {
public:
    bool ReadDummySettings(COM_DUMMY_SETTINGS& dummy) override;
};
