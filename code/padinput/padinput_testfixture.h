// Shared base of the pad layer's test fixtures: a scripted device backend, the global pad,
// keyboard and snapshot state reset to what a fresh program has, and one helper that runs the
// input part of a frame in the frame's order. The pad library's own tests add the scene and battle
// words the pad layer reads (padlayer_testfixture.h here); the screens' tests add the scene records
// that stand behind them (code/sceneproc/framework/padlayer_testfixture.h).
#pragma once

#include "code/padinput/inputdevicekind.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "code/savedata/savedata.h"
#include "host/input_fake.h"
#include "host/input_keys.h"
#include "librariesandsdks/dxtools/graphics/screenshot.h"
#include "platform/devices/input.h"
#include "platform/storefront/steam.h"

#include <gtest/gtest.h>

class PadInputFixture : public ::testing::Test {
protected:
    PadInputFixture()
    {
        plx::GetInputDeviceManager().Release();
        ResetPadInput(GetMainPadInput());
        ResetPadInput(GetSecondaryPadInput());
        GetKeyboardButtonState() = KeyboardButtonState{};
        GetSystemSettingData().ResetAll();
        SetSecondKeyboardPad(0);
        CharaSelectMessageDialog() = nullptr;
        RoomExtraMenuShown() = 0;
        OnlineMenuPadZeroWord() = 0;
        ClearInputLockLevels();
        SetConfirmCancelSwap(1);
        AssignPlayerPad(0, 0, 0);
        AssignPlayerPad(1, 1, 0);
        GetPadConnectionCheck() = PadConnectionCheck{};
        SetScreenshotRequest(0);
        plx::Steam::overlayActive = 0;
        InputDeviceKind() = CInputDeviceKind{};
    }
    ~PadInputFixture() override
    {
        plx::Steam::overlayActive = 0;
        plx::GetInputDeviceManager().Release();
    }

    // Devices are found when the test has scripted them.
    void Start() { ASSERT_TRUE(InitializeInputDevices(nullptr)); }

    // The input steps of one stepping frame: keyboard snapshot, device poll, raw records and the
    // device kind, rescan, both pad inputs, keyboard players.
    void Frame()
    {
        plx::TakeKeyboardSnapshot();
        plx::PollInputDevices();
        BuildAllRawPadRecords();
        UpdateInputDeviceKind();
        plx::GetInputDeviceManager().RescanXInput();
        GetMainPadInput().Update();
        GetSecondaryPadInput().Update();
        UpdateKeyboardButtons();
    }

    void Key(std::uint8_t vk, bool down) { fake->SetKey(vk, down); }

    static void ResetPadInput(CPadInput& input)
    {
        for (int pad = 0; pad < 4; ++pad) {
            input.Block(pad) = PadBlock{};
            input.Block(pad).pad = pad;
        }
    }

    host::ScopedFakeInputBackend fake;
};
