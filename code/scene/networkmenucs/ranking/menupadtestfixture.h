// Fixture of the online menu screens' tests driven by a scripted controller on pad 0, the menu's
// controlling pad: Step runs one frame and the screen's update, Press holds a button for a frame
// and releases it for the next.
#pragma once

#include <cstdint>

#include "code/padinput/controllingpad.h"
#include "code/sceneproc/padlayer_testfixture.h"

class OnlineMenuPadTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        Frame();
    }
    void TearDown() override { OnlineMenuControllingPad() = -1; }

    // The screen under test, once a frame.
    virtual void UpdateScreen() = 0;

    void Step()
    {
        Frame();
        UpdateScreen();
    }
    void Press(std::uint16_t button)
    {
        fake->controllers[0] = host::ControllerState{.buttons = button};
        Step();
        fake->controllers[0] = host::ControllerState{};
        Step();
    }
    // Frames until the condition holds (at most `frames`).
    template <typename F>
    bool RunUntil(F&& done, int frames = 60)
    {
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }
};
