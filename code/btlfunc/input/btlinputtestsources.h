// Scripted input sources for the battle input tests: per side a queue of pad frames, keyboard
// input per side, and switches for the training and computer paths.
#pragma once

#include <array>
#include <deque>
#include <map>

#include "code/btlfunc/input/btlinputdist.h"

namespace battletest {

struct PadFrame {
    int direction = 0;
    uint32_t buttons = 0;
};

class ScriptedInputSources : public IBattleInputSources {
public:
    std::array<std::deque<PadFrame>, 2> pad;  // frames to come; empty: neutral
    std::array<int, 2> keyboardDirection{};
    std::array<uint32_t, 2> keyboardButtons{};
    int inputPairState = 0;

    void ReadPadSnapshot(int side, SIDE_INPUT_SLOT& out) override
    {
        out = SIDE_INPUT_SLOT{};
        auto& q = pad[size_t(side & 1)];
        if (q.empty()) return;
        out.direction = uint8_t(q.front().direction);
        out.SetButtonBits(q.front().buttons);
        q.pop_front();
    }
    bool SideDevice(int side, int& device) override
    {
        device = side;
        return true;
    }
    int KeyboardDirection(int side) override { return keyboardDirection[size_t(side & 1)]; }
    uint32_t KeyboardButtons(int device) override { return device == 0 || device == 1 ? keyboardButtons[size_t(device)] : 0; }
    uint32_t PadButtonMask(int, const SIDE_INPUT_SLOT& slot) override { return slot.ButtonBits(); }
    int InputPairState() override { return inputPairState; }

    // Queues the same frame n times on a side.
    void Hold(int side, int direction, uint32_t buttons, int n)
    {
        for (int i = 0; i < n; ++i) pad[size_t(side)].push_back({direction, buttons});
    }
};

// Installs scripted sources for a scope, with a fresh input state.
struct InputSourcesScope {
    ScriptedInputSources sources;
    InputSourcesScope()
    {
        BattleInput().Reset();
        BattleInput().SetSources(&sources);
    }
    ~InputSourcesScope()
    {
        BattleInput().SetSources(nullptr);
        BattleInput().Reset();
    }
};

} // namespace battletest
