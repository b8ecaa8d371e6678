// What the pad layer reads of the screens and the battle above it. The front end's words are kept
// here, below the screens that write them. The scene id and the battle's mode and local side come
// through readers that their owners install with the records they read (the scene framework with
// the scene record, the battle with its status); a reader not installed reads 0, which is what
// those records hold before their owner exists.
#pragma once

#include <cstdint>

// First word of a side's character-select record: 1 leaves that side out of the button checks.
int32_t& CharaSelectSideWord(int side);
// Non-null while character select shows a message dialog.
const void*& CharaSelectMessageDialog();
// Non-zero while the extra menu of an online room is shown.
int32_t& RoomExtraMenuShown();
// Non-zero (1 or 2) while the online menus run: the pad check then looks at pad 0 for each player.
int32_t& OnlineMenuPadZeroWord();

struct PadScreenReaders {
    int32_t (*sceneId)() = nullptr;
    // The battle status's mode (1 versus a player, 4 tutorial, 5 skill training) and local side.
    int32_t (*battleMode)() = nullptr;
    int32_t (*localSide)() = nullptr;
};
PadScreenReaders& GetPadScreenReaders();

[[nodiscard]] int32_t PadScreenSceneId();
[[nodiscard]] int32_t PadScreenBattleMode();
[[nodiscard]] int32_t PadScreenLocalSide();
