// The training menu driver: every frame of a training battle it creates the menu when asked
// (ToggleTrainingPause), runs it, and turns its result into actions on the battle, the dummy and
// the state requests. One menu exists at a time.
#pragma once

#include <functional>
#include <memory>

#include "code/scene/trainingmenu/trainingmenu.h"

// What the driver reads from outside the battle: the definition and BGM list texts, the menu
// facts, the battle view of the binding, and the training player's pad this frame.
struct TRAINING_MENU_SOURCES {
    std::function<std::string()> definition;  // default: the definition file
    std::function<std::string()> bgmList;     // default: "grpdat/CSel/bgmselect.txt"
    std::function<TRAINING_MENU_FACTS()> facts;
    std::function<TRAINING_MENU_INPUT()> input;  // default: the local side's pad
    // Fills the battle view (characters, stage, music) before the menu opens.
    std::function<void(TRAINING_MENU_BATTLE&)> battle;
    // The system strings by id (window questions and key guides).
    std::function<std::string(int32_t)> strings;
    // The sound, pad and keyboard settings screens (rows 5 to 7); without it those rows do nothing.
    TrainingSubScreenOpener subScreens;
    // The button icon sheet of the key guides.
    std::function<D3DTEX_ST*()> buttonIcons;
};
void SetTrainingMenuSources(TRAINING_MENU_SOURCES sources);
TRAINING_MENU_BATTLE& TrainingMenuBattle();

// The menu in the training-menu slot (null when none).
CBtlTrainingMenu* TrainingMenuSlot();
// True while a menu exists and has no result.
bool TrainingMenuUndecided();
// One frame; returns the outcome of a result handled this frame (roundStartRequest etc.).
TRAINING_MENU_OUTCOME TrainingMenuDriver();
void CloseTrainingMenu();
// Queues the drawing of the menu in the slot, if any.
void DrawTrainingMenu();
// This frame's presses on the player's pad, as the menu reads them.
TRAINING_MENU_INPUT ReadTrainingMenuPad(int32_t player);
