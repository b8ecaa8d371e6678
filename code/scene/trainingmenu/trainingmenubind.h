// The training menu's binding to the training settings: the rows are filled from the settings
// record when the menu opens and written back when it closes, the cursor is remembered between
// openings (per online mode), and the restart position and the dummy slots have their own hooks.
// ToggleTrainingPause asks the battle to open the training menu or to resume.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/trainingmenu/trainingmenudef.h"

// What the binding reads of the battle.
struct TRAINING_MENU_BATTLE {
    std::array<int32_t, 2> characters{};  // the two player records' characters
    int32_t localSide = 0;
    bool arcadeTraining = false;
    bool onlineFlag = false;
    bool roomFlag = false;
    // The stage list position the stage row shows: the entry that branches to the battle's stage
    // when one does (the stage that was chosen, not the branch fought on), else the stage itself.
    int32_t stageRow = 0;
    int32_t musicNumber = 0;
    int32_t restartKind = 0;  // the battle's restart kind (written by StoreRestartPosition)
};

// A selected value of a row: the child whose value equals it (kinds 0-2) or the number (kind 3).
bool SelectRowValue(CSceneDlgItem& row, int32_t value);

class CTrainingMenuCS {
public:
    TRAINING_MENU_PAGES rows;
    int32_t page = 0, cursor = 0, scroll = 0, scroll2 = 0;
    int32_t restartChoice = -1;
    int32_t result = 0;
    std::array<int32_t, 5> storedMoves{};
    std::array<int32_t, 20> storedGauges{};

    void LoadValues(TRAINING_MENU_BATTLE& battle);
    void StoreValues(TRAINING_MENU_BATTLE& battle);
    int StoreRestartPosition(TRAINING_MENU_BATTLE& battle);
    int EraseDummySlot(int32_t slot);
    int32_t GetRowValue(int32_t id);
    // The index of the row's choice that holds the stored value (the stored recovery move for the
    // recovery-move rows, the battle's characters, stage and music for their rows, else the
    // row's default); -1 when no choice holds it.
    int32_t GetStoredChoiceIndex(int32_t id, const TRAINING_MENU_BATTLE& battle);
    // A row drawn dim (rows 1-3 also ignore confirm) by the rules of the dummy and gauge settings.
    bool IsRowDisabled(int32_t id);
    // Every row of `page` (all pages for -1) back to its default value; recovery-move and dummy
    // slot rows also lose their switches.
    void ResetRows(int32_t page, const TRAINING_MENU_BATTLE& battle);
};

// The stage row's value for the battle's stage: the stage list position that branches to it, or the
// stage number itself when it is 0 or less or no position does.
// The default value of a row (0 when the row has none of its own; the battle's characters, stage
// and music for their rows).
int32_t TrainingRowDefault(int32_t id, const TRAINING_MENU_BATTLE& battle);

// The cursor memory's mode key: 2 in a player-match room, 1 online, else 0.
int32_t TrainingCursorModeKey(bool onlineFlag, bool roomFlag);

// 1: open the training menu; 2: resume. The battle's pause words change as requested.
int32_t& TrainingMenuRequest();
// The opener's quick-restart request flags for the next menu (taken and cleared when it opens).
int32_t& TrainingMenuRequestFlags();
void ToggleTrainingPause();

// What a training menu result asks of the battle and the scenes beyond the dummy, the pause and
// the state requests (which ActOnTrainingMenuResult does itself).
struct TRAINING_MENU_OUTCOME {
    int32_t scene = -1;          // the scene to change to (-1: stay)
    int32_t battleMode = -1;     // the battle mode to set (-1: keep)
    int32_t playKind = -1;
    bool applyCharaSettings = false;
    bool toMission = false;
    bool trainingRestart = false;
    int32_t roundStartRequest = 0;
};
// The driver's action on a closed menu's result code (0 and unknown codes do nothing); `value` is
// the menu's result value (1 when opening the menu stopped a recording).
TRAINING_MENU_OUTCOME ActOnTrainingMenuResult(int32_t code, int32_t value);
