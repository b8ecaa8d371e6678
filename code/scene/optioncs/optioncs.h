// The options scene (scene 22): a background, a list of ten categories with a help line and, when
// a category is chosen, its option page in a window over the list. Leaving returns to the main
// menu, or to the language reload when the language changed. Direct mode serves other screens:
// OpenOptionPage shows one page over the caller's picture; the caller runs OptionCS_Update,
// OptionCS_Render and OptionCS_ApplySettings every frame and polls the done and accepted flags.
#pragma once

#include <cstdint>
#include <memory>

#include "code/scene/optioncs/optionpage.h"

constexpr int32_t kOptionCategoryCount = 10;
constexpr int32_t kOptionExitKind = 9;

// The page of a kind: 0 system, 1 sound, 2 display, 3 controller, 4 game, 5 keyboard, 6 keyboard
// menu, 7 replay, 8 licence, 10 versus player, 11 versus computer, 12 watch, 13 arcade, 14
// single player, 15 message; null for kinds without a page here.
[[nodiscard]] std::unique_ptr<COptionCSComponent> CreateOptionPage(int32_t kind);

// Scene 22's frame function: the entry, then update, render and apply every frame; leaving saves
// the setting blocks.
int32_t OptionCSSceneProc();
// One frame of the state machine: -1 on the frame that leaves the scene, else 0.
int32_t OptionCS_Update();
void OptionCS_Render();
// Pushes the settings record into the running system (game options, volumes, pad tables).
void OptionCS_ApplySettings();
void OptionCS_Finalize();
// Direct mode: one page of the kind, built and opening over 4 frames, drawn from `layer` + 10.
int32_t OpenOptionPage(int32_t pageKind, int32_t layer);
// Puts the open page's cursor on row 7 and opens it again over one frame.
void ReopenOptionPage();

[[nodiscard]] int32_t GetOpenOptionPageKind();
[[nodiscard]] bool IsOptionPageAccepted();
[[nodiscard]] bool IsOptionPageDone();
[[nodiscard]] bool IsOptionCSLoading();
// The scene's state (0 start loading, 1 loading, 2 fading in, 3 categories, 4 page open, 6
// fading out, 7 direct mode finished, 8 refusal message) and the selected category.
[[nodiscard]] int32_t GetOptionCSState();
[[nodiscard]] int32_t GetOptionCSCategory();
// The open page, or null.
[[nodiscard]] COptionCSComponent* GetOpenOptionPage();
