// The test setting of the online menu scene (49): ZV_TEST_RANK_MATCH=FOLDER stands in for the rank-match menu: the program signs
// in, creates a rank-match game session (or, started with "+connect_lobby <id>", joins that one),
// lets the match session find the opponent, accepts the match, and starts the versus screen of a
// network battle. In the battle the local side plays a scripted pad; the program logs the checksum
// of every confirmed frame, writes the image of the last one, closes the match with its uploads
// and ends. FOLDER receives "rankmatch.log" and "final.img".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Scene 49's frame while the test setting is on.
int32_t OnlineMenuSceneFrame();

// Confirmed frames the test match plays before it ends.
constexpr int32_t kTestMatchFrames = 1200;

struct ONLINE_TEST_MATCH {
    // 0 idle, 1 signing in, 2 session request, 3 waiting for the session, 4 match session
    // running up, 5 battle, 6 closing with uploads, 7 finished (quit), 8 failed (quit)
    int32_t state = 0;
    bool creator = false;
    std::string folder;
    int32_t frames = 0;        // frames in the current state
    int32_t played = 0;        // battle frames the session ran here
    int32_t nextConfirmed = 0; // the next confirmed frame to log
    bool leaving = false;      // the closed match's session is being left
    std::vector<uint8_t> finalImage;
};
ONLINE_TEST_MATCH& GetOnlineTestMatch();

// The folder of the test setting, "" when it is off.
[[nodiscard]] std::string OnlineTestMatchFolder();
// The start-up menu request the test setting asks for (3, the online menu), else 0.
[[nodiscard]] int32_t OnlineTestMatchMenuRequest();
// The game frame's part of the test match, after the pads were read: the scripted pad, the
// checksum log, the close and uploads. True once the program is to end.
bool StepOnlineTestMatch();
// The scripted pad of a side in a battle frame: direction (1-9) and the four button bits.
void OnlineTestPad(int32_t side, int32_t frame, int32_t& direction, uint8_t buttons[4]);
