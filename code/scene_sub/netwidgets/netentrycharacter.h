// The local player's online character selection and the settling of the entry character from it:
// the character the online menus show as the player's, whose number also chooses the menu
// background picture.
#pragma once

#include <array>
#include <cstdint>

struct CNetworkLocalCharaSelection {
    // The selected character; -1 asks for a random one.
    int32_t chara = -1;
    std::array<int32_t, 7> values{};
    // While set, the selection is being rewritten and is not settled.
    bool busy = false;
    // The character last settled.
    int32_t entryChara = -1;
};
CNetworkLocalCharaSelection& GetNetworkLocalCharaSelection();

// Settles the entry character (a random listed character when the selection holds none) and makes
// it the menu background number: with requestChange clear it becomes current at once, with it set
// a change is requested when it differs. Nothing while the selection is busy.
void ChooseEntryCharacter(bool requestChange);
