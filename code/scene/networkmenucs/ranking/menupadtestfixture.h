// Fixture of the online menu screens' tests driven by a scripted controller on pad 0, the menu's
// controlling pad: Step runs one frame and the screen's update, Press holds a button for a frame
// and releases it for the next.
#pragma once

#include <cstdint>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/controllingpad.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

// The pad layer with pad 0 as the online menus' controlling pad, released again after the test.
class OnlineMenuControllingPadTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        Frame();
    }
    void TearDown() override { OnlineMenuControllingPad() = -1; }
};

class OnlineMenuPadTest : public OnlineMenuControllingPadTest {
protected:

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

// The same, over a character table of four: display order d (3), a (0); b cannot be selected and
// c is gone.
class OnlineMenuFourCharaTest : public OnlineMenuPadTest {
protected:
    void SetUp() override
    {
        folder.Write("System/BtlCharaTbl.txt",
                     "Chara_Table <- {\n"
                     "  Status = [\n"
                     "    { name_short = \"a\", name_long = \"A\", name_str = \"A\", order = 2 },\n"
                     "    { name_short = \"b\", name_long = \"B\", name_str = \"B\", unselect = 1, order = 3 },\n"
                     "    { name_short = \"c\", name_long = \"C\", name_str = \"C\", isAlive = 0 },\n"
                     "    { name_short = \"d\", name_long = \"D\", name_str = \"D\", order = 1 },\n"
                     "  ],\n"
                     "};\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        OnlineMenuPadTest::SetUp();
    }
    void TearDown() override
    {
        OnlineMenuPadTest::TearDown();
        GetBtlCharaTable().Release();
    }

    TempDataFolder folder;
};
