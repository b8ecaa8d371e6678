// The SDL backend with SDL's virtual joysticks: a game controller fills a user slot of the
// XInput path, a plain joystick is served by the DirectInput path with scaled axes.
#include "host/input_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace host {
namespace {

class SdlInputBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_TRUE(backend.Open());
        ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << SDL_GetError();
    }
    void TearDown() override
    {
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        SDL_JoystickUpdate();
        backend.Close();
    }

    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        // Keep our own handle open so the values we set are seen by the backend's handle too.
        return SDL_JoystickOpen(index);
    }

    InputBackend& backend = GetInputBackend();
    std::vector<int> attached;
};

TEST_F(SdlInputBackendTest, VirtualGameControllerAnswersInSlotZero)
{
    ControllerState state;
    EXPECT_FALSE(backend.GetControllerState(0, state));
    SDL_Joystick* joystick = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                    SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(backend.GetControllerState(0, state));  // opens the controller into the slot
    EXPECT_FALSE(backend.GetControllerState(1, state));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickUpdate();
    ASSERT_TRUE(backend.GetControllerState(0, state));
    EXPECT_EQ(state.buttons, kPadA | kPadLeft);
    EXPECT_EQ(state.thumbLY, 32767);  // pushed up
    EXPECT_EQ(state.rightTrigger, 255);
    EXPECT_EQ(state.leftTrigger, 0);
    EXPECT_TRUE(backend.EnumerateJoysticks().empty());  // not listed for the DirectInput path too
    SDL_JoystickClose(joystick);
}

TEST_F(SdlInputBackendTest, VirtualJoystickIsListedWithScaledAxes)
{
    SDL_Joystick* joystick = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 1);
    ASSERT_NE(joystick, nullptr);
    const std::vector<JoystickInstance> list = backend.EnumerateJoysticks();
    ASSERT_EQ(list.size(), 1u);
    std::unique_ptr<Joystick> opened = backend.OpenJoystick(list[0].id);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->AxisCount(), 2);
    ASSERT_TRUE(opened->SetAxisRange(0, -1000, 1000));
    ASSERT_TRUE(opened->SetAxisDeadZone(0, 1500));
    ASSERT_TRUE(opened->SetAxisRange(1, -1000, 1000));
    ASSERT_TRUE(opened->SetAxisDeadZone(1, 1500));
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 1, 3000);  // inside the dead zone
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTDOWN);
    SDL_JoystickSetVirtualButton(joystick, 2, 1);
    SDL_JoystickUpdate();
    EXPECT_EQ(opened->Poll(), JoystickStatus::Ok);
    JoystickState state;
    ASSERT_TRUE(opened->GetState(state));
    EXPECT_EQ(state.x, 1000);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.pov[0], 13500u);
    EXPECT_EQ(state.pov[1], 0xFFFFFFFFu);
    EXPECT_EQ(state.buttons[2], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    SDL_JoystickClose(joystick);
}

}  // namespace
}  // namespace host
