// The room's extra menu over the screens a room battle passes through: character select, the
// versus screen, the battle and its result screen each run the menu's input (open by holding its
// button, close by pressing it) and draw it while a room is joined.
#pragma once

// One frame of the menu over such a screen; `inBattle` while a battle runs under it. Nothing
// outside a room.
void StepRoomExtraMenuOverScreen(bool inBattle);
// The menu is open over the screen: presses meant for the screen do not count.
[[nodiscard]] bool IsRoomExtraMenuOpen();
// Connects the battle's draw pass to the step above and to the room's battle window, and the
// battle's round creation to the menu's layers.
void InstallBattleRoomExtraMenu();
