// The test setting of the online menu scene (49): ZV_TEST_PLAYER_MATCH=FOLDER stands in for the
// player-match menus: the program signs in, creates a player-match room session and opens the room
// as its owner (or, started with "+connect_lobby <id>", joins that session and asks the owner for
// a row), logs the room's states and members to "FOLDER/playermatch.log" until three members are
// in the room, then leaves and ends.
#pragma once

#include <cstdint>
#include <string>

// Scene 49's frame while the test setting is on.
int32_t OnlineMenuSceneFrame();

struct ONLINE_TEST_MATCH {
    // 0 idle, 1 signing in, 2 session request, 3 waiting for the session, 6 leaving the session,
    // 7 finished (quit), 8 failed (quit), 9 in the room
    int32_t state = 0;
    bool creator = false;
    std::string folder;
    int32_t frames = 0;        // frames in the current state
    bool leaving = false;      // the room's session is being left
    int32_t roomState = -1;    // the room state and member count last logged
    int32_t members = -1;
    int32_t together = 0;      // frames the room has held all three members
};
ONLINE_TEST_MATCH& GetOnlineTestMatch();

// The folder of the test setting, "" when it is off.
[[nodiscard]] std::string OnlineTestMatchFolder();
// The start-up menu request the test setting asks for (3, the online menu), else 0.
[[nodiscard]] int32_t OnlineTestMatchMenuRequest();
// The game frame's part of the test setting: the room log and the leave. True once the program is
// to end.
bool StepOnlineTestMatch();
