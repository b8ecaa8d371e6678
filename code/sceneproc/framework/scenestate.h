// The scene record the switch runs by: the current scene id, its entry parameter and the attract
// flags. The sound volumes and the pad layer read it too, so it stands below the switch.
#pragma once

#include <cstdint>

// The scene record. `sceneFlag` is the attract flag: 1 while the program is in its attract loop
// (start-up, boot screens, title, demo battles), 0 once a game mode has been started.
struct SceneState {
    int32_t sceneId = 0;
    int32_t entryParameter = 0;
    int32_t sceneFlag = 0;
    int32_t attractFlag = 0;  // 1 while the attract demo runs: sound only with the attract-sound switch
    // A menu the title or boot flow is to open by itself (0 none).
    int32_t menuRequest = 0;
    // How the title scene is entered (0, 1 or 10).
    int32_t titleEntryMode = 0;
};
SceneState& GetSceneState();
