// Shared fixture of the pad layer's tests: a scripted device backend, the global pad, keyboard
// and snapshot state reset to what a fresh program has, and one helper that runs the input part
// of a frame in the frame's order.
#pragma once

#include "code/savedata/savedata.h"
#include "code/scene/frontend.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/sceneproc.h"
#include "host/input_fake.h"
#include "host/input_keys.h"
#include "librariesandsdks/dxtools/screenshot.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "platform/input.h"
#include "platform/steam.h"

#include <gtest/gtest.h>

class PadLayerTest : public ::testing::Test {
protected:
    PadLayerTest()
    {
        plx::GetInputDeviceManager().Release();
        ResetPadInput(GetMainPadInput());
        ResetPadInput(GetSecondaryPadInput());
        GetKeyboardButtonState() = KeyboardButtonState{};
        GetSystemSettingData().ResetAll();
        SetSecondKeyboardPad(0);
        GetSceneState() = SceneState{};
        GetBtlStatus().Reset();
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
        GetSoundEffectManagerState().mute = 0;  // set from the scene flag an earlier test left
    }
    ~PadLayerTest() override
    {
        plx::Steam::overlayActive = 0;
        plx::GetInputDeviceManager().Release();
    }

    // Devices are found when the test has scripted them.
    void Start() { ASSERT_TRUE(InitializeInputDevices(nullptr)); }

    // The input steps of one stepping frame: keyboard snapshot, device poll, raw records, rescan,
    // both pad inputs, keyboard players.
    void Frame()
    {
        plx::TakeKeyboardSnapshot();
        plx::PollInputDevices();
        BuildAllRawPadRecords();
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
