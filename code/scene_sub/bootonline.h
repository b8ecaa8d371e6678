// A developer switch for trying the online layer before the online menus exist: with the
// environment variable ZV_CONNECT_AT_BOOT set to anything but "0" (scripts/play --online sets it),
// the boot screen first runs the online connect flow, as an online menu does, and then shows the
// name the player signed in with (or why the connection ended) before its logos.
#pragma once

#include <cstdint>
#include <string>

struct BootOnlineSignIn {
    int32_t state = 0;  // 0 not started, 1 connect flow running, 2 showing the result, 3 done
    int32_t frames = 0;
    int32_t outcome = -1;  // the connect flow's outcome
    std::string name;      // the signed-in player's name (outcome 0)
};
BootOnlineSignIn& GetBootOnlineSignIn();

// Frames the result stays on the screen.
constexpr int32_t kBootSignInResultFrames = 180;

[[nodiscard]] bool IsBootOnlineSwitchOn();
// One frame; true while the boot screen must keep waiting for it.
bool StepBootOnlineSignIn();
// The connect flow's dialogs, then the result line.
void DrawBootOnlineSignIn();
// The text of the result line.
[[nodiscard]] std::string BootOnlineSignInText();
